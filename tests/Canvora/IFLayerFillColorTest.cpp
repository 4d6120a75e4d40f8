/*
 * Checks a layer that is one flat colour: its defaults, how the colour is stored and parsed, and
 * how the picture and thumbnail follow it. The colour goes out through layerAttributes() as a
 * string of numbers and comes back through setLayerAttributes() or the class registry, which picks
 * the type from the stored class key. A string that does not parse leaves the colour alone, so the
 * tests start such readers from the default orange and look for the same orange afterwards.
 */
#include "IFLayerFillColor.h"

#include "AttributeTableChecks.h"
#include "IFLayerClassRegistry.h"
#include "StackTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;

namespace {
const QString kFillColor = QString::fromLatin1(IFLayerFillColor::kLayerFillColor);
}

TEST(IFLayerFillColor, ANewFillLayerTintsInOrange)
{
    IFLayerFillColor layer({1000, 500});
    EXPECT_DOUBLE_EQ(layer.opacity(), 0.75);
    EXPECT_EQ(layer.blendMode(), 14);
    EXPECT_EQ(layer.label(), QStringLiteral("Color Fill Layer"));
    EXPECT_EQ(layer.ciFillColor(), ci::Color(1, 0.5, 0, 1));
    EXPECT_EQ(layer.maskStack().contentSize(), Size(1000, 500));
    const QImage thumbnail = layer.thumbnailImage();
    // The width is 128 and the height follows the content's shape: 128 × 500 / 1000 = 64. The
    // assert guards the pixel reads below, which go up to the last pixel, (127, 63).
    ASSERT_EQ(thumbnail.size(), QSize(128, 64));
    for (const QPoint p : {QPoint(0, 0), QPoint(127, 63), QPoint(64, 32)})
        EXPECT_EQ(thumbnail.pixelColor(p).rgba(), QColor::fromRgbF(1, 0.5f, 0, 1).rgba());
    // Its picture covers the whole content.
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(QSize(bitmap.width(), bitmap.height()), QSize(1000, 500));
    EXPECT_EQ(stacktest::pixelAt(bitmap, 999, 499).red(), 255);
}

TEST(IFLayerFillColor, TheColourIsStoredAsAColourStringAndReadBack)
{
    IFLayerFillColor blue({10, 10});
    blue.setFillColor(Qt::blue);
    const QVariantMap written = blue.layerAttributes();
    EXPECT_EQ(written.value(kFillColor), QVariant(QStringLiteral("0 0 1 1")));
    EXPECT_EQ(written.value(QString::fromLatin1(IFLayer::kLayerClassKey)), QVariant(QStringLiteral("IFLayerFillColor")));

    std::unique_ptr<IFLayer> restored = IFLayerClassRegistry::layerWithAttributes(written, {10, 10});
    auto* fill = qobject_cast<IFLayerFillColor*>(restored.get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->ciFillColor(), ci::Color(0, 0, 1, 1));

    // Absent or not a colour string: the colour stays.
    for (const QVariant& value : {QVariant(), QVariant(QStringLiteral("blue")), QVariant(QStringLiteral("1 2")),
                                  QVariant(QStringLiteral("0 1 0 1 0"))}) {
        // The copy comes from a blue layer, so the other keys stay valid and the colour entry
        // alone is at fault. An invalid QVariant stands for a removed key; "1 2" has too few
        // numbers and the five-number string too many.
        QVariantMap dictionary = written;
        if (value.isValid())
            dictionary.insert(kFillColor, value);
        else
            dictionary.remove(kFillColor);
        IFLayerFillColor reader({10, 10});
        reader.setLayerAttributes(dictionary);
        EXPECT_EQ(reader.ciFillColor(), ci::Color(1, 0.5, 0, 1)) << value.toString().toStdString();
    }
    // Three numbers are an opaque colour.
    IFLayerFillColor reader({10, 10});
    reader.setLayerAttributes({{kFillColor, QStringLiteral("0.25 0.5 0.75")}});
    EXPECT_EQ(reader.ciFillColor(), ci::Color(0.25, 0.5, 0.75, 1));
}

TEST(IFLayerFillColor, AttributeTableDrivesTheFillKey)
{
    attributetable::Subject<IFLayerFillColor> subject;
    subject.make = [] { return std::make_unique<IFLayerFillColor>(Size(20, 10)); };
    // All four components differ from the default 1, 0.5, 0, 1, so a component lost on the way
    // would show.
    subject.change = [](IFLayerFillColor& l) { l.setCIFillColor(ci::Color(0.2, 0.4, 0.6, 0.8)); };
    subject.attributes = [](const IFLayerFillColor& l) { return IFAttributesFromTable(IFLayerFillColor::attributeTable(), l); };
    attributetable::expectWrittenKinds(IFLayerFillColor::attributeTable(), subject);
    attributetable::expectRoundTrip(subject);
    attributetable::expectAbsentRules(IFLayerFillColor::attributeTable(), subject);
}

TEST(IFLayerFillColor, AColourChangeMakesANewPictureAndThumbnail)
{
    IFLayerFillColor layer({100, 50});
    // Picture and thumbnail are both made before the change, so a result kept from this first
    // request would be caught if it were handed out again.
    const QImage before = layer.thumbnailImage();
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    QSignalSpy thumbnails(&layer, &IFLayerFillColor::thumbnailImageChanged);
    layer.setFillColor(Qt::green);
    EXPECT_EQ(thumbnails.count(), 1);
    EXPECT_TRUE(layer.isDirty());
    EXPECT_EQ(layer.thumbnailImage().pixelColor(5, 5).rgb(), QColor(Qt::green).rgb());
    const gfx::Image after = layer.CGImageCopyWithScale(1.0f);
    EXPECT_EQ(stacktest::pixelAt(after, 5, 5).rgb(), QColor(Qt::green).rgb());
    // The bitmap handed out earlier keeps its old pixels; the change must not write into it.
    EXPECT_NE(stacktest::pixelAt(bitmap, 5, 5).rgb(), QColor(Qt::green).rgb());
    // A reduced render is a reduced fill.
    const gfx::Image half = layer.CGImageCopyWithScale(0.5f);
    EXPECT_EQ(QSize(half.width(), half.height()), QSize(50, 25));
}

TEST(IFLayerFillColor, TheLayerFollowsTheContentAndMakesNoMarker)
{
    IFLayerFillColor layer({100, 50});
    layer.setContentSize({300, 200});
    EXPECT_EQ(layer.layerFrame(), Rect(0, 0, 300, 200));
    EXPECT_EQ(layer.maskStack().contentSize(), Size(300, 200));
    // A fill starts at the content's corner, so an offset of 40, 40 leaves the translated origin
    // at 0, 0.
    layer.setLayerOriginOffset({40, 40});
    EXPECT_EQ(layer.layerTranslatedOrigin(), foundation::Point(0, 0));
    struct NoView : IFCanvasView {
        // The marker is null whether or not the view is asked, because this view returns null too;
        // the counter is what shows that the layer made no request.
        int asked = 0;
        std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind) override
        {
            ++asked;
            return nullptr;
        }
        double contentScale() const override { return 1; }
    } view;
    EXPECT_EQ(layer.selectionMarkerWithView(view), nullptr);
    EXPECT_EQ(view.asked, 0);
}
