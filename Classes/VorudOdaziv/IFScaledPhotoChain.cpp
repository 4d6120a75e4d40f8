#include "IFScaledPhotoChain.h"

#include <algorithm>

#include "CGGeometryAdditions.h"
#include "IFEnginePhotoEffect.h"
#include "foundation/Log.h"

using foundation::AffineTransform;
using foundation::Rect;
using foundation::Size;

namespace {

std::unique_ptr<ci::Filter> makeFilter(const char* name)
{
    return ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(name));
}

const QString kInputImage = QStringLiteral("inputImage");
const QString kOutputImage = QStringLiteral("outputImage");

ci::Image outputOf(const ci::Filter& filter)
{
    return filter.valueForKey(kOutputImage).value<ci::Image>();
}

}  // namespace

double IFScaledPhotoChain::drawnScale(const Settings& s)
{
    // Capped as the photo's scaled size is, before the output scale: a photo held at ten times its
    // size is drawn at half that in a half-size render.
    return std::min(s.scaleFactor * s.imageFitScale, kMaximumScale) * s.outputScale;
}

double IFScaledPhotoChain::resamplingScale(const Settings& s)
{
    double t = std::min(drawnScale(s), kMaximumScale);
    if (!s.previewMode && t > 1) {
        // Enlarging is left to the drawing step, which draws the photo with high interpolation.
        foundation::logMessage(
            "Orvelle.scaledImage: imageScale is greater then 100%%: %0.3f, scaleFactor: %0.2f, imageFitScale: %0.2f\n",
            {t, s.scaleFactor, s.imageFitScale});
        t = 1;
    }
    return t;
}

AffineTransform IFScaledPhotoChain::clampTransform(const Settings& s, double scale)
{
    // Built as the platform builds it: each step is applied in the coordinate system the previous
    // one left, so the last step written is the first a point goes through.
    AffineTransform t;
    if (scale != 1)
        t = t.scaled(scale, scale);
    if (s.flipHorizontally || s.flipVertically) {
        const double w = s.inputImageSize.width, h = s.inputImageSize.height;
        t = t.scaled(s.flipHorizontally ? -1 : 1, s.flipVertically ? -1 : 1);
        t = t.translated(s.flipHorizontally ? -w : 0, s.flipVertically ? -h : 0);
    }
    return t;
}

IFScaledPhotoChain::Result IFScaledPhotoChain::build(const Filters& f, const ci::Image& input, const Settings& s)
{
    Result result;
    if (input.isNull())
        return result;

    const double t = resamplingScale(s);
    result.scale = t;
    Size renderSize = s.inputImageSize;
    ci::Image a;

    if (t != 1 || s.flipHorizontally || s.flipVertically) {
        result.chained = true;
        if (!f.affineClamp) {
            foundation::logMessage("scaledImage: affineClampFilter is nil\n");
            f.affineClamp = makeFilter("CIAffineClamp");
        }
        ci::Filter* clamp = f.affineClamp.get();
        // Without the built-in filters there is no chain: the photo goes on unscaled.
        if (clamp && f.scaleTransform && f.cropImage) {
            clamp->setValue(clampTransform(s, s.accurate ? 1 : t), QStringLiteral("inputTransform"));
            clamp->setValue(input, kInputImage);
            ci::Filter* stage = clamp;
            if (s.accurate) {
                f.scaleTransform->setValue(outputOf(*clamp), kInputImage);
                stage = f.scaleTransform;
            }
            f.scaleTransform->setValue(double(float(1.0)), QStringLiteral("inputAspectRatio"));
            f.scaleTransform->setValue(double(float(t)), QStringLiteral("inputScale"));

            // The picture the chain makes: the photo at its size in the output, or, when the
            // enlargement is left to the drawing step, at its own size.
            renderSize = t < drawnScale(s) ? CGSizeIntegralScale(s.inputImageSize, t)
                                           : CGSizeIntegralScale(s.imageScaledSize, s.outputScale);
            f.cropImage->setValue(Rect(0, 0, renderSize.width, renderSize.height), QStringLiteral("inputRectangle"));

            if (s.accurate) {
                if (s.unsharpMaskEnabled && f.unsharpMask) {
                    f.unsharpMask->setValue(double(float(s.unsharpMaskIntensity)), QStringLiteral("inputIntensity"));
                    f.unsharpMask->setValue(double(float(s.unsharpMaskRadius)), QStringLiteral("inputRadius"));
                    f.unsharpMask->setValue(outputOf(*stage), kInputImage);
                    stage = f.unsharpMask;
                } else if (s.sharpenLuminance && f.sharpenImage) {
                    f.sharpenImage->setValue(s.sharpness, QStringLiteral("inputSharpness"));
                    f.sharpenImage->setValue(outputOf(*stage), kInputImage);
                    stage = f.sharpenImage;
                }
            }
            f.cropImage->setValue(outputOf(*stage), kInputImage);
            a = outputOf(*f.cropImage);
            // The filters hold no picture between builds.
            for (ci::Filter* filter : {clamp, f.scaleTransform, f.unsharpMask, f.sharpenImage, f.cropImage})
                if (filter)
                    filter->setValue(QVariant(), kInputImage);
        }
    }

    static const char* const failures[] = {
        "Failed to create fake miniature image\n",
        "Failed to create center focused image\n",
        "Failed to create defocused image\n",
    };
    for (size_t i = 0; i < s.effects.size(); ++i) {
        IFEnginePhotoEffect* effect = s.effects[i];
        if (!effect || !effect->isEnabled())
            continue;
        const ci::Image processed = effect->ciImageFromCIImage(a.isNull() ? input : a, s.outputScale);
        if (processed.isNull())
            foundation::logMessage(failures[i]);
        else
            a = processed;
    }
    if (a.isNull())
        a = input;

    result.image = a;
    result.renderRect = Rect(0, 0, renderSize.width, renderSize.height);
    return result;
}
