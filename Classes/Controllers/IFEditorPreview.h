#pragma once
// The editor's live preview, shared by both plug-ins: the engine's frame drawn into the preview canvas,
// rendered once for a burst of changes, and the canvas background (its shade and checkerboard) taken
// from the preferences when the editor opens and stored back when it closes.
#include <QObject>
#include <QPointer>

class CGImageView;
class IFUserDefaults;
class VorudOdaziv;

class IFEditorPreview : public QObject {
    Q_OBJECT
public:
    // Neither is owned; the engine must outlive this object.
    IFEditorPreview(VorudOdaziv& engine, CGImageView& canvas);
    ~IFEditorPreview() override;

    // While suppressed, the engine's changes leave the canvas as it is.
    void setSuppressed(bool suppressed) { m_suppressed = suppressed; }
    bool isSuppressed() const { return m_suppressed; }
    // Follows the engine's `imageChanged` key (each change schedules one render), or stops following it.
    void observeImageChanges(bool observe);
    // A render once the current burst of changes has been handled.
    void scheduleRefresh();
    // Renders the frame into the canvas now (nothing while suppressed). A canvas not on screen is drawn
    // when it is shown: a view that is never shown (a batch export) never renders.
    void refresh();

    // "CanvasBackgroundShade" and "CanvasBackgroundTransparent", each only when the key exists.
    void restoreCanvasBackground(IFUserDefaults& store);
    void storeCanvasBackground(IFUserDefaults& store) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VorudOdaziv& m_engine;
    QPointer<CGImageView> m_canvas;
    bool m_suppressed = false;
    bool m_pending = false;
    bool m_owedWhenShown = false;
    QMetaObject::Connection m_observer;
};
