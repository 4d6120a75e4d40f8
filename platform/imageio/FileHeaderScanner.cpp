/*
 * Reads JPEG and PNG files at container level, hopping over segments or chunks by their lengths
 * without decoding pixels. scanJpeg() and scanPng() gather header facts up to the image data;
 * nullopt means the signature could not be read or did not match, while later damage just ends the
 * walk with what was found so far. isComplete() uses scanJpeg() to find where the image data
 * starts, then looks for the end marker from the back. The scans move the device's position and
 * need one that can seek.
 */
#include "FileHeaderScanner.h"

#include <algorithm>
#include <cstring>

namespace imageio {

namespace {
// A short read counts as failure, which is how a truncated file ends a scan.
bool readExactly(QIODevice& device, char* into, qint64 count)
{
    return device.read(into, count) == count;
}

quint32 bigEndian32(const uchar* p)
{
    // Each byte is widened before the shift: it would otherwise be promoted to a signed int, which
    // a top byte of 0x80 or more overflows.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
}  // namespace

std::optional<FileHeaderScanner::Jpeg> FileHeaderScanner::scanJpeg(QIODevice& device)
{
    uchar soi[2];
    if (!device.seek(0) || !readExactly(device, reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return std::nullopt;
    Jpeg result;
    // Walk marker segments up to the first scan; the frame type tells baseline from progressive.
    for (int guard = 0; guard < 1000; ++guard) {
        uchar marker[2];
        if (!readExactly(device, reinterpret_cast<char*>(marker), 2) || marker[0] != 0xFF)
            break;
        if (marker[1] == 0xFF) {  // fill byte: the marker code follows
            // The 0xFF just read becomes the first byte of the next pair: FF FF E0 is read as FF
            // FF, then as FF E0.
            device.seek(device.pos() - 1);
            continue;
        }
        const uchar code = marker[1];
        // These markers stand alone; no length follows them.
        if (code == 0xD8 || (code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue;
        uchar lengthBytes[2];
        if (!readExactly(device, reinterpret_cast<char*>(lengthBytes), 2))
            break;
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2)
            break;
        // The length includes its own two bytes, already read: 16 leaves 14, just what the JFIF
        // branch reads.
        const qint64 next = device.pos() + length - 2;
        if (code == 0xE0 && length >= 16) {
            uchar app0[14];
            if (readExactly(device, reinterpret_cast<char*>(app0), 14) && memcmp(app0, "JFIF\0", 5) == 0) {
                result.hasJfif = true;
                result.jfifMajor = app0[5];
                result.jfifMinor = app0[6];
                result.densityUnit = app0[7];
                result.xDensity = (app0[8] << 8) | app0[9];
                result.yDensity = (app0[10] << 8) | app0[11];
            }
        } else if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            // C4, C8 and CC lie in the same range but are not frame headers, hence their
            // exclusion.
            result.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
        } else if (code == 0xDA) {
            // The first byte of compressed data, just after the scan header.
            result.scanStart = next;
            break;
        } else if (code == 0xD9) {
            break;
        }
        // An absolute target, so it does not matter how much of the segment was read above.
        if (!device.seek(next))
            break;
    }
    return result;
}

namespace {
// Searches `pattern` between `from` and the end, reading backwards in blocks: the marker sought is
// nearly always within the last block.
bool containsFromEnd(QIODevice& device, qint64 from, const QByteArray& pattern)
{
    constexpr qint64 kBlock = 64 * 1024;
    qint64 end = device.size();
    while (end > from) {
        const qint64 start = std::max(from, end - kBlock);
        if (!device.seek(start))
            return false;
        // The extra bytes overlap the block searched before, so a pattern split between two blocks
        // is found; for a two-byte marker that is one byte.
        const QByteArray block = device.read(end - start + pattern.size() - 1);
        if (block.contains(pattern))
            return true;
        end = start;
    }
    return false;
}
}  // namespace

bool FileHeaderScanner::isComplete(QIODevice& device, bool jpeg, bool png)
{
    if (jpeg) {
        const auto header = scanJpeg(device);
        // Searching from the scan start keeps the end marker of a thumbnail embedded in the
        // headers from counting.
        return header && header->scanStart > 0 && containsFromEnd(device, header->scanStart, QByteArray("\xFF\xD9", 2));
    }
    if (png)
        return containsFromEnd(device, 8, QByteArray("IEND"));
    // Other formats are not examined and count as complete.
    return true;
}

std::optional<FileHeaderScanner::Png> FileHeaderScanner::scanPng(QIODevice& device)
{
    static const char signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    char head[8];
    if (!device.seek(0) || !readExactly(device, head, 8) || memcmp(head, signature, 8) != 0)
        return std::nullopt;
    Png result;
    // The limit bounds the work on damaged data that keeps looking like chunks.
    for (int guard = 0; guard < 10000; ++guard) {
        uchar chunkHead[8];
        if (!readExactly(device, reinterpret_cast<char*>(chunkHead), 8))
            break;
        const quint32 length = bigEndian32(chunkHead);
        const QByteArray type(reinterpret_cast<const char*>(chunkHead + 4), 4);
        // PNG places IHDR and pHYs before the image data, so nothing wanted lies beyond.
        if (type == "IDAT" || type == "IEND")
            break;
        // Widened first, because a length near 2^32 would wrap in 32 bits.
        const qint64 next = device.pos() + qint64(length) + 4;  // data and CRC
        if (type == "IHDR" && length >= 13) {
            uchar ihdr[13];
            if (readExactly(device, reinterpret_cast<char*>(ihdr), 13))
                result.interlace = ihdr[12];
        } else if (type == "pHYs" && length >= 9) {
            uchar phys[9];
            if (readExactly(device, reinterpret_cast<char*>(phys), 9)) {
                result.hasPhys = true;
                result.xPixelsPerUnit = bigEndian32(phys);
                result.yPixelsPerUnit = bigEndian32(phys + 4);
                result.physUnit = phys[8];
            }
        }
        if (!device.seek(next))
            break;
    }
    return result;
}

}  // namespace imageio
