#pragma once
// The presets-folder repair a plug-in starts when its editor opens. Unless "DoneSandBoxFix" is on or
// nothing is repairable, a worker thread of its own looks at the product folder: a folder already right
// is recorded as done; a missing one is linked at once (and the frame presets read again); a folder of
// the sandbox's own is left to the user, asked after the window has settled ("Repair", "Cancel",
// "Ignore"). The question, reading the presets again and the preference are handed to the main thread
// without waiting. Each plug-in gives the way it asks (its sheets, its window) and what it reloads.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "RepairOrvellePresets.h"
#include "appkit/widgets/SheetPresenter.h"

class IFPresetsRepairController {
public:
    // Shows `question` and calls `answered` once, on the main thread, with the button's return code
    // (1 Repair, 0 Cancel, −1 Ignore).
    using AskUser = std::function<void(const appkit::AlertDescription& question, std::function<void(int)> answered)>;
    // Reads the frame presets again.
    using Reload = std::function<void()>;

    static constexpr std::chrono::milliseconds kQuestionDelay{2000};

    IFPresetsRepairController(AskUser ask, Reload reload, std::chrono::milliseconds questionDelay = kQuestionDelay);
    ~IFPresetsRepairController();
    IFPresetsRepairController(const IFPresetsRepairController&) = delete;
    IFPresetsRepairController& operator=(const IFPresetsRepairController&) = delete;

    // Starts the worker for `layout` when "DoneSandBoxFix" is off and the folder is repairable; false
    // when there is nothing to do or a worker of this controller is still running.
    bool start(const std::optional<RepairOrvellePresets::Layout>& layout);
    // Wakes a worker still waiting to ask, waits for it to end and drops the main-thread work it has
    // not yet run (no question, no reload). A question already shown still acts on its answer.
    void stop();

    static appkit::AlertDescription question();

private:
    struct Shared;
    static void work(std::shared_ptr<Shared> shared, RepairOrvellePresets::Layout layout);

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
