// Names shown on the terminal: one name, one field, whatever bytes it holds.
#include <gtest/gtest.h>

#include "TerminalText.h"

namespace {

TEST(TerminalText, ControlCharactersAndBackslashesAreEscaped)
{
    const struct {
        QString name;
        const char* shown;
    } cases[] = {
        {QStringLiteral("Harbour"), "Harbour"},
        {QString::fromUtf8("Zürich – 東京"), "Zürich – 東京"},
        {QStringLiteral("a\nb\tc\rd"), "a\\nb\\tc\\rd"},
        {QStringLiteral("back\\slash"), "back\\\\slash"},
        {QStringLiteral("esc\x1b[31mred"), "esc\\x1B[31mred"},
        {QStringLiteral("del\x7f"), "del\\x7F"},
        {QString(QChar(0x85)) + QStringLiteral("next line"), "\\u0085next line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalText::escaped(c.name).toStdString(), c.shown) << c.shown;
}

TEST(TerminalText, BytesThatAreNotUtf8ShowAsHexEscapes)
{
    // The bytes around a bad one stay readable, and valid text still has its control characters
    // escaped, as the last case shows. One literal is split after \xAF because a hex escape would
    // swallow the b that follows.
    const struct {
        QByteArray bytes;
        bool valid;
        const char* shown;
    } cases[] = {
        {"caf\xC3\xA9", true, "café"},
        {"caf\xE9.jpg", false, "caf\\xE9.jpg"},
        {"\xFF\xFE", false, "\\xFF\\xFE"},
        // An overlong slash, a surrogate and a sequence cut short are not text either.
        {"a\xC0\xAF" "b", false, "a\\xC0\\xAFb"},
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
        {"\xE2\x82", false, "\\xE2\\x82"},
        {"\xF0\x9F\x93\xB7 photo\n", true, "📷 photo\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TerminalText::isValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(TerminalText::escapedBytes(c.bytes).toStdString(), c.shown);
    }
}

}  // namespace
