#pragma once
// An output colour profile of a size preset: the pseudo-profile "Use Source Profile" (keep the
// source image's colour space), a colour space known by name ("kCGColorSpaceSRGB", ...), or an ICC
// profile file. A preset stores it as its colour-space name plus, for a file, the file's path with
// percent escapes (see `path`).
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

#include "color/InstalledProfiles.h"
#include "color/ProfileInfo.h"
#include "gfx/ColorSpace.h"

inline constexpr char kIFColorSpaceOriginal[] = "IFColorSpaceOriginal";
inline constexpr char kIFColorSpacePlatform[] = "IFColorSpacePlatform";

class CSProfile {
public:
    static constexpr quint32 kClassDisplay = color::ProfileInfo::fourCC("mntr");
    static constexpr quint32 kClassOutput = color::ProfileInfo::fourCC("prtr");
    static constexpr quint32 kSpaceRGB = color::ProfileInfo::fourCC("RGB ");

    // The original pseudo-profile.
    CSProfile();

    // The choices for an output profile: "Use Source Profile" first, then the RGB display and
    // printer profiles with a description, one entry per named space and one per profile file.
    // The built-in named RGB spaces come before the profiles installed in `folders`.
    static QList<std::shared_ptr<CSProfile>> arrayOfAllProfiles(
        const QStringList& folders = color::InstalledProfiles::searchFolders());
    static std::shared_ptr<CSProfile> profileOriginal();
    // A profile file from a path as `path` gives it (percent escapes are removed first); null when
    // there is no path or the file is not a profile.
    static std::shared_ptr<CSProfile> profileWithPath(const QString& path);
    // An installed profile. The usual sRGB and Adobe RGB (1998) profiles take the names of those
    // spaces, so a preset stores them by name.
    static std::shared_ptr<CSProfile> profileWithIterateData(const color::ProfileInfo& info);
    // A colour space known by name; null (with a log line) for a name that is not known.
    static std::shared_ptr<CSProfile> profileWithColorSpaceName(const QString& name);

    const QString& colorSpaceName() const { return m_colorSpaceName; }
    // The ICC device class and data colour space as four-character codes.
    quint32 deviceClass() const { return m_class; }
    quint32 dataColorSpace() const { return m_space; }
    bool isOutputDisplayClass() const { return m_class == kClassDisplay || m_class == kClassOutput; }
    const QString& description() const { return m_description; }
    // The profile file's path with percent escapes kept (a space reads "%20"); empty without a file.
    QString path() const;
    // The profile file's path as the file system spells it; empty without a file.
    const QString& filePath() const { return m_filePath; }

    // The drawing colour space; null (with a warning) when none can be made from the profile or when
    // it has fewer than three colour components.
    gfx::ColorSpace colorspace() const;

    // Profile files are the same when their paths are; other profiles when their names are.
    bool isEqual(const CSProfile& other) const;

private:
    quint32 m_class = kClassOutput;
    quint32 m_space = 0;
    QString m_colorSpaceName = QString::fromLatin1(kIFColorSpaceOriginal);
    QString m_description = QStringLiteral("Use Source Profile");
    QString m_filePath;  // the profile file, when there is one
    // Made on first use from the file (or at once for a named space); kept, refused or not.
    mutable QMutex m_lock;
    mutable bool m_colorspaceMade = false;
    mutable gfx::ColorSpace m_colorspace;
};
