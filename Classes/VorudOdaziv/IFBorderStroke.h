#pragma once
// One line drawn inside a border band, parallel to the band's edges at a distance from its inner
// edge, with its own thickness, colour and alignment. A band draws its strokes after its fill.
#include "IFAttributeTable.h"
#include "SelectionMarkerBorder.h"
#include "SelectionObject.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <memory>

class IFBorder;

namespace gfx {
class Context;
}

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeStrokeThickness[] = "kIFAttributeStrokeThickness";
inline constexpr char kIFAttributeStrokeOffset[] = "kIFAttributeStrokeOffset";
inline constexpr char kIFAttributeStrokeColor[] = "kIFAttributeStrokeColor";
inline constexpr char kIFAttributeStrokeAlign[] = "kIFAttributeStrokeAlign";
inline constexpr char kIFAttributeDrawStroke[] = "kIFAttributeDrawStroke";

class IFBorderStroke : public QObject, public SelectionObject {
    Q_OBJECT
    Q_PROPERTY(bool drawStroke READ drawStroke WRITE setDrawStroke NOTIFY drawStrokeChanged)
    Q_PROPERTY(qulonglong strokeAlign READ strokeAlign WRITE setStrokeAlign NOTIFY strokeAlignChanged)
    Q_PROPERTY(double strokeOffset READ strokeOffset WRITE setStrokeOffset NOTIFY strokeOffsetChanged)
    Q_PROPERTY(double strokeThickness READ strokeThickness WRITE setStrokeThickness NOTIFY strokeThicknessChanged)
    Q_PROPERTY(QColor strokeNSColor READ strokeNSColor WRITE setStrokeNSColor NOTIFY strokeNSColorChanged)

public:
    // Alignment of the line to its reference line.
    enum Align : qulonglong {
        // Kept from crossing the band's inner edge (inner half) or outer edge (outer half).
        AlignInside = 0,
        AlignCenter = 1,
        // Centred in the inner half, moved inwards in the outer half.
        AlignCenterOrInwards = 2,
        // Moved outwards in the inner half, centred in the outer half.
        AlignOutwardsOrCenter = 3,
    };

    IFBorderStroke();
    ~IFBorderStroke() override;

    // The band (not owned). (Named apart from QObject's parent.)
    void setParentBorder(IFBorder* border) { m_parent = border; }
    IFBorder* parentBorder() const { return m_parent; }

    bool drawStroke() const { return m_drawStroke; }
    void setDrawStroke(bool draw);
    qulonglong strokeAlign() const { return m_strokeAlign; }
    void setStrokeAlign(qulonglong align);
    // Distance of the reference line from the band's inner edge.
    double strokeOffset() const { return m_strokeOffset; }
    void setStrokeOffset(double offset);
    double strokeThickness() const { return m_strokeThickness; }
    void setStrokeThickness(double thickness);
    const gfx::Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const gfx::Color& color);
    QColor strokeNSColor() const;
    void setStrokeNSColor(const QColor& color);

    // Whether the reference line lies in the inner half of the band (half the thickness counts).
    bool isInInnerHalf() const;
    // The reference rectangle: the band's inner rectangle grown by the offset (inner half) or its
    // frame shrunk by the rest of the thickness (outer half); a letterbox band changes only the
    // top and bottom lines.
    foundation::Rect strokeFrameRect() const;
    // The rectangle the line is drawn on at a drawing scale, after the alignment shift; at a scale
    // other than 1 it is scaled and made integral.
    foundation::Rect strokeLineRect(double scale) const;
    // Whether the line follows the band's rounded or bent outline (inner half of such a band).
    bool isCurved() const;
    // Draws the line in the band's drawing at a drawing scale: straight lines with hard pixel edges,
    // or the band's rounded or barrel outline, antialiased. The context's state is kept.
    void drawInContext(gfx::Context& context, double scale) const;

    // --- selection (SelectionObject) ---
    // The width marker, measured from the band's inner edge; made by the canvas view on the first
    // request and kept, none when the view offers no width marker.
    SelectionMarkerBorder* selectionMarkerWithView(IFCanvasView& view) override;
    SelectionMarkerBorder* selectionMarker() const override { return m_selectionMarker.get(); }
    void updateSelectionMarker();
    // The larger side width of a width marker becomes the offset; any other marker changes nothing.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    foundation::Rect selectionFrame() override { return strokeFrameRect(); }
    foundation::Point selectionOrigin() const { return strokeFrameRect().origin; }
    // Within 10 pixels of the reference rectangle's outline, on either side.
    bool containsPoint(const foundation::Point& point) const override;
    double distanceFromPoint(const foundation::Point& point) const;
    // Forwarded to the band (the engine's live update).
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;

    QVariantMap attributes() const;
    void setAttributes(const QVariantMap& attributes);
    static const std::vector<IFAttributeKey<IFBorderStroke>>& attributeTable();

Q_SIGNALS:
    void drawStrokeChanged();
    void strokeAlignChanged();
    void strokeOffsetChanged();
    void strokeThicknessChanged();
    void strokeColorChanged();
    void strokeNSColorChanged();

private:
    void needsDisplay();
    // Half the line width, whole pixels.
    double halfWidth() const;

    IFBorder* m_parent = nullptr;
    bool m_drawStroke = true;
    qulonglong m_strokeAlign = AlignInside;
    double m_strokeOffset = 0;
    double m_strokeThickness = 1;
    gfx::Color m_strokeColor;
    std::unique_ptr<SelectionMarkerBorder> m_selectionMarker;
};
