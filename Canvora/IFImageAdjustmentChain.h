#pragma once
// The filters through which an image layer draws its picture, made once per layer and re-wired
// from the layer's settings for each rendering: turn and mirror, scaling to the layer's size at
// the output scale, exposure, colour controls, inversion, soft edge, mirrored tiling and blur.
// Each step that its settings leave out is skipped; the answer is the filter of the last step
// that ran. The output has its origin at (0, 0) and covers the frame size times the output scale.
//
// The soft edge is a filter the loading plug-in registers by name; without it the step is
// skipped. Nothing here renders: the wiring builds a lazy picture.
#include "ci/Filter.h"
#include "foundation/Geometry.h"

#include <memory>

class IFImageAdjustmentChain {
public:
    // Blur types; any value other than these two (and 0, none) is a gaussian blur.
    static constexpr int kBlurNone = 0;
    static constexpr int kBlurZoom = 1;
    static constexpr int kBlurDisc = 2;
    static constexpr int kScaleTypeMirroredTile = 5;
    static constexpr const char* kSoftEdgeFilterName = "SoftImageEdgeFilter";
    static constexpr const char* kSecondTileFilterName = "MirroredEdgeImageUnitFilter";

    struct Settings {
        ci::Image source;
        double rotation = 0;  // degrees, counter-clockwise, y up
        bool flipH = false;
        bool flipV = false;
        float fitScale = 1;     // f
        float aspectRatio = 1;  // a: extra horizontal factor
        int scaleType = 0;
        float exposureEV = 0;
        bool colorControls = false;
        float saturation = 1;
        float brightness = 0;
        float contrast = 1;
        bool invert = false;
        bool softEdge = false;
        float softEdgeRadius = 0;
        bool blur = false;
        int blurType = kBlurZoom;
        double blurRadius = 0;
        foundation::Size frameSize;
        bool fastPreview = false;
        double outputScale = 1;  // o
    };

    IFImageAdjustmentChain();
    ~IFImageAdjustmentChain();
    IFImageAdjustmentChain(const IFImageAdjustmentChain&) = delete;
    IFImageAdjustmentChain& operator=(const IFImageAdjustmentChain&) = delete;

    // The last filter of the chain wired for these settings; none without a source.
    ci::Filter* wire(const Settings& settings);
    // The blur kind changed: the next wiring makes the filter of the new kind.
    void dropBlurFilter() { m_blur.reset(); }
    // The name of the blur filter the last wiring used (empty before any blur ran).
    QString blurFilterName() const { return m_blur ? m_blur->name() : QString(); }
    bool hasSoftEdgeFilter() const { return m_softEdge != nullptr; }
    bool hasTileFilter() const { return m_tile != nullptr; }

    // The turn-and-mirror transform of a source of size (W, H), before any scaling.
    static foundation::AffineTransform turnTransform(const foundation::Size& sourceSize, double rotation, bool flipH,
                                                     bool flipV);

private:
    std::unique_ptr<ci::Filter> m_affine;
    std::unique_ptr<ci::Filter> m_lanczos;
    std::unique_ptr<ci::Filter> m_scaleCrop;
    std::unique_ptr<ci::Filter> m_exposure;
    std::unique_ptr<ci::Filter> m_colorControls;
    std::unique_ptr<ci::Filter> m_invert;
    std::unique_ptr<ci::Filter> m_softEdge;
    std::unique_ptr<ci::Filter> m_tile;
    std::unique_ptr<ci::Filter> m_tileCrop;
    std::unique_ptr<ci::Filter> m_blur;
    std::unique_ptr<ci::Filter> m_blurClamp;
    std::unique_ptr<ci::Filter> m_blurCrop;
};
