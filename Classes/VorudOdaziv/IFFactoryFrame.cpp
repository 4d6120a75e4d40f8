#include "IFFactoryFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Dimension.h"
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "IFTextObject.h"
#include "VorudOdaziv.h"

namespace {
// The exposure the caption tells.
constexpr const char* kCaptionFormat = "<FocalLength><FNumber><ShutterSpeedValue><ISOSpeedRatings>";
}  // namespace

void IFFactoryFrame::apply(VorudOdaziv& engine, const foundation::Size& outputSize)
{
    // Laid out once, before the frame is rendered, not after each of the settings below.
    const VorudOdaziv::LayoutBatch batch(engine);
    auto dimension = std::make_shared<Dimension>(outputSize.width, outputSize.height);
    // Named for its size rather than for the moment it was made: the export plug-in stores the look
    // it ended with, and the same frame for the same size then leaves its preferences as they were
    // (no store of sizes knows either name).
    dimension->setDimensionID(QStringLiteral("Dim:Factory-%1x%2").arg(outputSize.width).arg(outputSize.height));
    dimension->setImageFormat(VorudOdaziv::FormatJPEG);
    dimension->setOutputQuality(0.92);
    dimension->setDpi(300);
    dimension->setIncludeMetadata(true);
    engine.setOutputDimension(dimension);
    engine.setOutputImageFormat(VorudOdaziv::FormatJPEG);
    engine.setImageFitScaleTag(VorudOdaziv::FitInside);

    const double shortSide = std::min(outputSize.width, outputSize.height);
    auto& borders = engine.borderObjectArray();
    if (borders.empty())
        return;
    if (auto* band = dynamic_cast<IFBorder*>(borders.front().get())) {
        band->setDrawBorder(true);
        band->setBorderColor(gfx::Color(engine.CGColorSpace(), {1, 1, 1, 1}));
        // The opening takes the photo's own proportions, so the photo fills it and the stroke at its
        // edge hugs the photo on all four sides. Opposite bands are equal whole pixels: the photo's
        // scaled size keeps the parity of the output's.
        const double bandWidth = std::round(shortSide * 0.05);
        const double fit = std::min((outputSize.width - 2 * bandWidth) / outputSize.width,
                                    (outputSize.height - 2 * bandWidth) / outputSize.height);
        const auto inner = [fit](double side) {
            const double scaled = std::round(side * fit);
            return std::fmod(side - scaled, 2.0) != 0 ? scaled - 1 : scaled;
        };
        band->setBorderThickness((outputSize.width - inner(outputSize.width)) / 2);
        band->setBorderTopThickness((outputSize.height - inner(outputSize.height)) / 2);
        band->setBorderBottomThickness((outputSize.height - inner(outputSize.height)) / 2);
        auto stroke = std::make_unique<IFBorderStroke>();
        stroke->setDrawStroke(true);
        stroke->setStrokeThickness(std::max(1.0, std::round(shortSide * 0.002)));
        stroke->setStrokeColor(gfx::Color(engine.CGColorSpace(), {0, 0, 0, 1}));
        band->addStroke(std::move(stroke));
    }

    auto caption = std::make_unique<IFTextObject>(&engine, IFTextObject::IFTextTypeMetadata);
    caption->setTextPlacement(IFTextObject::IFTextPlacementBelowPhoto);
    caption->setFontName(QString::fromLatin1(kCaptionFont));
    const double bandPixels = std::round(shortSide * 0.05);
    caption->setFontSize(std::max(1.0, std::round(bandPixels * 0.4 * 72.0 / dimension->dpi())));
    caption->setTextColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.3, 0.3, 0.3, 1}));
    caption->setTextIPTCFieldString(QString::fromLatin1(IFTextObject::kFieldEXIF));
    caption->setFormat(QString::fromLatin1(kCaptionFormat));
    engine.textObjectArray().push_back(std::move(caption));
}
