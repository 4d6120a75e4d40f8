#include <gtest/gtest.h>

#include "Dimension.h"

#include "AttributeTableChecks.h"
#include "IFDimensionManager.h"

using foundation::Size;

TEST(Dimension, PixelSizeAtResolution)
{
    struct Case {
        double w, h;
        quint64 units;
        qint64 dpi;
        Size pixels;
    } cases[] = {
        {1920, 1200, Dimension::Pixels, 300, {1920, 1200}},
        {100, 50, Dimension::Points, 300, {100, 50}},
        {4, 6, Dimension::Inches, 300, {1200, 1800}},
        {10, 15, Dimension::Centimetres, 300, {1181, 1772}},
        {100, 150, Dimension::Millimetres, 300, {1181, 1772}},
        {20000, 14399, Dimension::Pixels, 72, {14400, 14399}},
        {100, 100, Dimension::Inches, 300, {14400, 14400}},
    };
    for (const auto& c : cases) {
        Dimension d(c.w, c.h, c.units);
        EXPECT_EQ(d.dimensionWithDPI(c.dpi), c.pixels) << c.w << " x " << c.h << " unit " << c.units;
    }
    Dimension original(1000, 800);
    original.setUseOriginalSize(true);
    EXPECT_EQ(original.dimensionWithDPI(72), Size(0, 0));
}

TEST(Dimension, AspectRatioAndDetails)
{
    EXPECT_DOUBLE_EQ(Dimension(1200, 1920).aspectRatio(), 1.6);
    EXPECT_DOUBLE_EQ(Dimension(0, 1920).aspectRatio(), 1);

    struct Case {
        double w, h;
        quint64 units;
        bool fitWithin, original;
        const char* details;
    } cases[] = {
        {1920, 1200, Dimension::Pixels, false, false, ""},
        {1920, 1200, Dimension::Pixels, true, false, "Fit within 1920 x 1200"},
        {4, 6, Dimension::Inches, false, false, "4.0 in x 6.0 in"},
        {10, 15, Dimension::Centimetres, false, false, "10.0 cm x 15.0 cm"},
        {0, 0, Dimension::Pixels, false, false, "Original Size"},
        {0, 0, Dimension::Pixels, true, true, "Ratio 0:0, 0x0"},
        {5, 4, Dimension::Pixels, true, true, "Ratio 5:4, 8x10, 16x20"},
        {30, 20, Dimension::Pixels, true, true, "Ratio 3:2, 4x6, 20x30"},
        {16, 10, Dimension::Pixels, true, true, "Ratio 16:10, 16x10"},
        {100, 100, Dimension::Pixels, false, true, "Original Size"},
    };
    for (const auto& c : cases) {
        Dimension d(c.w, c.h, c.units);
        d.setFitWithinDimensions(c.fitWithin);
        d.setUseOriginalSize(c.original);
        EXPECT_EQ(d.details(), QString::fromUtf8(c.details)) << c.w << " x " << c.h;
    }
}

TEST(Dimension, DictionaryRoundTripAndAbsentKeys)
{
    Dimension d(4, 6, Dimension::Inches);
    d.setDpi(300);
    d.setImageFormat(3);
    d.setEditable(true);
    d.setOutputQuality(0.75);  // exact in single precision, so content compares equal
    d.setColorSpaceName(QStringLiteral("sRGB"));
    const QVariantMap dict = d.dictionary();
    EXPECT_EQ(dict.value(kDimensionWidth).typeId(), QMetaType::Float);
    EXPECT_EQ(dict.value(kDimensionDPI).typeId(), QMetaType::LongLong);

    const auto back = Dimension::makeWithDictionary(dict);
    EXPECT_EQ(back->dimensionID(), d.dimensionID());
    EXPECT_EQ(back->dpi(), 300);
    EXPECT_EQ(back->imageFormat(), 3u);
    EXPECT_TRUE(back->isEditable());
    EXPECT_DOUBLE_EQ(back->outputQuality(), 0.75);
    EXPECT_TRUE(back->isEqualToDimension(d));

    const auto empty = Dimension::makeWithDictionary({{kDimensionDPI, 0}});
    EXPECT_EQ(empty->dpi(), 72);
    EXPECT_TRUE(empty->includeMetadata());
    EXPECT_DOUBLE_EQ(empty->outputQuality(), 0.9);
    EXPECT_DOUBLE_EQ(empty->sharpness(), 0.4);
    EXPECT_FALSE(empty->dimensionID().isEmpty());
    EXPECT_NE(empty->dimensionID(), Dimension::makeWithDictionary({})->dimensionID());
    // Without colour-space names two presets never have equal content.
    EXPECT_FALSE(empty->isEqualToDimension(*Dimension::makeWithDictionary({})));

    // Wrong-typed values count as absent.
    const auto odd = Dimension::makeWithDictionary({{kDimensionWidth, QStringLiteral("wide")},
                                                    {kDimensionDPI, QVariantList{1}}});
    EXPECT_EQ(odd->width(), 0);
    EXPECT_EQ(odd->dpi(), 72);
}

TEST(Dimension, IdentifiersAreUniqueWithinAProcess)
{
    QSet<QString> ids;
    for (int i = 0; i < 20; ++i)
        ids.insert(Dimension(1, 1).dimensionID());
    EXPECT_EQ(ids.size(), 20);
    EXPECT_TRUE(Dimension(1, 1).dimensionID().startsWith(QStringLiteral("Dim:")));
}

TEST(IFDimensionManager, Lookups)
{
    auto& manager = IFDimensionManager::sharedDimensionManager();
    // The store's presets are read from their dictionaries, as the preset lists are.
    Dimension made(1920, 1200);
    made.setColorSpaceName(QStringLiteral("sRGB"));
    auto a = Dimension::makeWithDictionary(made.dictionary());
    auto b = std::make_shared<Dimension>(1920, 1200);
    b->setImageFormat(10);
    auto c = std::make_shared<Dimension>(800, 600);
    manager.setDimensions({a, b, c});

    EXPECT_EQ(manager.dimensionWithDimensionID(c->dimensionID()), c);
    EXPECT_EQ(manager.dimensionWithDimensionID(QStringLiteral("Dim:0")), nullptr);
    // Format 10 comes first in the store's order.
    EXPECT_EQ(manager.dimensionWithSize(1920.7, 1200.2), b);
    EXPECT_EQ(manager.dimensionWithSize(1921, 1200), nullptr);

    Dimension probe(1920, 1200);
    probe.setColorSpaceName(QStringLiteral("sRGB"));
    EXPECT_EQ(manager.dimensionIDWithAttributes(probe.dictionary()), a->dimensionID());
    EXPECT_TRUE(manager.dimensionIDWithAttributes({}).isEmpty());
    manager.setDimensions({});
}

TEST(Dimension, TheTableDrivesTheDictionary)
{
    attributetable::Subject<Dimension> subject;
    subject.make = [] { return std::make_unique<Dimension>(0, 0); };
    subject.change = [](Dimension& d) {
        d.setWidth(13.5);
        d.setHeight(18);
        d.setUnits(Dimension::Centimetres);
        d.setDpi(300);
        d.setImageFormat(3);
        d.setIncludeMetadata(false);
        d.setEditable(true);
        d.setFitWithinDimensions(true);
        d.setUseOriginalSize(true);
        d.setOutputQuality(0.75);
        d.setSharpenLuminance(true);
        d.setSharpness(0.6);
        d.setLabel(QStringLiteral("Print"));
        d.setColorSpaceName(QStringLiteral("sRGB IEC61966-2.1"));
    };
    subject.attributes = [](const Dimension& d) { return d.dictionary(); };
    subject.setAttributes = [](Dimension& d, const QVariantMap& dictionary) { d = *Dimension::makeWithDictionary(dictionary); };
    subject.unstableKeys = {kDimensionID};
    attributetable::expectTableDrivesAttributes(Dimension::attributeTable(), subject);
}
