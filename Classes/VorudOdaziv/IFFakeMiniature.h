#pragma once
// The engine's fake-miniature effect: a sharp straight band across the photo, blurred on both
// sides. Its geometry is stored as fractions of the engine's content size (x of the width, y of
// the height): the centre, two points one pixel either side of it on the band line, and the band
// and transition widths as lengths in content fractions (the length of a vector whose x part is
// divided by the content width and y part by the content height).
//
// The filter gets pixels of the scaled photo: content positions less the photo rectangle's origin,
// lengths measured across the band, everything and the blur radii times the output scale, so a
// reduced preview, the marker and the final render agree.
#include "IFAttributeTable.h"
#include "IFPhotoEffect.h"

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeTiltShiftEnabled[] = "kIFAttributeTiltShiftEnabled";
inline constexpr char kIFAttributeTiltShiftCenter[] = "kIFAttributeTiltShiftCenter";
inline constexpr char kIFAttributeTiltShiftAngle[] = "kIFAttributeTiltShiftAngle";
inline constexpr char kIFAttributeTiltShiftBlurRadius[] = "kIFAttributeTiltShiftBlurRadius";
inline constexpr char kIFAttributeTiltShiftTransitionWidth[] = "kIFAttributeTiltShiftTransitionWidth";
inline constexpr char kIFAttributeTiltShiftNoBlurWidth[] = "kIFAttributeTiltShiftNoBlurWidth";

class IFFakeMiniature : public IFPhotoEffect {
    Q_OBJECT

public:
    explicit IFFakeMiniature(VorudOdaziv* engine);
    ~IFFakeMiniature() override;

    const foundation::Point& center() const { return m_center; }
    void setCenter(const foundation::Point& center) { m_center = center; }
    double noBlurDistance() const { return m_noBlurDistance; }
    void setNoBlurDistance(double distance) { m_noBlurDistance = distance; }
    const foundation::Point& p1() const { return m_p1; }
    const foundation::Point& p2() const { return m_p2; }

    // A length across the band (at the current angle) in content pixels, from content fractions,
    // and back.
    double pixelsAcrossBand(double fraction) const;
    double fractionAcrossBand(double pixels) const;

    void updateEndPoints() override;
    ci::Image ciImageFromCIImage(const ci::Image& image, double outputScale) override;

    // What the filter gets at an output scale: the band line and widths in scaled-photo pixels.
    struct BandInputs {
        foundation::Point point1, point2;
        double noBlurDistance = 0;
        double transitionWidth = 0;
    };
    BandInputs bandInputsAtScale(double scale) const;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;

    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFFakeMiniature>>& attributeTable();

private:
    // The centre in content pixels.
    foundation::Point contentCenter() const;
    void placeBandLine(const foundation::Point& q);

    foundation::Point m_center{0.5, 0.5};
    double m_noBlurDistance = 0.0125;
    foundation::Point m_p1, m_p2;
    std::unique_ptr<ci::Filter> m_fakeMiniatureFilter;
};
