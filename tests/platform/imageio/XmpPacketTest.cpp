// XMP packets that repeat a property: read again without the repeats, or carried over as they were,
// never dropped from a file written from the photo.
#include "LogCapture.h"
#include "TestSupport.h"
#include "imageio/ImageDestination.h"
#include "imageio/PropertyKeys.h"
#include "imageio/TolerantXmp.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

// Wraps rdf:Description elements in a complete packet, so a case spells out only the part that
// varies. Only the x and rdf prefixes are declared here; the descriptions must declare the other
// prefixes they use.
std::string packetWith(const std::string& descriptions)
{
    // The three escaped bytes are the UTF-8 byte order mark, which the packet header carries in
    // its begin attribute.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions +
           "\n </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

// Each declaration begins with a space so that it can be appended directly after another attribute
// inside a tag.
const std::string kXmpNs = " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"";
const std::string kDcNs = " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
const std::string kExifNs = " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";

// Runs each packet through the repair and searches the result as text, so a kept value must also
// keep its spelling: a rating written as an attribute has to stay an attribute.
TEST(TolerantXmp, KeepsTheFirstValueOfEachRepeatedSimpleProperty)
{
    // The first four cases have one repeat each and are repaired. The last three must give no
    // packet: equal field names in two different structures are no repeat, a repeated array is not
    // reduced to its first copy, and broken XML cannot be repaired.
    const struct {
        const char* name;
        std::string descriptions;
        std::optional<int> leftOut;  // none: no repaired packet
        const char* kept;
        const char* dropped;
    } cases[] = {
        {"an attribute, then an element of another description",
         "<rdf:Description rdf:about=\"\"" + kXmpNs + " xmp:Rating=\"4\"/>\n<rdf:Description rdf:about=\"\"" + kXmpNs +
             "><xmp:Rating>2</xmp:Rating><xmp:Label>Red</xmp:Label></rdf:Description>",
         1, "xmp:Rating=\"4\"", "<xmp:Rating>2"},
        {"an element twice in one description",
         "<rdf:Description rdf:about=\"\"" + kXmpNs + "><xmp:Label>Red</xmp:Label><xmp:Label>Blue</xmp:Label></rdf:Description>", 1,
         "<xmp:Label>Red</xmp:Label>", "Blue"},
        {"one namespace under two prefixes",
         "<rdf:Description rdf:about=\"\" xmlns:a=\"http://ns.adobe.com/xap/1.0/\" a:Rating=\"1\"/>\n"
         "<rdf:Description rdf:about=\"\" xmlns:b=\"http://ns.adobe.com/xap/1.0/\" b:Rating=\"5\"/>",
         1, "a:Rating=\"1\"", "b:Rating"},
        {"a field repeated in a structure",
         "<rdf:Description rdf:about=\"\"" + kExifNs +
             "><exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired><exif:Fired>False</exif:Fired></exif:Flash>"
             "</rdf:Description>",
         1, "<exif:Fired>True</exif:Fired>", "False"},
        {"a field of one name in two structures",
         "<rdf:Description rdf:about=\"\"" + kExifNs +
             "><exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired></exif:Flash>"
             "<exif:Other rdf:parseType=\"Resource\"><exif:Fired>False</exif:Fired></exif:Other></rdf:Description>",
         std::nullopt, nullptr, nullptr},
        {"a repeated array",
         "<rdf:Description rdf:about=\"\"" + kDcNs +
             "><dc:subject><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:subject>"
             "<dc:subject><rdf:Bag><rdf:li>b</rdf:li></rdf:Bag></dc:subject></rdf:Description>",
         std::nullopt, nullptr, nullptr},
        {"XML that is not well-formed", "<rdf:Description rdf:about=\"\"" + kXmpNs + " xmp:Rating=\"4\" xmp:Rating=\"5\">",
         std::nullopt, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto repaired = TolerantXmp::withoutRepeatedProperties(packetWith(c.descriptions));
        ASSERT_EQ(repaired.has_value(), c.leftOut.has_value());
        // Cases without a repaired packet stop here, because their kept and dropped texts are null
        // and must not reach find().
        if (!repaired)
            continue;
        EXPECT_EQ(repaired->repeatsLeftOut, *c.leftOut);
        EXPECT_NE(repaired->packet.find(c.kept), std::string::npos) << repaired->packet;
        EXPECT_EQ(repaired->packet.find(c.dropped), std::string::npos) << repaired->packet;
        // The packet's wrapper stays, and nothing repeats any more.
        EXPECT_EQ(repaired->packet.rfind("<?xpacket begin=", 0), 0u) << repaired->packet;
        // Running the repair on its own output must find nothing to do. This proves that the
        // repeat is gone and that an unrepeated packet gives an empty result.
        EXPECT_FALSE(TolerantXmp::withoutRepeatedProperties(repaired->packet));
    }
    // A document type is never read, so no entity is ever expanded.
    EXPECT_FALSE(TolerantXmp::withoutRepeatedProperties(
        "<!DOCTYPE x [<!ENTITY e \"boom\">]><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">&e;</x:xmpmeta>"));
}

// A small JPEG carrying `packet` in its XMP segment, as a camera writes one.
QByteArray jpegWithXmp(const std::string& packet)
{
    // The picture only has to be a valid JPEG to hold the segment; its pixels are not compared in
    // the tests.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    // The signature is 28 characters long; the explicit 29 also takes the terminating zero byte,
    // which has to stand between it and the packet.
    const QByteArray segment = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + QByteArray::fromStdString(packet);
    // A segment's length field counts its own two bytes but not the marker. It has 16 bits, so the
    // signature and packet together may not exceed 65533 bytes.
    const int length = int(segment.size()) + 2;
    QByteArray header("\xFF\xE1", 2);
    // The length goes in high byte first: 600 becomes 02 58.
    header.append(char(length >> 8)).append(char(length & 0xFF));
    // The first two bytes are the start-of-image marker, which must stay in front; the new segment
    // goes directly behind it.
    return jpeg.left(2) + header + segment + jpeg.mid(2);
}

// The XMP packet of a file as exiftool extracts it, byte for byte.
QByteArray xmpPacketOf(const QString& path)
{
    // If the tool cannot start or takes over 30 seconds the result is empty, which fails the
    // comparison with the expected packet.
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-XMP"), path});
    return process.waitForFinished(30000) ? process.readAllStandardOutput() : QByteArray();
}

// Writes a new picture that names the camera file as its metadata source, once for each packet and
// output type, then reads the metadata back with exiftool.
TEST(XmpPacket, APacketTheLibraryRefusesIsStillCarriedIntoTheFileWritten)
{
    // The rating is 4 in the first description and 2 in the second. The second also holds keywords
    // and a caption, which must survive when its rating is left out.
    const std::string repeatedRating =
        "<rdf:Description rdf:about=\"\"" + kXmpNs + " xmp:Rating=\"4\"/>\n<rdf:Description rdf:about=\"\"" + kXmpNs + kDcNs +
        "><xmp:Rating>2</xmp:Rating><dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>boats</rdf:li></rdf:Bag></dc:subject>"
        "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Quiet morning</rdf:li></rdf:Alt></dc:description></rdf:Description>";
    const std::string repeatedArray =
        "<rdf:Description rdf:about=\"\"" + kXmpNs + kDcNs +
        " xmp:Rating=\"4\"><dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>"
        "<dc:subject><rdf:Bag><rdf:li>boats</rdf:li></rdf:Bag></dc:subject></rdf:Description>";
    const struct {
        const char* name;
        std::string packet;
        const char* logged;
        bool asItWas;  // carried as raw bytes, not read
    } packets[] = {
        {"a repeated simple property", packetWith(repeatedRating), "1 repeated properties left out, the first value of each kept", false},
        {"a repeated array", packetWith(repeatedArray), "cannot be read: it is carried over as it is", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& p : packets) {
        // Both packets use this one name; opening for writing empties the file left by the
        // previous round.
        const QString source = dir.filePath(QStringLiteral("camera.jpg"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegWithXmp(p.packet));
        // Closing flushes the bytes to disk, so the destination reads a complete file.
        file.close();
        for (const char* type : {kTypeJPEG, kTypeTIFF, kTypePNG}) {
            SCOPED_TRACE(std::string(p.name) + " into " + type);
            // A fresh capture for each output keeps the count of log lines below to this one
            // write.
            testsupport::LogCapture log;
            const QString path = dir.filePath(QStringLiteral("written-%1").arg(QLatin1String(type)));
            auto destination = ImageDestination::createWithFile(path, QLatin1String(type));
            ASSERT_TRUE(destination);
            QImage picture(16, 12, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            destination->addImage(gfx::Image(picture, gfx::ColorSpace::sRGB()), {{QLatin1String(kDestinationMetadataSource), source}});
            ASSERT_TRUE(destination->finalize());

            EXPECT_EQ(log.captured().filter(QLatin1String(p.logged)).size(), 1) << log.captured().join('\n').toStdString();
            // The raw packet is compared whole here. Its array is still repeated, so single tag
            // values would say little about whether it was carried over unchanged.
            if (p.asItWas) {
                EXPECT_EQ(xmpPacketOf(path), QByteArray::fromStdString(p.packet));
                continue;
            }
            // A repaired packet may be written in another form, so its values are compared instead
            // of its bytes. A rating of 4 shows that the first value won.
            const QJsonObject tags = testsupport::exiftool(path);
            EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 4);
            EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), (QJsonArray{"harbour", "boats"}));
            EXPECT_EQ(tags.value("XMP-dc:Description").toString(), QStringLiteral("Quiet morning"));
        }
    }
}

}  // namespace
