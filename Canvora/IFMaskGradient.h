#pragma once
// The gradient mask: a linear ramp from the mask grey at the mask's opacity at the start point to
// full transparency at the end point, over the whole plane, softened by a Gaussian blur (its
// feather) when the ramp is longer than twice the feather and no drag is under way. Points are in
// layer pixels (layer-relative), the feather in pixels at scale 1.
#include "IFMask.h"
#include "ci/Filter.h"

#include <memory>

class IFMaskGradient : public IFMask {
    Q_OBJECT
    Q_PROPERTY(double feather READ feather WRITE setFeather)

public:
    static constexpr const char* kLayerMaskStartPoint = "LayerMaskStartPoint";
    static constexpr const char* kLayerMaskEndPoint = "LayerMaskEndPoint";
    static constexpr const char* kLayerMaskFeather = "LayerMaskFeather";
    static constexpr const char* kSwapEndPointsMenuAction = "swapEndPointsMenuAction:";
    static constexpr double kDefaultBlurRadius = 25;

    IFMaskGradient();
    ~IFMaskGradient() override;

    // The base keys and the ramp's; reading ends with an announced change.
    QVariantMap maskAttributes() const override;
    void setMaskAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFMaskGradient>>& attributeTable();

    QString label() const override { return QStringLiteral("Gradient Mask"); }

    foundation::Point startPoint() const { return m_startPoint; }
    foundation::Point endPoint() const { return m_endPoint; }
    // A vertical ramp through a point given in unit coordinates of the content, spanning twice the
    // fraction of the content height (each product rounded to whole pixels), opaque end above.
    void setMaskCenterWithFeather(const foundation::Point& unitPoint, double fraction);
    // The line's length, rounded to a whole number.
    double gradientDistance() const;

    double feather() const { return m_blurRadius; }
    double blurRadius() const { return m_blurRadius; }
    // Stored rounded to a whole number; not clamped. Announces a change.
    void setFeather(double feather);
    static double featherMax() { return 125; }
    static double featherIncrement() { return 1; }

    ci::Image outputImageWithScale(double scale) override;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;
    // The marker exchanges its ends and the mask takes them back.
    void swapEndPointsMenuAction();
    // "Flip Gradient", a separator, "Invert Mask" and enable/disable; no paint mode.
    foundation::Menu actionMenuForMask() override;
    bool performAction(const QString& action) override;

private:
    void readPointsFromMarker(const SelectionMarker* marker);

    foundation::Point m_startPoint;
    foundation::Point m_endPoint;
    double m_blurRadius = kDefaultBlurRadius;
    std::unique_ptr<ci::Filter> m_linearGradientFilter;
    std::unique_ptr<ci::Filter> m_blurFilter;
    std::unique_ptr<ci::Filter> m_cropFilter;
};
