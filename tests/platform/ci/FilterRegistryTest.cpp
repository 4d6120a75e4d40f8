/*
 * Checks the process-wide filter registry and the key-value interface of the filters it creates. A
 * string given to filterWithName is looked up first as a registered name and then as a class name,
 * and a match yields a new filter. That filter holds no values until setDefaults or setValue
 * stores them, and its output is computed from the stored values on request. Registrations outlast
 * the test that makes them, so the tests share that state.
 */
#include "CiTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Spelling and case must match the registered names exactly, since each entry is compared with the
// name the filter reports.
const char* const kBuiltins[] = {
    "CIAffineClamp", "CILanczosScaleTransform", "CICrop", "CISharpenLuminance", "CIUnsharpMask", "CIGaussianBlur",
    "CIZoomBlur", "CIDiscBlur", "CIBoxBlur", "CIMotionBlur", "CIColorControls", "CIVibrance", "CIExposureAdjust",
    "CIColorInvert", "CIAffineTransform", "CIConstantColorGenerator", "CIBlendWithMask", "CISourceOverCompositing",
    "CIMaskToAlpha", "CIColorMonochrome", "CILinearGradient", "CIColorCube", "CIColorMatrix", "CICheckerboardGenerator",
};

// A custom filter class that registers under a shorter name than its class name.
class BrushFilter : public ci::Filter {
public:
    // Reads the colour from the stored values, so the filter needs setDefaults or setValue first.
    ci::Image outputImage() const override { return ci::Image::imageWithColor(colorValue("inputColor")); }
};

// Called from two tests and from several threads, so registering the same name again has to be
// harmless.
void registerBrush()
{
    // The arguments are the registered name, the class name, a factory, and per-key attributes
    // from which setDefaults takes the opaque black default.
    ci::Filter::registerFilterName("IFPaintBrush", "IFPaintBrushFilter", [] { return std::make_unique<BrushFilter>(); },
                                   {{"inputColor", QVariantMap{{ci::Filter::kAttributeDefault,
                                                                QVariant::fromValue(ci::Color(0, 0, 0, 1))}}}});
}

}  // namespace

TEST(CiFilterRegistry, EveryBuiltinIsFoundByName)
{
    const QStringList names = ci::Filter::filterNames();
    for (const char* name : kBuiltins) {
        auto filter = ci::Filter::filterWithName(name);
        ASSERT_TRUE(filter) << name;
        EXPECT_EQ(filter->name(), QString::fromLatin1(name));
        EXPECT_EQ(filter->attributes().value(ci::Filter::kAttributeFilterName).toString(), QString::fromLatin1(name));
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }
}

TEST(CiFilterRegistry, UnknownNamesGiveNone)
{
    // One of these differs from a builtin only in case, so lookup has to be case-sensitive.
    for (const char* name : {"MirroredEdgeImageUnitFilter", "Vignette", "", "cigaussianblur", "SoftImageEdgeFilter"})
        EXPECT_FALSE(ci::Filter::filterWithName(name)) << name;
}

TEST(CiFilterRegistry, RegisteredNameFirstThenClassName)
{
    registerBrush();
    auto byName = ci::Filter::filterWithName("IFPaintBrush");
    auto byClass = ci::Filter::filterWithName("IFPaintBrushFilter");
    ASSERT_TRUE(byName);
    ASSERT_TRUE(byClass);
    // Both strings must lead to the same factory, and the filter reports its registered name even
    // when found by class name.
    EXPECT_TRUE(dynamic_cast<BrushFilter*>(byName.get()));
    EXPECT_TRUE(dynamic_cast<BrushFilter*>(byClass.get()));
    EXPECT_EQ(byClass->name(), QStringLiteral("IFPaintBrush"));
    // Its defaults come from the registered attributes.
    byClass->setDefaults();
    EXPECT_EQ(byClass->valueForKey("inputColor").value<ci::Color>(), ci::Color(0, 0, 0, 1));
    // A name registered later that equals another filter's class name still wins as a name.
    ci::Filter::registerFilterName("IFPaintBrushFilter", "OtherClass", [] { return std::make_unique<BrushFilter>(); });
    // The same string gave a filter named IFPaintBrush above. Now that it is also a registered
    // name, the name match is tried first and the class match is no longer reached.
    EXPECT_EQ(ci::Filter::filterWithName("IFPaintBrushFilter")->name(), QStringLiteral("IFPaintBrushFilter"));
}

TEST(CiFilterRegistry, ConcurrentFirstUseAndRegistration)
{
    // Atomic because eight threads increment it without a lock.
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&found, i] {
            // The four odd-numbered threads register while all eight look up, so reads and writes
            // of the registry overlap.
            if (i % 2)
                registerBrush();
            for (int k = 0; k < 50; ++k)
                if (ci::Filter::filterWithName("CIGaussianBlur"))
                    ++found;
        });
    for (auto& t : threads)
        t.join();
    // Not one of the 400 lookups may miss, even while another thread is adding an entry.
    EXPECT_EQ(found.load(), 8 * 50);
    // Succeeds whether the string matches as a class name from registerBrush or as a name
    // registered by an earlier test.
    EXPECT_TRUE(ci::Filter::filterWithName("IFPaintBrushFilter"));
}

TEST(CiFilterRegistry, DefaultsAttributesAndValues)
{
    const struct {
        const char* filter;
        const char* key;
        double value;
    } defaults[] = {
        {"CIGaussianBlur", "inputRadius", 10},  {"CIUnsharpMask", "inputRadius", 2.5},   {"CIUnsharpMask", "inputIntensity", 0.5},
        {"CILanczosScaleTransform", "inputScale", 1}, {"CILanczosScaleTransform", "inputAspectRatio", 1},
        {"CIZoomBlur", "inputAmount", 20},      {"CIDiscBlur", "inputRadius", 8},        {"CIBoxBlur", "inputRadius", 10},
        {"CIMotionBlur", "inputRadius", 20},    {"CIColorControls", "inputSaturation", 1}, {"CIColorControls", "inputContrast", 1},
        {"CIExposureAdjust", "inputEV", 0},     {"CISharpenLuminance", "inputSharpness", 0.4}, {"CIColorCube", "inputCubeDimension", 2},
    };
    for (const auto& d : defaults) {
        // A new filter for each row, so the two CIUnsharpMask rows both start without values and
        // the check before setDefaults holds for each.
        auto f = ci::Filter::filterWithName(d.filter);
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->valueForKey(d.key).isValid()) << d.filter << " before setDefaults";
        f->setDefaults();
        EXPECT_DOUBLE_EQ(f->valueForKey(d.key).toDouble(), d.value) << d.filter << " " << d.key;
        EXPECT_TRUE(f->inputKeys().contains(QString::fromLatin1(d.key)));
    }
    auto blur = ci::Filter::filterWithName("CIGaussianBlur");
    // Attributes are nested: the outer map is keyed by input name, and each input has its own map
    // with slider limits and default.
    const QVariantMap radius = blur->attributes().value("inputRadius").toMap();
    EXPECT_DOUBLE_EQ(radius.value(ci::Filter::kAttributeSliderMin).toDouble(), 0);
    EXPECT_DOUBLE_EQ(radius.value(ci::Filter::kAttributeSliderMax).toDouble(), 100);
    // No input image: no output.
    blur->setDefaults();
    // The output can be read through valueForKey like an input, and comes back as an invalid
    // variant when there is no image.
    EXPECT_FALSE(blur->valueForKey("outputImage").isValid());
    blur->setValue(ci::Image(citest::solidPicture(4, 4, Qt::red)), "inputImage");
    // Blurring spreads colour past the source's edges, so the extent may grow and is only required
    // to contain the original.
    EXPECT_TRUE(blur->valueForKey("outputImage").value<ci::Image>().extent().contains(foundation::Rect(0, 0, 4, 4)));
    // Clearing a value with an invalid variant.
    blur->setValue(QVariant(), "inputImage");
    // The radius is still set, so it is the missing image alone that makes the output null.
    EXPECT_TRUE(blur->outputImage().isNull());
}
