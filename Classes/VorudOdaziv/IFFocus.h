#pragma once
// The engine's focus effect: a sharp band (focus type 0, through the band filter) or a sharp
// ellipse (any other type, through the ellipse filter) in the photo, the rest blurred. Geometry
// is stored relative to the photo: the centre as a fraction of the photo rectangle from its
// lower-left corner, lengths as fractions of the content diagonal D. The filters get pixels of
// the scaled photo (× the output scale), so the effect looks the same at every output scale.
#include "IFAttributeTable.h"
#include "IFPhotoEffect.h"

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeFocusEnabled[] = "kIFAttributeFocusEnabled";
inline constexpr char kIFAttributeFocusType[] = "kIFAttributeFocusType";
inline constexpr char kIFAttributeFocusCenter[] = "kIFAttributeFocusCenter";
inline constexpr char kIFAttributeFocusRadii[] = "kIFAttributeFocusRadii";
inline constexpr char kIFAttributeFocusAngle[] = "kIFAttributeFocusAngle";
inline constexpr char kIFAttributeFocusBlurRadius[] = "kIFAttributeFocusBlurRadius";
inline constexpr char kIFAttributeFocusTransition[] = "kIFAttributeFocusTransition";
inline constexpr char kIFAttributeFocusNoBlurWidth[] = "kIFAttributeFocusNoBlurWidth";

class IFFocus : public IFPhotoEffect {
    Q_OBJECT
    Q_PROPERTY(qulonglong focusType READ focusType WRITE setFocusType NOTIFY focusTypeChanged)

public:
    static constexpr qulonglong kFocusTypeBand = 0;
    static constexpr qulonglong kFocusTypeEllipse = 1;
    static constexpr double kLiveBlurFactor = 0.75;

    explicit IFFocus(VorudOdaziv* engine);
    ~IFFocus() override;

    // Also re-derives the band line.
    void setEnabled(bool enabled) override;
    qulonglong focusType() const { return m_focusType; }
    // A change drops the marker: the next selection makes one of the other kind.
    void setFocusType(qulonglong type);
    const foundation::Point& center() const { return m_center; }
    void setCenter(const foundation::Point& center) { m_center = center; }
    const foundation::Size& radii() const { return m_radii; }
    void setRadii(const foundation::Size& radii) { m_radii = radii; }
    double noBlurDistance() const { return m_noBlurDistance; }
    void setNoBlurDistance(double distance) { m_noBlurDistance = distance; }
    // Two points on the band line, pixels from the photo rectangle's origin at full size.
    const foundation::Point& p1() const { return m_p1; }
    const foundation::Point& p2() const { return m_p2; }

    // Recomputes the band line and moves the marker.
    void updateEndPoints() override;
    ci::Image ciImageFromCIImage(const ci::Image& image, double outputScale) override;

    // What the filter gets at an output scale.
    struct BandInputs {
        foundation::Point point1, point2;
        double noBlurDistance = 0;  // the full band width
        double transitionWidth = 0;
    };
    struct EllipseInputs {
        foundation::Point center;
        foundation::Size radii;
        double angle = 0;  // radians
        double transition = 0;
    };
    BandInputs bandInputsAtScale(double scale) const;
    EllipseInputs ellipseInputsAtScale(double scale) const;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;

    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFFocus>>& attributeTable();

Q_SIGNALS:
    void focusTypeChanged();

private:
    double contentDiagonal() const;
    // Moves the line's points through r (pixels from the photo's origin) at the current angle.
    void placeBandLine(const foundation::Point& r);

    qulonglong m_focusType = kFocusTypeBand;
    foundation::Point m_center{0.5, 0.5};
    foundation::Size m_radii{0.1, 0.1};
    double m_noBlurDistance = 0.025;
    foundation::Point m_p1, m_p2;
    std::unique_ptr<ci::Filter> m_fakeMiniatureFilter;
    std::unique_ptr<ci::Filter> m_centerFocusFilter;
};
