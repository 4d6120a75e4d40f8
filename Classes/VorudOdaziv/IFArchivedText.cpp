#include "IFArchivedText.h"

#include <QStringDecoder>

#include "CGTextAdditions.h"
#include "text/RtfCodec.h"

namespace {

const QByteArray kArchiveMagic = QByteArrayLiteral("\x04\x0bstreamtyped");
// Typed-stream markers: a 16-bit or 32-bit little-endian integer follows; the first byte value
// that is a marker rather than a small integer.
constexpr unsigned char kInt16 = 0x81;
constexpr unsigned char kInt32 = 0x82;
constexpr unsigned char kFirstMarker = 0x80;
// A new type string of one character "+": the bytes of a string object follow.
const QByteArray kStringBytesType = QByteArrayLiteral("\x84\x01+");
// Class names must appear early; the string within the archive.
constexpr int kClassSearchWindow = 512;

// Reads a non-negative typed-stream integer at `pos`, advancing it; none when malformed.
std::optional<qint64> readCount(const QByteArray& data, qsizetype& pos)
{
    if (pos >= data.size())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(data[pos++]);
    auto littleEndian = [&](int bytes) -> std::optional<qint64> {
        if (pos + bytes > data.size())
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint64(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += bytes;
        const qint64 signedValue = bytes == 2 ? qint64(qint16(value)) : qint64(qint32(value));
        if (signedValue < 0)
            return std::nullopt;
        return signedValue;
    };
    if (first == kInt16)
        return littleEndian(2);
    if (first == kInt32)
        return littleEndian(4);
    if (first >= kFirstMarker)
        return std::nullopt;
    return qint64(first);
}

bool namesAttributedStringClass(const QByteArray& data)
{
    const QByteArray window = data.left(kClassSearchWindow);
    for (const char* name : {"NSAttributedString", "NSMutableAttributedString"}) {
        QByteArray lengthPrefixed;
        lengthPrefixed.append(char(qstrlen(name)));
        lengthPrefixed.append(name);
        lengthPrefixed.append('\0');  // the class version follows; these classes are version 0
        if (window.contains(lengthPrefixed))
            return true;
    }
    return false;
}

}  // namespace

bool IFArchivedText::isArchive(const QByteArray& data)
{
    return data.startsWith(kArchiveMagic);
}

std::optional<QString> IFArchivedText::plainStringFromArchive(const QByteArray& data)
{
    if (!isArchive(data) || data.size() > maxArchiveBytes)
        return std::nullopt;
    qsizetype pos = kArchiveMagic.size();
    if (!readCount(data, pos))  // the archiver's system version
        return std::nullopt;
    if (!namesAttributedStringClass(data))
        return std::nullopt;
    const qsizetype typeAt = data.indexOf(kStringBytesType, pos);
    if (typeAt < 0)
        return std::nullopt;
    pos = typeAt + kStringBytesType.size();
    const std::optional<qint64> length = readCount(data, pos);
    if (!length || *length > data.size() - pos)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString string = decoder.decode(QByteArrayView(data).sliced(pos, *length));
    if (decoder.hasError())
        return std::nullopt;
    return string;
}

QByteArray IFArchivedText::dataWithAttributedString(const text::AttributedString& string)
{
    return text::RtfCodec::write(CGTextAdditions::attributedStringRemoveAttributesNotInSet(string, storedAttributes));
}

std::optional<text::AttributedString> IFArchivedText::attributedStringWithData(const QByteArray& data,
                                                                               const text::Attributes& plainStyle)
{
    if (isArchive(data)) {
        if (std::optional<QString> plain = plainStringFromArchive(data))
            return CGTextAdditions::attributedStringWithString(*plain, plainStyle);
        return std::nullopt;
    }
    return text::RtfCodec::read(data);
}
