/*
 * Checks that the font pop-up keeps title, current index and placeholder in step when a name or
 * represented object is, or is not, in its list of two entries.
 */
#include "IFFontPopUpButton.h"

#include <gtest/gtest.h>

namespace {

class FontPopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The title comes first and the represented object second. They differ by the space, so a
        // lookup through the wrong one finds nothing.
        popUp.addItem(QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVuSans"));
        popUp.addItem(QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVuSerif"));
    }
    IFFontPopUpButton popUp;
};

TEST_F(FontPopUpTest, AnUnlistedFamilyIsStillTheTitle)
{
    popUp.selectItemWithTitle(QStringLiteral("Zapfino"));
    EXPECT_EQ(popUp.title(), QStringLiteral("Zapfino"));
    // With index -1 no entry is current, so the placeholder has to carry the name.
    EXPECT_EQ(popUp.currentIndex(), -1);
    EXPECT_EQ(popUp.placeholderText(), QStringLiteral("Zapfino"));
    popUp.selectItemWithTitle(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(popUp.title(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(popUp.currentIndex(), 1);
}

TEST_F(FontPopUpTest, NullTitleChangesNothing)
{
    popUp.selectItemWithTitle(QStringLiteral("DejaVu Sans"));
    // A default QString is null, and it must leave the selection at index 0 alone.
    popUp.setTitle(QString());
    EXPECT_EQ(popUp.title(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(popUp.currentIndex(), 0);
}

TEST_F(FontPopUpTest, SelectsByRepresentedObject)
{
    popUp.selectItemWithRepresentedObject(QStringLiteral("DejaVuSerif"));
    EXPECT_EQ(popUp.currentIndex(), 1);
    EXPECT_EQ(popUp.title(), QStringLiteral("DejaVu Serif"));
    // Unknown: nothing changes.
    popUp.selectItemWithRepresentedObject(QStringLiteral("Missing"));
    EXPECT_EQ(popUp.currentIndex(), 1);
    EXPECT_EQ(popUp.title(), QStringLiteral("DejaVu Serif"));
}

}  // namespace
