/*
 * Feeds band descriptions to the framing engine as nested dictionaries and checks what it builds
 * from them. Two maps go into the engine's attribute dictionary, setAttributes replaces the
 * default band with two new ones in list order, and reading the attributes again returns what
 * those bands hold. A stroke change on one of the bands must then come out as the engine's own
 * signal.
 */
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Bands made by the framing engine itself, through its own attribute dictionary.
TEST(IFBorderInEngine, EngineMakesAndRestoresBands)
{
    VorudOdaziv engine;
    ASSERT_EQ(engine.borderObjectArray().size(), 1u);
    auto* first = dynamic_cast<IFBorder*>(engine.borderObjectArray()[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->borderStyle(), 4u);  // a new engine's default band

    const QVariantMap letterbox{{kIFAttributeBorderStyle, 2}, {kIFAttributeBorderTop, 50.0f}, {kIFAttributeBorderBottom, 30.0f},
                                {kIFAttributeBorderTransparency, 1.0f}};
    const QVariantMap ratio{{kIFAttributeBorderStyle, 3}, {kIFAttributeBorderWidth, 40.0f},
                            {kIFAttributeBorderTopRatio, 1.5f}, {kIFAttributeBorderTransparency, 0.5f}};
    // Starting from the engine's present dictionary keeps its other entries as they are; the
    // insert replaces just the list of bands.
    QVariantMap attributes = engine.attributes();
    attributes.insert(QString::fromLatin1(kIFAttributesBorderObjects), QVariantList{letterbox, ratio});
    engine.setAttributes(attributes);

    // Fatal, because the indexing that follows would run past the end of a shorter array.
    ASSERT_EQ(engine.borderObjectArray().size(), 2u);
    auto* outer = dynamic_cast<IFBorder*>(engine.borderObjectArray()[0].get());
    auto* inner = dynamic_cast<IFBorder*>(engine.borderObjectArray()[1].get());
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->borderStyle(), 2u);
    EXPECT_EQ(outer->borderTopThickness(), 50);
    EXPECT_EQ(inner->borderStyle(), 3u);
    EXPECT_EQ(inner->borderThickness(), 40);
    EXPECT_TRUE(inner->isBorderTransparent());
    EXPECT_EQ(inner->CGColorSpace(), engine.CGColorSpace());

    // The engine writes back what its bands wrote.
    const QVariantList written = engine.attributes().value(QString::fromLatin1(kIFAttributesBorderObjects)).toList();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].toMap(), outer->attributes());
    EXPECT_EQ(written[1].toMap().value(kIFAttributeBorderStyle).toLongLong(), 3);

    // A band's redraw request reaches the engine, which announces its image changed.
    QSignalSpy changed(&engine, &VorudOdaziv::imageChangedChanged);
    // The spy is attached after setAttributes, so signals from building the bands are not counted.
    inner->strokeArray()[0]->setStrokeThickness(5);
    EXPECT_GE(changed.count(), 1);
}

}  // namespace
