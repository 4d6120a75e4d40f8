/*
 * Checks a field that mixes plain text with tokens, covering its display, editing, token menus and
 * clipboard data. FieldTokens is the delegate that turns a token into its shown text, its menu and
 * its archive, and it reads archives back. It also records changes and chosen menu items for the
 * tests to inspect. The fixture loads the same entries for each test, so the entry indexes used
 * below all refer to that list after neighbouring texts have been joined.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "LogCapture.h"
#include "appkit/widgets/TokenField.h"
#include "foundation/PropertyList.h"

using namespace appkit;
using Entry = TokenField::Entry;

namespace {

// Tokens are field names; their archive is "field:<name>" and only known fields read back.
class FieldTokens : public TokenFieldDelegate {
public:
    // Pairs of the token's entry index and the chosen item's tag.
    std::vector<std::pair<int, qint64>> chosen;
    int changes = 0;

    std::optional<QString> displayStringForRepresentedObject(TokenField&, const QVariant& token) override
    {
        // The angle brackets show that the text came from the delegate and not straight from the
        // token's value.
        return QStringLiteral("<") + token.toString() + QStringLiteral(">");
    }
    std::optional<foundation::Menu> menuForRepresentedObject(TokenField&, const QVariant& token) override
    {
        if (token.toString() == QLatin1String("Date"))
            return std::nullopt;   // not answered: no menu
        foundation::Menu menu;
        foundation::MenuItem shortForm, longForm;
        shortForm.title = QStringLiteral("Short");
        shortForm.tag = 1;
        longForm.title = QStringLiteral("Long");
        longForm.tag = 2;
        menu.items = {shortForm, longForm};
        return menu;
    }
    void tokenMenuItemChosen(TokenField&, int index, const foundation::MenuItem& item) override { chosen.emplace_back(index, item.tag); }
    std::optional<QByteArray> archiveForRepresentedObject(TokenField&, const QVariant& token) override
    {
        return QByteArray("field:") + token.toString().toUtf8();
    }
    std::optional<QVariant> representedObjectForArchive(TokenField&, const QByteArray& archive) override
    {
        static const QStringList known = {QStringLiteral("Exposure"), QStringLiteral("Date")};
        // The prefix "field:" is six characters long, so mid(6) leaves the name: "field:Date"
        // gives Date, while "field:Shell" is well formed but unknown and gives no value.
        if (!archive.startsWith("field:") || !known.contains(QString::fromUtf8(archive.mid(6))))
            return std::nullopt;
        return QString::fromUtf8(archive.mid(6));
    }
    void tokenFieldDidChange(TokenField&) override { ++changes; }
};

class TokenFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_field.setDelegate(&m_tokens);
        m_field.resize(300, 30);
        // After joining, entry 0 is "f/", 1 is Exposure, 2 is " at noon " and 3 is Date.
        m_field.setEntries({{false, QStringLiteral("f/")}, {true, QStringLiteral("Exposure")}, {false, QStringLiteral(" at ")},
                            {false, QStringLiteral("noon ")}, {true, QStringLiteral("Date")}});
    }
    // Declared before the field, so the delegate is still alive when the field is destroyed.
    FieldTokens m_tokens;
    TokenField m_field;
};

TEST_F(TokenFieldTest, TextAndTokensWithTheDelegatesDisplay)
{
    ASSERT_EQ(m_field.entries().size(), 4u);   // the two texts in a row became one
    EXPECT_EQ(m_field.entries()[2], (Entry{false, QStringLiteral(" at noon ")}));
    EXPECT_EQ(m_field.displayString(), QStringLiteral("f/<Exposure> at noon <Date>"));
    m_field.setFocus();
    // Typing goes in after the last token. "ok" followed by one Backspace leaves "o".
    QTest::keyClicks(&m_field, QStringLiteral("ok"));
    QTest::keyClick(&m_field, Qt::Key_Backspace);
    EXPECT_EQ(m_field.displayString(), QStringLiteral("f/<Exposure> at noon <Date>o"));
    // The first of these removes the "o". The second removes all of Date, although it is shown as
    // the six characters "<Date>".
    QTest::keyClick(&m_field, Qt::Key_Backspace);
    QTest::keyClick(&m_field, Qt::Key_Backspace);   // a whole token
    EXPECT_EQ(m_field.displayString(), QStringLiteral("f/<Exposure> at noon "));
    EXPECT_GT(m_tokens.changes, 3);

    const QImage grabbed = m_field.grab().toImage();
    // A point three pixels in from the token's left edge, at mid-height, is meant to hit its
    // background and not its text.
    const QRectF token = m_field.entryRects()[1];
    EXPECT_EQ(grabbed.pixelColor(QPoint(int(token.left()) + 3, int(token.center().y()))), QColor(222, 231, 248));
}

TEST_F(TokenFieldTest, TokenMenusReportTheChosenItem)
{
    EXPECT_EQ(m_field.menuForTokenAt(0), nullptr);   // text
    EXPECT_EQ(m_field.menuForTokenAt(3), nullptr);   // a token the delegate gives no menu
    QMenu* menu = m_field.menuForTokenAt(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // Action 1 is Long with tag 2, and the token is entry 1, so the delegate receives the pair {1,
    // 2}.
    menu->actions()[1]->trigger();
    EXPECT_EQ(m_tokens.chosen, (std::vector<std::pair<int, qint64>>{{1, 2}}));
    // The menu belongs to the caller, so the test deletes it.
    delete menu;
}

TEST_F(TokenFieldTest, ThePrivateTypeRoundTripsAndBadDataFallsBackToText)
{
    // The data carries two forms: the private type, from which the entries are rebuilt exactly,
    // and plain text that reads as the field displays it.
    const auto data = m_field.mimeDataForEntries(m_field.entries());
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(TokenField::kPasteboardType)));
    EXPECT_EQ(data->text(), QStringLiteral("f/<Exposure> at noon <Date>"));
    const auto back = m_field.entriesFromMimeData(data.get());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m_field.entries());

    struct BadCase {
        const char* name;
        QByteArray bytes;
    };
    // These three lists are well formed except for one detail each: an archive the delegate does
    // not know, a kind that is neither Token nor Text, and a number where text belongs.
    const QVariantList unknownToken = {QVariantMap{{QStringLiteral("Kind"), QStringLiteral("Token")}, {QStringLiteral("Value"), QByteArray("field:Shell")}}};
    const QVariantList wrongKind = {QVariantMap{{QStringLiteral("Kind"), QStringLiteral("Script")}, {QStringLiteral("Value"), QStringLiteral("x")}}};
    const QVariantList wrongType = {QVariantMap{{QStringLiteral("Kind"), QStringLiteral("Text")}, {QStringLiteral("Value"), 7}}};
    // The remaining cases break earlier: a dictionary at the top level, XML cut off in the middle,
    // and data one byte over the size limit.
    const BadCase cases[] = {
        {"unknown token", foundation::xmlDataFromPropertyList(unknownToken)},
        {"unknown kind", foundation::xmlDataFromPropertyList(wrongKind)},
        {"wrong value type", foundation::xmlDataFromPropertyList(wrongType)},
        {"not a list", foundation::xmlDataFromPropertyList(QVariantMap{{QStringLiteral("a"), 1}})},
        {"garbage", QByteArray("<plist><array><dict>")},
        {"too large", QByteArray(TokenField::kMaximumPasteboardBytes + 1, 'x')},
    };
    for (const BadCase& c : cases) {
        // A new capture for each case, so a message left by one cannot satisfy the check of the
        // next.
        testsupport::LogCapture log;
        QMimeData bad;
        bad.setData(QString::fromLatin1(TokenField::kPasteboardType), c.bytes);
        // The plain text is the fallback. Whatever is wrong with the private data, the outcome is
        // one text entry holding "plain", with no partial result, and a logged message.
        bad.setText(QStringLiteral("plain"));
        const auto entries = m_field.entriesFromMimeData(&bad);
        ASSERT_TRUE(entries.has_value()) << c.name;
        EXPECT_EQ(*entries, std::vector<Entry>{(Entry{false, QStringLiteral("plain")})}) << c.name;
        EXPECT_FALSE(log.captured().isEmpty()) << c.name;
    }
    // With neither the private type nor text there is nothing to fall back on, so the answer is no
    // value instead of an empty list.
    QMimeData empty;
    EXPECT_FALSE(m_field.entriesFromMimeData(&empty).has_value());
}

}  // namespace
