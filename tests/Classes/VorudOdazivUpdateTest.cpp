/*
 * Checks when the engine runs its layout and scaling updates at once, when it postpones them, and
 * when it drops them. A manual clock stands in for real time, so a test advances it by exact steps
 * and counts signals through spies. A request that follows a quiet spell runs immediately, while
 * one that comes soon after another waits on a single shared timer. The later tests cover the ways
 * round that timer: the software renderer, live updates during a drag, a worker thread and
 * teardown.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include "EngineTestSupport.h"
#include "IFBorder.h"
#include "VorudOdaziv.h"

using namespace enginetest;
using foundation::Size;

namespace {

// The shared preferences point at a fixture member, so TearDown clears them before that member is
// destroyed. Engines are locals of the test bodies and are gone before TearDown runs.
class VorudOdazivUpdateTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    std::unique_ptr<VorudOdaziv> make() { return std::make_unique<VorudOdaziv>(nullptr, factory); }
    // An editor engine after its first delayed update and a quiet spell: the next request is isolated.
    std::unique_ptr<VorudOdaziv> settled()
    {
        auto e = make();
        // Five seconds is well past the 0.5 s delay a new engine starts with, so the initial
        // update has fired and the next request counts as isolated.
        time.clock.advance(5);
        return e;
    }

    // Declared first and so destroyed last, which keeps the manual clock in place while the other
    // members go away.
    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
};

}  // namespace

TEST_F(VorudOdazivUpdateTest, ANewEngineAlreadyWaitsForItsContentSize)
{
    auto e = make();
    EXPECT_TRUE(e->hasPendingPreviewDelay());
    EXPECT_EQ(e->previewDelayAction(), quint64(VorudOdaziv::DelayedContentSize));
    EXPECT_EQ(time.clock.pendingTimerCount(), 1);
    QSignalSpy sized(e.get(), &VorudOdaziv::outputDimensionChanged);
    // Stops just short of the 0.5 s delay; the 0.01 s step below completes it, which pins the
    // delay from both sides.
    time.clock.advance(0.49);
    EXPECT_EQ(sized.count(), 0);
    time.clock.advance(0.01);
    EXPECT_EQ(sized.count(), 1);
    EXPECT_FALSE(e->hasPendingPreviewDelay());
    EXPECT_EQ(e->previewDelayAction(), quint64(VorudOdaziv::NoDelayedAction));
}

TEST_F(VorudOdazivUpdateTest, BurstsOfContentSizeRequestsFoldIntoOneDelayedUpdate)
{
    auto e = settled();
    QSignalSpy sized(e.get(), &VorudOdaziv::outputDimensionChanged);
    e->adjustContentSize();
    EXPECT_EQ(sized.count(), 1);  // isolated: at once
    time.clock.advance(0.2);
    e->adjustContentSize();
    EXPECT_EQ(sized.count(), 1);  // postponed
    time.clock.advance(0.1);
    e->adjustContentSize();  // joins the pending timer, which is neither restarted nor shortened
    // Counted from the first request, the second came at 0.2 s and is due at 0.7 s. The clock now
    // stands at 0.2 + 0.1 + 0.399 = 0.699 s. Had the third request restarted the timer, the update
    // would come at 0.8 s instead.
    time.clock.advance(0.399);
    EXPECT_EQ(sized.count(), 1);
    time.clock.advance(0.001);
    EXPECT_EQ(sized.count(), 2);  // 0.5 s after the second request, once
    time.clock.advance(5);
    EXPECT_EQ(sized.count(), 2);
}

TEST_F(VorudOdazivUpdateTest, AContentSizeRequestTakesOverAPendingFitScaleUpdate)
{
    auto e = settled();
    QSignalSpy scaled(e.get(), &VorudOdaziv::maxScaleFactorChanged);
    QSignalSpy sized(e.get(), &VorudOdaziv::outputDimensionChanged);
    e->setImageFitScaleTag(3);
    EXPECT_EQ(scaled.count(), 1);  // after a pause: at once
    time.clock.advance(0.3);
    // Only 0.3 s after the previous change, so this one is postponed by 0.125 s and falls due at
    // 0.425 s.
    e->setImageFitScaleTag(2);
    EXPECT_EQ(scaled.count(), 1);
    EXPECT_TRUE(e->hasPendingPreviewDelay());
    time.clock.advance(0.05);
    // Replaces the recorded action but keeps the running timer. The update therefore still comes
    // at 0.425 s, not at 0.35 + 0.5 = 0.85 s as a fresh content size delay would give.
    e->adjustContentSize();
    EXPECT_EQ(e->previewDelayAction(), quint64(VorudOdaziv::DelayedContentSize));
    EXPECT_EQ(sized.count(), 0);
    time.clock.advance(0.075);  // the fit-scale timer's 0.125 s, kept
    EXPECT_EQ(sized.count(), 1);
    EXPECT_FALSE(e->hasPendingPreviewDelay());
    EXPECT_EQ(e->previewDelayAction(), quint64(VorudOdaziv::NoDelayedAction));
}

TEST_F(VorudOdazivUpdateTest, TheSoftwareRendererRunsThePendingUpdateAtOnceAndNeverDelays)
{
    // Uses make() and not settled(), because the initial update must still be pending when the
    // renderer is switched.
    auto e = make();
    QSignalSpy sized(e.get(), &VorudOdaziv::outputDimensionChanged);
    QSignalSpy renderer(e.get(), &VorudOdaziv::useSoftwareRendererChanged);
    e->setUseSoftwareRenderer(true);
    EXPECT_EQ(sized.count(), 1);  // the pending update ran before the switch returned
    EXPECT_EQ(time.clock.pendingTimerCount(), 0);
    EXPECT_FALSE(e->hasPendingPreviewDelay());
    EXPECT_EQ(renderer.count(), 1);

    e->setUseSoftwareRenderer(true);  // again: nothing
    EXPECT_EQ(renderer.count(), 1);
    EXPECT_EQ(sized.count(), 1);

    // Repeats action 1 with no time passing, the pattern that would otherwise be postponed.
    for (quint64 action : {1, 2, 1}) {
        EXPECT_FALSE(e->shouldDelayAction(action));
        EXPECT_EQ(e->previewDelayAction(), quint64(VorudOdaziv::NoDelayedAction));  // nothing recorded
    }
    // Would expose a timer that had been left running after the switch.
    time.clock.advance(5);
    EXPECT_EQ(sized.count(), 1);
}

TEST_F(VorudOdazivUpdateTest, AWorkerEngineIsLeftWithNoPendingWork)
{
    // Real timers on a thread whose event loop never runs, as on an export worker.
    foundation::Clock::setShared(nullptr);
    foundation::TimerService::setShared(nullptr);
    // Both flags start at the opposite of the expected value, so the checks fail if the thread
    // body never ran.
    bool pendingBefore = false, pendingAfter = true;
    Size content;
    auto d = std::make_shared<Dimension>(640, 480);
    QThread* worker = QThread::create([&] {
        VorudOdaziv engine(nullptr, factory);
        pendingBefore = engine.hasPendingPreviewDelay();
        // Without an event loop no timer can fire on this thread, so pending work has to be
        // finished inside this call.
        engine.setUseSoftwareRenderer(true);
        pendingAfter = engine.hasPendingPreviewDelay();
        engine.setOutputDimension(d);
        engine.setImageFitScaleTag(6);  // requests now run at once
        // Read straight after the requests, so the size can only be right if they were carried out
        // synchronously.
        content = engine.contentSize();
    });
    worker->start();
    // Waiting for the thread to finish orders its writes to the captured locals before the reads
    // below, and a QThread must not be deleted while it runs.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    EXPECT_TRUE(pendingBefore);
    EXPECT_FALSE(pendingAfter);
    EXPECT_EQ(content, Size(640, 480));
}

TEST_F(VorudOdazivUpdateTest, LiveUpdateOwesOneLayoutOrOneRedraw)
{
    // A layout asked for during the drag is owed once as a size update when the drag ends. With no
    // such request, the end brings only a redraw.
    struct Case {
        bool layoutDuringDrag;
        int sizeUpdatesAfter;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        auto e = make();
        // Switches delays off, so a size update that is held back below is held back by live
        // update and not by a timer.
        e->setUseSoftwareRenderer(true);
        e->setInPreviewMode(true);
        // The cast is unchecked and relies on the fixture's factory, which builds the engine's
        // children as fakes.
        auto* band = static_cast<FakeBorder*>(e->borderObjectArray()[0].get());
        QSignalSpy sized(e.get(), &VorudOdaziv::outputDimensionChanged);
        QSignalSpy redraws(e.get(), &VorudOdaziv::imageChangedChanged);

        e->setInLiveUpdate(true);
        EXPECT_TRUE(e->isInLiveUpdate());
        EXPECT_TRUE(band->liveUpdate);
        EXPECT_EQ(redraws.count(), 0);  // turning it on starts no redraw
        if (c.layoutDuringDrag) {
            const int layouts = band->layouts;
            e->setNeedsLayout();
            EXPECT_EQ(band->layouts, layouts + 1);  // the bands still follow
            EXPECT_EQ(sized.count(), 0);           // the content size waits for the drag's end
        }
        // Forgets redraws made during the drag, so the count below belongs to its end alone.
        redraws.clear();
        e->setInLiveUpdate(false);
        EXPECT_FALSE(band->liveUpdate);
        EXPECT_EQ(sized.count(), c.sizeUpdatesAfter);
        EXPECT_GE(redraws.count(), 1);
        e->setInLiveUpdate(false);  // nothing owed any more
        EXPECT_EQ(sized.count(), c.sizeUpdatesAfter);
    }

    auto exporter = make();
    exporter->setInLiveUpdate(true);
    EXPECT_FALSE(exporter->isInLiveUpdate());  // never in preview mode
}

TEST_F(VorudOdazivUpdateTest, ADraggedBandSwitchesTheEngineIntoLiveUpdate)
{
    // Uses the real child factory, since the point is the link from a real border back to its
    // engine. It is declared before the engine and so outlives it.
    IFEngineChildFactory defaults;
    VorudOdaziv e(nullptr, defaults);
    e.setInPreviewMode(true);
    auto* band = dynamic_cast<IFBorder*>(e.borderObjectArray()[0].get());
    ASSERT_NE(band, nullptr);
    band->selectionWillStartLiveUpdate();
    EXPECT_TRUE(e.isInLiveUpdate());
    band->selectionDidEndLiveUpdate();
    EXPECT_FALSE(e.isInLiveUpdate());
}

TEST_F(VorudOdazivUpdateTest, TeardownDropsThePendingTimer)
{
    {
        // The inner scope destroys the engine while its initial timer is still pending.
        auto e = make();
        EXPECT_EQ(time.clock.pendingTimerCount(), 1);
    }
    EXPECT_EQ(time.clock.pendingTimerCount(), 0);
    time.clock.advance(5);  // nothing runs on the torn-down engine
}
