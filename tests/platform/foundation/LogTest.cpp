/*
 * Checks how log lines are built from a format and a list of arguments, and that a replaceable
 * sink receives each finished line.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "foundation/Log.h"

using foundation::formatMessage;

namespace {

// Arguments are used up from left to right and "%%" takes none. A placeholder left without an
// argument stays in the text, and a final line break is dropped.
TEST(Log, FillsPlaceholdersInOrder)
{
    struct Case {
        const char* format;
        QVariantList args;
        const char* expected;
    } cases[] = {
        {"Context not created!", {}, "Context not created!"},
        {"Could not read %@ (%d bytes)", {QStringLiteral("a.jpg"), 12}, "Could not read a.jpg (12 bytes)"},
        {"%ld of %lu", {3, 7}, "3 of 7"},
        {"100%% done", {}, "100% done"},
        {"missing %@ and %d", {QStringLiteral("x")}, "missing x and %d"},
        {"scale %f", {0.25}, "scale 0.250000"},
        {"ratio %0.2f, %.1f", {0.256, 3.0}, "ratio 0.26, 3.0"},
        {"ends with a break\n", {}, "ends with a break"},
        {"value %@", {QVariant()}, "value (null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMessage(c.format, c.args), QString::fromUtf8(c.expected)) << c.format;
}

// Inserted text is not scanned again, so its "%d" survives, and its line break becomes a space.
TEST(Log, UserTextIsNeverAFormatAndStaysOnOneLine)
{
    // An argument holding placeholders or line breaks is written as it is, on the same line.
    EXPECT_EQ(formatMessage("name %@", {QStringLiteral("%d %@\nnext")}), QStringLiteral("name %d %@ next"));
}

// The sink is a free function and can't capture a local, so the lines go to this shared list,
// which a test must clear first.
QStringList captured;
void capture(const QString& line) { captured << line; }

TEST(Log, SinkReceivesEachLine)
{
    captured.clear();
    foundation::setLogSink(&capture);
    foundation::logMessage("first %d", {1});
    foundation::logMessage("second");
    foundation::setLogSink(nullptr);
    EXPECT_EQ(captured, QStringList({QStringLiteral("first 1"), QStringLiteral("second")}));
}

}  // namespace
