#pragma once
// A view that shows one picture fitted into its bounds over a shaded or checkered background,
// takes image files dropped onto it and sends its action when clicked. It is the inspectors' image
// well and the base of the editor canvas, which inherits the delegate, the background shade with
// its checkerboard colours, the canvas menu ("Background" submenu), the file-drop cascade into the
// delegate and the drop-zone overlay. Drawing is in the view's y-up space; its layer tree (empty
// for a well) is painted over the drawing.
#include "CanvasDelegate.h"
#include "IFTargetAction.h"
#include "appkit/widgets/LayerHostView.h"
#include "ci/Image.h"
#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"
#include "gfx/Image.h"

#include <QPointer>

#include <memory>

namespace ci {
class Filter;
}
namespace gfx {
class Context;
}
class IFOverlayView;

class CGImageView : public appkit::LayerHostView, public foundation::MenuTarget {
    Q_OBJECT
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(bool checkerBoardBackground READ checkerBoardBackground WRITE setCheckerBoardBackground NOTIFY
                   checkerBoardBackgroundChanged)
    Q_PROPERTY(bool darkenOuterBounds READ darkenOuterBounds WRITE setDarkenOuterBounds NOTIFY darkenOuterBoundsChanged)

public:
    // Actions of the canvas menu's items.
    static constexpr const char* kCanvasBackgroundAction = "canvasBackgroundAction:";
    static constexpr const char* kCanvasMenuAction = "canvasMenuAction:";
    // Shade tags: 0 light, 1 medium, 2 dark, 3 darker, 4 black (menu items), 10 blue (no item).
    static constexpr int kBlueBackgroundShade = 10;

    // The drag operations a source allows and the view answers (bits).
    enum DragOperation : unsigned { DragOperationNone = 0, DragOperationCopy = 1, DragOperationLink = 2 };
    // What a file drag tells the view.
    struct DraggingInfo {
        bool hasFilenames = false;
        QStringList filenames;
        unsigned sourceOperationMask = DragOperationCopy;
        foundation::Point locationInView;
    };

    explicit CGImageView(QWidget* parent = nullptr);
    ~CGImageView() override;

    CanvasDelegate* delegate() const { return m_delegate; }
    void setDelegate(CanvasDelegate* delegate);

    using Action = IFTargetAction<CGImageView>::Action;
    const IFTargetAction<CGImageView>& targetAction() const { return m_targetAction; }
    void setTarget(QObject* target) { m_targetAction.setTarget(target); }
    void setAction(Action action) { m_targetAction.setAction(std::move(action)); }
    // False when the action or target is missing; otherwise runs it with this view and answers true.
    bool sendAction(const IFTargetAction<CGImageView>& targetAction);

    // The first image of the file; an empty path clears the picture. A file that does not open
    // keeps the current picture; one that opens without a readable image empties the view.
    void setImageWithFilename(const QString& path);
    const gfx::Image& image() const { return m_image; }
    void setImage(const gfx::Image& image);
    foundation::Size imageSize() const;

    bool isEditable() const { return m_dropEnabled; }
    void setEditable(bool editable);
    int backgroundShade() const { return m_backgroundShade; }
    virtual void setBackgroundShade(int shade);
    bool checkerBoardBackground() const { return m_checkerBoardBackground; }
    void setCheckerBoardBackground(bool on);
    bool darkenOuterBounds() const { return m_darkenOuterBounds; }
    void setDarkenOuterBounds(bool on);
    bool draggingActive() const { return m_draggingActive; }

    // The overlay shown while a file drag is over the view (not owned: its parent widget owns it).
    void setOverlayView(IFOverlayView* overlay);
    void setDragOverlayView(IFOverlayView* overlay) { setOverlayView(overlay); }
    IFOverlayView* overlayView() const;

    // The context menu: "Background" with the five shades. The delegate may add items to the
    // view's own copy (the canvas shows it); the view validates and performs its own items and
    // hands the others to the delegate when the delegate is a menu target.
    static foundation::Menu newCanvasMenu();
    foundation::Menu& canvasMenu() { return m_canvasMenu; }
    bool validateMenuItem(foundation::MenuItem& item) override;
    void performMenuAction(const foundation::MenuItem& item) override;
    virtual void canvasBackgroundAction(const foundation::MenuItem& item);
    void canvasMenuAction();

    // The file-drop protocol (the Qt drag events come here). An update answers what the entry did.
    virtual bool wantsPeriodicDraggingUpdates() { return false; }
    virtual unsigned draggingEntered(const DraggingInfo& info);
    virtual unsigned draggingUpdated(const DraggingInfo& info);
    virtual void draggingExited();
    virtual bool performDragOperation(const DraggingInfo& info);

    // Draws background, picture and border for the whole bounds into a y-up context.
    void drawWell(gfx::Context& context);
    // The shade or checkerboard in the rounded inner area, leaving that area as the clip.
    void drawBackgroundRect(const foundation::Rect& rect, gfx::Context& context);
    // Where a picture of that pixel size is drawn in bounds of that size.
    static foundation::Rect imageRectForSize(foundation::Size imageSize, foundation::Rect bounds);

Q_SIGNALS:
    void delegateChanged();
    void editableChanged();
    void checkerBoardBackgroundChanged();
    void darkenOuterBoundsChanged();

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Whether a drag whose entry was refused still gets the updates, which may accept the drop.
    virtual bool takesUpdatesAfterRefusedEntry() const { return false; }
    // The end of the drop cascade when the delegate took none of the files: the first file becomes
    // the view's picture.
    virtual void takeDroppedFile(const QString& path) { setImageWithFilename(path); }
    void setCheckerboardColors(double color0, double color1);
    // Keeps the shade tag alone (the canvas colours its own layers).
    void storeBackgroundShade(int shade)
    {
        m_backgroundShade = shade;
        m_checkerBoardImageDirty = true;
    }

private:
    DraggingInfo draggingInfo(const QDropEvent& event) const;
    void drawPlaceholder(gfx::Context& context, const foundation::Rect& inner, const foundation::Rect& bounds);

    CanvasDelegate* m_delegate = nullptr;
    IFTargetAction<CGImageView> m_targetAction;
    std::unique_ptr<ci::Filter> m_checkerBoardFilter;
    ci::Image m_checkerBoardImage;
    bool m_checkerBoardImageDirty = true;
    bool m_checkerBoardBackground = true;
    int m_backgroundShade = 1;
    bool m_darkenOuterBounds = false;
    gfx::Image m_image;
    bool m_dropEnabled = false;
    bool m_draggingActive = false;
    foundation::Menu m_canvasMenu;
    QPointer<IFOverlayView> m_overlay;
};
