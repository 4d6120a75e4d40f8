/*
 * Builds small layer trees and checks them from outside: hit testing, sublayer order, implicit and
 * repeating animations, and the pixels of a rendered image. Geometry and rendering tests hold a
 * transaction with actions disabled, so setters take effect without starting animations. Animation
 * tests either switch on instant animations or install a hand-driven clock, and so need no real
 * waiting. Both are set through static calls that reach beyond one test, so the fixtures put them
 * back in TearDown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "appkit/Layer.h"
#include "foundation/ManualClock.h"
#include "gfx/Context.h"

using namespace appkit;
using foundation::Point;
using foundation::Rect;

namespace {

// The frame is in the superlayer's coordinates, y up. The name lets a failed hit test say which
// layer was found.
std::shared_ptr<Layer> named(const QString& name, const Rect& frame)
{
    auto layer = Layer::make();
    layer->setName(name);
    layer->setFrame(frame);
    return layer;
}

// Changes made while building a tree do not animate.
struct NoActions {
    // begin comes first so that the flag belongs to this transaction and ends with it.
    NoActions()
    {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
    // Pairs with the begin in the constructor. A guard declared first in a test is destroyed last,
    // so it covers every change the test makes.
    ~NoActions() { LayerTransaction::commit(); }
};

TEST(Layer, HitTestFindsTheTopmostDeepestLayer)
{
    NoActions quiet;
    auto root = named(QStringLiteral("root"), Rect(0, 0, 200, 100));
    auto a = named(QStringLiteral("a"), Rect(10, 10, 50, 50));
    auto b = named(QStringLiteral("b"), Rect(40, 40, 50, 50));
    auto hidden = named(QStringLiteral("hidden"), Rect(100, 0, 20, 20));
    hidden->setHidden(true);
    auto clip = named(QStringLiteral("clip"), Rect(150, 0, 20, 20));
    clip->setMasksToBounds(true);
    auto outside = named(QStringLiteral("outside"), Rect(25, 0, 10, 10));   // beyond clip's bounds
    clip->addSublayer(outside);
    auto loose = named(QStringLiteral("loose"), Rect(130, 50, 10, 10));
    auto looseChild = named(QStringLiteral("looseChild"), Rect(20, 0, 10, 10));   // sticks out of loose
    loose->addSublayer(looseChild);
    auto scaled = named(QStringLiteral("scaled"), Rect(0, 80, 10, 10));
    scaled->setScale(2, 2);   // turned around its centre (5, 85): covers (−5, 75)…(15, 95)
    root->addSublayer(a);
    root->addSublayer(b);
    root->addSublayer(hidden);
    root->addSublayer(clip);
    root->addSublayer(loose);
    root->addSublayer(scaled);

    // The root's frame starts at the origin, so the points read directly as root coordinates. (45,
    // 45) lies in both a and b, and b wins because it was added later. (105, 5) falls through the
    // hidden layer to the root. (177, 5) is inside outside, which spans x 175 to 185, but clip
    // masks at 170. (155, 55) reaches looseChild at x 150 to 160 although loose ends at 140,
    // because loose does not mask.
    struct Case {
        Point point;
        // Null means that no layer may be hit, not even the root.
        const char* expected;
    };
    const Case cases[] = {
        {{15, 15}, "a"},        {{45, 45}, "b"},   {{59.9, 59.9}, "b"}, {{95, 95}, "root"},
        {{105, 5}, "root"},     {{160, 5}, "clip"}, {{177, 5}, "root"}, {{155, 55}, "looseChild"},
        {{-2, 77}, "scaled"},   // outside the root, which does not mask    {{1, 77}, "scaled"}, {{14, 94}, "scaled"}, {{300, 5}, nullptr},
    };
    for (const Case& c : cases) {
        Layer* hit = root->hitTest(c.point);
        // The null case needs its own branch; in the other one, a miss becomes "(none)" so that it
        // fails with a readable message instead of dereferencing null.
        if (!c.expected)
            EXPECT_EQ(hit, nullptr) << c.point.x << "," << c.point.y;
        else
            EXPECT_EQ(hit ? hit->name() : QStringLiteral("(none)"), QString::fromLatin1(c.expected)) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(b->frame(), Rect(40, 40, 50, 50));
    // Each superlayer's origin is subtracted on the way down: 155 − 130 − 20 = 5 and 55 − 50 − 0 =
    // 5.
    EXPECT_EQ(looseChild->convertPointFromRoot({155, 55}), Point(5, 5));
}

TEST(Layer, SublayerOrderAndRemoval)
{
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make();
    root->addSublayer(a);
    root->addSublayer(c);
    // The neighbour is given as a raw pointer and must already be a sublayer here: [a, c] becomes
    // [a, b, c].
    root->insertSublayerBelow(b, c.get());
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{a, b, c}));
    // a is already in the list, so it leaves its old place instead of being listed twice.
    root->insertSublayerAbove(a, c.get());   // moved to the top
    EXPECT_EQ(root->sublayers(), (std::vector<std::shared_ptr<Layer>>{b, c, a}));
    // The local shared pointer keeps b alive after the root lets go of it, so its superlayer can
    // still be asked for.
    b->removeFromSuperlayer();
    EXPECT_EQ(b->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers().size(), 2u);
    auto other = Layer::make();
    // No explicit removal comes first: adding c elsewhere takes it out of the root, and [c, a]
    // becomes [a].
    other->addSublayer(c);                   // a layer has one superlayer
    EXPECT_EQ(root->sublayers(), std::vector<std::shared_ptr<Layer>>{a});
    EXPECT_EQ(c->superlayer(), other.get());
}

// The switch must not stay on after a test, or timed animations in later tests would end at once.
class InstantAnimations : public ::testing::Test {
protected:
    void SetUp() override { Layer::setInstantAnimations(true); }
    void TearDown() override { Layer::setInstantAnimations(false); }
};

TEST_F(InstantAnimations, EndValuesShowAndCompletionsRunAtOnce)
{
    auto root = Layer::make();
    auto button = Layer::make();
    root->addSublayer(button);
    int completions = 0;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(2.0);
    LayerTransaction::setCompletionBlock([&] { ++completions; });
    button->setOpacity(0.25f);
    button->setPosition({30, 40});
    // The transaction is still open and asks for 2 seconds, yet the presentation already shows the
    // end values.
    EXPECT_EQ(button->presentationValueForKey(QStringLiteral("opacity")).toFloat(), 0.25f);
    EXPECT_EQ(button->presentationValueForKey(QStringLiteral("position")).toPointF(), QPointF(30, 40));
    // A repeating indicator stays listed but does not hold the transaction up.
    button->addAnimation(LayerAnimation::throbbing(QStringLiteral("shadowOpacity"), 0.2f, 2.0f), QStringLiteral("Throbbing"));
    // Completion still belongs to the commit, even when the values have already arrived.
    EXPECT_EQ(completions, 0);
    LayerTransaction::commit();
    EXPECT_EQ(completions, 1);
    // Opacity and position leave no keys behind; only the repeating animation, which has no end to
    // jump to, remains.
    EXPECT_EQ(button->animationKeys(), QStringList{QStringLiteral("Throbbing")});
    ASSERT_NE(button->animationForKey(QStringLiteral("Throbbing")), nullptr);
    EXPECT_TRUE(button->animationForKey(QStringLiteral("Throbbing"))->repeatsForever());
    EXPECT_EQ(button->animationForKey(QStringLiteral("Throbbing"))->duration, 0.8);
}

class TimedAnimations : public ::testing::Test {
protected:
    // One object is both time source and timer service, so a single advance moves the animation
    // time and fires the timers that depend on it.
    void SetUp() override
    {
        foundation::Clock::setShared(&m_clock);
        foundation::TimerService::setShared(&m_clock);
    }
    // Both shared pointers are cleared while m_clock still exists; it is destroyed with the
    // fixture, right after this.
    void TearDown() override
    {
        foundation::Clock::setShared(nullptr);
        foundation::TimerService::setShared(nullptr);
    }
    foundation::ManualClock m_clock{100};
};

TEST_F(TimedAnimations, ImplicitAnimationsRunInTheTransactionsDurationAndComplete)
{
    auto root = Layer::make();
    auto layer = Layer::make();
    root->addSublayer(layer);
    int redraws = 0;
    root->setRedrawHandler([&] { ++redraws; });
    std::vector<QString> completed;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(1.0);
    LayerTransaction::setCompletionBlock([&] { completed.push_back(QStringLiteral("outer")); });
    layer->setPosition({100, 0});
    LayerTransaction::begin();   // nested: its own completion, and the outer waits for it too
    LayerTransaction::setAnimationDuration(2.0);
    LayerTransaction::setCompletionBlock([&] { completed.push_back(QStringLiteral("inner")); });
    layer->setOpacity(0);
    LayerTransaction::commit();
    LayerTransaction::commit();

    EXPECT_EQ(layer->position(), Point(100, 0));   // the model holds the end at once
    m_clock.advance(0.5);
    // A straight line from 0 to 100 would be at 50 here. The wide bounds accept an eased curve but
    // reject a value still at the start or already at the end.
    const double x = layer->presentationValueForKey(QStringLiteral("position")).toPointF().x();
    EXPECT_GT(x, 20);
    EXPECT_LT(x, 90);
    EXPECT_TRUE(completed.empty());
    m_clock.advance(0.6);
    EXPECT_EQ(layer->presentationValueForKey(QStringLiteral("position")).toPointF(), QPointF(100, 0));
    EXPECT_TRUE(completed.empty());                // the opacity still runs
    m_clock.advance(1.0);
    // At 2.1 s the inner transaction completes first, since the outer one waits for it although
    // its own position animation ended long before.
    EXPECT_EQ(completed, (std::vector<QString>{QStringLiteral("inner"), QStringLiteral("outer")}));
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    // Only a lower bound, so the test does not depend on the frame rate.
    EXPECT_GT(redraws, 10);
}

TEST_F(TimedAnimations, ActionsCanBeSwitchedOff)
{
    auto root = Layer::make();
    auto layer = Layer::make();
    auto standalone = Layer::make();
    root->addSublayer(layer);
    // An empty action switches off this key alone; the opacity change further down still animates
    // on the same layer.
    layer->setAction(QStringLiteral("position"), std::nullopt);   // as overlays switch off position
    layer->setPosition({5, 5});
    layer->setHidden(true);                                        // not animatable
    standalone->setOpacity(0.5f);                                  // not in a tree
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    EXPECT_TRUE(standalone->animationKeys().isEmpty());
    layer->setOpacity(0.5f);
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("opacity")});

    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    // Bounds would add a key of its own if actions were on. The opacity animation that was already
    // running is left alone.
    layer->setBounds(Rect(0, 0, 9, 9));
    LayerTransaction::commit();
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("opacity")});

    int completions = 0;
    LayerTransaction::begin();
    LayerTransaction::setCompletionBlock([&] { ++completions; });
    LayerTransaction::commit();
    EXPECT_EQ(completions, 1);   // nothing added: complete at once
}

TEST_F(TimedAnimations, RepeatingAnimationsReverseAndKeepGoing)
{
    auto root = Layer::make();
    auto button = Layer::make();
    root->addSublayer(button);
    // One leg takes 0.8 s: up to 1 at 0.8 s, back to 0 at 1.6 s, and so on without end.
    button->addAnimation(LayerAnimation::throbbing(QStringLiteral("shadowOpacity"), 0.0f, 1.0f), QStringLiteral("Throbbing"));
    m_clock.advance(0.8);
    EXPECT_NEAR(button->presentationValueForKey(QStringLiteral("shadowOpacity")).toDouble(), 1.0, 0.02);
    m_clock.advance(0.8);
    EXPECT_NEAR(button->presentationValueForKey(QStringLiteral("shadowOpacity")).toDouble(), 0.0, 0.02);
    m_clock.advance(100);
    EXPECT_EQ(button->animationKeys(), QStringList{QStringLiteral("Throbbing")});
    button->removeAnimation(QStringLiteral("Throbbing"));
    // The animation changed only what is presented. Without it the model's value shows again,
    // which stayed 0 throughout.
    EXPECT_EQ(button->presentationValueForKey(QStringLiteral("shadowOpacity")).toFloat(), 0.0f);
}

class Painter : public LayerDelegate {
public:
    void drawLayer(Layer&, gfx::Context& context) override
    {
        ++draws;
        context.setFillColor(gfx::Color::rgb(0, 0, 1));
        context.fillRect(Rect(0, 0, 4, 4));   // y up: the bottom-left corner
    }
    int draws = 0;
};

TEST(Layer, RenderingDrawsBackgroundContentsWithGravityEffectsAndDelegates)
{
    // Must last to the end of the test: opacity set on a layer in a tree would otherwise start an
    // animation.
    NoActions quiet;
    auto root = named(QStringLiteral("root"), Rect(0, 0, 40, 20));
    root->setBackgroundColor(Qt::red);
    QImage icon(4, 4, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::black);
    auto button = named(QStringLiteral("button"), Rect(20, 0, 20, 20));
    button->setContents(icon);
    // Top gravity keeps the 4 × 4 icon at its own size, centred in x 20 to 40: columns 28 to 31,
    // rows 0 to 3. Stretched contents would also cover row 10, which has to stay red.
    button->setContentsGravity(Layer::Gravity::Top);
    button->setEffects({IconEffect::colorInvert(QStringLiteral("Bloom"))});
    auto drawn = named(QStringLiteral("drawn"), Rect(0, 0, 10, 10));
    Painter painter;
    drawn->setDelegate(&painter);
    drawn->setNeedsDisplay();
    root->addSublayer(button);
    root->addSublayer(drawn);

    QImage image = root->renderedImage();
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 1), QColor(Qt::white));   // the inverted icon at the top centre
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::red));
    // drawn fills rows 10 to 19 of the image and its square rows 16 to 19. Row 12 is inside the
    // layer but not painted, so the root's red shows through.
    EXPECT_EQ(image.pixelColor(1, 18), QColor(Qt::blue));    // the delegate's bottom-left square
    EXPECT_EQ(image.pixelColor(1, 12), QColor(Qt::red));
    root->renderedImage();
    EXPECT_EQ(painter.draws, 1);                             // cached until marked again

    // Replaces the inversion instead of adding to it; an icon still inverted would give about 128
    // in green below.
    button->setEffects({IconEffect::colorControls(QStringLiteral("colorcontrol"), 0, -0.5)});
    button->setOpacity(0.5f);
    image = root->renderedImage();
    const QColor dimmed = image.pixelColor(30, 1);
    EXPECT_NEAR(dimmed.red(), 128, 3);                       // black at −0.5 brightness is black, half over red
    EXPECT_EQ(dimmed.green(), 0);

    root->setMasksToBounds(true);
    root->setCornerRadius(8);
    image = root->renderedImage();
    // Pixel (0, 0) is about 10.6 from the corner circle's centre at (8, 8), beyond the radius of
    // 8.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);            // the rounded corner is cut away
}

}  // namespace
