/*
 * Checks how JpegFileFeed turns two inputs, the encoder's pieces and a small JPEG carrying the
 * metadata, into one ordered stream for a writer callback. When metadata is expected, pieces are
 * held back until a head can be joined from the encoder's first piece and the metadata, and the
 * rest then follows unchanged. When none is expected, pieces are passed on as they come.
 * encodeStripes() and metadataSource() make the inputs, and Collected records what the writer
 * receives.
 */
#include "LogCapture.h"
#include "imageio/JpegFileFeed.h"
#include "jpeg/JpegCodec.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace imageio;

namespace {

struct Encoded {
    std::vector<unsigned char> pixels;
    jpegcodec::EncodedJpeg jpeg;
};

// A picture compressed in several bands, so the encoder leaves several pieces.
Encoded encodeStripes(int width, int height)
{
    Encoded encoded;
    encoded.pixels.resize(std::size_t(width) * height * 4);
    // Fills the buffer with values from 0 to 250 that shift by one every 977 bytes, so the picture
    // is not flat and misplaced bands would show when decoded pixels are compared.
    for (std::size_t i = 0; i < encoded.pixels.size(); ++i)
        encoded.pixels[i] = static_cast<unsigned char>((i * 7 + i / 977) % 251);
    jpegcodec::EncodeOptions options;
    options.threads = 3;
    EXPECT_TRUE(jpegcodec::encode(encoded.pixels.data(), width, height, std::size_t(width) * 4, jpegcodec::PixelLayout::RGBX,
                                  options, encoded.jpeg));
    return encoded;
}

// What the metadata pass gives: a tiny picture of the same options with a comment segment in front.
QByteArray metadataSource(const char* comment)
{
    const unsigned char blank[8 * 8 * 4] = {};
    std::string tiny;
    EXPECT_TRUE(jpegcodec::encode(blank, 8, 8, 32, jpegcodec::PixelLayout::RGBX, {}, tiny));
    const QByteArray text(comment);
    QByteArray segment("\xFF\xFE");
    // The length is stored high byte first and includes its own two bytes: "carried along" has 13
    // characters, so the field is 00 0F.
    segment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF)).append(text);
    // The comment goes in directly behind the two-byte start marker, which has to remain the first
    // thing in the file.
    return QByteArray(tiny.data(), 2) + segment + QByteArray(tiny.data() + 2, qsizetype(tiny.size() - 2));
}

std::string bytesOf(std::span<const jpegcodec::EncodedJpeg::Piece> pieces)
{
    std::string bytes;
    for (const jpegcodec::EncodedJpeg::Piece& piece : pieces)
        bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return bytes;
}

// Gathers a feed's output. The callback from writer() captures this, so the object must outlive
// the feed and stay where it is; the tests declare it before the feed for that reason.
struct Collected {
    std::string bytes;
    // Counts calls, not pieces, as one call may bring several pieces.
    int calls = 0;
    JpegFileFeed::Writer writer()
    {
        return [this](std::span<const std::span<const char>> pieces) {
            ++calls;
            for (const std::span<const char>& piece : pieces)
                bytes.append(piece.data(), piece.size());
        };
    }
};

// The head is the metadata segments in front of the encoder's frame, and nothing is written before it:
// whenever the metadata pass ends, before, among or after the encoder's pieces, the file is the same.
TEST(JpegFileFeed, WritesTheJoinedHeadFirstWhenTheMetadataComes)
{
    const Encoded encoded = encodeStripes(64, 400);
    const std::vector<jpegcodec::EncodedJpeg::Piece>& pieces = encoded.jpeg.pieces();
    // More than four pieces are needed so that the metadata arriving after three is truly in the
    // middle, with others still to come.
    ASSERT_GT(pieces.size(), 4u);
    const QByteArray source = metadataSource("carried along");
    // The encoder's first piece is absorbed into the head, so only those after it are expected
    // byte for byte.
    const std::string scan = bytesOf(std::span(pieces).subspan(1));

    // Empty in the first round; each later round compares its file with the one before, so all
    // arrival orders must agree.
    std::optional<std::string> expected;
    for (const std::size_t metadataAfter : {std::size_t(0), std::size_t(1), std::size_t(3), pieces.size()}) {
        SCOPED_TRACE(metadataAfter);
        Collected written;
        JpegFileFeed feed(true, written.writer());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i == metadataAfter)
                feed.metadataReady(source);
            if (i < metadataAfter) {
                EXPECT_TRUE(written.bytes.empty()) << "written before the head";
            }
            feed.encoderPieces(std::span(pieces).subspan(i, 1));
        }
        // The loop never reaches this index, so the case where metadata comes last is handled
        // here.
        if (metadataAfter == pieces.size())
            feed.metadataReady(source);
        const std::optional<QByteArray> head = feed.head();
        ASSERT_TRUE(head);
        EXPECT_EQ(written.bytes, head->toStdString() + scan);
        // The start marker is followed at once by the comment marker, so the carried segment
        // precedes everything from the encoder's header.
        EXPECT_TRUE(head->startsWith(QByteArray("\xFF\xD8\xFF\xFE", 4)));
        EXPECT_TRUE(head->contains("carried along"));
        if (expected) {
            EXPECT_EQ(written.bytes, *expected);
        }
        expected = written.bytes;
    }

    // The joined file decodes to the picture the encoder made.
    std::string error;
    const jpegcodec::DecodedImage fromFeed = jpegcodec::decode(reinterpret_cast<const unsigned char*>(expected->data()),
                                                               expected->size(), {}, &error);
    const std::string plain = encoded.jpeg.joined();
    const jpegcodec::DecodedImage fromEncoder =
        jpegcodec::decode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), {});
    ASSERT_TRUE(fromFeed.ok()) << error;
    ASSERT_TRUE(fromEncoder.ok());
    // The entropy-coded data is the same in both files, so the pixels must match exactly and no
    // tolerance is needed.
    EXPECT_EQ(0, std::memcmp(fromFeed.pixels.get(), fromEncoder.pixels.get(), fromEncoder.bytesPerRow * std::size_t(fromEncoder.height)));
}

TEST(JpegFileFeed, WithoutMetadataTheEncodersPiecesGoStraightOn)
{
    const Encoded encoded = encodeStripes(48, 300);
    Collected written;
    JpegFileFeed feed(false, written.writer());
    for (std::size_t i = 0; i < encoded.jpeg.pieces().size(); ++i)
        feed.encoderPieces(std::span(encoded.jpeg.pieces()).subspan(i, 1));
    EXPECT_EQ(written.bytes, encoded.jpeg.joined());
    // One call per piece shows that nothing is held back or gathered in this mode.
    EXPECT_EQ(written.calls, int(encoded.jpeg.pieces().size()));
    // The head is present but empty here, in contrast to the missing value that reports failure in
    // the next test.
    EXPECT_EQ(feed.head(), QByteArray());
}

// Metadata that could not be made, or a head that cannot be joined, stops the file before its first byte.
TEST(JpegFileFeed, NothingIsWrittenWhenTheHeadCannotBeMade)
{
    const Encoded encoded = encodeStripes(48, 300);
    testsupport::LogCapture log;
    // No value stands for a metadata pass that failed; the text is a result that exists but cannot
    // be joined as a JPEG.
    for (const std::optional<QByteArray>& source : {std::optional<QByteArray>(), std::optional<QByteArray>("not a picture")}) {
        Collected written;
        JpegFileFeed feed(true, written.writer());
        // The pieces come first, so the feed is already holding them when the head fails and has
        // to drop them unwritten.
        feed.encoderPieces(encoded.jpeg.pieces());
        feed.metadataReady(source);
        EXPECT_EQ(written.calls, 0);
        EXPECT_FALSE(feed.head());
    }
}

}  // namespace
