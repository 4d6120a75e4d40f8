/*
 * Lets border code run and be observed without a real engine or layer. The overrides store what
 * they are given in public fields, or hand back what a test has put there; a test sets the inputs,
 * runs the code and reads the counters and recorded arguments. Nothing follows from a redraw or
 * layout request except a higher count. Captured log lines live in one static list, so only one
 * capture should be alive at a time.
 */
#pragma once
// Small stand-ins for what a border band talks to: an engine that counts redraw and layout
// requests, a layer that records how it was placed, and a log capture.
#include "IFBorderEngine.h"
#include "IFBorderLayer.h"

#include "foundation/Log.h"
#include "gfx/Context.h"

#include <QStringList>
#include <functional>
#include <vector>

struct FakeBorderEngine : IFBorderEngine {
    int displayRequests = 0;
    int layoutRequests = 0;
    bool liveUpdate = false;
    // Not derived from `size`: 1000 / 800 would be 1.25, so a test that needs the two to agree
    // must set both.
    double ratio = 1.5;
    foundation::Size size{1000, 800};

    void setNeedsDisplay() override { ++displayRequests; }
    void setNeedsLayout() override { ++layoutRequests; }
    gfx::ColorSpace CGColorSpace() const override { return gfx::ColorSpace::deviceRGB(); }
    foundation::Size contentSize() const override { return size; }
    double aspectRatio() const override { return ratio; }
    bool isInLiveUpdate() const override { return liveUpdate; }
    void setInLiveUpdate(bool on) override { liveUpdate = on; }
    // Clears the two request counters only; blurRequests keeps growing.
    void resetCounts() { displayRequests = layoutRequests = 0; }

    // The photo's placement and the blurred copy the frosted-glass fill asks for.
    struct BlurRequest {
        unsigned type = 0;
        double radius = -1, saturation = -1, vibrancy = -1;
    };
    bool softwareRenderer = false;
    foundation::Size scaledSize;
    foundation::Point visibleOrigin;
    gfx::Image blurredImage;
    std::vector<BlurRequest> blurRequests;
    bool useSoftwareRenderer() const override { return softwareRenderer; }
    foundation::Size imageScaledSize() const override { return scaledSize; }
    foundation::Point imageVisibleOrigin() const override { return visibleOrigin; }
    gfx::Image imageByApplyingBlurType(unsigned type, double radius, double saturation, double vibrancy) override
    {
        // Records each call in order with all four arguments, then answers the same preset image
        // whatever was asked for.
        blurRequests.push_back({type, radius, saturation, vibrancy});
        return blurredImage;
    }
};

struct FakeBorderLayer : IFBorderLayer {
    bool hidden = false;
    double layerOpacity = 1.0;
    int placements = 0;
    int scaleType = 0;
    bool fastPreview = false;
    foundation::Point originOffset;
    foundation::Size contentSize;
    QVariantMap stored;

    bool isHidden() const override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    double opacity() const override { return layerOpacity; }
    bool isValidLayer() const override { return true; }
    // Only this setter counts as a placement; setting the size or scale type does not raise the
    // counter.
    void setLayerOriginOffset(const foundation::Point& offset) override { originOffset = offset; ++placements; }
    void setContentSize(const foundation::Size& s) override { contentSize = s; }
    void setScaleType(int type) override { scaleType = type; }
    void setColorSpace(const gfx::ColorSpace&) override {}
    void setFastPreviewMode(bool on) override { fastPreview = on; }
    QVariantMap layerAttributes() const override { return stored; }
    // Also shows the layer again, so a test that wants attributes on a hidden layer must hide it
    // afterwards.
    void setLayerAttributes(const QVariantMap& attributes) override { stored = attributes; hidden = false; }

    // Drawing paints `paint` over the whole context (clipped by the band's drawing).
    int draws = 0;
    gfx::Color paint;
    void drawLayerInContext(gfx::Context& context, double) override
    {
        ++draws;
        // With a null paint the call is still counted but leaves the context as it was.
        if (paint.isNull())
            return;
        context.setFillColor(paint);
        context.fillRect(foundation::Rect(0, 0, context.width(), context.height()));
    }
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The list is emptied before the sink is set, so lines of an earlier capture never show up in
    // this one.
    LogCapture() { lines().clear(); foundation::setLogSink(&LogCapture::sink); }
    ~LogCapture() { foundation::setLogSink(nullptr); }
    // The list outlives the capture, so the lines can still be read after the destructor has
    // removed the sink.
    static QStringList& lines() { static QStringList captured; return captured; }
private:
    static void sink(const QString& line) { lines().append(line); }
};
