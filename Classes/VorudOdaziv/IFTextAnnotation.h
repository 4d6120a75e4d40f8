#pragma once
// A text object with an arrow: a free text box and a line from the box to a spot on the photo,
// curved, straight or bent at right angles, ending in a head. The tip and a bend the user placed
// are kept in unit coordinates of the photo, so the arrow keeps pointing at the same spot of the
// picture when the output size, the framing or the photo's place change; the box keeps its lower
// left corner in unit coordinates of its anchor-bounds rectangle. Text, style, box and text drawing
// are the text object's.
//
// The arrow's points in image coordinates (start, tip, bend) are derived: the engine's layout pass
// (updateOrigin) works them out from the unit points and the box. The bend follows the box until
// the user drags the bend handle of a curve; from then on it is held like the tip and stored.
//
// On the canvas the annotation is edited by a callout marker: a rectangle marker that also
// implements IFCalloutMarker (SelectionMarkerKind::Annotate). selectionMarkerWithView sets it up
// (flags, box, tip, bend, bend flag, whether the bend handle is offered), updateOrigin hands it the
// tip and the bend, and selectionMarkerChanged reads tip, bend, bend flag and box back.
#include <QColor>

#include "IFTextObject.h"

class IFCalloutMarker;

class IFTextAnnotation : public IFTextObject {
    Q_OBJECT
    Q_PROPERTY(bool textAnnotation READ isTextAnnotation CONSTANT)
    Q_PROPERTY(quint64 arrowLineStyle READ arrowLineStyle WRITE setArrowLineStyle NOTIFY arrowLineStyleChanged)
    Q_PROPERTY(quint64 arrowHeadStyle READ arrowHeadStyle WRITE setArrowHeadStyle NOTIFY arrowHeadStyleChanged)
    Q_PROPERTY(double arrowLineWidth READ arrowLineWidth WRITE setArrowLineWidth NOTIFY arrowLineWidthChanged)
    Q_PROPERTY(double arrowHeadRadius READ arrowHeadRadius WRITE setArrowHeadRadius NOTIFY arrowHeadRadiusChanged)
    Q_PROPERTY(QColor arrowStrokeNSColor READ arrowStrokeNSColor WRITE setArrowStrokeNSColor NOTIFY arrowStrokeNSColorChanged)

public:
    // 3 and greater: two right-angle bends.
    enum ArrowLineStyle : quint64 { ArrowLineCurve = 0, ArrowLineStraight = 1, ArrowLineOneBend = 2, ArrowLineTwoBends = 3 };
    // 0, 2 and any other value: no head.
    enum ArrowHeadStyle : quint64 { ArrowHeadNone = 0, ArrowHeadOpen = 1, ArrowHeadCircle = 3, ArrowHeadDisc = 4 };
    // The side of the box the arrow leaves.
    enum StartEdge : quint64 { StartEdgeLeft = 0, StartEdgeBottom = 1, StartEdgeRight = 2, StartEdgeTop = 3 };

    // The keys the annotation adds to the text object's dictionary.
    static constexpr const char* kArrowUnitEndPt = "ArrowUnitEndPt";
    // Written only for a bend the user placed; its presence on reading means exactly that.
    static constexpr const char* kArrowUnitControlPt = "ArrowUnitControlPt";
    static constexpr const char* kArrowLineStyle = "ArrowLineStyle";
    static constexpr const char* kArrowHeadStyle = "ArrowHeadStyle";
    static constexpr const char* kArrowHeadRadius = "ArrowHeadRadius";
    static constexpr const char* kArrowLineWidth = "ArrowLineWidth";
    static constexpr const char* kArrowStrokeColor = "ArrowStrokeColor";

    // The text object's initialiser, then the arrow's defaults: the tip at the photo's centre, a
    // yellow curve 2.5 pixels wide with an open head of radius 24; box corners rounded by 8 and
    // the text aligned left.
    explicit IFTextAnnotation(IFTextObjectEngine* vorudOdaziv, quint64 type = IFTextTypeDefault);

    QString className() const override { return QStringLiteral("IFTextAnnotation"); }
    bool isTextAnnotation() const { return true; }

    // --- the arrow's look (line width and head size are image pixels at every resolution)
    quint64 arrowLineStyle() const { return m_arrowLineStyle; }
    // Offers the marker's bend handle for a curve only.
    void setArrowLineStyle(quint64 style);
    quint64 arrowHeadStyle() const { return m_arrowHeadStyle; }
    void setArrowHeadStyle(quint64 style);
    double arrowLineWidth() const { return m_arrowLineWidth; }
    void setArrowLineWidth(double width);
    double arrowHeadRadius() const { return m_arrowHeadRadius; }
    void setArrowHeadRadius(double radius);
    const gfx::Color& arrowStrokeColor() const { return m_arrowStrokeColor; }
    void setArrowStrokeColor(const gfx::Color& color);
    QColor arrowStrokeNSColor() const;
    // Converted to device RGB.
    void setArrowStrokeNSColor(const QColor& color);

    // --- the arrow's points
    const foundation::Point& unitEndPt() const { return m_unitEndPt; }
    void setUnitEndPt(const foundation::Point& unitPoint);
    const foundation::Point& unitControlPt() const { return m_unitControlPt; }
    void setUnitControlPt(const foundation::Point& unitPoint);
    bool controlPtDefined() const { return m_controlPtDefined; }
    // Image coordinates, derived.
    const foundation::Point& startPt() const { return m_startPt; }
    const foundation::Point& endPt() const { return m_endPt; }
    const foundation::Point& controlPt() const { return m_controlPt; }
    quint64 startEdge() const { return m_startEdge; }
    // The start on the side of the box facing the tip (left, right, above, else below — a tip
    // inside the box counts as below) and, unless the user placed it, the bend halfway between
    // tip and start along the leaving direction.
    void calculateLinePoints();
    // The point at that distance from the centre in that bearing (degrees clockwise from up).
    static foundation::Point pointOnArcWithRadius(double radius, const foundation::Point& centre, double degrees);

    // --- placing (replaces the text object's)
    // Box origin from the unit origin (its lower left corner, whatever the anchor settings), tip
    // and a placed bend from the photo; in the editor a box smaller than its text's single line
    // takes exactly that size; then the start and the computed bend.
    void updateOrigin() override;
    // An empty rectangle gives the box the text's single-line size (100 × 36 when the text measures
    // nothing). Records the box's lower left corner as the unit origin and which edge the current
    // start point lies on.
    void setFrame(const foundation::Rect& frame) override;

    // --- on the canvas
    // A callout marker (SelectionMarkerKind::Annotate), set up as described above; none when the
    // view offers none.
    SelectionMarkerRect* selectionMarkerWithView(IFCanvasView& view) override;
    // Keeps the marker only when it is a callout marker.
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    // Reads tip, bend, bend flag and box back from the callout marker.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    // The drawn text, or the square of side 1 + 2 × head radius about the tip (lower and left
    // edges in, upper and right out); the line between them is not hit.
    bool containsPoint(const foundation::Point& point) const override;
    // The marker's arrow side; none without a callout marker.
    IFCalloutMarker* annotationMarker() const;

    // --- drawing: the text object's box and text, then the arrow on top
    void drawInContext(gfx::Context& context, double dpi, bool inPreviewMode) override;

    // --- attribute dictionaries: the text object's table followed by the arrow's rows
    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFTextAnnotation>>& attributeTable();

Q_SIGNALS:
    void arrowLineStyleChanged();
    void arrowHeadStyleChanged();
    void arrowLineWidthChanged();
    void arrowHeadRadiusChanged();
    void arrowStrokeNSColorChanged();

private:
    // The tip of the drawn line and the bearing (degrees) its head points back along.
    void strokeLine(gfx::Context& context, foundation::Point& tip, double& bearing) const;
    void drawHead(gfx::Context& context, double bearing) const;
    void showBendHandleForStyle();

    foundation::Point m_startPt;
    foundation::Point m_endPt;
    foundation::Point m_unitEndPt{0.5, 0.5};
    foundation::Point m_controlPt;
    foundation::Point m_unitControlPt;
    bool m_controlPtDefined = false;
    quint64 m_arrowLineStyle = ArrowLineCurve;
    quint64 m_arrowHeadStyle = ArrowHeadOpen;
    quint64 m_startEdge = StartEdgeLeft;
    double m_arrowLineWidth = 2.5;
    double m_arrowHeadRadius = 24.0;
    gfx::Color m_arrowStrokeColor;
};
