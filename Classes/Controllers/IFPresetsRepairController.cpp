/*
 * Runs the presets repair on a worker thread and passes its results to the main thread. The worker
 * examines the folder, then queues a step through Shared::onMainThread, after a delay if the user
 * has to be asked. Queued steps and the answer callback hold the shared state by shared_ptr, so
 * they stay valid after the controller is gone. The stopped flag in that state, guarded by its
 * mutex, ends the delay and cancels steps that have not run.
 */
#include "IFPresetsRepairController.h"

#include <condition_variable>
#include <mutex>

#include "IFUserDefaults.h"
#include "foundation/Log.h"
#include "foundation/MainThread.h"

struct IFPresetsRepairController::Shared {
    AskUser ask;
    Reload reload;
    std::chrono::milliseconds questionDelay;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;

    bool isStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
    // Queues `step` on the main thread; it does not run once the controller has stopped.
    static void onMainThread(const std::shared_ptr<Shared>& shared, std::function<void(const std::shared_ptr<Shared>&)> step)
    {
        foundation::performOnMainThread([shared, step = std::move(step)] {
            // Tested when the step runs, not when it is queued, so stop also cancels steps already
            // waiting. isStopped releases the mutex before returning, which lets the step itself
            // lock it again.
            if (!shared->isStopped())
                step(shared);
        });
    }
};

namespace {

IFUserDefaults& defaults()
{
    return IFUserDefaults::standardUserDefaults();
}

}  // namespace

IFPresetsRepairController::IFPresetsRepairController(AskUser ask, Reload reload, std::chrono::milliseconds questionDelay)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->ask = std::move(ask);
    m_shared->reload = std::move(reload);
    m_shared->questionDelay = questionDelay;
}

IFPresetsRepairController::~IFPresetsRepairController()
{
    stop();
}

appkit::AlertDescription IFPresetsRepairController::question()
{
    appkit::AlertDescription alert;
    alert.messageText = QStringLiteral("Restore Orvelle Presets");
    alert.informativeText = QStringLiteral("Found a previous copy of the Orvelle presets, Repair will restore your previous "
                                           "presets. Ignore will keep your current presets, and not alert you again.");
    alert.buttons = {QStringLiteral("Repair"), QStringLiteral("Cancel"), QStringLiteral("Ignore")};
    return alert;
}

bool IFPresetsRepairController::start(const std::optional<RepairOrvellePresets::Layout>& layout)
{
    // Assigning to a std::thread that is still joinable ends the program. A worker stays joinable
    // until stop joins it, even once its function has returned.
    if (m_worker.joinable())
        return false;
    if (defaults().boolForKey(QLatin1String(IFDefaultsKey::DoneSandBoxFix)) || !RepairOrvellePresets::isPresetsDirectoryRepairable(layout))
        return false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = false;
    }
    m_worker = std::thread(&IFPresetsRepairController::work, m_shared, *layout);
    return true;
}

void IFPresetsRepairController::stop()
{
    {
        std::lock_guard lock(m_shared->mutex);
        // Set under the mutex so that the worker cannot miss the wake-up between testing the flag
        // and going to sleep.
        m_shared->stopped = true;
    }
    m_shared->wake.notify_all();
    // Only the question delay is cut short: if examineAndRepair is still running, the join lasts
    // until it returns.
    if (m_worker.joinable())
        m_worker.join();
}

void IFPresetsRepairController::work(std::shared_ptr<Shared> shared, RepairOrvellePresets::Layout layout)
{
    switch (RepairOrvellePresets::examineAndRepair(layout)) {
    case RepairOrvellePresets::WorkerOutcome::Settled:
        // The preference is written on the main thread; if stop comes first, nothing is recorded.
        Shared::onMainThread(shared, [](const std::shared_ptr<Shared>&) { RepairOrvellePresets::recordDone(defaults()); });
        break;
    case RepairOrvellePresets::WorkerOutcome::Repaired:
        Shared::onMainThread(shared, [](const std::shared_ptr<Shared>& state) {
            RepairOrvellePresets::recordDone(defaults());
            if (state->reload)
                state->reload();
        });
        break;
    case RepairOrvellePresets::WorkerOutcome::AskUser: {
        // The question waits until the window has settled.
        {
            std::unique_lock lock(shared->mutex);
            // wait_for returns the predicate's value: true means stop was called, false means the
            // whole delay passed (2000 ms by default) and the question may be asked.
            if (shared->wake.wait_for(lock, shared->questionDelay, [&] { return shared->stopped; }))
                return;
        }
        Shared::onMainThread(shared, [layout](const std::shared_ptr<Shared>& state) {
            if (!state->ask)
                return;
            state->ask(question(), [layout, state](int returnCode) {
                // The user's choice stands even when the editor has closed meanwhile; only reading the
                // presets again needs the plug-in.
                if (RepairOrvellePresets::answerRepairQuestion(returnCode, layout, defaults()) && !state->isStopped() &&
                    state->reload)
                    state->reload();
            });
        });
        break;
    }
    case RepairOrvellePresets::WorkerOutcome::Failed:
        foundation::logMessage("The presets folder could not be repaired; it is tried again next time.\n");
        break;
    }
}
