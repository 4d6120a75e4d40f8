#pragma once
// The engine's centre-focus effect: a sharp ellipse in the photo, blurred outside. The centre is
// stored as a fraction of the photo rectangle's size from its lower-left corner; the radii and
// the feather (`transitionWidth`) in pixels of the photo at full size. The filter gets pixels of
// the scaled photo: those values and the blur radii times the output scale, so a reduced
// preview, the marker and the final render agree.
#include "IFAttributeTable.h"
#include "IFPhotoEffect.h"

// The keys of the attribute dictionary (see attributeTable()), the angle's as stored.
inline constexpr char kIFAttributeCenterFocusEnabled[] = "kIFAttributeCenterFocusEnabled";
inline constexpr char kIFAttributeCenterFocusCenter[] = "kIFAttributeCenterFocusCenter";
inline constexpr char kIFAttributeCenterFocusRadii[] = "kIFAttributeCenterFocusRadii";
inline constexpr char kIFAttributeCenterFocustAngle[] = "kIFAttributeCenterFocustAngle";
inline constexpr char kIFAttributeCenterFocusBlurRadius[] = "kIFAttributeCenterFocusBlurRadius";
inline constexpr char kIFAttributeCenterFocusTransitionWidth[] = "kIFAttributeCenterFocusTransitionWidth";
inline constexpr char kIFAttributeCenterFocusNoBlurWidth[] = "kIFAttributeCenterFocusNoBlurWidth";

class IFCenterFocus : public IFPhotoEffect {
    Q_OBJECT

public:
    explicit IFCenterFocus(VorudOdaziv* engine);
    ~IFCenterFocus() override;

    const foundation::Point& center() const { return m_center; }
    void setCenter(const foundation::Point& center) { m_center = center; }
    const foundation::Size& radii() const { return m_radii; }
    void setRadii(const foundation::Size& radii) { m_radii = radii; }
    // Read from and written to the dictionary; nothing else uses it.
    double noBlurDistance() const { return m_noBlurDistance; }

    void updateEndPoints() override;
    ci::Image ciImageFromCIImage(const ci::Image& image, double outputScale) override;

    struct EllipseInputs {
        foundation::Point center;
        foundation::Size radii;
        double angle = 0;  // radians
        double transition = 0;
    };
    EllipseInputs ellipseInputsAtScale(double scale) const;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;

    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFCenterFocus>>& attributeTable();

private:
    // The centre in content pixels.
    foundation::Point contentCenter() const;

    foundation::Point m_center{0.5, 0.5};
    foundation::Size m_radii{200, 200};
    double m_noBlurDistance = 0;
    std::unique_ptr<ci::Filter> m_centerFocusFilter;
};
