#pragma once
// Stand-ins for what a layout image meets: the canvas that owns it, the canvas view that makes its
// markers and the floating-cell and divider markers (the photo marker is the real one). Each records
// what the model objects ask of it.
#include "IFCanvasView.h"
#include "IFDividerMarker.h"
#include "IFLayoutCellMarker.h"
#include "IFLayoutCellStyle.h"
#include "IFLayoutImage.h"
#include "IFLayoutImageCanvas.h"
#include "IFSelectionGuides.h"
#include "SelectionMarkerImage.h"
#include "gfx/Context.h"

#include <QColor>
#include <memory>
#include <vector>

namespace layouttest {

// A floating-cell marker; the test plays the user by setting `markerAngle` and `markerCenter` (and
// the selected rectangle).
struct FakeCellMarker : SelectionMarker, IFLayoutCellMarker {
    FakeCellMarker() : SelectionMarker(nullptr) {}
    double markerAngle = 0;
    foundation::Point markerCenter;

    void setAngle(double degrees) override { markerAngle = degrees; }
    double angle() const override { return markerAngle; }
    foundation::Point center() const override { return markerCenter; }
};

struct FakeDividerMarker : SelectionMarker, IFDividerMarker {
    FakeDividerMarker() : SelectionMarker(nullptr) {}
    std::uint64_t direction = 0;
    foundation::Point startPoint;
    foundation::Point endPoint;
    double midLine = 0;
    double unit = 0;

    void setDirection(std::uint64_t d) override { direction = d; }
    void setStartPoint(const foundation::Point& p) override { startPoint = p; }
    void setEndPoint(const foundation::Point& p) override { endPoint = p; }
    void setMidLine(double m) override { midLine = m; }
    double unitOffset() const override { return unit; }
};

// Makes the real photo marker and the fake floating-cell and divider markers.
struct MarkerView : IFCanvasView {
    std::vector<SelectionMarkerKind> made;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        made.push_back(kind);
        if (kind == SelectionMarkerKind::LayoutCell)
            return std::make_unique<FakeCellMarker>();
        if (kind == SelectionMarkerKind::Divider)
            return std::make_unique<FakeDividerMarker>();
        return SelectionMarkerImage::cropMarkerForView(nullptr);
    }
    double contentScale() const override { return 1.0; }
};

class FakeLayoutImageCanvas : public IFLayoutImageCanvas {
public:
    bool isInLiveUpdate() const override { return liveUpdate; }
    bool editLayout() const override { return edit; }
    foundation::Size contentSize() const override { return content; }
    foundation::Size canvasBorder() const override { return border; }
    bool useSoftwareRenderer() const override { return software; }
    IFLayoutCellStyle* cellStyleForImage(const IFLayoutImage&) override { return &style; }
    void addGuidesForLayoutImage(const IFLayoutImage&, IFSelectionGuides& guides) override
    {
        guides.addGuide(IFGuide::verticalGuide(1234, 0, 1));
    }
    void layoutChanged() override { ++changes; }
    void layoutImagesLiveUpdate() override { ++livePasses; }
    void setLayoutEdited() override { edited = true; }

    bool liveUpdate = false;
    bool edit = false;
    foundation::Size content{2000, 1000};
    foundation::Size border;
    bool software = false;
    IFLayoutCellStyle style{nullptr};
    int changes = 0;
    int livePasses = 0;
    bool edited = false;
};

// A photo of that size, each quarter its own colour (as seen: lower left red, lower right green,
// upper left blue, upper right white), so that mirrors and flips show.
inline gfx::Image quarteredPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int row = 0; row < height; ++row) {
        const bool upper = row < height / 2;  // row 0 is the top
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            QColor c = upper ? (right ? Qt::white : Qt::blue) : (right ? Qt::green : Qt::red);
            image.setPixelColor(x, row, c);
        }
    }
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

inline gfx::Image plainPhoto(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

}  // namespace layouttest
