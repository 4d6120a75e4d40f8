#pragma once
// Stand-ins for the canvas, its markers and a layer's owner, recording what the model objects
// ask of them.
#include "IFCanvasView.h"
#include "IFLayer.h"
#include "IFLayerDelegate.h"
#include "IFLayerMask.h"
#include "IFMask.h"
#include "IFMaskDelegate.h"
#include "SelectionMarker.h"
#include "ci/Context.h"

#include <QColor>
#include <QStringList>

#include <vector>

namespace canvoratest {

struct FakeMarker : SelectionMarker {
    FakeMarker() : SelectionMarker(nullptr) {}
    SelectionMarkerKind kind = SelectionMarkerKind::Image;
    foundation::Rect selected;
    foundation::Rect outerBounds;
    foundation::Size contentSize;
    std::shared_ptr<IFSelectionGuides> guides;

    void setSelectedRect(const foundation::Rect& rect) override { selected = rect.integral(); }
    foundation::Rect selectedRect() const override { return selected; }
    void setOuterBoundsRect(const foundation::Rect& rect) override { outerBounds = rect.integral(); }
    void setContentSize(const foundation::Size& size) override { contentSize = size; }
    void setSelectionGuides(std::shared_ptr<IFSelectionGuides> g) override { guides = std::move(g); }
};

struct FakeCanvasView : IFCanvasView {
    std::vector<SelectionMarkerKind> made;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        made.push_back(kind);
        auto marker = std::make_unique<FakeMarker>();
        marker->kind = kind;
        return marker;
    }
    double contentScale() const override { return 1.0; }
};

// Records every callback; `answers` false makes it a delegate that answers nothing.
struct RecordingLayerDelegate : IFLayerDelegate {
    bool answers = true;
    QStringList calls;
    std::optional<QImage> thumbnail;

    bool layerDidChange(IFLayer&) override { return record("layerDidChange"); }
    bool layerWillStartLiveUpdate(IFLayer&) override { return record("layerWillStartLiveUpdate"); }
    bool layerDidEndLiveUpdate(IFLayer&) override { return record("layerDidEndLiveUpdate"); }
    std::optional<QImage> thumbnailForIFLayer(IFLayer&) override
    {
        record("thumbnailForIFLayer");
        return answers ? thumbnail : std::nullopt;
    }

private:
    bool record(const char* call)
    {
        if (answers)
            calls << QString::fromLatin1(call);
        return answers;
    }
};

// A mask kind for tests: its mask grey at its opacity over the left half of the scaled content.
class HalfMask : public IFMask {
public:
    ci::Image outputImageWithScale(double scale) override
    {
        setOutputScale(scale);
        ++outputs;
        const double g = maskGrey();
        const foundation::Rect half(0, 0, contentSize().width * scale / 2, contentSize().height * scale);
        return ci::Image::imageWithColor(ci::Color(g, g, g, opacity()))
            .imageByCroppingToRect(half);
    }
    int outputs = 0;
};

// A masked layer whose picture is one colour over its frame at the output scale; it counts how
// often its picture is asked for (once per bitmap rendered).
class SolidLayer : public IFLayerMask {
public:
    explicit SolidLayer(const foundation::Size& contentSize)
        : IFLayerMask(contentSize), m_crop(ci::Filter::filterWithName(QStringLiteral("CICrop")))
    {
    }
    void setColor(const ci::Color& color)
    {
        m_color = color;
        layerImageFilterChanged();
    }
    ci::Filter* finalFilter() override
    {
        ++pictures;
        const double s = outputScale() > 0 ? outputScale() : 1.0;
        m_crop->setValue(ci::Image::imageWithColor(m_color), QStringLiteral("inputImage"));
        m_crop->setValue(foundation::Rect(0, 0, layerWidth() * s, layerHeight() * s), QStringLiteral("inputRectangle"));
        return m_crop.get();
    }
    int pictures = 0;

private:
    ci::Color m_color{1, 0, 0, 1};
    std::unique_ptr<ci::Filter> m_crop;
};

// Records a mask's announcements.
struct RecordingMaskDelegate : IFMaskDelegate {
    QStringList calls;
    bool maskDidChange(IFMask&) override { return calls << QStringLiteral("maskDidChange"), true; }
    bool maskWillStartLiveUpdate(IFMask&) override { return calls << QStringLiteral("maskWillStartLiveUpdate"), true; }
    bool maskDidEndLiveUpdate(IFMask&) override { return calls << QStringLiteral("maskDidEndLiveUpdate"), true; }
};

// The pixels of a lazy image over a region, 8 bits per component.
inline QImage renderPixels(const ci::Image& image, const foundation::Rect& region)
{
    return ci::Context().render(image, region);
}

// The grey (red) value and alpha of a pixel of a rendered region, x from the left, y from the top.
inline QColor pixelAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

}  // namespace canvoratest
