#pragma once
// The colour fill layer: a solid colour over the whole content area of its stack, composited by
// default at 75 % opacity in the colour blend mode, so that it tints the layers below; its masks
// limit where it tints. It never moves with the stack's content offset and cannot be moved or
// resized on the canvas. The layer editor's colour-fill presets store its dictionary.
#include "IFLayerMask.h"
#include "ci/Color.h"

#include <QColor>
#include <QImage>

#include <memory>

class IFLayerFillColor : public IFLayerMask {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY thumbnailImageChanged)
    Q_PROPERTY(QImage thumbnailImage READ thumbnailImage NOTIFY thumbnailImageChanged)

public:
    // The fill colour as a colour string: red, green, blue and alpha separated by blanks.
    static constexpr const char* kLayerFillColor = "LayerFillColor";
    static constexpr double kDefaultOpacity = 0.75;
    static constexpr int kDefaultBlendMode = 14;  // colour

    explicit IFLayerFillColor(const foundation::Size& contentSize);
    ~IFLayerFillColor() override;

    QColor fillColor() const;
    // Converts to the picture's colour, makes a new picture and reports the change.
    void setFillColor(const QColor& colour);
    const ci::Color& ciFillColor() const { return m_ciFillColor; }
    // The same with the picture's colour itself (a stored dictionary keeps its exact numbers).
    void setCIFillColor(const ci::Color& colour);

    // The colour over (0, 0, content size), at the output scale.
    ci::Filter* finalFilter() override;
    // Always drawn at the content's origin, whatever the stack's content offset.
    foundation::Point layerTranslatedOrigin() const override { return {}; }
    // The layer always covers the content: the frame and the masks follow the size.
    void setContentSize(const foundation::Size& size) override;
    // 128 pixels wide, all fill colour.
    QImage thumbnailImage() override;
    // Only a marker handed over with setSelectionMarker; the layer makes none.
    SelectionMarker* selectionMarkerWithView(IFCanvasView&) override { return selectionMarker(); }

    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFLayerFillColor>>& attributeTable();

    // A colour string of three or four numbers; none for anything else.
    static std::optional<ci::Color> colorFromString(const QString& text);

Q_SIGNALS:
    void thumbnailImageChanged();

private:
    ci::Color m_ciFillColor{1.0, 0.5, 0.0, 1.0};
    std::unique_ptr<ci::Filter> m_ciFillColorFilter;
    std::unique_ptr<ci::Filter> m_ciCropFilter;
    QImage m_thumbnail;
};
