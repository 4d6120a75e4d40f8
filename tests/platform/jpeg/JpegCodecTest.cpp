/*
 * Exercises the JPEG codec mainly on pictures generated from a fixed seed, encoding and decoding
 * them and comparing pixels, with libjpeg's command-line decoder as an outside reference. The
 * helpers bring generated, decoded and reference pictures into one unpadded form, so that they
 * compare byte for byte, and search raw files for markers to check bands and settings. Output made
 * with several threads is held against the single-threaded result. Where rows arrive during the
 * encode, a producer thread shares the row buffer and its progress object with the encoder and is
 * joined before results are checked.
 */
#include "TestSupport.h"
#include "jpeg/JpegCodec.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rows lie end to end with no padding, so data holds width × height × channels bytes. A default
// value, with width 0, stands for a failed read.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB, 4 RGBA/RGBX
    std::vector<unsigned char> data;
};

// Gives an empty string when the file cannot be opened, so a test that needs a fixture checks for
// that first.
std::string fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The pointer is valid only while the string lives and is not changed; it must not be taken from a
// temporary that ends before the use.
const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A picture with smooth gradients and fine noise, so every band carries real entropy-coded data.
Pixels makePicture(int width, int height, int channels)
{
    Pixels p{width, height, channels, std::vector<unsigned char>(std::size_t(width) * height * channels)};
    // The fixed seed makes the picture a function of its size and channel count alone, so two
    // encodes in a test can be compared exactly.
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 24, so the noise runs from -12 to 12.
            const int noise = int((seed >> 16) % 25) - 12;
            unsigned char* px = &p.data[(std::size_t(y) * width + x) * channels];
            // Halfway across a 300-pixel row the first value is 150 * 255 / 300 = 127 plus noise.
            // At the edges noise can lead outside a byte, for example to -12, hence the clamp
            // below. The constant 7 fills the fourth byte, which the encoder is told to ignore.
            const int values[] = {x * 255 / width + noise, y * 255 / height - noise, (x + y) % 256, 7};
            for (int c = 0; c < channels; ++c)
                px[c] = static_cast<unsigned char>(std::clamp(values[c], 0, 255));
        }
    return p;
}

// Reads the PGM/PPM that djpeg writes.
Pixels parsePnm(const QByteArray& pnm)
{
    Pixels result;
    int maxValue = 0;
    int consumed = 0;
    char magic[3] = {};
    // %n stores how many characters were read but does not add to sscanf's result, so a complete
    // header gives 4.
    if (std::sscanf(pnm.constData(), "%2s %d %d %d%n", magic, &result.width, &result.height, &maxValue, &consumed) != 4 ||
        maxValue != 255)
        return {};
    result.channels = std::strcmp(magic, "P6") == 0 ? 3 : 1;
    const std::size_t size = std::size_t(result.width) * result.height * result.channels;
    const qsizetype start = consumed + 1;  // one whitespace byte ends the header
    // Output shorter than the header promises gives an empty picture instead of a read past its
    // end.
    if (pnm.size() < start + qsizetype(size))
        return {};
    result.data.assign(pnm.constData() + start, pnm.constData() + start + size);
    return result;
}

// libjpeg's own command-line decoder, as an independent reader of the bytes.
Pixels djpeg(const std::string& jpeg, int eighths = 8)
{
    QProcess process;
    process.start(QStringLiteral("djpeg"), {"-scale", QStringLiteral("%1/8").arg(eighths), "-pnm"});
    if (!process.waitForStarted())
        return {};
    process.write(jpeg.data(), qint64(jpeg.size()));
    // Closing the channel tells the tool that its input has ended.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return parsePnm(process.readAllStandardOutput());
}

// The decoded image's pixels without row padding, RGBA reduced to RGB.
Pixels packed(const jpegcodec::DecodedImage& image)
{
    // The PNM output used as reference has no alpha, so the fourth byte is left out; the scale
    // test checks it separately.
    const int channels = image.channels == 4 ? 3 : 1;
    Pixels result{image.width, image.height, channels, {}};
    for (int y = 0; y < image.height; ++y) {
        // Rows are found by bytesPerRow, not by width, since a row may end in padding whose
        // content must not enter a comparison.
        const unsigned char* row = image.pixels.get() + std::size_t(y) * image.bytesPerRow;
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < channels; ++c)
                result.data.push_back(row[x * image.channels + c]);
    }
    return result;
}

// Two default values also compare equal. The scale test rules that out by first checking that the
// reference has a width.
bool samePixels(const Pixels& a, const Pixels& b)
{
    return a.width == b.width && a.height == b.height && a.channels == b.channels && a.data == b.data;
}

jpegcodec::DecodedImage decodeAt(const std::string& jpeg, int eighths, std::string* error = nullptr)
{
    jpegcodec::DecodeOptions options;
    options.eighths = eighths;
    return jpegcodec::decode(bytesOf(jpeg), jpeg.size(), options, error);
}

// Takes pictures of one or four channels: anything but one is passed as RGBX, which three-byte
// pixels would not fit. A failed encode is reported here as a test failure, and the caller still
// receives whatever is in the output string.
std::string encodePicture(const Pixels& p, jpegcodec::EncodeOptions options)
{
    std::string out;
    std::string error;
    const auto layout = p.channels == 1 ? jpegcodec::PixelLayout::Gray : jpegcodec::PixelLayout::RGBX;
    EXPECT_TRUE(jpegcodec::encode(p.data.data(), p.width, p.height, std::size_t(p.width) * p.channels, layout,
                                  options, out, &error))
        << error;
    return out;
}

// The restart markers in the scan, in order (the encoder stuffs every other FF in it with 00).
std::vector<unsigned char> restartMarkers(const std::string& jpeg)
{
    // The search begins at the start-of-scan marker, because a header segment such as a colour
    // profile may contain the same byte pairs by chance.
    std::vector<unsigned char> markers;
    for (std::size_t i = jpeg.find("\xFF\xDA"); i + 1 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) >= 0xD0 && uint8_t(jpeg[i + 1]) <= 0xD7)
            markers.push_back(uint8_t(jpeg[i + 1]));
    return markers;
}

int restartInterval(const std::string& jpeg)
{
    // After the two marker bytes and a two-byte length comes the interval in MCUs, high byte
    // first: 01 04 means 260. Without the segment the result is -1, which no stored interval can
    // equal.
    const std::size_t dri = jpeg.find("\xFF\xDD");
    if (dri == std::string::npos)
        return -1;
    return (uint8_t(jpeg[dri + 4]) << 8) | uint8_t(jpeg[dri + 5]);
}

// Size, alpha and pixels are checked at several scales. The size comes from the codec's own
// scaledSize, so the comparison with djpeg, which includes width and height, is what ties it to an
// outside reader.
TEST(JpegCodec, DecodesLikeLibjpegsOwnDecoderAtEveryScale)
{
    const std::string photo = fileBytes(testsupport::fixturePath("imageio/photo.jpg"));
    ASSERT_FALSE(photo.empty());
    // Neither 45 nor 29 is a multiple of 8, so the right and bottom blocks are only partly used.
    const std::string grey = encodePicture(makePicture(45, 29, 1), {});
    // Over 8 MB of output: the pixels go to memory set aside for huge pages.
    const std::string large = encodePicture(makePicture(1450, 1450, 4), {});
    // The large picture takes 1450 × 1450 × 4 = 8,410,000 bytes at full size. At 7/8 it is 1269 ×
    // 1269, about 6.4 million bytes, so it falls below the 8 MB mark.
    const struct {
        const std::string* jpeg;
        int eighths;
    } cases[] = {{&photo, 8}, {&photo, 4}, {&photo, 3}, {&photo, 1}, {&grey, 8},
                 {&grey, 5},  {&grey, 2},  {&large, 8}, {&large, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eighths);
        std::string error;
        const jpegcodec::DecodedImage image = decodeAt(*c.jpeg, c.eighths, &error);
        ASSERT_TRUE(image.ok()) << error;
        int expectedWidth = 0, expectedHeight = 0;
        const auto header = jpegcodec::readHeader(bytesOf(*c.jpeg), c.jpeg->size());
        ASSERT_TRUE(header);
        jpegcodec::scaledSize(header->width, header->height, c.eighths, expectedWidth, expectedHeight);
        EXPECT_EQ(image.width, expectedWidth);
        EXPECT_EQ(image.height, expectedHeight);
        // Rows are padded to a multiple of four bytes: a grey row of 45 pixels needs at least 48.
        EXPECT_EQ(image.bytesPerRow % 4, 0u);
        // The generated picture has 7 in its fourth byte, and JPEG does not store it; the decoder
        // has to fill in opaque alpha itself.
        if (image.channels == 4) {
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.pixels.get()[y * image.bytesPerRow + x * 4 + 3], 255);
        }
        const Pixels reference = djpeg(*c.jpeg, c.eighths);
        ASSERT_GT(reference.width, 0);
        EXPECT_TRUE(samePixels(packed(image), reference));
    }
}

TEST(JpegCodec, HeadersAndScalesAreReportedWithoutDecoding)
{
    const std::string photo = fileBytes(testsupport::fixturePath("imageio/photo.jpg"));
    const auto header = jpegcodec::readHeader(bytesOf(photo), photo.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 64);
    EXPECT_EQ(header->height, 48);
    EXPECT_EQ(header->components, 3);
    EXPECT_EQ(header->colorModel, jpegcodec::ColorModel::YCbCr);
    EXPECT_FALSE(header->progressive);
    EXPECT_TRUE(header->hasICCProfile);

    std::string error;
    const std::string notJpeg = "\x89PNG\r\n\x1a\n not a jpeg at all";
    EXPECT_FALSE(jpegcodec::readHeader(bytesOf(notJpeg), notJpeg.size(), &error));
    EXPECT_FALSE(error.empty());

    // The expected scale is the smallest whose long side, rounded up, reaches the minimum, with 8
    // as the upper end. For a side of 100, 1/8 gives 12.5, so 13 pixels: enough for 13, while 14
    // needs 2/8. Likewise 5/8 gives 63, and 64 needs 6/8.
    const struct {
        int width, height, minimum, eighths;
    } scales[] = {{6000, 4000, 3000, 4}, {64, 48, 24, 3}, {64, 48, 500, 8}, {64, 48, 1, 1}, {100, 10, 13, 1},
                  {100, 10, 14, 2}, {10, 100, 63, 5}, {10, 100, 64, 6}};
    for (const auto& s : scales)
        EXPECT_EQ(jpegcodec::scaleInEighthsFor(s.width, s.height, s.minimum), s.eighths)
            << s.width << "x" << s.height << " " << s.minimum;
}

// A file holding `bytes`, open for reading from its start; closed and removed with the object.
class OpenFile {
public:
    // If no temporary file can be made, the object stays empty and fd() gives -1.
    explicit OpenFile(const std::string& bytes) : m_file(std::tmpfile())
    {
        if (m_file && !bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        if (m_file) {
            // The codec reads through the descriptor and does not see the FILE's buffer, so the
            // bytes must be flushed first. Rewinding then puts the shared file position back to
            // the start.
            std::fflush(m_file);
            std::rewind(m_file);
        }
    }
    ~OpenFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // A copy would close the same FILE a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // The descriptor still belongs to the FILE; a caller may read from it but must not close it.
    int fd() const { return m_file ? fileno(m_file) : -1; }

private:
    std::FILE* m_file;
};

// Keeps what a decode reports, in memory of its own.
class RecordingTarget final : public jpegcodec::DecodeTarget {
public:
    jpegcodec::DecodedImage image;
    std::optional<jpegcodec::Header> header;
    // Holds the last count reported, not a sum; at the end it must equal the image height.
    int rowsSeen = 0;

    void headerRead(const jpegcodec::Header& read) override { header = read; }
    // The decoder chooses the row length, and this target allocates exactly that many bytes for
    // each row. The image owns the memory, and the decoder gets a plain pointer to fill.
    unsigned char* pixelsFor(int width, int height, int channels, std::size_t bytesPerRow, const unsigned char*,
                             std::size_t) override
    {
        image.pixels.reset(static_cast<unsigned char*>(std::malloc(bytesPerRow * std::size_t(height))));
        image.width = width;
        image.height = height;
        image.channels = channels;
        image.bytesPerRow = bytesPerRow;
        return image.pixels.get();
    }
    void rowsDecoded(int rows) override { rowsSeen = rows; }
};

// Decodes through a descriptor with a minimum long side, then from memory with the matching scale
// given outright. Equal pixels show both that the two sources agree and that the right scale was
// chosen.
TEST(JpegCodec, DecodesFromAFileAsFromMemory)
{
    const std::string photo = fileBytes(testsupport::fixturePath("imageio/photo.jpg"));
    ASSERT_FALSE(photo.empty());
    const std::string grey = encodePicture(makePicture(45, 29, 1), {});
    // Several of the reader's blocks long, so the source refills while the scan is decoded.
    const std::string large = encodePicture(makePicture(1450, 1450, 4), {});
    // Guards the purpose of this case: a file that compressed too well might fit in few reads and
    // leave refilling untested.
    ASSERT_GT(large.size(), std::size_t(200) << 10);
    const struct {
        const char* what;
        const std::string* jpeg;
        // Zero asks for the full size. For the large picture 3/8 gives only 544 pixels, below 700,
        // so 4/8 with 725 is used.
        int minimumLongSide;
        int eighths;  // the scale that long side asks for
    } cases[] = {
        {"a photo at its own size", &photo, 0, 8},  {"a photo at the scale for its long side", &photo, 24, 3},
        {"a long side over the photo's", &photo, 500, 8}, {"grey", &grey, 12, 2},
        {"a large picture", &large, 0, 8},          {"a large picture at a scale", &large, 700, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFile file(*c.jpeg);
        jpegcodec::DecodeOptions options;
        options.minimumLongSide = c.minimumLongSide;
        RecordingTarget target;
        std::string error;
        ASSERT_TRUE(jpegcodec::decodeFileInto(file.fd(), options, target, &error)) << error;
        const auto header = jpegcodec::readHeader(bytesOf(*c.jpeg), c.jpeg->size());
        ASSERT_TRUE(header && target.header);
        EXPECT_EQ(target.header->width, header->width);
        EXPECT_EQ(target.header->height, header->height);
        EXPECT_EQ(target.rowsSeen, target.image.height);
        const jpegcodec::DecodedImage fromMemory = decodeAt(*c.jpeg, c.eighths);
        ASSERT_TRUE(fromMemory.ok());
        EXPECT_TRUE(samePixels(packed(target.image), packed(fromMemory)));
    }
}

// A file cut short must fail as a whole, with a message, and not pass as a partly decoded picture.
// This holds even when only the two-byte end marker is gone and the scan data is complete.
TEST(JpegCodec, AFileThatIsNotAWholeJpegFails)
{
    const std::string whole = encodePicture(makePicture(300, 400, 4), {});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the scan", whole.substr(0, whole.size() / 2)},
        {"no end marker", whole.substr(0, whole.size() - 2)},
        {"cut in the headers", whole.substr(0, 40)},
        {"empty", std::string()},
        {"not a JPEG", std::string("\x89PNG\r\n\x1a\n not a jpeg at all")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFile file(c.bytes);
        RecordingTarget target;
        std::string error;
        EXPECT_FALSE(jpegcodec::decodeFileInto(file.fd(), {}, target, &error));
        EXPECT_FALSE(error.empty());
    }
    // A descriptor of -1, which is what a failed open gives, must be reported like any other
    // failure.
    RecordingTarget target;
    std::string error;
    EXPECT_FALSE(jpegcodec::decodeFileInto(-1, {}, target, &error));
    EXPECT_FALSE(error.empty());
}

struct BandCase {
    // This becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    int width, height, channels;
    // When unset, the quality decides: below 90 the chroma is subsampled, from 90 on it is not.
    std::optional<bool> subsample;
    int quality;
    int threads;
    int bands;  // expected
};

// Without this, GoogleTest would print a parameter of this type as raw bytes.
void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegBands : public ::testing::TestWithParam<BandCase> { };

// The joined bands must decode to exactly what one encoder writing the whole picture produces.
TEST_P(JpegBands, DecodeToTheSamePixelsAsOneBand)
{
    // Encodes one picture twice with settings that differ only in the thread count. The two files
    // differ in their restart markers, so pixels are compared and not bytes.
    const BandCase& c = GetParam();
    const Pixels picture = makePicture(c.width, c.height, c.channels);
    jpegcodec::EncodeOptions options;
    options.quality = c.quality;
    options.subsampleChroma = c.subsample;
    options.threads = 1;
    const std::string single = encodePicture(picture, options);
    options.threads = c.threads;
    const std::string banded = encodePicture(picture, options);
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(banded.empty());

    const auto header = jpegcodec::readHeader(bytesOf(banded), banded.size());
    ASSERT_TRUE(header);
    // The joined file must state the size of the whole picture, not that of a single band.
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    EXPECT_EQ(restartInterval(single), -1);
    const std::vector<unsigned char> markers = restartMarkers(banded);
    // Markers stand between bands, so there is one fewer than bands. Their codes cycle through D0
    // to D7: 11 bands give ten markers, the last two again D0 and D1.
    ASSERT_EQ(int(markers.size()), c.bands - 1);
    for (std::size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(markers[i], 0xD0 + i % 8);
    if (c.bands > 1) {
        // One band is the restart interval: whole MCU rows of at least 64 pixel rows.
        const bool subsampled = c.channels != 1 && c.subsample.value_or(c.quality < 90);
        const int mcu = subsampled ? 16 : 8;
        const int interval = restartInterval(banded);
        // The division rounds up, as a partly filled MCU still counts. A width of 301 with
        // 16-pixel MCUs gives 19 in a row, so an interval of 76 would be four MCU rows, or 64
        // pixel rows.
        const int mcusPerRow = (c.width + mcu - 1) / mcu;
        // A remainder would mean that a band begins in the middle of a row.
        EXPECT_EQ(interval % mcusPerRow, 0);
        EXPECT_GE(interval / mcusPerRow * mcu, 64);
    }

    const jpegcodec::DecodedImage fromSingle = decodeAt(single, 8);
    std::string error;
    const jpegcodec::DecodedImage fromBanded = decodeAt(banded, 8, &error);
    ASSERT_TRUE(fromSingle.ok());
    ASSERT_TRUE(fromBanded.ok()) << error;
    const Pixels expected = packed(fromSingle);
    EXPECT_TRUE(samePixels(packed(fromBanded), expected));
    EXPECT_TRUE(samePixels(djpeg(banded), expected));
    // Reduced-scale decoding goes through restart markers too.
    EXPECT_TRUE(samePixels(packed(decodeAt(banded, 2)), packed(decodeAt(single, 2))));
}

// Either height or threads can limit the band count. 700 grey rows make 88 MCU rows, hence 11
// bands of 8 with 16 threads. 2000 rows would allow many more, but two threads take three bands
// each, so 6. A picture of 40 rows stays in one band however many threads are offered.
INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegBands,
    ::testing::Values(BandCase{"subsampled_odd", 301, 300, 4, true, 80, 4, 4},
                      BandCase{"full_chroma_odd", 203, 301, 4, false, 95, 3, 4},
                      BandCase{"default_chroma_low_quality", 100, 333, 4, std::nullopt, 75, 8, 5},
                      BandCase{"default_chroma_high_quality", 100, 333, 4, std::nullopt, 92, 8, 5},
                      BandCase{"grey_odd", 77, 259, 1, std::nullopt, 90, 3, 4},
                      BandCase{"grey_markers_cycle", 24, 700, 1, std::nullopt, 90, 16, 11},
                      BandCase{"shorter_than_one_band", 50, 40, 4, true, 85, 8, 1},
                      BandCase{"last_band_short", 64, 130, 4, false, 90, 2, 2},
                      BandCase{"three_bands_a_thread", 64, 2000, 1, std::nullopt, 90, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The pieces are the file: the header ends where the scan data begins (so segments can be put in front
// of the scan without touching it), and they stay valid when the encoded picture is moved.
TEST(JpegCodec, PiecesMakeTheFileAndSurviveAMove)
{
    const Pixels picture = makePicture(120, 700, 4);
    jpegcodec::EncodeOptions options;
    options.threads = 4;
    // The profile puts an additional segment into the header, so the first piece must cover more
    // than the standard tables.
    options.iccProfile = std::string(3000, 'p');
    const std::string whole = encodePicture(picture, options);
    jpegcodec::EncodedJpeg encoded;
    ASSERT_TRUE(jpegcodec::encode(picture.data.data(), picture.width, picture.height, std::size_t(picture.width) * 4,
                                  jpegcodec::PixelLayout::RGBX, options, encoded));
    // Pieces refer to memory without owning it, so the move has to keep the storage they point to
    // in place.
    const jpegcodec::EncodedJpeg moved = std::move(encoded);
    ASSERT_GT(moved.pieces().size(), 3u);
    EXPECT_EQ(moved.joined(), whole);
    EXPECT_EQ(moved.size(), whole.size());

    const auto& header = moved.pieces().front();
    const std::string head(reinterpret_cast<const char*>(header.data()), header.size());
    const std::size_t sos = head.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // The scan header's length field counts from its own first byte. With three components it is
    // 12, so the first piece must end exactly 14 bytes after the marker begins.
    EXPECT_EQ(sos + 2 + ((uint8_t(head[sos + 2]) << 8) | uint8_t(head[sos + 3])), head.size());
    const auto& last = moved.pieces().back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data()), last.size()), "\xFF\xD9");

    std::string error;
    jpegcodec::EncodedJpeg failed = jpegcodec::EncodedJpeg();
    // A null pixel pointer has to fail and leave the result without pieces.
    EXPECT_FALSE(jpegcodec::encode(nullptr, 1, 1, 4, jpegcodec::PixelLayout::RGBX, {}, failed, &error));
    EXPECT_TRUE(failed.empty());
}

// Rows still being written are compressed band by band as they become final: the file is the one the
// finished picture gives. A producer that stops short fails the encode instead of leaving a file of
// rows that were never written.
TEST(JpegCodec, BandsWaitForRowsStillArriving)
{
    const Pixels picture = makePicture(96, 900, 4);
    jpegcodec::EncodeOptions options;
    options.threads = 3;
    const std::string expected = encodePicture(picture, options);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        // Rows not yet written are zero, so a band compressed too early would come out black there
        // and the file would differ from the expected one.
        std::vector<unsigned char> rows(picture.data.size(), 0);
        foundation::RowProgress progress(picture.height);
        const std::size_t rowBytes = std::size_t(picture.width) * 4;
        std::thread producer([&] {
            const int last = whole ? picture.height : picture.height / 2;
            // Steps of 50 rows are no multiple of the MCU height, so progress often stops in the
            // middle of a block row and the encoder has to wait for the rest of it.
            for (int y = 0; y < last; y += 50) {
                const int end = std::min(last, y + 50);
                std::copy(picture.data.begin() + std::ptrdiff_t(y * rowBytes), picture.data.begin() + std::ptrdiff_t(end * rowBytes),
                          rows.begin() + std::ptrdiff_t(y * rowBytes));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // The advance must follow the copy: it announces rows as final, and the encoder
                // may read them from that moment on.
                progress.advance(end);
            }
            // With false, the producer says that no more rows will come although only 450 of 900
            // are there, and the encoder has to give up waiting.
            progress.finish(whole);
        });
        options.rowsArriving = &progress;
        jpegcodec::EncodedJpeg encoded;
        std::string error;
        const bool ok = jpegcodec::encode(rows.data(), picture.width, picture.height, rowBytes,
                                          jpegcodec::PixelLayout::RGBX, options, encoded, &error);
        // The join comes before the checks because the thread uses local variables of this loop,
        // and destroying a thread that is still running would end the program.
        producer.join();
        EXPECT_EQ(ok, whole) << error;
        if (whole) {
            EXPECT_EQ(encoded.joined(), expected);
        } else {
            EXPECT_TRUE(encoded.empty());
            EXPECT_FALSE(error.empty());
        }
    }
}

// The file's pieces are handed on in file order while the picture is still arriving: the top bands'
// pieces come before the bottom rows exist, calls never overlap, and together they are the file. When
// the rows stop short, what was handed on is the start of the file and nothing after the missing band.
TEST(JpegCodec, PiecesAreHandedOnInOrderWhileRowsAreStillComing)
{
    const Pixels picture = makePicture(96, 900, 4);
    jpegcodec::EncodeOptions options;
    options.threads = 3;
    const std::string expected = encodePicture(picture, options);
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        std::vector<unsigned char> rows(picture.data.size(), 0);
        foundation::RowProgress progress(picture.height);
        std::mutex mutex;
        std::condition_variable firstPieces;
        std::string handed;
        std::vector<jpegcodec::EncodedJpeg::Piece> kept;  // what a slow reader may still be writing
        bool handedBeforeTheRest = false;
        // Counts the calls now running. fetch_add returns the count from before, so anything but 0
        // means that a second call began inside the first.
        std::atomic<int> inside{0};
        bool overlapped = false;
        options.rowsArriving = &progress;
        options.piecesReady = [&](std::span<const jpegcodec::EncodedJpeg::Piece> pieces) {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow disk: bands done meanwhile wait
            {
                // The producer tests handed while holding the same mutex, so the text is not read
                // while it is being extended.
                std::lock_guard lock(mutex);
                for (const jpegcodec::EncodedJpeg::Piece& piece : pieces) {
                    handed.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                    kept.push_back(piece);
                }
                // Stays true once a call has taken place before the producer finished, which shows
                // that pieces did not wait for the whole picture.
                handedBeforeTheRest = handedBeforeTheRest || !progress.finished();
            }
            inside.fetch_sub(1);
            firstPieces.notify_all();
        };
        std::thread producer([&] {
            // The top third, then the rest only once the first pieces were handed on (or after a long wait).
            const int third = picture.height / 3;
            std::copy(picture.data.begin(), picture.data.begin() + std::ptrdiff_t(third * rowBytes), rows.begin());
            progress.advance(third);
            {
                std::unique_lock lock(mutex);
                // The condition is tested under the lock before waiting, so pieces handed on
                // earlier are not missed. The time limit lets the test end with a result instead
                // of hanging when no pieces come.
                firstPieces.wait_for(lock, std::chrono::seconds(20), [&] { return !handed.empty(); });
            }
            // In the failing round 600 of the 900 rows arrive, so some bands can be completed
            // while the lower ones never can.
            const int last = whole ? picture.height : picture.height * 2 / 3;
            std::copy(picture.data.begin() + std::ptrdiff_t(third * rowBytes), picture.data.begin() + std::ptrdiff_t(last * rowBytes),
                      rows.begin() + std::ptrdiff_t(third * rowBytes));
            progress.advance(last);
            progress.finish(whole);
        });
        jpegcodec::EncodedJpeg encoded;
        std::string error;
        const bool ok = jpegcodec::encode(rows.data(), picture.width, picture.height, rowBytes, jpegcodec::PixelLayout::RGBX,
                                          options, encoded, &error);
        producer.join();
        EXPECT_EQ(ok, whole) << error;
        EXPECT_TRUE(handedBeforeTheRest);
        EXPECT_FALSE(overlapped);
        if (whole) {
            EXPECT_EQ(handed, expected);
            EXPECT_EQ(encoded.joined(), expected);
        } else {
            // Rows up to two thirds arrived: the bands above them at most.
            EXPECT_GT(handed.size(), 0u);
            EXPECT_LT(handed.size(), expected.size() * 2 / 3);
            EXPECT_EQ(expected.compare(0, handed.size(), handed), 0);
            // A failed encode has no pieces, but what it handed on stays readable (a writer on
            // another thread may still be at it) until the result goes.
            EXPECT_TRUE(encoded.empty());
            std::string reread;
            // The stored pieces are read again after the failed encode, while encoded still
            // exists, and must hold the same bytes as when they were handed on.
            for (const jpegcodec::EncodedJpeg::Piece& piece : kept)
                reread.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            EXPECT_EQ(reread, handed);
        }
    }
}

// Reads single header fields back at fixed offsets, including the switch of the default chroma
// sampling between quality 89 and 90.
TEST(JpegCodec, SettingsLandInTheFile)
{
    const Pixels picture = makePicture(32, 16, 4);
    const struct {
        int quality;
        std::optional<bool> subsample;
        // The high half of the byte is the horizontal factor, the low half the vertical: 0x22
        // halves chroma in both directions, 0x11 keeps it at full size.
        int lumaSampling;  // the first component's sampling factors, as SOF0 stores them
    } cases[] = {{89, std::nullopt, 0x22}, {90, std::nullopt, 0x11}, {95, true, 0x22}, {50, false, 0x11}};
    for (const auto& c : cases) {
        jpegcodec::EncodeOptions options;
        options.quality = c.quality;
        options.subsampleChroma = c.subsample;
        options.dpiX = 300;
        options.dpiY = 150.4;
        const std::string jpeg = encodePicture(picture, options);
        const std::size_t sof = jpeg.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        // The marker, length, precision, height, width and component count take 10 bytes and the
        // first component's identifier one more, so its sampling byte is at offset 11.
        EXPECT_EQ(uint8_t(jpeg[sof + 11]), c.lumaSampling) << c.quality;
        // JFIF: "JFIF\0", version, unit 1 (dots per inch), densities.
        const std::size_t jfif = jpeg.find(std::string("JFIF\0", 5));
        ASSERT_NE(jfif, std::string::npos);
        EXPECT_EQ(uint8_t(jpeg[jfif + 7]), 1);
        // Densities are whole numbers with the high byte first: 300 is 01 2C, and 150.4 is stored
        // as 150.
        EXPECT_EQ((uint8_t(jpeg[jfif + 8]) << 8) | uint8_t(jpeg[jfif + 9]), 300);
        EXPECT_EQ((uint8_t(jpeg[jfif + 10]) << 8) | uint8_t(jpeg[jfif + 11]), 150);
    }
    // The old text shows that a failing encode empties its output, so a caller cannot mistake
    // earlier content for a new file.
    std::string out = "stale";
    std::string error;
    const unsigned char pixel[4] = {};
    EXPECT_FALSE(jpegcodec::encode(pixel, 0, 1, 4, jpegcodec::PixelLayout::RGBX, {}, out, &error));
    // Two RGBX pixels need 8 bytes in a row, but the row length given is 4.
    EXPECT_FALSE(jpegcodec::encode(pixel, 2, 1, 4, jpegcodec::PixelLayout::RGBX, {}, out, &error));  // rows too short
    EXPECT_FALSE(jpegcodec::encode(nullptr, 1, 1, 4, jpegcodec::PixelLayout::RGBX, {}, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
}

TEST(JpegCodec, ProfilesSurviveARoundTripAcrossSeveralSegments)
{
    // Longer than one APP2 segment holds, so it is split and joined again.
    std::string profile(150'000, '\0');
    // The shift changes the pattern every 256 bytes, so segments joined in the wrong order would
    // show up as a difference.
    for (std::size_t i = 0; i < profile.size(); ++i)
        profile[i] = char((i * 7) ^ (i >> 8));
    const Pixels picture = makePicture(40, 300, 4);
    // A segment has room for 65519 profile bytes after its identification, so 150,000 bytes need
    // three. Both the single-band and the banded encoder must write them in full.
    for (const int threads : {1, 4}) {
        jpegcodec::EncodeOptions options;
        options.iccProfile = profile;
        options.threads = threads;
        const std::string jpeg = encodePicture(picture, options);
        const auto header = jpegcodec::readHeader(bytesOf(jpeg), jpeg.size());
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->hasICCProfile);
        const jpegcodec::DecodedImage image = decodeAt(jpeg, 4);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image.iccProfile, profile) << threads;
    }
    const jpegcodec::DecodedImage plain = decodeAt(encodePicture(picture, {}), 8);
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain.iccProfile.empty());
}

TEST(JpegCodec, DamagedDataFails)
{
    const Pixels picture = makePicture(120, 300, 4);
    jpegcodec::EncodeOptions options;
    options.threads = 4;
    const std::string whole = encodePicture(picture, options);
    // The undamaged file must decode first; otherwise the failures below would prove nothing.
    ASSERT_TRUE(decodeAt(whole, 8).ok());
    const std::size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);

    std::string markerInScan = whole;
    // Two bytes are overwritten, not inserted, so the length stays the same and the rest of the
    // scan follows an end marker that comes too early.
    markerInScan.replace(scan + 200, 2, "\xFF\xD9");
    std::string lostRestart = whole;
    // D1 is the second code in the cycle, so this needs a file of at least three bands. Removing
    // it lets the second band run straight into the third.
    const std::size_t rst = lostRestart.find("\xFF\xD1");
    ASSERT_NE(rst, std::string::npos);
    lostRestart.erase(rst, 2);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no end marker", whole.substr(0, whole.size() - 2)},
        {"cut in the scan", whole.substr(0, whole.size() / 2)},
        {"cut in the headers", whole.substr(0, scan - 10)},
        {"end marker inside the scan", markerInScan},
        {"restart marker missing", lostRestart},
    };
    for (const auto& c : cases) {
        // At 1/8 few pixels are produced, yet damage must be noticed there just as at full size.
        for (const int eighths : {8, 1}) {
            std::string error;
            const jpegcodec::DecodedImage image = decodeAt(c.bytes, eighths, &error);
            EXPECT_FALSE(image.ok()) << c.name << " at " << eighths << "/8";
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

// A CMYK JPEG written with libjpeg directly (the codec itself writes only grey and RGB).
std::string cmykJpeg()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The standard handler ends the process on an error, so this helper needs no error path of its
    // own.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and may replace it as it grows; the pointer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that has to be set first. CMYK input stays
    // CMYK in the file.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[8 * 4];
    std::memset(row, 100, sizeof row);
    // jpeg_write_scanlines moves next_scanline forward, which ends the loop after 8 equal rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string result(reinterpret_cast<const char*>(buffer), size);
    // Destroying the compressor does not release the output buffer; the caller frees it, after the
    // copy is made.
    std::free(buffer);
    return result;
}

TEST(JpegCodec, RefusesCmykAndPicturesOverThePixelLimit)
{
    const std::string cmyk = cmykJpeg();
    const auto header = jpegcodec::readHeader(bytesOf(cmyk), cmyk.size());
    ASSERT_TRUE(header);
    // The header of a CMYK file can be read, so a caller learns the colour model even though
    // decoding is refused.
    EXPECT_EQ(header->colorModel, jpegcodec::ColorModel::CMYK);
    std::string error;
    EXPECT_FALSE(decodeAt(cmyk, 8, &error).ok());
    EXPECT_FALSE(error.empty());

    const std::string jpeg = encodePicture(makePicture(20, 10, 4), {});
    jpegcodec::DecodeOptions options;
    options.eighths = 1;  // the limit applies to the full size, whatever the scale
    // The picture has 20 × 10 = 200 pixels: a limit of 199 refuses it although 1/8 would give only
    // 3 × 2, and a limit of exactly 200 lets it through.
    options.maximumPixels = 199;
    EXPECT_FALSE(jpegcodec::decode(bytesOf(jpeg), jpeg.size(), options).ok());
    options.maximumPixels = 200;
    EXPECT_TRUE(jpegcodec::decode(bytesOf(jpeg), jpeg.size(), options).ok());
}

}  // namespace
