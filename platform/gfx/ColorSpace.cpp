/*
 * Wraps Little CMS profiles in shared, read-only data, so copying a space copies a pointer.
 * Built-in spaces are made once on first use and pass through adopt(), which stamps the name into
 * the profile before saving its ICC bytes. Those bytes decide equality, while the family tag
 * decides equivalence: Device RGB and sRGB carry different names, so they are unequal yet
 * equivalent. Outside data comes in through withICCProfile(), which first looks for a built-in
 * space with the same bytes.
 */
#include "gfx/ColorSpace.h"

#include <lcms2.h>

#include "foundation/Log.h"

namespace gfx {

namespace {

// Families of spaces whose values are interchangeable (see isEquivalentTo).
enum class Family { None, SRGB, Gray22 };

}  // namespace

struct ColorSpace::Data {
    cmsHPROFILE profile = nullptr;
    Model model = Model::Unknown;
    QString name;
    QByteArray icc;
    Family family = Family::None;
    // Runs when the last space sharing this data goes, so a pointer from lcmsProfile() must not be
    // used after that.
    ~Data()
    {
        if (profile)
            cmsCloseProfile(profile);
    }
};

namespace {

void setDescription(cmsHPROFILE profile, const QString& description)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description.toLatin1().constData());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

ColorSpace::Model modelOf(cmsHPROFILE profile)
{
    switch (cmsGetColorSpace(profile)) {
    case cmsSigGrayData:
        return ColorSpace::Model::Gray;
    case cmsSigRgbData:
        return ColorSpace::Model::RGB;
    case cmsSigCmykData:
        return ColorSpace::Model::CMYK;
    case cmsSigLabData:
        return ColorSpace::Model::Lab;
    default:
        return ColorSpace::Model::Unknown;
    }
}

QString descriptionOf(cmsHPROFILE profile)
{
    // Two calls: the first, without a buffer, returns the size needed including the closing zero,
    // and the second fills a buffer of that size.
    cmsUInt32Number n = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (n == 0)
        return {};
    QByteArray buffer(int(n), '\0');
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", buffer.data(), n);
    return QString::fromLatin1(buffer.constData()).trimmed();
}

QByteArray saveProfile(cmsHPROFILE profile)
{
    // The null buffer makes Little CMS report just the size; failure at either step gives an empty
    // array.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(int(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

// Takes ownership of a freshly built profile, names it and records its ICC form.
std::shared_ptr<ColorSpace::Data> adopt(cmsHPROFILE profile, const QString& name, Family family)
{
    auto d = std::make_shared<ColorSpace::Data>();
    if (!profile)
        return nullptr;
    // The name and the profile ID must be written before saveProfile(), or the recorded bytes
    // would lack them and two spaces differing just in name could compare equal.
    setDescription(profile, name);
    cmsMD5computeID(profile);
    d->profile = profile;
    d->model = modelOf(profile);
    d->name = name;
    d->icc = saveProfile(profile);
    d->family = family;
    return d;
}

cmsToneCurve* srgbCurve()
{
    // The sRGB transfer function as an ICC parametric curve (type 4).
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

cmsHPROFILE rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // The curve is freed here, so callers pass one built for this call and must not use it again.
    // The profile keeps its own copy for the three channels.
    cmsFreeToneCurve(curve);
    return p;
}

const cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

std::shared_ptr<ColorSpace::Data> makeSRGB(const QString& name)
{
    return adopt(cmsCreate_sRGBProfile(), name, Family::SRGB);
}

std::shared_ptr<ColorSpace::Data> makeGray(const QString& name)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return adopt(p, name, Family::Gray22);
}

}  // namespace

ColorSpace ColorSpace::sRGB()
{
    // A function-local static is built once, even with several threads calling, and the returned
    // copies share its data, so comparing them ends at the pointer test.
    static const ColorSpace space(makeSRGB(QStringLiteral("sRGB IEC61966-2.1")));
    return space;
}

ColorSpace ColorSpace::deviceRGB()
{
    // No display profile exists to stand for the device: untagged RGB is read as sRGB.
    static const ColorSpace space(makeSRGB(QStringLiteral("Device RGB")));
    return space;
}

ColorSpace ColorSpace::display()
{
    return sRGB();
}

ColorSpace ColorSpace::genericRGB()
{
    // A gamma 1.8 working space with moderate CRT-like primaries and a D65 white.
    static const ColorSpace space(adopt(
        rgbProfile(kD65, {{0.630, 0.340, 1.0}, {0.295, 0.605, 1.0}, {0.155, 0.077, 1.0}}, cmsBuildGamma(nullptr, 1.8)),
        QStringLiteral("Generic RGB Profile"), Family::None));
    return space;
}

ColorSpace ColorSpace::adobeRGB1998()
{
    static const ColorSpace space(adopt(
        rgbProfile(kD65, {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, cmsBuildGamma(nullptr, 563.0 / 256.0)),
        QStringLiteral("Adobe RGB (1998)"), Family::None));
    return space;
}

ColorSpace ColorSpace::displayP3()
{
    static const ColorSpace space(adopt(
        rgbProfile(kD65, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, srgbCurve()),
        QStringLiteral("Display P3"), Family::None));
    return space;
}

ColorSpace ColorSpace::deviceGray()
{
    static const ColorSpace space(makeGray(QStringLiteral("Device Gray")));
    return space;
}

ColorSpace ColorSpace::genericGray()
{
    static const ColorSpace space(makeGray(QStringLiteral("Generic Gray Gamma 2.2 Profile")));
    return space;
}

ColorSpace ColorSpace::withICCProfile(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    // Our own profiles coming back (from a file we wrote) are the built-in spaces again, so they
    // keep their equivalences.
    for (const ColorSpace& known : {sRGB(), deviceRGB(), deviceGray(), genericGray()}) {
        if (known.iccProfile() == data)
            return known;
    }
    cmsHPROFILE p = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!p) {
        foundation::logMessage("ColorSpace: not a usable ICC profile (%d bytes)", {int(data.size())});
        return {};
    }
    // The profile belongs to d from here on, so the early return for an unknown model closes it
    // through ~Data().
    auto d = std::make_shared<Data>();
    d->profile = p;
    d->model = modelOf(p);
    d->name = descriptionOf(p);
    // The caller's bytes are kept as they came rather than saved again, so the same profile loaded
    // twice compares equal.
    d->icc = data;
    if (d->model == Model::Unknown) {
        foundation::logMessage("ColorSpace: unsupported colour model in ICC profile %@", {d->name});
        return {};
    }
    return ColorSpace(std::move(d));
}

ColorSpace::Model ColorSpace::model() const
{
    return m_d ? m_d->model : Model::Unknown;
}

int ColorSpace::numberOfComponents() const
{
    switch (model()) {
    case Model::Gray:
        return 1;
    case Model::RGB:
    case Model::Lab:
        return 3;
    case Model::CMYK:
        return 4;
    case Model::Unknown:
        break;
    }
    return 0;
}

QString ColorSpace::name() const
{
    return m_d ? m_d->name : QString();
}

QByteArray ColorSpace::iccProfile() const
{
    return m_d ? m_d->icc : QByteArray();
}

void* ColorSpace::lcmsProfile() const
{
    return m_d ? m_d->profile : nullptr;
}

bool ColorSpace::isEquivalentTo(const ColorSpace& other) const
{
    if (*this == other)
        return true;
    if (!m_d || !other.m_d)
        return false;
    // Family::None never matches, so profiles without a family are equivalent just when operator==
    // holds. That test also makes two null spaces equivalent.
    return m_d->family != Family::None && m_d->family == other.m_d->family;
}

bool operator==(const ColorSpace& a, const ColorSpace& b)
{
    // Covers copies of one space as well as two null spaces; a null and a real space fall to the
    // next test and differ.
    if (a.m_d == b.m_d)
        return true;
    if (!a.m_d || !b.m_d)
        return false;
    return a.m_d->icc == b.m_d->icc;
}

}  // namespace gfx
