/*
 * Holds the settings of one output size preset and turns them into pixel sizes, display texts, an
 * order and a dictionary. One attribute table drives both directions of the dictionary form:
 * makeWithDictionary() fills a new preset from it and dictionary() writes from it. The setters
 * change a field first and then, in most cases, emit a signal, while reading a dictionary goes
 * straight to the fields. The colour profile and its name belong together and are guarded by
 * m_profileLock; the other fields have no lock. The texts all come from sizeText(), which hands
 * ratios on to ratioText().
 */
#include "Dimension.h"

#include <QDateTime>
#include <atomic>
#include <cmath>

#include "foundation/Log.h"

namespace {

// Identifiers are whole seconds since 1970, counting up by one for each further identifier drawn
// within the same second, so they stay unique in a process even when the clock goes back. Held as
// whole numbers, two identifiers never print as the same text; drawn by a compare-and-swap, two
// threads never take the same one.
std::atomic<double> lastID{0};

QString newDimensionID()
{
    const double now = std::floor(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    double previous = lastID.load();
    double next = 0;
    do {
        // With lastID at 100, a clock reading 100 gives 101, and so does a clock that has gone
        // back to 95. A failed swap loads the current lastID into `previous`, so the next round
        // counts on from the other thread's number.
        next = std::floor(previous) < now ? now : std::floor(previous) + 1;
    } while (!lastID.compare_exchange_weak(previous, next));
    return QString::asprintf("Dim:%0.0f", next);
}

// Rounds half away from zero after passing through single precision, as the stored sizes are.
double roundSingle(double value)
{
    return double(std::round(float(value)));
}

// Rounds to a multiple of 1 / `inverse`.
double roundToMultiple(double value, double inverse)
{
    // With `inverse` 20 the step is 0.05: 0.87 becomes 17.4, rounds to 17 and gives 0.85.
    return roundSingle(value * inverse) / inverse;
}

double capSide(double side)
{
    return side < Dimension::kMaximumSide ? side : Dimension::kMaximumSide;  // not a number: capped too
}

// The decimals (at most 3) at which both values are whole, allowing for their single-precision
// storage; 3 when even that is not enough.
int decimalsOf(double a, double b)
{
    for (int decimals = 0; decimals < 3; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const auto whole = [scale](double x) {
            const double scaled = x * scale;
            // The allowed error grows with the value, as single-precision error does. A side of
            // 8.3 read back from a float is about 8.3000002; at scale 10 it is off by about 2e-6,
            // well within the 8.3e-5 allowed, so one decimal is enough.
            return std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled));
        };
        if (whole(a) && whole(b))
            return decimals;
    }
    return 3;
}

}  // namespace

Dimension::Dimension() : Dimension(1000, 1000, Pixels) {}

Dimension::Dimension(double width, double height) : Dimension(width, height, Pixels) {}

// Both sides are 0, which sizeText() treats as the original size when the label is empty.
Dimension::Dimension(const QString& label) : Dimension(0, 0, Pixels)
{
    m_label = label;
}

// Each construction draws an identifier, even where copy() or a dictionary replaces it at once, so
// identifiers in use can have gaps between them.
Dimension::Dimension(double width, double height, quint64 units)
    : m_dimensionID(newDimensionID()), m_width(width), m_height(height), m_units(units)
{
}

// The copy keeps the identifier, so it still stands for the same preset; assignNewDimensionID()
// makes it a separate one. Fields are copied by hand, so a new member has to be added here as well
// as to the attribute table if it is saved.
std::shared_ptr<Dimension> Dimension::copy() const
{
    auto copy = std::make_shared<Dimension>(0, 0);
    copy->m_dimensionID = m_dimensionID;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_units = m_units;
    copy->m_dpi = m_dpi;
    copy->m_imageFormat = m_imageFormat;
    copy->m_includeMetadata = m_includeMetadata;
    copy->m_label = m_label;
    copy->m_isEditable = m_isEditable;
    copy->m_fitWithinDimensions = m_fitWithinDimensions;
    copy->m_useOriginalSize = m_useOriginalSize;
    copy->m_outputQuality = m_outputQuality;
    copy->m_sharpenLuminance = m_sharpenLuminance;
    copy->m_sharpness = m_sharpness;
    copy->m_sharpenUnsharpMask = m_sharpenUnsharpMask;
    copy->m_unsharpMaskRadius = m_unsharpMaskRadius;
    copy->m_unsharpMaskIntensity = m_unsharpMaskIntensity;
    // Held to the end of the method so that name and profile come from the same moment. The
    // members are read directly below because csProfile() and colorSpaceName() take this same
    // non-recursive mutex and would deadlock.
    QMutexLocker locker(&m_profileLock);
    copy->m_colorSpaceName = m_colorSpaceName;
    // A profile of its own, made again from the name as reading a dictionary makes it.
    if (m_csProfile) {
        const QString name = m_csProfile->colorSpaceName();
        // A profile file is read again from its path. If it can no longer be read, the copy has
        // the name but a null profile, and useOriginalColorSpace() then answers true.
        if (name == QLatin1String(kIFColorSpacePlatform))
            copy->m_csProfile = CSProfile::profileWithPath(m_csProfile->path());
        else if (name == QLatin1String(kIFColorSpaceOriginal))
            copy->m_csProfile = CSProfile::profileOriginal();
        else
            copy->m_csProfile = CSProfile::profileWithColorSpaceName(name);
    }
    return copy;
}

// The table is built once, on the first call, and shared by all presets. Its lambdas therefore
// capture nothing and work only on the preset passed to them. Sizes and qualities are read through
// float, the precision in which isEqualToDimension() compares them.
const std::vector<IFAttributeKey<Dimension>>& Dimension::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using D = Dimension;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // Read into a new preset: an absent identifier keeps its fresh one, every other absent key gives
    // the default of a preset read from a dictionary. Values are stored as read: the setters'
    // clamping and rounding do not apply.
    static const std::vector<IFAttributeKey<D>> table = {
        {kDimensionID, K::String, [](const D& d) { return std::optional(QVariant(d.m_dimensionID)); }, 0,
         [](D& d, Value v, Dict) { d.m_dimensionID = v->toString(); }, A::Unchanged},
        {kDimensionWidth, K::Real, [](const D& d) { return std::optional(real(d.m_width)); }, 0,
         [](D& d, Value v, Dict) { d.m_width = double(v->toFloat()); }, A::Fixed, 0.0},
        {kDimensionHeight, K::Real, [](const D& d) { return std::optional(real(d.m_height)); }, 0,
         [](D& d, Value v, Dict) { d.m_height = double(v->toFloat()); }, A::Fixed, 0.0},
        {kDimensionImageFormat, K::Integer, [](const D& d) { return std::optional(integer(qint64(d.m_imageFormat))); }, 0,
         [](D& d, Value v, Dict) { d.m_imageFormat = quint64(v->toLongLong()); }, A::Fixed, qint64(FormatJPEG)},
        {kDimensionIncludeMetadata, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_includeMetadata)); }, 0,
         [](D& d, Value v, Dict) { d.m_includeMetadata = v->toBool(); }, A::Fixed, true},
        {kDimensionUnits, K::Integer, [](const D& d) { return std::optional(integer(qint64(d.m_units))); }, 0,
         [](D& d, Value v, Dict) { d.m_units = quint64(v->toLongLong()); }, A::Fixed, qint64(Pixels)},
        // A stored 0 reads as 72 too.
        {kDimensionDPI, K::Integer, [](const D& d) { return std::optional(integer(d.m_dpi)); }, 0,
         [](D& d, Value v, Dict) { d.m_dpi = v->toLongLong() > 0 ? v->toLongLong() : kDefaultDPI; }, A::Fixed,
         qint64(kDefaultDPI)},
        {kDimensionEditable, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_isEditable)); }, 0,
         [](D& d, Value v, Dict) { d.m_isEditable = v->toBool(); }, A::Fixed, false},
        {kDimensionFitWithin, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_fitWithinDimensions)); }, 0,
         [](D& d, Value v, Dict) { d.m_fitWithinDimensions = v->toBool(); }, A::Fixed, false},
        {kDimensionUseOriginalSize, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_useOriginalSize)); }, 0,
         [](D& d, Value v, Dict) { d.m_useOriginalSize = v->toBool(); }, A::Fixed, false},
        {kDimensionOutputQuality, K::Real, [](const D& d) { return std::optional(real(d.m_outputQuality)); }, 0,
         [](D& d, Value v, Dict) { d.m_outputQuality = double(v->toFloat()); }, A::Fixed, 0.9},
        {kDimensionSharpenLuminance, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_sharpenLuminance)); }, 0,
         [](D& d, Value v, Dict) { d.m_sharpenLuminance = v->toBool(); }, A::Fixed, false},
        {kDimensionSharpness, K::Real, [](const D& d) { return std::optional(real(d.m_sharpness)); }, 0,
         [](D& d, Value v, Dict) { d.m_sharpness = double(v->toFloat()); }, A::Fixed, 0.4},
        {kDimensionSharpenUnsharpMask, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_sharpenUnsharpMask)); }, 0,
         [](D& d, Value v, Dict) { d.m_sharpenUnsharpMask = v->toBool(); }, A::Fixed, false},
        // Read with its own default (1.0), not a new preset's (2.5).
        {kDimensionUnsharpMaskRadius, K::Real, [](const D& d) { return std::optional(real(d.m_unsharpMaskRadius)); }, 0,
         [](D& d, Value v, Dict) { d.m_unsharpMaskRadius = double(v->toFloat()); }, A::Fixed, 1.0},
        {kDimensionUnsharpMaskIntensity, K::Real, [](const D& d) { return std::optional(real(d.m_unsharpMaskIntensity)); }, 0,
         [](D& d, Value v, Dict) { d.m_unsharpMaskIntensity = double(v->toFloat()); }, A::Fixed, 0.5},
        // The label and the colour-space name are written only when there are some.
        {kDimensionLabel, K::String,
         [](const D& d) -> std::optional<QVariant> {
             if (d.m_label.isEmpty())
                 return std::nullopt;
             return QVariant(d.m_label);
         },
         0, [](D& d, Value v, Dict) { d.m_label = v->toString(); }, A::Fixed, QString()},
        // The profile is chosen from the name (and for a profile file its path) once the rest is read;
        // an absent name gives the original pseudo-profile.
        {kDimensionColorSpaceName, K::String,
         [](const D& d) -> std::optional<QVariant> {
             const QString name = d.colorSpaceName();
             if (name.isEmpty())
                 return std::nullopt;
             return QVariant(name);
         },
         1, [](D& d, Value v, Dict dictionary) { d.chooseProfileFromDictionary(v, dictionary); }, A::Reader},
        {kDimensionColorSpacePath, K::String,
         [](const D& d) -> std::optional<QVariant> {
             const std::shared_ptr<CSProfile> profile = d.csProfile();
             // The path is written only for a profile file; a named space is found again by its
             // name alone.
             if (!profile || d.colorSpaceName() != QLatin1String(kIFColorSpacePlatform) || profile->path().isEmpty())
                 return std::nullopt;
             return QVariant(profile->path());
         },
         1, nullptr},  // read with the name
    };
    return table;
}

// Each way in ends in setColorSpaceProfile(), which sets the name from the profile actually made.
// A missing file or an unknown name therefore leaves an empty name, and dictionary() then writes
// neither the name nor the path.
void Dimension::chooseProfileFromDictionary(const QVariant* name, const QVariantMap& dictionary)
{
    std::shared_ptr<CSProfile> profile;
    if (!name || name->toString() == QLatin1String(kIFColorSpaceOriginal)) {
        profile = CSProfile::profileOriginal();
    } else if (name->toString() == QLatin1String(kIFColorSpacePlatform)) {
        // A profile file that is not here (a preset from another machine) leaves the preset without a
        // profile: its output keeps the source's colour space.
        const QVariant path = dictionary.value(QString::fromLatin1(kDimensionColorSpacePath));
        // An absent key gives an invalid variant, which fails this test and leaves the profile
        // null.
        if (path.typeId() == QMetaType::QString)
            profile = CSProfile::profileWithPath(path.toString());
    } else {
        profile = CSProfile::profileWithColorSpaceName(name->toString());
    }
    setColorSpaceProfile(std::move(profile));
}

// The constructor has already drawn a fresh identifier, which stays if the dictionary holds none.
std::shared_ptr<Dimension> Dimension::makeWithDictionary(const QVariantMap& dictionary)
{
    auto dimension = std::make_shared<Dimension>(0, 0);
    IFApplyAttributesFromTable(attributeTable(), *dimension, dictionary);
    return dimension;
}

QVariantMap Dimension::dictionary() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

QString Dimension::dimensionID() const
{
    if (m_dimensionID.isEmpty())
        foundation::logMessage("DimensionID for '%@' is nil\n", {description()});
    return m_dimensionID;
}

// No signal is emitted for the change of identifier.
void Dimension::assignNewDimensionID()
{
    m_dimensionID = newDimensionID();
}

// ---------------------------------------------------------------------------------------------
// Setters

void Dimension::setWidth(double width)
{
    // The value is stored before the signals go out, so a slot that reads the preset back sees the
    // new width. There is no test for an unchanged value: setting the same width again emits both
    // signals too.
    m_width = width;
    Q_EMIT aspectRatioChanged();
    Q_EMIT dimensionChanged();
}

void Dimension::setHeight(double height)
{
    m_height = height;
    Q_EMIT aspectRatioChanged();
    Q_EMIT dimensionChanged();
}

void Dimension::setDpi(qint64 dpi)
{
    // Zero and negative values fall back to the default, the same rule the attribute table uses
    // when reading.
    m_dpi = dpi > 0 ? dpi : kDefaultDPI;
    Q_EMIT dpiChanged();
}

void Dimension::setImageFormat(quint64 format)
{
    m_imageFormat = format;
    Q_EMIT imageFormatChanged();
}

void Dimension::setIncludeMetadata(bool include)
{
    m_includeMetadata = include;
    Q_EMIT includeMetadataChanged();
}

void Dimension::setFitWithinDimensions(bool fit)
{
    m_fitWithinDimensions = fit;
    Q_EMIT sizeToChanged();
}

void Dimension::setUseOriginalSize(bool original)
{
    m_useOriginalSize = original;
    Q_EMIT sizeToChanged();
}

// Two flags encode four modes: neither is an exact size, fit alone is "fit within", original alone
// is the original size, and both together mean that the sides give only a ratio.
qint64 Dimension::sizeTo() const
{
    if (m_useOriginalSize)
        return m_fitWithinDimensions ? SizeRatio : SizeOriginal;
    return m_fitWithinDimensions ? SizeFitWithin : SizeExact;
}

void Dimension::setSizeTo(qint64 sizeTo)
{
    // The range test relies on SizeOriginal being the lowest mode and SizeRatio the highest; a new
    // mode must keep to that and also be added to the two lines below.
    if (sizeTo < SizeOriginal || sizeTo > SizeRatio)
        return;
    // Both setters emit sizeToChanged, so one call here signals twice. Going from exact size to
    // ratio, a slot sees SizeOriginal at the first signal and SizeRatio at the second.
    setUseOriginalSize(sizeTo == SizeOriginal || sizeTo == SizeRatio);
    setFitWithinDimensions(sizeTo == SizeFitWithin || sizeTo == SizeRatio);
}

void Dimension::setOutputQuality(double quality)
{
    // Kept between 0 and 1 in steps of 0.05. A value read from a dictionary skips this and can lie
    // between two steps.
    m_outputQuality = quality < 0 ? 0 : quality > 1 ? 1 : roundToMultiple(quality, 20);
}

void Dimension::setSharpenLuminance(bool sharpen)
{
    m_sharpenLuminance = sharpen;
    Q_EMIT sharpenLuminanceChanged();
}

void Dimension::setSharpness(double sharpness)
{
    // Kept between 0 and 2 in steps of 0.05: 0.43 becomes 8.6, rounds to 9 and gives 0.45.
    m_sharpness = sharpness < 0 ? 0 : sharpness > 2 ? 2 : roundToMultiple(sharpness, 20);
    Q_EMIT sharpnessChanged();
}

void Dimension::setSharpenUnsharpMask(bool sharpen)
{
    m_sharpenUnsharpMask = sharpen;
    Q_EMIT sharpenUnsharpMaskChanged();
}

void Dimension::setUnsharpMaskRadius(double radius)
{
    // Rounded to steps of 0.1 with no limit on the range: 2.47 gives 2.5.
    m_unsharpMaskRadius = roundToMultiple(radius, 10);
    Q_EMIT unsharpMaskRadiusChanged();
}

void Dimension::setUnsharpMaskIntensity(double intensity)
{
    m_unsharpMaskIntensity = roundToMultiple(intensity, 10);
    Q_EMIT unsharpMaskIntensityChanged();
}

// ---------------------------------------------------------------------------------------------
// Colour profile

QString Dimension::colorSpaceName() const
{
    QMutexLocker locker(&m_profileLock);
    return m_colorSpaceName;
}

// Changes the name alone and leaves the profile as it is; setColorSpaceProfile() is the one that
// keeps the two in step.
void Dimension::setColorSpaceName(const QString& name)
{
    QMutexLocker locker(&m_profileLock);
    m_colorSpaceName = name;
}

std::shared_ptr<CSProfile> Dimension::csProfile() const
{
    QMutexLocker locker(&m_profileLock);
    return m_csProfile;
}

void Dimension::setColorSpaceProfile(std::shared_ptr<CSProfile> profile)
{
    QMutexLocker locker(&m_profileLock);
    // The name has to be taken before the move on the next line, which leaves `profile` null. A
    // null profile clears the name.
    m_colorSpaceName = profile ? profile->colorSpaceName() : QString();
    m_csProfile = std::move(profile);
}

// Not const: a preset without a profile is given the original pseudo-profile, and its stored name
// changes with it. The lock is not held across the two steps because csProfile() and
// setColorSpaceProfile() each take it themselves.
std::shared_ptr<CSProfile> Dimension::colorSpaceProfile()
{
    if (std::shared_ptr<CSProfile> profile = csProfile())
        return profile;
    auto original = CSProfile::profileOriginal();
    setColorSpaceProfile(original);
    return original;
}

bool Dimension::useOriginalColorSpace() const
{
    const QString name = colorSpaceName();
    // The name settles the common case first, so a preset that keeps the source's colours does not
    // reach colorspace() and its warning.
    if (name.isEmpty() || name == QLatin1String(kIFColorSpaceOriginal))
        return true;
    const std::shared_ptr<CSProfile> profile = csProfile();
    if (profile && !profile->colorspace().isNull())
        return false;
    foundation::logMessage("Dimension: %@, colorspace is nil: %@\n",
                           {description(), profile ? profile->description() : QStringLiteral("(null)")});
    // A profile that yields no usable colour space falls back to the source's, so a false result
    // means that CGColorSpace() had a space to give at this moment.
    return true;
}

gfx::ColorSpace Dimension::CGColorSpace() const
{
    const std::shared_ptr<CSProfile> profile = csProfile();
    return profile ? profile->colorspace() : gfx::ColorSpace();
}

// ---------------------------------------------------------------------------------------------
// Sizes and texts

foundation::Size Dimension::dimensionWithDPI(double dpi) const
{
    // A size of 0 by 0 stands for "no fixed size"; this covers the ratio mode too, since it also
    // sets m_useOriginalSize.
    if (m_useOriginalSize)
        return {0, 0};
    // Uses the resolution passed in, not m_dpi; zero, negative or not-a-number values give the
    // default.
    const double r = dpi > 0 ? dpi : double(kDefaultDPI);
    double w = m_width, h = m_height;
    switch (m_units) {
    case Points:
        w = roundSingle(w * r / 72.0);
        h = roundSingle(h * r / 72.0);
        break;
    case Inches:
        w = roundSingle(w * r);
        // 8.5 by 11 inches at 300 dpi gives 2550 by 3300 pixels.
        h = roundSingle(h * r);
        break;
    case Centimetres:
        w = roundSingle(w / 2.54 * r);
        // 21 by 29.7 cm at 300 dpi gives 2480.3 by 3507.9, rounded to 2480 by 3508.
        h = roundSingle(h / 2.54 * r);
        break;
    case Millimetres:
        w = roundSingle(w / 25.4 * r);
        h = roundSingle(h / 25.4 * r);
        break;
    // Pixel sizes do not depend on the resolution and are not rounded, only capped below.
    default:
        break;
    }
    return {capSide(w), capSide(h)};
}

// The longer side is divided by the shorter, so orientation does not matter: 1000 by 1500 and 1500
// by 1000 both give 1.5. An empty size counts as square, which avoids dividing 0 by 0.
double Dimension::aspectRatio() const
{
    if (m_width == 0 && m_height == 0)
        return 1;
    return std::max(m_width, m_height) / std::min(m_width, m_height);
}

QString Dimension::imageFormatString() const
{
    switch (m_imageFormat) {
    case FormatPNG:
        return QStringLiteral("PNG");
    case FormatTIFF:
        return QStringLiteral("TIFF");
    case FormatOriginal:
        return QStringLiteral("Original");
    // JPEG also stands in for a format number that is not known, as a dictionary may hold any
    // number.
    default:
        return QStringLiteral("JPEG");
    }
}

bool Dimension::isNumberDivisibleBy(double a, double b)
{
    // The comparison is exact, so it suits whole numbers: 85 / 5 is 17 and 17 * 5 is 85 again,
    // while 85 / 2 rounds to 43 and gives 86.
    return std::round(a / b) * b == a;
}

// Divides both numbers in place by their common factors. 1920 and 1200 are halved four times to
// 120 and 75, then divided by 3 to 40 and 25 and by 5 to 8 and 5, which is shown as 16:10.
bool Dimension::reduceFactor(double& f, double& v)
{
    static constexpr double divisors[] = {2, 3, 5, 7, 9, 11};
    for (double d : divisors) {
        // The size tests also end the loop for 0, which is divisible by any divisor and would stay
        // 0 forever.
        while (f >= d && v >= d && isNumberDivisibleBy(f, d) && isNumberDivisibleBy(v, d)) {
            f /= d;
            v /= d;
        }
        // The divisors ascend, so once one number is smaller than the current divisor, no later
        // one can divide both.
        if (!(f >= d && v >= d))
            break;
    }
    if (f == 8 && v == 5) {
        f = 16;
        v = 10;
    }
    return true;
}

QString Dimension::ratioText(TextForm form) const
{
    // Sides with decimals (8.5 by 11) are reduced as whole numbers of their smallest decimal step
    // (85:110 → 17:22), and printed with those decimals.
    const int decimals = decimalsOf(m_width, m_height);
    const double scale = std::pow(10.0, decimals);
    // The longer side goes first whatever the orientation, so 8.5 by 11 becomes 110 and 85 and
    // reads "Ratio 22:17 (8.5x11.0)".
    double a = std::round(std::max(m_width, m_height) * scale), b = std::round(std::min(m_width, m_height) * scale);
    reduceFactor(a, b);
    const bool details = form == TextForm::Details;
    // These two ratios have fixed texts with usual print sizes, so the preset's own sides are not
    // shown: 1000 by 800 reads the same as 10 by 8.
    if (a == 5 && b == 4)
        return details ? QStringLiteral("Ratio 5:4, 8x10, 16x20") : QStringLiteral("Ratio 5:4 (8x10, 16x20)");
    if (a == 3 && b == 2)
        return details ? QStringLiteral("Ratio 3:2, 4x6, 20x30") : QStringLiteral("Ratio 3:2 (4x6, 20x30)");
    // The size keeps width before height, unlike the ratio: 1080 by 1920 reads "Ratio 16:9
    // (1080x1920)".
    const QString size = QString::asprintf("%0.*fx%0.*f", decimals, m_width, decimals, m_height);
    return QString::asprintf("Ratio %0.0f:%0.0f", a, b) + (details ? QStringLiteral(", ") + size : QStringLiteral(" (%1)").arg(size));
}

QString Dimension::sizeText(TextForm form) const
{
    // Has to come before the next test, which would otherwise take the ratio mode for the original
    // size.
    if (m_useOriginalSize && m_fitWithinDimensions)
        return ratioText(form);
    // A side of zero or less counts as no size. "Fit within Original Size" appears only that way,
    // because fit together with m_useOriginalSize has already returned above.
    if (m_useOriginalSize || m_width <= 0 || m_height <= 0)
        return m_fitWithinDimensions ? QStringLiteral("Fit within Original Size") : QStringLiteral("Original Size");
    switch (m_units) {
    case Inches:
        return QString::asprintf("%0.1f in x %0.1f in", m_width, m_height);
    case Centimetres:
        return QString::asprintf("%0.1f cm x %0.1f cm", m_width, m_height);
    case Millimetres:
        return QString::asprintf("%0.0f mm x %0.0f mm", m_width, m_height);
    // Points and pixels both end here and print without a unit. A plain size has no details text,
    // so details() returns an empty string for it.
    default:
        if (m_fitWithinDimensions)
            return QString::asprintf("Fit within %0.0f x %0.0f", m_width, m_height);
        return form == TextForm::Details ? QString() : QString::asprintf("%0.0f x %0.0f", m_width, m_height);
    }
}

QString Dimension::description() const
{
    // The label replaces the size text here only; details() ignores it.
    if (!m_label.isEmpty())
        return m_label;
    return sizeText(TextForm::Description);
}

QString Dimension::details() const
{
    return sizeText(TextForm::Details);
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool Dimension::isEqualToDimension(const Dimension& other) const
{
    // Sizes and qualities are compared as the files store them, in single precision, so a preset
    // read from a file matches the same preset made in memory.
    const auto same = [](double a, double b) { return float(a) == float(b); };
    // Each accessor locks and unlocks its own preset in turn, so the two locks are not held
    // together and comparing a preset with itself does not deadlock.
    const QString name = colorSpaceName(), otherName = other.colorSpaceName();
    // Identifier, label, resolution, metadata and sharpening are left out, so presets differing
    // only in those are equal. Two profile files count as the same colour space here, since only
    // the names are compared. An empty name on either side makes the result false.
    return m_imageFormat == other.m_imageFormat && same(m_width, other.m_width) && same(m_height, other.m_height)
        && m_units == other.m_units && m_fitWithinDimensions == other.m_fitWithinDimensions
        && m_useOriginalSize == other.m_useOriginalSize && same(m_outputQuality, other.m_outputQuality) && !name.isEmpty()
        && !otherName.isEmpty() && name == otherName;
}

// Gives -1 when this preset sorts first, 1 when the other does, and 0 for a tie. The first field
// that differs decides, so the order of the tests is the sort order. A tie is not equality: colour
// space is not looked at.
int Dimension::dimensionCompare(const Dimension& other) const
{
    const auto order = [](bool receiverFirst) { return receiverFirst ? -1 : 1; };
    // Only the original format is set apart, and it comes first. JPEG against PNG falls through to
    // the units and sizes, so those formats mix in the list.
    if (m_imageFormat != other.m_imageFormat && (m_imageFormat == FormatOriginal || other.m_imageFormat == FormatOriginal))
        return order(m_imageFormat == FormatOriginal);
    if (m_units != other.m_units)
        return order(m_units < other.m_units);
    // Presets without "fit within" come before those with it, whatever their sizes.
    if (m_fitWithinDimensions != other.m_fitWithinDimensions)
        return order(!m_fitWithinDimensions);
    if (m_useOriginalSize != other.m_useOriginalSize)
        return order(m_useOriginalSize);
    // Larger sizes come first. The numbers are compared as stored, without converting units, which
    // works because the units are equal by this point.
    if (m_width != other.m_width)
        return order(m_width > other.m_width);
    if (m_height != other.m_height)
        return order(m_height > other.m_height);
    if (m_outputQuality != other.m_outputQuality)
        return order(m_outputQuality > other.m_outputQuality);
    return 0;
}
