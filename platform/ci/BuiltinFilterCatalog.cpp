/*
 * Describes the built-in filters in one table and enters them in a registry. Small helpers build
 * the attribute map of one input each; a table row joins these maps with names, categories and a
 * function that reads the inputs from a filter and calls the matching image operation. registerAll
 * turns each row into an attribute map and a factory, so a filter made later carries only its
 * compute function. Input keys are plain strings written once in the attributes and again in the
 * compute function, and both spellings have to match.
 */
#include "BuiltinFilterCatalog.h"

#include "BlurFilters.h"
#include "BuiltinFilter.h"
#include "ColorFilters.h"
#include "CompositeFilters.h"
#include "FilterRegistry.h"
#include "GeneratorFilters.h"
#include "GeometryFilters.h"

#include <cmath>

namespace ci {

namespace {

using foundation::AffineTransform;
using foundation::Rect;

// The lower slider bound is also stored as the input's minimum, while the upper one is stored for
// the slider only. The arguments are plain doubles in a row, so mind their order: scalar(0.4, 0,
// 2, 0) is default 0.4, slider 0 to 2, identity 0.
QVariantMap scalar(double defaultValue, double sliderMin, double sliderMax, double identity)
{
    return {{Filter::kAttributeClass, QStringLiteral("NSNumber")},
            {Filter::kAttributeType, QStringLiteral("CIAttributeTypeScalar")},
            {Filter::kAttributeDefault, defaultValue},
            {Filter::kAttributeSliderMin, sliderMin},
            {Filter::kAttributeSliderMax, sliderMax},
            {Filter::kAttributeMin, sliderMin},
            {Filter::kAttributeIdentity, identity}};
}

// Has no default entry, unlike the other helpers, as there is no picture to start from.
QVariantMap image()
{
    return {{Filter::kAttributeClass, QStringLiteral("CIImage")}};
}

// The default is wrapped with fromValue because Vector is not one of QVariant's own types. `type`
// tells positions from rectangles, which share the same class.
QVariantMap vector(const Vector& defaultValue, const char* type)
{
    return {{Filter::kAttributeClass, QStringLiteral("CIVector")},
            {Filter::kAttributeType, QString::fromLatin1(type)},
            {Filter::kAttributeDefault, QVariant::fromValue(defaultValue)}};
}

QVariantMap color(const Color& defaultValue)
{
    return {{Filter::kAttributeClass, QStringLiteral("CIColor")},
            {Filter::kAttributeType, QStringLiteral("CIAttributeTypeColor")},
            {Filter::kAttributeDefault, QVariant::fromValue(defaultValue)}};
}

// The default is a default-constructed AffineTransform.
QVariantMap transform()
{
    return {{Filter::kAttributeClass, QStringLiteral("NSAffineTransform")},
            {Filter::kAttributeType, QStringLiteral("CIAttributeTypeTransform")},
            {Filter::kAttributeDefault, QVariant::fromValue(AffineTransform())}};
}

// One row of the table, filled by position, so the order of the fields matters. The names are
// plain pointers and must point to string literals; `inputs` maps each input key to its own
// attribute map.
struct Definition {
    const char* name;
    const char* displayName;
    QStringList categories;
    QVariantMap inputs;
    BuiltinFilter::Compute compute;
};

// The transform comes first, so the edges that get extended are those of the transformed picture.
Image clampOf(const Filter& f)
{
    return f.imageValue("inputImage").imageByApplyingTransform(f.transformValue("inputTransform")).imageByClampingToExtent();
}

QList<Definition> definitions()
{
    // Each list begins with the filter's own category and goes on with the same three shared ones.
    const QStringList blur{"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    const QStringList colour{"CICategoryColorAdjustment", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    const QStringList geometry{"CICategoryGeometryAdjustment", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    const QStringList generator{"CICategoryGenerator", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    const QStringList composite{"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    const QStringList sharpen{"CICategorySharpen", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"};
    // These are locals, so the compute functions that need them capture copies; a reference would
    // dangle once the table has been returned.
    const Color white(1, 1, 1, 1), black(0, 0, 0, 1);

    // The defaults of numbers, vectors and colours stand twice in a row: in the attribute map and
    // as the second argument of the value call in the compute function. Change both together, or
    // the advertised default and the one handed to the call will differ.
    return {
        {"CIAffineClamp", "Affine Clamp", geometry, {{"inputImage", image()}, {"inputTransform", transform()}}, clampOf},
        {"CIAffineTransform", "Affine Transform", geometry, {{"inputImage", image()}, {"inputTransform", transform()}},
         [](const Filter& f) { return f.imageValue("inputImage").imageByApplyingTransform(f.transformValue("inputTransform")); }},
        {"CILanczosScaleTransform", "Lanczos Scale Transform", geometry,
         {{"inputImage", image()}, {"inputScale", scalar(1, 0.05, 1.5, 1)}, {"inputAspectRatio", scalar(1, 0.05, 2, 1)}},
         [](const Filter& f) {
             // Both factors default to 1, which is also their identity value in the attributes.
             return GeometryFilters::lanczosScale(f.imageValue("inputImage"), f.numberValue("inputScale", 1),
                                                  f.numberValue("inputAspectRatio", 1));
         }},
        {"CICrop", "Crop", geometry,
         {{"inputImage", image()}, {"inputRectangle", vector(Vector::fromRect(Rect::infinite()), "CIAttributeTypeRectangle")}},
         [](const Filter& f) {
             const Image in = f.imageValue("inputImage");
             // The infinite rectangle is the default crop, the same one the attributes give.
             const Vector v = f.vectorValue("inputRectangle", Vector::fromRect(Rect::infinite()));
             // A null image is returned before any cropping is tried.
             return in.isNull() ? in : in.imageByCroppingToRect(v.rect());
         }},
        {"CISharpenLuminance", "Sharpen Luminance", sharpen,
         {{"inputImage", image()}, {"inputSharpness", scalar(0.4, 0, 2, 0)}, {"inputRadius", scalar(1.69, 0, 20, 0)}},
         [](const Filter& f) {
             // A sharpness or radius of 0, the identity values above, makes sharpenLuminance
             // return its input.
             return BlurFilters::sharpenLuminance(f.imageValue("inputImage"), f.numberValue("inputSharpness", 0.4),
                                                  f.numberValue("inputRadius", 1.69));
         }},
        {"CIUnsharpMask", "Unsharp Mask", sharpen,
         {{"inputImage", image()}, {"inputRadius", scalar(2.5, 0, 100, 0)}, {"inputIntensity", scalar(0.5, 0, 1, 0)}},
         [](const Filter& f) {
             // The default radius 2.5 makes unsharpMask read a margin of ceil(7.75) + 1 = 9 pixels
             // around a region.
             return BlurFilters::unsharpMask(f.imageValue("inputImage"), f.numberValue("inputRadius", 2.5),
                                             f.numberValue("inputIntensity", 0.5));
         }},
        {"CIGaussianBlur", "Gaussian Blur", blur, {{"inputImage", image()}, {"inputRadius", scalar(10, 0, 100, 0)}},
         [](const Filter& f) { return BlurFilters::gaussian(f.imageValue("inputImage"), f.numberValue("inputRadius", 10)); }},
        {"CIBoxBlur", "Box Blur", blur, {{"inputImage", image()}, {"inputRadius", scalar(10, 1, 100, 1)}},
         [](const Filter& f) { return BlurFilters::box(f.imageValue("inputImage"), f.numberValue("inputRadius", 10)); }},
        {"CIDiscBlur", "Disc Blur", blur, {{"inputImage", image()}, {"inputRadius", scalar(8, 0, 100, 0)}},
         [](const Filter& f) { return BlurFilters::disc(f.imageValue("inputImage"), f.numberValue("inputRadius", 8)); }},
        {"CIZoomBlur", "Zoom Blur", blur,
         {{"inputImage", image()}, {"inputCenter", vector({150, 150}, "CIAttributeTypePosition")},
          {"inputAmount", scalar(20, 0, 200, 0)}},
         [](const Filter& f) {
             // The slider goes up to 200, but zoom limits the amount to the full way to the
             // centre, so values from 100 upwards look alike.
             return BlurFilters::zoom(f.imageValue("inputImage"), f.vectorValue("inputCenter", {150, 150}).point(),
                                      f.numberValue("inputAmount", 20));
         }},
        {"CIMotionBlur", "Motion Blur", blur,
         {{"inputImage", image()}, {"inputRadius", scalar(20, 0, 100, 0)}, {"inputAngle", scalar(0, -M_PI, M_PI, 0)}},
         [](const Filter& f) {
             // The angle is in radians, hence the slider from -π to π. The default of 0 puts the
             // line along the x axis, 20 pixels to each side.
             return BlurFilters::motion(f.imageValue("inputImage"), f.numberValue("inputRadius", 20),
                                        f.numberValue("inputAngle", 0));
         }},
        {"CIColorControls", "Color Controls", colour,
         {{"inputImage", image()}, {"inputSaturation", scalar(1, 0, 2, 1)}, {"inputBrightness", scalar(0, -1, 1, 0)},
          {"inputContrast", scalar(1, 0.25, 4, 1)}},
         [](const Filter& f) {
             // The argument order is saturation, brightness, contrast. All three are doubles, so
             // swapped arguments would still compile.
             return ColorFilters::colorControls(f.imageValue("inputImage"), f.numberValue("inputSaturation", 1),
                                                f.numberValue("inputBrightness", 0), f.numberValue("inputContrast", 1));
         }},
        {"CIVibrance", "Vibrance", colour, {{"inputImage", image()}, {"inputAmount", scalar(0, -1, 1, 0)}},
         [](const Filter& f) { return ColorFilters::vibrance(f.imageValue("inputImage"), f.numberValue("inputAmount", 0)); }},
        {"CIExposureAdjust", "Exposure Adjust", colour, {{"inputImage", image()}, {"inputEV", scalar(0, -10, 10, 0)}},
         [](const Filter& f) { return ColorFilters::exposure(f.imageValue("inputImage"), f.numberValue("inputEV", 0)); }},
        {"CIColorInvert", "Color Invert", colour, {{"inputImage", image()}},
         [](const Filter& f) { return ColorFilters::invert(f.imageValue("inputImage")); }},
        {"CIColorMatrix", "Color Matrix", colour,
         {{"inputImage", image()}, {"inputRVector", vector({1, 0, 0, 0}, "")}, {"inputGVector", vector({0, 1, 0, 0}, "")},
          {"inputBVector", vector({0, 0, 1, 0}, "")}, {"inputAVector", vector({0, 0, 0, 1}, "")},
          {"inputBiasVector", vector({0, 0, 0, 0}, "")}},
         [](const Filter& f) {
             // The four default vectors are the rows of an identity matrix and the default bias is
             // zero. Each vector has to be passed in the order red, green, blue, alpha, bias.
             return ColorFilters::colorMatrix(f.imageValue("inputImage"), f.vectorValue("inputRVector", {1, 0, 0, 0}),
                                              f.vectorValue("inputGVector", {0, 1, 0, 0}), f.vectorValue("inputBVector", {0, 0, 1, 0}),
                                              f.vectorValue("inputAVector", {0, 0, 0, 1}), f.vectorValue("inputBiasVector", {0, 0, 0, 0}));
         }},
        {"CIColorMonochrome", "Color Monochrome", colour,
         {{"inputImage", image()}, {"inputColor", color(Color(0.6, 0.45, 0.3, 1))}, {"inputIntensity", scalar(1, 0, 1, 0)}},
         [](const Filter& f) {
             // The default intensity is 1 while the identity value is 0, so the defaults are not
             // the neutral setting here.
             return ColorFilters::monochrome(f.imageValue("inputImage"), f.colorValue("inputColor", Color(0.6, 0.45, 0.3, 1)),
                                             f.numberValue("inputIntensity", 1));
         }},
        {"CIMaskToAlpha", "Mask To Alpha", colour, {{"inputImage", image()}},
         [](const Filter& f) { return ColorFilters::maskToAlpha(f.imageValue("inputImage")); }},
        {"CIColorCube", "Color Cube", colour,
         {{"inputImage", image()}, {"inputCubeDimension", scalar(2, 2, 64, 2)},
          {"inputCubeData", QVariantMap{{Filter::kAttributeClass, QStringLiteral("NSData")},
                                        {Filter::kAttributeDefault, ColorFilters::identityCube(2)}}}},
         [](const Filter& f) {
             // The dimension is a number input cut to an int, so 2.9 becomes 2. The default data
             // is the identity cube of dimension 2, matching the default dimension; whoever sets
             // one input has to set the other to suit. The data is read without a fallback
             // argument.
             return ColorFilters::colorCube(f.imageValue("inputImage"), int(f.numberValue("inputCubeDimension", 2)),
                                            f.valueForKey("inputCubeData").toByteArray());
         }},
        {"CIConstantColorGenerator", "Constant Color", generator, {{"inputColor", color(Color(1, 0, 0, 1))}},
         [](const Filter& f) { return Image::imageWithColor(f.colorValue("inputColor", Color(1, 0, 0, 1))); }},
        {"CILinearGradient", "Linear Gradient", generator,
         {{"inputPoint0", vector({0, 0}, "CIAttributeTypePosition")}, {"inputPoint1", vector({200, 200}, "CIAttributeTypePosition")},
          {"inputColor0", color(white)}, {"inputColor1", color(black)}},
         [white, black](const Filter& f) {
             // inputColor0 belongs to inputPoint0 and inputColor1 to inputPoint1; by default white
             // at (0, 0) and black at (200, 200).
             return GeneratorFilters::linearGradient(f.vectorValue("inputPoint0", {0, 0}).point(),
                                                     f.vectorValue("inputPoint1", {200, 200}).point(),
                                                     f.colorValue("inputColor0", white), f.colorValue("inputColor1", black));
         }},
        {"CICheckerboardGenerator", "Checkerboard", generator,
         {{"inputCenter", vector({150, 150}, "CIAttributeTypePosition")}, {"inputColor0", color(white)},
          {"inputColor1", color(black)}, {"inputWidth", scalar(80, 0, 800, 80)}, {"inputSharpness", scalar(1, 0, 1, 1)}},
         [white, black](const Filter& f) {
             // A generator has no inputImage; its picture comes from these five values alone.
             return GeneratorFilters::checkerboard(f.vectorValue("inputCenter", {150, 150}).point(),
                                                   f.colorValue("inputColor0", white), f.colorValue("inputColor1", black),
                                                   f.numberValue("inputWidth", 80), f.numberValue("inputSharpness", 1));
         }},
        {"CIBlendWithMask", "Blend With Mask", composite,
         {{"inputImage", image()}, {"inputBackgroundImage", image()}, {"inputMaskImage", image()}},
         [](const Filter& f) {
             // All three arguments are images, so only their order tells picture, background and
             // mask apart.
             return CompositeFilters::blendWithMask(f.imageValue("inputImage"), f.imageValue("inputBackgroundImage"),
                                                    f.imageValue("inputMaskImage"));
         }},
        {"CISourceOverCompositing", "Source Over", composite, {{"inputImage", image()}, {"inputBackgroundImage", image()}},
         [](const Filter& f) {
             // The input image is the receiver and so lies on top; the background is the argument.
             return f.imageValue("inputImage").imageByCompositingOverImage(f.imageValue("inputBackgroundImage"));
         }},
    };
}

}  // namespace

void BuiltinFilterCatalog::registerAll(FilterRegistry& registry)
{
    // The table is built anew for each call and lives only until the loop ends, so whatever the
    // registry is to keep must be copied out of `d`.
    for (const Definition& d : definitions()) {
        // A copy, since the display name and the categories are put into the same map, next to the
        // entries of the inputs.
        QVariantMap attributes = d.inputs;
        attributes.insert(Filter::kAttributeFilterDisplayName, QString::fromLatin1(d.displayName));
        attributes.insert(Filter::kAttributeFilterCategories, d.categories);
        // Copied into a local so that the factory below captures the function by value and not a
        // reference into the table.
        const BuiltinFilter::Compute compute = d.compute;
        const QString name = QString::fromLatin1(d.name);
        // The same string is passed for both leading arguments. Each call of the factory makes a
        // new BuiltinFilter with its own copy of the compute function, so filters of one kind
        // share no object through it.
        registry.add(name, name, [compute] { return std::make_unique<BuiltinFilter>(compute); }, attributes);
    }
}

}  // namespace ci
