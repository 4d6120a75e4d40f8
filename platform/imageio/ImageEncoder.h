#pragma once
// Encodes pixels as JPEG, PNG or TIFF bytes with the platform's destination properties: lossy quality
// (0 to 1), DPI, TIFF compression (1 none, 5 LZW, 32773 PackBits), an ICC profile, and the metadata
// dictionaries written with the metadata library. Everything happens in memory; the caller decides
// where the bytes go. Nothing here throws.
#include "EncodedImage.h"
#include "JpegFileFeed.h"
#include "gfx/Image.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vips/vips8>

namespace imageio {

class ImageEncoder {
public:
    // PNG or TIFF. `pixels`: un-premultiplied sRGB/RGB16 (3 or 4 bands) or grey (1 or 2 bands), 8 or 16
    // bits. `iccProfile` is embedded when not empty. JPEG goes through encodeJpeg.
    static std::optional<QByteArray> encode(const vips::VImage& pixels, const QString& type,
                                            const QVariantMap& properties, const QByteArray& iccProfile);

    // Encodes `image` as JPEG straight from its rows (premultiplied colour composited over black, grey as
    // grey; deeper images reduced to 8 bits) with the quality, DPI and metadata of `properties` and the
    // image's colour profile. The compression runs on several threads.
    static std::optional<QByteArray> encodeJpeg(const gfx::Image& image, const QVariantMap& properties);
    // The same left in pieces (the compressed rows in the encoder's own buffers), for writing to a file.
    // `write`, when given, is handed the file's pieces in file order as soon as they are final, while
    // the rest is still being compressed (see JpegFileFeed); the pieces answered are the same.
    static std::optional<EncodedImage> encodeJpegPieces(const gfx::Image& image, const QVariantMap& properties,
                                                        const JpegFileFeed::Writer& write = {});

    // The resolution a property dictionary asks for: "DPIWidth"/"DPIHeight", else the "{TIFF}" resolution
    // with its unit, else 72.
    static void dpiFromProperties(const QVariantMap& properties, double& dpiX, double& dpiY);
    // 1, 5 or 32773 from "{TIFF}" "Compression"; any other value gives 1.
    static int tiffCompression(const QVariantMap& properties);
    // The JPEG quality (1 to 100) for the lossy-compression property (0 to 1; 0.9 when absent).
    static int jpegQuality(const QVariantMap& properties);

    // Encoded image bytes (JPEG, PNG, TIFF) without their EXIF (GPS included), IPTC, XMP and comment,
    // the pixels and the colour profile left as they are; nullopt when the metadata library cannot
    // rewrite them.
    static std::optional<QByteArray> withoutMetadata(const QByteArray& encoded);
    // Merges the metadata of `properties` into already encoded image bytes.
    static std::optional<QByteArray> writeMetadata(const QByteArray& encoded, const QVariantMap& properties,
                                                   int pixelWidth, int pixelHeight);
};

}  // namespace imageio
