#pragma once
// The drawing of one border band: its fill (colour, mask layer, soft-edged fill, texture,
// gradient, frosted glass), its inner and outer shadows, the bevel and 3D frame shadings and its
// strokes, at a drawing scale. Owned by the band, together with the render caches it fills: the
// frosted-glass image and its cached drawing layer, and the grey bitmap soft-edge masks are drawn
// in. A band is drawn on the thread that draws its engine, so nothing here locks.
#include "foundation/Geometry.h"
#include "gfx/Image.h"

#include <QImage>
#include <memory>

class IFBorder;

namespace gfx {
class Context;
class DrawingLayer;
}  // namespace gfx

class IFBorderRender {
public:
    explicit IFBorderRender(IFBorder& border);
    ~IFBorderRender();
    IFBorderRender(const IFBorderRender&) = delete;
    IFBorderRender& operator=(const IFBorderRender&) = delete;

    // The band in its frame rectangle. The context is in output pixels (content pixels times the
    // scale); its graphics state is the same on return.
    void drawBorderInContext(gfx::Context& context, double scale);
    // The band for any outer rectangle in content pixels.
    void drawBorderInRect(const foundation::Rect& rect, gfx::Context& context, double scale);
    // Intersects the clip with the band's opening (non-zero winding); antialiasing as it is.
    void clipToInnerPathAtScale(double scale, gfx::Context& context);
    // The frosted-glass picture, standing exactly under the photo; the caller's clip limits it.
    void drawBorderVisualEffectsAtScale(double scale, gfx::Context& context);

    // --- bevel and 3D frame ---
    // The bevel ring between r and r inset by the thickness on every side, lit from the upper left.
    void drawBevelInRect(const foundation::Rect& rect, double thickness, gfx::Context& context);
    // The moulded-frame highlights over the band between the outer and inner rectangles.
    void draw3DBevelInRect(const foundation::Rect& outer, const foundation::Rect& inner, gfx::Context& context);
    // The same for a bent opening: `inner` is already inset by the barrel inset, `bend` is scaled.
    void draw3DBevelInRectWithInnerRectBarrel(const foundation::Rect& outer, const foundation::Rect& inner, double bend,
                                              gfx::Context& context);
    // The highlight strength for an intensity (0.5 neutral, 2 full).
    static double alphaWithIntensity(double intensity, double alpha);
    // The brightness of the bevel's four faces for a colour brightness and intensity.
    struct BevelFaces {
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;
    };
    static BevelFaces bevelFaceBrightness(double brightness, double intensity);

    // --- soft edges ---
    // A grey mask of the band for an outer rectangle (content pixels) and its size at a scale:
    // white over the band, black in its opening shrunk by 1.125 soft-edge radii, blurred. The mask's
    // origin is the band's outer corner. None when no mask bitmap can be made or the blur refuses.
    gfx::Image createSoftEdgeClipMaskInRect(const foundation::Rect& rect, const foundation::Size& size, double scale);
    // Three box passes over an 8-bit grey mask (a Gaussian of the radius, approximately); none for an
    // empty image or a radius not above single-precision epsilon.
    static gfx::Image imageByApplyingBlurToImageMask(const gfx::Image& mask, double radius);
    // The same three passes over horizontal bands of the mask on several threads; exactly the
    // result of blurring the whole mask at once.
    static gfx::Image blurInBands(const gfx::Image& mask, double radius);
    // The same blur for a mask that is white outside `changing` (y up, mask pixels) and black
    // well inside `unchanged`: only the pixels near the edge between them are blurred.
    static gfx::Image blurMaskNearEdge(const gfx::Image& mask, double radius, const foundation::Rect& changing,
                                       const foundation::Rect& unchanged);

    // Render caches, for inspection.
    const gfx::Image& effectsImage() const { return m_effectsImage; }
    const gfx::DrawingLayer* effectsCGLayer() const { return m_effectsCGLayer.get(); }
    foundation::Size clipMaskContextSize() const { return m_clipMaskContextSize; }

private:
    struct Geometry;
    // The blur near the edge, written into the grey pixels themselves. False when a region could
    // not be blurred.
    static bool blurMaskNearEdgeInPlace(QImage& pixels, double radius, const foundation::Rect& changing,
                                        const foundation::Rect& unchanged);
    Geometry geometryAtScale(const foundation::Rect& outer, const foundation::Rect& inner, double scale) const;
    static void addInnerShape(gfx::Context& context, const Geometry& g);
    void setDropShadow(gfx::Context& context, double scale) const;
    // How far the drop shadow reaches beyond what casts it, in output pixels.
    double shadowReach(double scale) const;
    void drawGradient(gfx::Context& context, const foundation::Rect& rect) const;
    void drawOuterShadow(gfx::Context& context, const Geometry& g, double scale) const;
    void draw3DFrame(const foundation::Rect& outer, const foundation::Rect& inner, double bend, gfx::Context& context);
    bool isInLiveUpdate() const;

    IFBorder& m_border;
    gfx::Image m_effectsImage;
    std::unique_ptr<gfx::DrawingLayer> m_effectsCGLayer;
    std::unique_ptr<gfx::Context> m_clipMaskContext;
    foundation::Size m_clipMaskContextSize;
};
