/*
 * Checks the token that stands for one field in a format: its text form, its label, its style menu
 * and its archive. A token is a field name plus a set of style bits; parsing, menu choices and
 * decoding change or restore those bits, and formatString() writes them back in a fixed order. The
 * menu helpers let the token validate a copy of an item before it is read or chosen, because the
 * check mark is set by validation. Menu choices also post a notification, which one test counts.
 */
#include "IFEXIFToken.h"
#include "TestSupport.h"
#include "foundation/NotificationCenter.h"

#include <QDate>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Parses the text in two steps, as splitTokenText() fills the field name and the style through
// references and the style is then set on a new token.
std::unique_ptr<IFEXIFToken> tokenFromFormat(const QString& tokenText)
{
    QString field;
    unsigned style = 0;
    IFEXIFToken::splitTokenText(tokenText, field, style);
    auto token = std::make_unique<IFEXIFToken>(field);
    token->setStyle(style);
    return token;
}

using foundation::MenuItem;

// Separators have no title to compare, so they appear as "-" in the list.
QStringList titles(const foundation::Menu* menu)
{
    QStringList result;
    for (const MenuItem& item : menu->items)
        result << (item.separator ? QStringLiteral("-") : item.title);
    return result;
}

// A copy of the item as the menu would show it now: validated by the token.
MenuItem itemTitled(IFEXIFToken& token, const QString& title)
{
    // The loop variable is a copy, so validation changes the returned item and not the one stored
    // in the menu.
    for (MenuItem item : token.menu()->items) {
        if (item.title == title) {
            token.validateMenuItem(item);
            return item;
        }
    }
    // A wrong title is reported as a failure and the test goes on with an empty item.
    ADD_FAILURE() << "no item " << title.toStdString();
    return {};
}

// Chooses the item as the menu shows it.
void choose(IFEXIFToken& token, const QString& title)
{
    token.performMenuAction(itemTitled(token, title));
}

bool isChecked(IFEXIFToken& token, const QString& title)
{
    return itemTitled(token, title).state == MenuItem::State::On;
}

}  // namespace

TEST(IFEXIFToken, FormatTextIsParsedAndWrittenBack)
{
    // Brackets are optional, case does not matter, and both commas and spaces part the words.
    // Output has one fixed order, so "Alt Long" comes back as "Long, Alt". Where Short and Long
    // are both given, Short is kept, and words that are no style are dropped, leaving the plain
    // form.
    const std::pair<const char*, const char*> cases[] = {
        {"F; Short", "<F; Short>"},
        {"F; Long, Alt", "<F; Long, Alt>"},
        {"FNumber", "<FNumber>"},
        {"ImageDate; custom", "<ImageDate; Custom>"},
        {"FocalLength;ALT", "<FocalLength; Alt>"},
        {"<ShutterSpeedValue;Alt Long>", "<ShutterSpeedValue; Long, Alt>"},
        {"ShutterSpeedValue; Short Long", "<ShutterSpeedValue; Short>"},
        {"GPSPosition; Custom, Alt", "<GPSPosition; Custom, Alt>"},
        {"Model; Plain words", "<Model>"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tokenFromFormat(text)->formatString(), expected) << text;

    const std::pair<const char*, unsigned> styles[] = {
        {"", IFEXIFStylePlain}, {"Short", IFEXIFStyleShort}, {"long", IFEXIFStyleLong},
        {"Custom", IFEXIFStyleCustom}, {"Alt", IFEXIFStylePlain | IFEXIFStyleAlt},
        {"Long, Alt", IFEXIFStyleLong | IFEXIFStyleAlt},
    };
    for (const auto& [words, style] : styles)
        EXPECT_EQ(IFEXIFToken::styleFromWords(words), style) << words;
    // The suffix names a single variant, with Short ahead of Long and Long ahead of Custom. Custom
    // and Alt have no suffix of their own.
    EXPECT_EQ(IFEXIFToken::variantSuffix(IFEXIFStyleShort | IFEXIFStyleLong), "-Short");
    EXPECT_EQ(IFEXIFToken::variantSuffix(IFEXIFStyleLong | IFEXIFStyleCustom), "-Long");
    EXPECT_EQ(IFEXIFToken::variantSuffix(IFEXIFStyleCustom | IFEXIFStyleAlt), "");
}

TEST(IFEXIFToken, LabelsAndPlainText)
{
    // The last column is the plain text offered to other programs; nullptr there means the token
    // has none.
    const std::tuple<const char*, unsigned, const char*, const char*> cases[] = {
        {"FocalLength", IFEXIFStylePlain, "Focal Length", nullptr},
        {"FocalLength", IFEXIFStyleAlt, "35mm Equiv.", nullptr},
        {"ExposureTime", IFEXIFStylePlain, "1/250s", nullptr},
        {"FNumber", IFEXIFStylePlain, "\u0192/8", "FNumber"},
        {"ApertureValue", IFEXIFStyleAlt, "f/8", nullptr},
        {"ExposureProgram", IFEXIFStylePlain, "Exposure Mode", "Exposure"},
        {"MeteringMode", IFEXIFStylePlain, "Metering", "Metering"},
        {"Model", IFEXIFStylePlain, "Camera", nullptr},
        {"CR", IFEXIFStylePlain, "\u21B5", nullptr},
        {"Flash", IFEXIFStylePlain, "Flash", nullptr},
    };
    for (const auto& [field, style, label, plain] : cases) {
        IFEXIFToken token(field);
        token.setStyle(style);
        EXPECT_EQ(token.exampleString(), QString::fromUtf8(label)) << field;
        EXPECT_EQ(token.stringRepresentation(), plain ? QString(plain) : QString()) << field;
        // In Qt a null string compares equal to an empty one, so the check above cannot tell them
        // apart and the null state is tested separately.
        EXPECT_EQ(token.stringRepresentation().isNull(), plain == nullptr) << field;
    }
}

TEST(IFEXIFToken, MenusFollowAndChangeTheStyle)
{
    int posted = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    const quint64 observer = center.addObserver(IFEXIFTokenDidChangeNotification, nullptr,
                                                [&](const foundation::Notification&) { ++posted; });

    IFEXIFToken shutter("ShutterSpeedValue");
    ASSERT_TRUE(shutter.hasMenu());
    const foundation::Menu* menu = shutter.menu();
    ASSERT_NE(menu, nullptr);
    // The menu is built once and then reused, so asking again gives the same pointer.
    EXPECT_EQ(menu, shutter.menu());
    EXPECT_EQ(titles(menu), QStringList({"1/200", "1/200s", "1/200th"}));
    // Alt is set beforehand to show that choosing another variant replaces Plain with Long and
    // leaves Alt alone.
    shutter.setStyle(IFEXIFStylePlain | IFEXIFStyleAlt);
    choose(shutter, "1/200th");
    EXPECT_EQ(shutter.style(), unsigned(IFEXIFStyleLong | IFEXIFStyleAlt));
    EXPECT_EQ(shutter.formatString(), "<ShutterSpeedValue; Long, Alt>");
    for (MenuItem item : menu->items)
        EXPECT_TRUE(shutter.validateMenuItem(item));
    EXPECT_TRUE(isChecked(shutter, "1/200th"));
    EXPECT_FALSE(isChecked(shutter, "1/200s"));

    IFEXIFToken focal("FocalLength");
    choose(focal, "35mm Equivalent");
    EXPECT_EQ(focal.formatString(), "<FocalLength; Alt>");
    EXPECT_TRUE(isChecked(focal, "35mm Equivalent"));
    EXPECT_FALSE(isChecked(focal, "Focal Length"));
    choose(focal, "Focal Length");
    EXPECT_EQ(focal.formatString(), "<FocalLength>");
    // One choice on the shutter token and two on the focal length make three. The direct
    // setStyle() call above posted nothing.
    EXPECT_EQ(posted, 3);

    IFEXIFToken bias("ExposureBiasValue");
    EXPECT_EQ(titles(bias.menu()), QStringList({"ev", "EV", "-", "Decimal (0.33)", "Fraction (1/3)"}));
    IFEXIFToken aperture("FNumber");
    EXPECT_EQ(titles(aperture.menu()), QStringList({"f/8", QString::fromUtf8("\u0192/8")}));
    IFEXIFToken gps("GPSPosition");
    EXPECT_EQ(titles(gps.menu()), QStringList({QString::fromUtf8("27\u00B028'4\"S 153\u00B01'40\"E"),
                                               "-27.46778, 153.02778"}));

    IFEXIFToken date("ImageDate");
    const QStringList dateTitles = titles(date.menu());
    ASSERT_EQ(dateTitles.size(), 5);
    EXPECT_EQ(dateTitles.mid(3), QStringList({"-", "Custom Date Format"}));
    // The sample titles are made from the current date, so their text changes daily and just the
    // year is checked.
    EXPECT_TRUE(dateTitles[0].contains(QString::number(QDate::currentDate().year())));
    choose(date, "Custom Date Format");
    EXPECT_EQ(date.formatString(), "<ImageDate; Custom>");
    // For the same reason the long form is chosen by its position, the third item, and not by its
    // title.
    date.performMenuAction(date.menu()->items[2]);
    EXPECT_EQ(date.formatString(), "<ImageDate; Long>");

    IFEXIFToken flash("Flash");
    EXPECT_FALSE(flash.hasMenu());
    EXPECT_EQ(flash.menu(), nullptr);
    // The callback refers to the local counter and must not be called once that is gone.
    center.removeObserver(observer);
}

TEST(IFEXIFToken, ArchiveAndPasteboard)
{
    IFEXIFToken token("ExposureBiasValue");
    token.setStyle(IFEXIFStyleLong | IFEXIFStyleAlt);
    // Building the menu first shows that an existing menu does not get in the way of archiving;
    // the decoded copy supplies its own.
    token.menu();
    const auto copy = IFEXIFToken::fromArchivedData(token.archivedData());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fieldName(), "ExposureBiasValue");
    EXPECT_EQ(copy->style(), token.style());
    ASSERT_NE(copy->menu(), nullptr);

    QMimeData mime;
    IFEXIFToken("MeteringMode").writeToMimeData(mime);
    EXPECT_EQ(mime.text(), "Metering");
    const auto pasted = IFEXIFToken::fromMimeData(mime);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->formatString(), "<MeteringMode>");

    // Flash has no plain text, so the text entry is left out altogether and not written as an
    // empty string.
    QMimeData noText;
    IFEXIFToken("Flash").writeToMimeData(noText);
    EXPECT_FALSE(noText.hasText());

    // Plain text is never read as a token, nor an archive naming an unknown field, nor garbage.
    QMimeData plain;
    plain.setText("<FNumber>");
    EXPECT_EQ(IFEXIFToken::fromMimeData(plain), nullptr);
    EXPECT_EQ(IFEXIFToken::fromArchive({{"FieldName", "rm -rf"}, {"Style", 2}}), nullptr);
    EXPECT_EQ(IFEXIFToken::fromArchive({{"FieldName", 5}, {"Style", 2}}), nullptr);
    EXPECT_EQ(IFEXIFToken::fromArchivedData("not a property list"), nullptr);
    QMimeData garbage;
    // The length is given because the first byte is zero, which would otherwise end the string and
    // leave it empty.
    garbage.setData(kIFDataPboardType, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(IFEXIFToken::fromMimeData(garbage), nullptr);

    // Unknown style bits are dropped; no known bit at all falls back to the plain style.
    const std::pair<qint64, unsigned> styles[] = {
        {4 | 32 | 64 | 1024, IFEXIFStyleLong | IFEXIFStyleAlt},
        {64, IFEXIFStylePlain},
        {-5, IFEXIFStylePlain},
    };
    for (const auto& [stored, expected] : styles) {
        const auto decoded = IFEXIFToken::fromArchive({{"FieldName", "FNumber"}, {"Style", stored}});
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->style(), expected) << stored;
    }
}
