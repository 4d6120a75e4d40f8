#pragma once
// The base of every mask. A mask is an image generator: asked for its output at an output scale,
// it yields an image whose grey says, pixel by pixel, how much of its layer shows (white all,
// black none), in pixels of the scaled content with origin (0, 0). A mask reaches its stack, and
// the stack its layer, through IFMaskDelegate. On the canvas a mask is a selectable object that
// the canvas never picks by a click (masks are chosen through their pins and the mask table).
//
// A mask's output is an immutable lazy image: the masked layer takes it on its own thread into a
// render state, and a worker renders that state while the mask goes on being edited.
#include "SelectionObject.h"
#include "IFAttributeTable.h"
#include "IFMaskDelegate.h"
#include "ci/Image.h"
#include "foundation/Geometry.h"
#include "foundation/Menu.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class IFMask : public QObject, public SelectionObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool invertMask READ invertMask WRITE setInvertMask)
    Q_PROPERTY(int paintMode READ paintMode WRITE setPaintMode)
    Q_PROPERTY(bool paintIn READ paintIn WRITE setPaintIn)
    Q_PROPERTY(bool paintOut READ paintOut WRITE setPaintOut)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel)

public:
    // Keys of the mask dictionary.
    static constexpr const char* kLayerMaskClassKey = "LayerMaskClassKey";
    static constexpr const char* kLayerMaskEnabled = "LayerMaskEnabled";
    static constexpr const char* kLayerMaskPaintMode = "LayerMaskPaintMode";
    static constexpr const char* kLayerMaskOpacity = "LayerMaskOpacity";
    // The invert flag, which readers that do not know the key ignore (a dictionary without it
    // leaves the flag as it is).
    static constexpr const char* kLayerMaskInvert = "LayerMaskInvert";

    // Paint modes.
    static constexpr int kPaintOut = 0;
    static constexpr int kPaintIn = 1;

    // Actions of the mask's menu items.
    static constexpr const char* kInvertMaskAction = "invertMaskAction:";
    static constexpr const char* kDisableMaskAction = "disableMaskAction:";
    static constexpr const char* kPaintModeAction = "paintModeAction:";

    IFMask();
    ~IFMask() override;

    QString maskClassName() const;

    virtual QVariantMap maskAttributes() const;
    // Applies the keys present, each through its setter.
    virtual void setMaskAttributes(const QVariantMap& attributes);
    static const std::vector<IFAttributeKey<IFMask>>& attributeTable();

    bool isEnabled() const { return m_enabled; }
    bool enabled() const { return m_enabled; }
    // Each of these announces a change when the value differs.
    void setEnabled(bool enabled);
    int paintMode() const { return m_paintMode; }
    void setPaintMode(int mode);
    bool paintIn() const { return m_paintMode == kPaintIn; }
    bool paintOut() const { return m_paintMode == kPaintOut; }
    void setPaintIn(bool on) { setPaintMode(on ? kPaintIn : kPaintOut); }
    void setPaintOut(bool on) { setPaintMode(on ? kPaintOut : kPaintIn); }
    bool invertMask() const { return m_invertMask; }
    virtual void setInvertMask(bool invert);
    // 1 (white) when paint in and not inverted or not paint in and inverted, else 0.
    double maskGrey() const;
    double opacity() const { return m_opacity; }
    // Stored rounded to hundredths; always announces a change.
    virtual void setOpacity(double opacity);
    // The display name of the kind; a kind that has no name of its own shows its class name.
    virtual QString label() const { return maskClassName(); }
    void setLabel(const QString&) {}

    IFMaskDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFMaskDelegate* delegate) { m_delegate = delegate; }
    foundation::Size contentSize() const { return m_contentSize; }
    // Stores the size, gives it to the marker and announces a change.
    virtual void setContentSize(const foundation::Size& size);
    double outputScale() const { return m_outputScale; }
    bool inLiveUpdate() const { return m_inLiveUpdate; }

    // Tells the delegate, or logs that nobody is interested.
    virtual void maskChanged();
    // The layer's source picture was replaced: kinds drop what they derived from the old one.
    virtual void layerPictureChanged() {}

    ci::Image outputImage() { return outputImageWithScale(1.0); }
    // The mask at a scale, or the null image for none (the base has none).
    virtual ci::Image outputImageWithScale(double scale);

    // The offset of the layer's frame against its content, which kinds give their markers as
    // origin translation; (0, 0) when the delegate answers none of the questions.
    foundation::Point layerTranslation() const;
    // The delegate's answers, or the empty rectangle at the origin.
    foundation::Rect layerFrame() const;
    foundation::Rect layerVisibleFrame() const;

    void disableMaskAction() { setEnabled(!m_enabled); }
    void invertMaskAction() { setInvertMask(!m_invertMask); }
    void paintModeAction() { setPaintIn(!paintIn()); }
    // Invert, enable or disable, paint in or out; each item's represented object is the mask.
    virtual foundation::Menu actionMenuForMask();
    // Runs the action a menu item names; false for an action the mask does not know.
    virtual bool performAction(const QString& action);

    // --- the canvas --------------------------------------------------------------------------
    SelectionMarker* selectionMarker() const override { return m_selectionMarker.get(); }
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    // The current marker; the kinds make theirs on the first request.
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    // Announces a change; the kinds read the marker back first.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    foundation::Rect selectionFrame() override { return {}; }
    bool containsPoint(const foundation::Point&) const override { return false; }
    foundation::Point selectionOrigin() const { return {}; }
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;

Q_SIGNALS:
    void opacityChanged();

protected:
    // A kind's dictionary: the base keys and the rows of its own table.
    template <typename Kind>
    QVariantMap maskAttributesWithTable(const std::vector<IFAttributeKey<Kind>>& table, const Kind& kind) const
    {
        QVariantMap attributes = IFMask::maskAttributes();
        attributes.insert(IFAttributesFromTable(table, kind));
        return attributes;
    }
    // Reads the base keys, then the kind's own rows, and announces one change at the end.
    template <typename Kind>
    void setMaskAttributesWithTable(const std::vector<IFAttributeKey<Kind>>& table, Kind& kind, const QVariantMap& attributes)
    {
        IFMask::setMaskAttributes(attributes);
        IFApplyAttributesFromTable(table, kind, attributes);
        maskChanged();
    }
    // A menu item with the mask as its represented object.
    foundation::MenuItem actionMenuItem(const QString& title, const char* action);
    // "Disable Mask" while enabled, else "Enabled Mask".
    foundation::MenuItem enableMenuItem();
    void setOutputScale(double scale) { m_outputScale = scale; }
    // The opacity a marker chose, taken as it is and told to observers; announces no change.
    void setOpacityFromMarker(double opacity);
    void setInvertMaskFlag(bool invert) { m_invertMask = invert; }

private:
    bool m_enabled = true;
    IFMaskDelegate* m_delegate = nullptr;
    bool m_invertMask = false;
    int m_paintMode = kPaintOut;
    double m_opacity = 1.0;
    double m_outputScale = 0;
    foundation::Size m_contentSize;
    std::unique_ptr<SelectionMarker> m_selectionMarker;
    bool m_inLiveUpdate = false;
};
