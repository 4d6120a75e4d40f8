#pragma once
// Transactions group layer changes: while one is open its animation duration and its "disable
// actions" flag apply to the implicit animations of the changes made, and its completion runs once
// every animation added inside it (nested transactions included) has finished, or at once on
// commit when none was added. Outside any transaction changes animate with the default 0.25 s.
// Main thread only. Widget-free.
#include <functional>
#include <memory>
#include <vector>

namespace appkit {

class LayerTransaction {
public:
    static void begin();
    // Closes the innermost transaction; a commit without a begin does nothing.
    static void commit();
    static int depth();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static bool disableActions();
    static void setDisableActions(bool flag);
    static void setCompletionBlock(std::function<void()> completion);

    // What an animation holds while it runs: one share of each open transaction's completion.
    class Share {
    public:
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        // Gives the shares back (the animation finished or was removed); idempotent.
        void release();

    private:
        friend class LayerTransaction;
        Share() = default;
        std::vector<std::shared_ptr<struct TransactionGroup>> m_groups;
    };
    // A share of every open transaction, for an animation being added.
    static std::unique_ptr<Share> takeShare();
};

}  // namespace appkit
