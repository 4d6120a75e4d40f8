// The photo effects rendered by the engine: a reduced preview and the full-size render blur from
// the same place, and an export renders the effect its frame preset holds.
#include <gtest/gtest.h>

#include "IFCenterFocus.h"
#include "IFFakeMiniature.h"
#include "IFFocus.h"
#include "PhotoEffectTestSupport.h"
#include "VorudOdazivKeys.h"

#include <QTemporaryDir>

using namespace enginetest;
using namespace effecttest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr int kPeriod = 8;

class PhotoEffectRenderTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // A 600 × 400 frame whose band leaves the photo off centre: 40 left, 20 right, 60 below, 20 above.
    std::unique_ptr<VorudOdaziv> make()
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setUseSoftwareRenderer(true);
        auto* band = static_cast<FakeBorder*>(e->borderObjectArray().front().get());
        band->left = 40;
        band->right = 20;
        band->bottom = 60;
        band->top = 20;
        e->setOutputDimension(std::make_shared<Dimension>(600, 400));
        e->setImageFitScaleTag(VorudOdaziv::Fill);
        e->setCGImage(stripes(540, 320, kPeriod));
        e->setNeedsLayout();
        return e;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    EffectsFactory factory;
};

// Steps from `from` (pixels of the picture, y up) in the direction `step` until the stripes'
// contrast in a window across the path falls below half of what it is at `from`; -1 when it never does.
int stepsToBlur(const QImage& picture, Point from, Point step, int window)
{
    auto contrastAt = [&](const Point& p) {
        const int x = int(p.x), y = int(p.y);
        return contrastOfRow(picture, y, std::max(0, x - window), std::min(picture.width(), x + window));
    };
    const int sharp = contrastAt(from);
    for (int i = 0; i < 400; ++i) {
        const Point p(from.x + step.x * i, from.y + step.y * i);
        if (p.x < 0 || p.y < 0 || p.x >= picture.width() || p.y >= picture.height())
            break;
        if (contrastAt(p) * 2 < sharp)
            return i;
    }
    return -1;
}

}  // namespace

TEST_F(PhotoEffectRenderTest, APreviewAtHalfScaleBlursFromWhereTheFinalRenderDoes)
{
    struct Case {
        const char* name;
        std::function<void(VorudOdaziv&)> enable;
        Point from;  // full-size content pixels
        Point step;
    };
    const Case cases[] = {
        {"fake miniature",
         [](VorudOdaziv& e) {
             auto& m = *static_cast<IFFakeMiniature*>(e.fakeMiniature());
             m.setCenter(Point(0.4, 0.55));  // the band through content y = 220
             m.setTransitionWidth(0.1);
             m.updateEndPoints();
             m.setEnabled(true);
         },
         Point(300, 220), Point(0, 1)},
        {"centre focus",
         [](VorudOdaziv& e) {
             auto& c = *static_cast<IFCenterFocus*>(e.centerFocus());
             c.setCenter(Point(0.5, 0.5));  // the photo's centre: content (310, 220)
             c.setRadii(Size(80, 50));
             c.setTransitionWidth(30);
             c.setEnabled(true);
         },
         Point(310, 220), Point(1, 0)},
        {"focus ellipse",
         [](VorudOdaziv& e) {
             auto& f = *static_cast<IFFocus*>(e.imageFocus());
             f.setFocusType(IFFocus::kFocusTypeEllipse);
             f.setCenter(Point(0.25, 0.5));  // content (175, 220)
             f.setEnabled(true);
         },
         Point(175, 220), Point(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = make();
        ASSERT_EQ(e->masterImageBounds(), Rect(40, 60, 540, 320));
        c.enable(*e);
        const QImage full = e->CGImageCopy().qimage();
        const QImage half = e->CGImageCopyWithScale(0.5).qimage();
        ASSERT_EQ(full.size(), QSize(600, 400));
        ASSERT_EQ(half.size(), QSize(300, 200));
        const int fullSteps = stepsToBlur(full, c.from, c.step, 2 * kPeriod);
        const int halfSteps = stepsToBlur(half, Point(c.from.x / 2, c.from.y / 2), c.step, kPeriod);
        ASSERT_GT(fullSteps, 0);
        ASSERT_GT(halfSteps, 0);
        EXPECT_NEAR(fullSteps, 2 * halfSteps, 4) << "full " << fullSteps << ", half " << halfSteps;
    }
}

TEST_F(PhotoEffectRenderTest, AnExportRendersTheEffectItsFramePresetHolds)
{
    auto source = make();
    auto& focus = *static_cast<IFFocus*>(source->imageFocus());
    focus.setEnabled(true);
    focus.setCenter(Point(0.5, 0.25));  // the band through content y = 60 + 80 = 140
    focus.updateEndPoints();
    const QVariantMap preset = source->presetAttributes();
    ASSERT_TRUE(preset.contains(kIFAttributeFocusAttributes));

    auto e = make();
    e->setPresetAttributes(preset);
    ASSERT_TRUE(e->imageFocus()->isEnabled());
    e->setOutputImageFormat(VorudOdaziv::FormatPNG);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString written;
    ASSERT_TRUE(e->exportImageToDestinationPath(dir.path(), QStringLiteral("Focus"), &written));
    const QImage file(written);
    ASSERT_EQ(file.size(), QSize(600, 400));
    // Sharp on the band, blurred well away from it.
    EXPECT_GT(contrastOfRow(file, 140, 100, 500), 200);
    EXPECT_LT(contrastOfRow(file, 340, 100, 500), 60);
    EXPECT_LT(contrastOfRow(file, 70, 100, 500), 60);
}
