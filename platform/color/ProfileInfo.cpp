/*
 * Recognises ICC profiles and keeps their header fields and description, using Little CMS to open
 * them. Loading from a file checks the header first, hands the whole content to the loader for
 * bytes, then keeps the path in place of the bytes. Asking for the data later reads the file
 * again, and the colour space is built from that data.
 */
#include "ProfileInfo.h"

#include "foundation/Log.h"

#include <QFile>
#include <lcms2.h>

namespace color {

namespace {
constexpr qint64 kHeaderSize = 128;
constexpr qint64 kLargestProfile = 64 * 1024 * 1024;

// Joins four bytes, highest first, whatever the machine's byte order: 00 00 02 0C gives 524. The
// caller must make sure that offset + 4 bytes are there.
quint32 wordAt(const QByteArray& header, int offset)
{
    const auto* p = reinterpret_cast<const uchar*>(header.constData()) + offset;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QString descriptionOf(cmsHPROFILE profile)
{
    const cmsUInt32Number length = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length == 0)
        return {};
    // The length is in bytes, so 40 bytes with a 4-byte wchar_t make 10 characters, plus one zero
    // that ends the text in any case.
    std::wstring buffer(length / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", buffer.data(), length);
    return QString::fromWCharArray(buffer.c_str()).trimmed();
}
}  // namespace

QString ProfileInfo::fourCCString(quint32 code)
{
    QString text;
    // Highest byte first, so 0x52474220 becomes "RGB " with its trailing blank.
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar(char((code >> shift) & 0xFF)));
    return text;
}

ProfileInfo ProfileInfo::fromData(const QByteArray& data)
{
    ProfileInfo info;
    // A profile is at least a header and a tag count, and carries the 'acsp' signature at byte 36.
    if (data.size() < kHeaderSize + 4 || wordAt(data, 36) != fourCC("acsp"))
        return info;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!profile)
        return info;
    info.m_description = descriptionOf(profile);
    cmsCloseProfile(profile);
    // A filled header is what makes the info valid, so it is set only once the engine has opened
    // the profile.
    info.m_header = data.left(kHeaderSize);
    info.m_deviceClass = wordAt(data, 12);
    info.m_dataColorSpace = wordAt(data, 16);
    info.m_data = data;
    return info;
}

ProfileInfo ProfileInfo::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestProfile)
        return {};
    // Most files in a profile folder are profiles; the signature check avoids reading anything else whole.
    const QByteArray head = file.peek(kHeaderSize);
    if (head.size() < kHeaderSize || wordAt(head, 36) != fourCC("acsp"))
        return {};
    // The peek left the position at the start, so this read includes the header.
    ProfileInfo info = fromData(file.readAll());
    if (!info.isValid())
        return info;
    info.m_path = path;
    info.m_data.clear();
    return info;
}

QByteArray ProfileInfo::data() const
{
    // Invalid info has neither bytes nor path and gets its empty array here, without a file being
    // opened.
    if (!isValid() || !m_data.isEmpty())
        return m_data;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestProfile) {
        foundation::logMessage("Colour profile %@ can no longer be read", {m_path});
        return {};
    }
    return file.readAll();
}

gfx::ColorSpace ProfileInfo::colorSpace() const
{
    const QByteArray bytes = data();
    return bytes.isEmpty() ? gfx::ColorSpace() : gfx::ColorSpace::withICCProfile(bytes);
}

}  // namespace color
