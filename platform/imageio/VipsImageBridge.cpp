/*
 * Converts decoded libvips images to gfx images and back. On the way in, pixels are brought to 8
 * or 16 bits, to grey or RGBA, and to premultiplied alpha, and are paired with a colour space
 * chosen from the embedded profile. On the way out the steps are reversed: the pixels are wrapped
 * as a libvips image, labelled with their interpretation, and then lose their alpha band or have
 * it un-premultiplied. Pixel memory is handed over without a copy where the row layouts agree, so
 * each direction has its own release callback.
 */
#include "VipsImageBridge.h"

#include "foundation/Log.h"
#include "gfx/ColorSpace.h"

#include <cstring>

namespace imageio {

namespace {
bool isSixteenBit(const vips::VImage& image)
{
    // Anything that is not 8 bits counts here, including 32-bit integers and floating point,
    // because toImage reduces all of those to 16 bits.
    return image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_CHAR;
}

void freeVipsMemory(void* memory)
{
    // The buffer comes from GLib's allocator through write_to_memory, so it has to go back through
    // g_free.
    g_free(memory);
}

void releaseKeptImage(VipsImage*, QImage* image)
{
    delete image;
}
}  // namespace

gfx::ColorSpace VipsImageBridge::colorSpaceFor(const QByteArray& iccProfile, bool grey)
{
    if (!iccProfile.isEmpty()) {
        // An unusable profile is logged, while one of the wrong kind is passed over silently. An
        // RGB profile on grey pixels, for example, ends in genericGray.
        const gfx::ColorSpace space = gfx::ColorSpace::withICCProfile(iccProfile);
        if (space.isNull())
            foundation::logMessage("Embedded colour profile cannot be used; the image is read as sRGB");
        else if ((space.model() == gfx::ColorSpace::Model::Gray) == grey)
            return space;
    }
    return grey ? gfx::ColorSpace::genericGray() : gfx::ColorSpace::sRGB();
}

QByteArray VipsImageBridge::iccProfileOf(const vips::VImage& image)
{
    // Asking first matters because get_blob throws when the field is absent. The returned array is
    // a copy, so it stays valid after the image has gone.
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return {};
    size_t length = 0;
    const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

gfx::Image VipsImageBridge::toImage(vips::VImage image)
{
    // The profile is read before any conversion, since the CMYK step needs to know whether one is
    // embedded.
    const QByteArray icc = iccProfileOf(image);
    const VipsInterpretation interpretation = image.interpretation();
    const bool converted = interpretation == VIPS_INTERPRETATION_CMYK || interpretation == VIPS_INTERPRETATION_LAB ||
                           interpretation == VIPS_INTERPRETATION_LABQ || interpretation == VIPS_INTERPRETATION_LABS ||
                           interpretation == VIPS_INTERPRETATION_XYZ || interpretation == VIPS_INTERPRETATION_scRGB;
    if (interpretation == VIPS_INTERPRETATION_CMYK) {
        // CMYK pixels become sRGB through their own profile, or the library's standard CMYK one.
        vips::VOption* options = vips::VImage::option()->set("embedded", !icc.isEmpty());
        if (icc.isEmpty())
            options->set("input_profile", "cmyk");
        image = image.icc_transform("srgb", options);
    } else if (converted) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }

    // Depth: 8 bits stay 8, everything deeper becomes 16.
    const bool deep = isSixteenBit(image) && !converted;
    const int colourBands = image.bands() - (image.has_alpha() ? 1 : 0);
    const bool grey = colourBands == 1 && !image.has_alpha();
    // Floating-point samples are taken as 0 to 1, so 1.0 becomes 65535; integer formats are cast
    // without scaling.
    if (deep && image.format() != VIPS_FORMAT_USHORT) {
        if (image.format() == VIPS_FORMAT_FLOAT || image.format() == VIPS_FORMAT_DOUBLE)
            image = (image * 65535.0).cast(VIPS_FORMAT_USHORT);
        else
            image = image.cast(VIPS_FORMAT_USHORT);
    } else if (!deep && image.format() != VIPS_FORMAT_UCHAR) {
        image = image.cast(VIPS_FORMAT_UCHAR);
    }
    // The formats chosen below have no grey with alpha, so such pictures are spread to RGB plus
    // alpha. They then count as colour, and colorSpaceFor turns down a grey profile for them.
    if (colourBands == 1 && image.has_alpha())
        image = image.colourspace(deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    if (colourBands > 3)
        image = image.extract_band(0, vips::VImage::option()->set("n", 3));

    // After a conversion the embedded profile no longer describes the pixels, so an empty one is
    // passed and sRGB results.
    const gfx::ColorSpace space = colorSpaceFor(converted ? QByteArray() : icc, grey);

    const double maxValue = deep ? 65535.0 : 255.0;
    const VipsBandFormat format = deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    // Colour pixels leave here with four bands: an opaque alpha is added, or the existing one is
    // multiplied in. Premultiplying gives floating-point samples, hence the cast back to the
    // integer format.
    if (!grey) {
        if (image.bands() == 3)
            image = image.bandjoin_const({maxValue});
        else if (image.bands() == 4)
            image = image.premultiply(vips::VImage::option()->set("max_alpha", maxValue)).cast(format);
    }

    const int width = image.width(), height = image.height();
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // Grey takes 1 or 2 bytes a pixel and RGBA 4 or 8. Only grey rows can therefore miss the
    // multiple of 4 tested below: an 8-bit grey row of 101 pixels has 101 bytes, while QImage lays
    // it out in 104.
    const int bytesPerPixel = (grey ? 1 : 4) * (deep ? 2 : 1);
    const qsizetype rowBytes = qsizetype(width) * bytesPerPixel;
    QImage::Format qformat = grey ? (deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8)
                                  : (deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied);
    if (rowBytes % 4 == 0) {
        // Rows need no padding: the image adopts the decoded memory as it is.
        QImage wrapped(static_cast<uchar*>(memory), width, height, rowBytes, qformat, freeVipsMemory, memory);
        return gfx::Image(wrapped, space);
    }
    QImage copy(width, height, qformat);
    if (copy.isNull()) {
        g_free(memory);
        return {};
    }
    // The source rows are packed and the target rows padded, so they are copied one by one.
    for (int y = 0; y < height; ++y)
        memcpy(copy.scanLine(y), static_cast<const uchar*>(memory) + y * rowBytes, size_t(rowBytes));
    g_free(memory);
    return gfx::Image(copy, space);
}

vips::VImage VipsImageBridge::fromImage(const gfx::Image& source, bool keepAlpha)
{
    const QImage qimage = source.qimage();
    QImage packed = qimage;
    const bool grey = qimage.format() == QImage::Format_Grayscale8 || qimage.format() == QImage::Format_Grayscale16;
    const bool deep = source.bitsPerComponent() == 16;
    // Grey pixels keep their format; everything else is brought to premultiplied RGBA in the order
    // the band layout below expects.
    if (!grey) {
        const QImage::Format wanted = deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied;
        if (packed.format() != wanted)
            packed = packed.convertToFormat(wanted);
    }
    const int bands = grey ? 1 : 4;
    const int bytesPerSample = deep ? 2 : 1;
    const qsizetype rowBytes = qsizetype(packed.width()) * bands * bytesPerSample;
    const VipsBandFormat format = deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    // The library reads the packed pixels in place; its image holds a share of them until it closes,
    // so the result does not depend on `source` staying alive and a whole-picture copy is saved.
    VipsImage* copied = nullptr;
    if (packed.bytesPerLine() == rowBytes) {
        // The heap QImage shares the pixel data with packed, and constBits reads it without
        // detaching. The close signal deletes it; when no image was made there is no signal, so it
        // is deleted at once.
        auto* keeper = new QImage(packed);
        copied = vips_image_new_from_memory(keeper->constBits(), size_t(rowBytes) * size_t(keeper->height()),
                                            keeper->width(), keeper->height(), bands, format);
        if (copied)
            g_signal_connect(copied, "close", G_CALLBACK(releaseKeptImage), keeper);
        else
            delete keeper;
    } else {
        // Padded rows are packed into a temporary array first. The copying constructor is needed
        // here because that array ends with this block.
        QByteArray pixels(rowBytes * packed.height(), Qt::Uninitialized);
        for (int y = 0; y < packed.height(); ++y)
            memcpy(pixels.data() + y * rowBytes, packed.constScanLine(y), size_t(rowBytes));
        copied = vips_image_new_from_memory_copy(pixels.constData(), size_t(pixels.size()), packed.width(),
                                                 packed.height(), bands, format);
    }
    if (!copied)
        throw vips::VError();
    // The wrapper takes over the reference, so nothing has to be unreferenced by hand. The copies
    // that follow change only the header label, which raw memory does not supply.
    vips::VImage image(copied);
    if (grey)
        return image.copy(vips::VImage::option()->set("interpretation", deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W));
    image = image.copy(vips::VImage::option()->set("interpretation", deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
    const double maxValue = deep ? 65535.0 : 255.0;
    // The cheap tests come first, since finding the smallest alpha runs through the whole picture.
    // A minimum at maxValue means every pixel is opaque.
    if (!keepAlpha || !source.hasAlpha() || image.extract_band(3).min() >= maxValue)
        return image.extract_band(0, vips::VImage::option()->set("n", 3));
    // A premultiplied 64 at alpha 128 becomes 64 * 255 / 128, about 127. The result is floating
    // point, so it is cast back and labelled again.
    return image.unpremultiply(vips::VImage::option()->set("max_alpha", maxValue)).cast(format).copy(
        vips::VImage::option()->set("interpretation", deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
}

}  // namespace imageio
