/*
 * Makes colour profiles from a file path, an installed profile's information or a colour-space
 * name, and gathers the usable RGB ones into a list of choices. The factories for those three
 * sources return null when the source is unusable, so their results need a test before use. A
 * profile made from a file keeps its path and reads the drawing colour space on the first
 * colorspace() call, under m_lock; a named one carries its space from the start. isEqual() keeps
 * duplicates out of the list.
 */
#include "CSProfile.h"

#include <QUrl>

#include "color/NamedColorSpaces.h"
#include "foundation/Log.h"

CSProfile::CSProfile() = default;

std::shared_ptr<CSProfile> CSProfile::profileOriginal()
{
    return std::make_shared<CSProfile>();
}

std::shared_ptr<CSProfile> CSProfile::profileWithPath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // Presets store the escaped form that `path` gives.
    const QString filePath = QUrl::fromPercentEncoding(path.toUtf8());
    const color::ProfileInfo info = color::ProfileInfo::fromFile(filePath);
    if (!info.isValid())
        return nullptr;
    auto profile = std::make_shared<CSProfile>();
    profile->m_colorSpaceName = QString::fromLatin1(kIFColorSpacePlatform);
    profile->m_class = info.deviceClass();
    profile->m_space = info.dataColorSpace();
    profile->m_description = info.description();
    profile->m_filePath = filePath;
    return profile;
}

std::shared_ptr<CSProfile> CSProfile::profileWithIterateData(const color::ProfileInfo& info)
{
    if (!info.isValid())
        return nullptr;
    auto profile = std::make_shared<CSProfile>();
    profile->m_class = info.deviceClass();
    profile->m_space = info.dataColorSpace();
    profile->m_description = info.description();
    profile->m_filePath = info.path();
    const QString name = color::NamedColorSpaces::nameForProfileDescription(info.description());
    // Sharing a built-in space's name makes this profile equal to that space's entry in isEqual(),
    // so arrayOfAllProfiles() lists it once.
    profile->m_colorSpaceName = name.isEmpty() ? QString::fromLatin1(kIFColorSpacePlatform) : name;
    return profile;
}

std::shared_ptr<CSProfile> CSProfile::profileWithColorSpaceName(const QString& name)
{
    // The name is looked up in names() first, so an unknown one leaves a null space and is refused
    // below.
    const gfx::ColorSpace space =
        color::NamedColorSpaces::names().contains(name) ? color::NamedColorSpaces::colorSpaceWithName(name) : gfx::ColorSpace();
    if (space.isNull()) {
        foundation::logMessage("initWithColorSpaceName: '%@' invalid colorspace name.\n", {name});
        return nullptr;
    }
    auto profile = std::make_shared<CSProfile>();
    // Output class and RGB are set without asking the space; both are needed to pass the filter in
    // arrayOfAllProfiles().
    profile->m_class = kClassOutput;
    profile->m_space = kSpaceRGB;
    profile->m_colorSpaceName = name;
    profile->m_description = color::NamedColorSpaces::localizedName(space);
    profile->m_colorspace = space;
    profile->m_colorspaceMade = true;
    return profile;
}

QList<std::shared_ptr<CSProfile>> CSProfile::arrayOfAllProfiles(const QStringList& folders)
{
    QList<std::shared_ptr<CSProfile>> list{profileOriginal()};
    // Drops null results from the factories too. The first of two equal profiles stays, so the
    // order of the calls below decides which one is listed.
    const auto append = [&list](const std::shared_ptr<CSProfile>& profile) {
        if (!profile || profile->description().isEmpty() || !profile->isOutputDisplayClass()
            || profile->dataColorSpace() != kSpaceRGB)
            return;
        for (const auto& listed : list)
            if (profile->isEqual(*listed))
                return;
        list.append(profile);
    };
    // The spaces every system ships come first, as the system's own profiles would.
    for (const QString& name : color::NamedColorSpaces::names())
        if (color::NamedColorSpaces::colorSpaceWithName(name).numberOfComponents() >= 3)
            append(profileWithColorSpaceName(name));
    color::InstalledProfiles::iterate(
        [&append](const color::ProfileInfo& info) {
            append(profileWithIterateData(info));
            return true;
        },
        folders);
    return list;
}

QString CSProfile::path() const
{
    if (m_filePath.isEmpty())
        return {};
    // Encodes what profileWithPath() decodes: "/a b.icc" becomes "/a%20b.icc" and back.
    return QUrl::fromLocalFile(m_filePath).path(QUrl::FullyEncoded);
}

gfx::ColorSpace CSProfile::colorspace() const
{
    QMutexLocker locker(&m_lock);
    if (!m_colorspaceMade) {
        // Set before the file is read, so a file that gives no space is not read again; the
        // warning below still repeats on each call.
        m_colorspaceMade = true;
        if (!m_filePath.isEmpty())
            m_colorspace = color::ProfileInfo::fromFile(m_filePath).colorSpace();
    }
    if (m_colorspace.isNull()) {
        foundation::logMessage("Warning: %@ colorspace is nil\n", {m_description});
        return {};
    }
    if (m_colorspace.numberOfComponents() < 3) {
        foundation::logMessage("Warning: %@ colorspace doensn't have enought bits/pixel.\n", {m_description});
        return {};
    }
    return m_colorspace;
}

bool CSProfile::isEqual(const CSProfile& other) const
{
    if (&other == this)
        return true;
    // Profile files share this one name, so comparing names would make them all equal.
    if (m_colorSpaceName == QLatin1String(kIFColorSpacePlatform))
        return path() == other.path();
    return m_colorSpaceName == other.m_colorSpaceName;
}
