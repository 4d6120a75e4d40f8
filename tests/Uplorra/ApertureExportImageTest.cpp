/*
 * Checks how an image queued for export parses its keywords and which fields reach its Flickr
 * upload dictionary. Log output is captured as well, since messages from the constructor and the
 * keyword parsing are part of what is expected.
 */
#include <gtest/gtest.h>

#include "ApertureExportImage.h"
#include "LogCapture.h"

namespace {

TEST(ApertureExportImageTest, KeywordsAreThePiecesBetweenCommas)
{
    // Leading spaces are cut from each piece but trailing ones stay, so "sunset " keeps its space
    // and joins as "sunset , beach". Pieces with nothing left, such as the lone space in ",, ,",
    // are dropped.
    const struct {
        const char* text;
        QStringList keywords;
        const char* joined;
    } cases[] = {
        {"sea,sunset,,beach", {"sea", "sunset", "beach"}, "sea, sunset, beach"},
        {" sea,  sunset , beach", {"sea", "sunset ", "beach"}, "sea, sunset , beach"},
        {",, ,", {}, ""},
        {"", {}, ""},
    };
    ApertureExportImage image(QStringLiteral("/tmp/a.jpg"));
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        // Puts a keyword in place first, so the checks show that setting a string replaces the
        // list, even when the new text is empty.
        image.addKeyword(QStringLiteral("replaced"));
        image.setKeywordString(QString::fromLatin1(c.text));
        EXPECT_EQ(image.keywordArray(), c.keywords) << c.text;
        EXPECT_EQ(image.keywordString(), QLatin1String(c.joined)) << c.text;
        // One message is logged for each keyword kept, and none for dropped pieces.
        EXPECT_EQ(log.captured().size(), c.keywords.size());
    }
    // Entries given as a list are taken whole, so the comma inside "a, b" does not split it.
    image.setKeywordString(QStringList{QStringLiteral("a, b"), QStringLiteral("c")});
    EXPECT_EQ(image.keywordArray(), (QStringList{"a, b", "c"}));
}

TEST(ApertureExportImageTest, TheUploadDictionaryHoldsWhatIsSet)
{
    // Must exist before the image, because the constructor already logs its thumbnail line.
    testsupport::LogCapture log;
    ApertureExportImage image(QStringLiteral("/tmp/export/a.jpg"));
    EXPECT_EQ(log.captured(), QStringList{QStringLiteral("Thumbnail for /tmp/export/a.jpg: /tmp/export/a.jpg")});
    // Unset fields are left out entirely, while is_public is present from the start.
    EXPECT_EQ(image.flickrUploadDictionary(), (FlickrParameters{{QStringLiteral("is_public"), QStringLiteral("1")}}));
    EXPECT_FALSE(image.description());
    EXPECT_FALSE(image.title());

    image.setTitle(QStringLiteral("Pier"));
    image.setDescription(QStringLiteral("Morning light"));
    image.setKeywordArray({QStringLiteral("sea"), QStringLiteral("pier")});
    // The tags entry uses the same comma and space joining as keywordString().
    EXPECT_EQ(image.flickrUploadDictionary(), (FlickrParameters{{QStringLiteral("title"), QStringLiteral("Pier")},
                                                                {QStringLiteral("description"), QStringLiteral("Morning light")},
                                                                {QStringLiteral("tags"), QStringLiteral("sea, pier")},
                                                                {QStringLiteral("is_public"), QStringLiteral("1")}}));
    image.setDescriptionString(QStringLiteral("Evening"));
    EXPECT_EQ(image.descriptionString(), QStringLiteral("Evening"));
    image.setPhotoSet(QStringLiteral("72157"));
    image.setPhotoID(QStringLiteral("1234"));
    image.setImageData("bytes");
    image.setThumbnail(QStringLiteral("/tmp/t.png"));
    EXPECT_EQ(image.photoset(), QStringLiteral("72157"));
    EXPECT_EQ(image.photoID(), QStringLiteral("1234"));
    EXPECT_EQ(image.imageData(), QByteArray("bytes"));
    EXPECT_EQ(image.thumbnail(), QStringLiteral("/tmp/t.png"));
}

}  // namespace
