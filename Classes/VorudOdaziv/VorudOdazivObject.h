#pragma once
// Stands for the engine's photo on the canvas while the user moves the photo inside the frame: a
// selectable object whose marker pans the photo's rectangle over the frame. The marker's position
// becomes the engine's two shifts through the object's two bound offsets; shifts the engine gets
// elsewhere are not read back, so the object never takes them over.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "SelectionMarkerImage.h"
#include "SelectionObject.h"
#include "appkit/KeyValueObservation.h"
#include "foundation/Geometry.h"

class VorudOdaziv;

class VorudOdazivObject : public QObject, public SelectionObject {
    Q_OBJECT
    Q_PROPERTY(double verticalOffset READ verticalOffset WRITE setVerticalOffset NOTIFY verticalOffsetChanged)
    Q_PROPERTY(double horizontalOffset READ horizontalOffset WRITE setHorizontalOffset NOTIFY horizontalOffsetChanged)

public:
    // The engine is not owned: its editor keeps it for longer than this object.
    explicit VorudOdazivObject(VorudOdaziv* vorudOdaziv, QObject* parent = nullptr);
    ~VorudOdazivObject() override;

    // Told through its `selectionObjectWillUnselect(QObject*)` invokable, when it has one.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    VorudOdaziv* representedObject() const { return m_vorudOdaziv; }
    void setRepresentedObject(VorudOdaziv*) {}

    double verticalOffset() const { return m_verticalOffset; }
    double horizontalOffset() const { return m_horizontalOffset; }
    // A new value is written, single precision, to the bound object's key path.
    void setVerticalOffset(double offset);
    void setHorizontalOffset(double offset);

    // Binds "verticalOffset" or "horizontalOffset" to a key path of an object; other names are
    // ignored. Options are not used.
    void bind(const QString& binding, QObject* object, const QString& keyPath, const QVariantMap& options = {});
    void unbind(const QString& binding);

    // --- selection (SelectionObject); a marker given from outside is let go
    // The photo marker, made by the canvas view on the first request and kept; none when the view
    // offers no photo marker.
    SelectionMarkerImage* selectionMarkerWithView(IFCanvasView& view) override;
    SelectionMarkerImage* selectionMarker() const override { return m_selectionMarker.get(); }
    void updateSelectionMarker();
    foundation::Rect selectionFrame() override;
    // Minimum edges inside, maximum edges outside.
    bool containsPoint(const foundation::Point& point) const override;
    // The position fractions of a photo marker become the two offsets; any other marker changes
    // nothing.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    foundation::Point selectionOrigin() const { return {}; }
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;
    void selectionWillUnselect() override;

Q_SIGNALS:
    void verticalOffsetChanged();
    void horizontalOffsetChanged();

private:
    struct Binding {
        QPointer<QObject> object;
        QString keyPath;
        appkit::KeyValueObservation observation;
    };
    Binding* bindingNamed(const QString& name);
    foundation::Rect photoBounds() const;
    void write(const Binding& binding, double value);

    QPointer<VorudOdaziv> m_vorudOdaziv;
    QPointer<QObject> m_delegate;
    std::unique_ptr<SelectionMarkerImage> m_selectionMarker;
    double m_verticalOffset = 0.5;
    double m_horizontalOffset = 0.5;
    Binding m_verticalBinding;
    Binding m_horizontalBinding;
};
