#include <gtest/gtest.h>

#include "foundation/RowProgress.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using foundation::RowProgress;

namespace {

// Readers waiting at different depths are each let through once their own rows are there, not before
// and not later; a reader waiting for the end is let through by the end only.
TEST(RowProgress, EachReaderGoesOnWhenItsRowsAreThere)
{
    RowProgress progress(100);
    const std::vector<int> depths = {10, 40, 70, 100};
    std::vector<std::atomic<int>> seen(depths.size());
    std::atomic<bool> endSeen{false};
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < depths.size(); ++i) {
        seen[i] = -1;
        readers.emplace_back([&, i] { seen[i] = progress.waitForRows(depths[i]); });
    }
    std::thread endReader([&] {
        progress.waitUntilFinished();
        endSeen = true;
    });
    // A reader let through shows at once; one held back is given a moment to show it was not.
    const auto arrived = [](const std::atomic<int>& rows) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rows == -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return rows.load();
    };
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };

    settle();
    progress.advance(39);
    EXPECT_GE(arrived(seen[0]), 39);
    settle();
    EXPECT_EQ(seen[1], -1);
    progress.advance(75);
    EXPECT_GE(arrived(seen[1]), 75);
    EXPECT_GE(arrived(seen[2]), 75);
    settle();
    EXPECT_EQ(seen[3], -1);
    progress.advance(100);
    EXPECT_EQ(arrived(seen[3]), 100);
    settle();
    EXPECT_FALSE(endSeen) << "every row is there, but the producer has not said it is done";
    progress.finish(true);
    endReader.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_TRUE(endSeen);
    EXPECT_FALSE(progress.damaged());
}

// A producer that stops early lets every reader through with the rows there are.
TEST(RowProgress, AProducerThatStopsEarlyReleasesEveryReader)
{
    RowProgress progress(50);
    std::vector<std::atomic<int>> seen(3);
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        seen[std::size_t(i)] = -1;
        readers.emplace_back([&, i] { seen[std::size_t(i)] = progress.waitForRows(20 + 15 * i); });
    }
    progress.advance(12);
    progress.finish(false);
    for (std::thread& reader : readers)
        reader.join();
    for (const std::atomic<int>& rows : seen)
        EXPECT_EQ(rows, 12);
    EXPECT_TRUE(progress.damaged());
    EXPECT_EQ(progress.waitForRows(50), 12);
    progress.waitUntilFinished();
}

}  // namespace
