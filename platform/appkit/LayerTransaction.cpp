/*
 * Keeps a stack of open transactions and runs each one's completion when its last animation ends.
 * takeShare counts an animation in every group open at that moment, and releasing the share takes
 * it off again. Whichever comes last, the commit or the final release, triggers the completion.
 * Shares own their groups jointly with the stack, so a committed group lives on until its
 * animations are done.
 */
#include "appkit/LayerTransaction.h"

namespace appkit {

struct TransactionGroup {
    double duration = 0.25;
    bool disableActions = false;
    std::function<void()> completion;
    int running = 0;
    bool committed = false;

    void finishIfDone()
    {
        // The completion is moved out before it runs, so a call that comes back here from inside
        // it cannot run it twice.
        if (committed && running == 0 && completion) {
            auto run = std::move(completion);
            completion = nullptr;
            run();
        }
    }
};

namespace {

std::vector<std::shared_ptr<TransactionGroup>>& openGroups()
{
    static std::vector<std::shared_ptr<TransactionGroup>> groups;
    return groups;
}

}  // namespace

void LayerTransaction::begin()
{
    // The settings are copied once, so later changes to either transaction leave the other alone.
    // The completion is not inherited.
    auto group = std::make_shared<TransactionGroup>();
    if (!openGroups().empty()) {
        // A nested transaction starts from its parent's settings.
        group->duration = openGroups().back()->duration;
        group->disableActions = openGroups().back()->disableActions;
    }
    openGroups().push_back(group);
}

void LayerTransaction::commit()
{
    if (openGroups().empty())
        return;
    std::shared_ptr<TransactionGroup> group = openGroups().back();
    // Popped before the completion runs, so animations added by the completion count towards the
    // enclosing transactions and not this one.
    openGroups().pop_back();
    group->committed = true;
    group->finishIfDone();
}

int LayerTransaction::depth()
{
    return int(openGroups().size());
}

double LayerTransaction::animationDuration()
{
    return openGroups().empty() ? 0.25 : openGroups().back()->duration;
}

void LayerTransaction::setAnimationDuration(double seconds)
{
    if (!openGroups().empty())
        openGroups().back()->duration = seconds;
}

bool LayerTransaction::disableActions()
{
    return !openGroups().empty() && openGroups().back()->disableActions;
}

void LayerTransaction::setDisableActions(bool flag)
{
    if (!openGroups().empty())
        openGroups().back()->disableActions = flag;
}

void LayerTransaction::setCompletionBlock(std::function<void()> completion)
{
    // A second call replaces the first completion, which then does not run. Outside a transaction
    // the completion is dropped.
    if (!openGroups().empty())
        openGroups().back()->completion = std::move(completion);
}

std::unique_ptr<LayerTransaction::Share> LayerTransaction::takeShare()
{
    std::unique_ptr<Share> share(new Share);
    for (const auto& group : openGroups()) {
        ++group->running;
        share->m_groups.push_back(group);
    }
    return share;
}

LayerTransaction::Share::~Share()
{
    release();
}

void LayerTransaction::Share::release()
{
    // Emptying the member first makes a repeated call harmless and lets a completion destroy this
    // share, since the loop uses only the local list.
    auto groups = std::move(m_groups);
    m_groups.clear();
    // Innermost first: a nested transaction completes before the one around it.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        --(*it)->running;
        (*it)->finishIfDone();
    }
}

}  // namespace appkit
