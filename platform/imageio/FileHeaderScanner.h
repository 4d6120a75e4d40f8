#pragma once
// Reads the few container facts that neither the decoder nor the metadata library reports reliably:
// the JFIF density and version and the progressive flag of a JPEG, the pHYs density and interlacing of
// a PNG. Only the segments before the image data are walked; nothing is decoded.
#include <QIODevice>
#include <optional>

namespace imageio {

class FileHeaderScanner {
public:
    struct Jpeg {
        bool hasJfif = false;
        int jfifMajor = 0;
        int jfifMinor = 0;
        int densityUnit = 0;  // 0 aspect ratio only, 1 dots per inch, 2 dots per centimetre
        int xDensity = 0;
        int yDensity = 0;
        bool progressive = false;
        qint64 scanStart = -1;  // offset of the first scan's entropy-coded data; -1 when not reached
    };
    struct Png {
        bool hasPhys = false;
        quint32 xPixelsPerUnit = 0;
        quint32 yPixelsPerUnit = 0;
        int physUnit = 0;  // 1 metre
        int interlace = 0;
    };

    // Whether the data runs to its end: a JPEG's end-of-image marker after its scan data, a PNG's end chunk.
    // The decoder does not report a cut-off file reliably when it decodes on several threads, so the
    // container is checked instead. Other types answer true.
    static bool isComplete(QIODevice& device, bool jpeg, bool png);

    // Null when the device does not hold a JPEG (or PNG) header.
    static std::optional<Jpeg> scanJpeg(QIODevice& device);
    static std::optional<Png> scanPng(QIODevice& device);
};

}  // namespace imageio
