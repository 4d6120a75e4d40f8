#pragma once
// What the colour layer knows about one ICC profile without building a transform: where it lies, its
// description and the device class and data colour space from its header.
#include "gfx/ColorSpace.h"

#include <QByteArray>
#include <QString>

namespace color {

class ProfileInfo {
public:
    // Four-character codes of the header as big-endian words ('mntr' is 0x6D6E7472).
    static constexpr quint32 fourCC(const char (&code)[5])
    {
        return (quint32(uchar(code[0])) << 24) | (quint32(uchar(code[1])) << 16) | (quint32(uchar(code[2])) << 8) |
               quint32(uchar(code[3]));
    }
    static QString fourCCString(quint32 code);

    // Null info (isValid() false) when the bytes are not an ICC profile the colour engine can open.
    static ProfileInfo fromData(const QByteArray& data);
    static ProfileInfo fromFile(const QString& path);

    bool isValid() const { return !m_header.isEmpty(); }
    QString path() const { return m_path; }
    QString description() const { return m_description; }
    quint32 deviceClass() const { return m_deviceClass; }
    quint32 dataColorSpace() const { return m_dataColorSpace; }
    QByteArray header() const { return m_header; }  // the first 128 bytes

    // The whole profile: kept for info made from bytes, read again from the file otherwise (empty when
    // the file can no longer be read).
    QByteArray data() const;
    // The profile as a drawing colour space; null when it can no longer be read or used.
    gfx::ColorSpace colorSpace() const;

private:
    QString m_path;
    QString m_description;
    quint32 m_deviceClass = 0;
    quint32 m_dataColorSpace = 0;
    QByteArray m_header;
    QByteArray m_data;  // kept only for info made from bytes
};

}  // namespace color
