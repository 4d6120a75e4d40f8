#pragma once
// The image layer of an image watermark. It places itself on an outer bounds rectangle that its
// delegate supplies (the frame or the inner rectangle of a border), anchored to one of the nine
// grid points, either by a pixel offset measured inwards from the anchored edges (offset mode) or
// by a bearing and a distance relative to the bounds' size (angle mode). Moving it on the canvas
// brings both descriptions up to date, so either mode reproduces the position.
//
// Grid positions (y up): 1 bottom-left, 2 bottom-centre, 3 bottom-right, 4 middle-left,
// 5 centre, 6 middle-right, 7 top-left, 8 top-centre, 9 top-right.
//
// Threads: no locks; each layer is used by one thread at a time.
#include "IFLayerImage.h"
#include "IFLayerWatermarkDelegate.h"

class IFLayerWatermark : public IFLayerImage {
    Q_OBJECT
    Q_PROPERTY(quint64 anchorBoundsIndex READ anchorBoundsIndex WRITE setAnchorBoundsIndex NOTIFY anchorBoundsIndexChanged)
    Q_PROPERTY(quint64 anchorPosition READ anchorPosition WRITE setAnchorPosition NOTIFY anchorPositionChanged)
    Q_PROPERTY(quint64 anchorFramePosition READ anchorFramePosition WRITE setAnchorFramePosition NOTIFY anchorFramePositionChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)

public:
    static constexpr const char* kLayerAnchorBoundsIndex = "LayerAnchorBoundsIndex";
    static constexpr const char* kLayerAnchorPosition = "LayerAnchorPosition";
    static constexpr const char* kLayerAnchorFramePosition = "LayerAnchorFramePosition";
    static constexpr const char* kLayerAnchorAngle = "LayerAnchorAngle";
    static constexpr const char* kLayerAnchorUnitDistance = "LayerAnchorUnitDistance";
    static constexpr const char* kLayerAnchorUseOffset = "LayerAnchorUseOffset";
    static constexpr const char* kLayerAnchorOffset = "LayerAnchorOffset";

    // The grid position marking the centre; placement by the centre while the layer is turned.
    static constexpr quint64 kAnchorCentre = 5;

    explicit IFLayerWatermark(const foundation::Size& contentSize);
    ~IFLayerWatermark() override;

    // The delegate that supplies the bounds is the layer's delegate when it is a watermark delegate.
    IFLayerWatermarkDelegate* watermarkDelegate() const;

    quint64 anchorBoundsIndex() const { return m_anchorBoundsIndex; }
    void setAnchorBoundsIndex(quint64 index);
    quint64 anchorPosition() const { return m_anchorPosition; }
    // The frame anchor follows the anchor (the centre while the layer is turned), so the layer's
    // own corner goes to the chosen corner.
    void setAnchorPosition(quint64 position);
    quint64 anchorFramePosition() const { return m_anchorFramePosition; }
    void setAnchorFramePosition(quint64 position);
    double anchorAngle() const { return m_anchorAngle; }
    double anchorUnitDistance() const { return m_anchorUnitDistance; }
    bool useAnchorOffset() const { return m_useAnchorOffset; }
    foundation::Rect outerBoundsRect() const { return m_outerBoundsRect; }

    foundation::Point offset() const { return m_anchorOffset; }
    // Stores the offset only: the layer stays where it is and the mode is kept.
    void setOffset(const foundation::Point& offset);
    double offsetX() const { return m_anchorOffset.x; }
    double offsetY() const { return m_anchorOffset.y; }
    // Places the layer from the one coordinate (with the cached bounds) and switches to offset mode.
    void setOffsetX(double value);
    void setOffsetY(double value);

    // Asks the delegate for the bounds of anchorBoundsIndex; keeps them when it does not answer.
    void updateOuterBoundsRect();
    // Re-anchors the layer on fresh bounds.
    void updateLayerOrigin();
    // The frame origin that anchors the layer at that grid position of the bounds.
    foundation::Point originForAnchor(quint64 position);
    // The grid point of a rectangle; any position outside 1 to 9 gives the centre.
    static foundation::Point pointForAnchor(quint64 position, const foundation::Rect& rect);
    // The point in unit coordinates of the outer bounds; an axis without extent gives 0.5.
    foundation::Point unitPointInBoundsForPoint(const foundation::Point& point) const;
    // The grid position of the rectangle's centre in the outer bounds (thresholds 0.333 and 0.666).
    quint64 anchorForRect(const foundation::Rect& rect) const;
    // The marker handle that shows the grid point (the centre for every position while the
    // picture is turned); 0 outside 1 to 9.
    int handleFromAnchor(quint64 position) const;
    // The point at a bearing (degrees clockwise from up) and a distance in units of the mean of
    // the outer bounds' sides.
    foundation::Point pointFromPoint(const foundation::Point& point, double degrees, double unitDistance) const;
    // The clockwise bearing from straight up of the way from b to a, in radians in [0, 2π).
    static double angleBetweenPoint1(const foundation::Point& a, const foundation::Point& b);
    static double distanceBetweenPoint1(const foundation::Point& a, const foundation::Point& b);

    // A new size or picture keeps the anchored side in place.
    void updateLayerFrameWithSize(const foundation::Size& size) override;
    void updateLayerFrameForNewImage() override;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;

    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFLayerWatermark>>& attributeTable();

Q_SIGNALS:
    void anchorBoundsIndexChanged();
    void anchorPositionChanged();
    void anchorFramePositionChanged();
    void offsetXChanged();
    void offsetYChanged();

private:
    // The mean of the outer bounds' sides; 0 for bounds without extent.
    double boundsMeanSide() const;
    void setMarkerAnchors(SelectionMarker& marker);
    void refillGuides();

    quint64 m_anchorBoundsIndex = 1;
    quint64 m_anchorPosition = 3;
    quint64 m_anchorFramePosition = 3;
    double m_anchorAngle = 0;
    bool m_useAnchorOffset = true;
    double m_anchorUnitDistance = 0;
    foundation::Point m_anchorOffset;
    foundation::Rect m_outerBoundsRect;
};
