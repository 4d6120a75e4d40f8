#pragma once
// Small ICC profiles made with Little CMS for the colour-profile and output-size tests, written
// into temporary folders (never the machine's profile folders).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <lcms2.h>

namespace profiletest {

enum class Kind { RGB, Gray, CMYK };

// A profile of the given data colour space and device class, with our own description.
inline QByteArray makeProfile(const char* description, cmsProfileClassSignature deviceClass, Kind kind = Kind::RGB)
{
    cmsHPROFILE profile = nullptr;
    if (kind == Kind::Gray) {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
        profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
    } else {
        profile = cmsCreate_sRGBProfile();
    }
    cmsSetDeviceClass(profile, deviceClass);
    if (kind == Kind::CMYK)
        cmsSetColorSpace(profile, cmsSigCmykData);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline QString writeProfile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace profiletest
