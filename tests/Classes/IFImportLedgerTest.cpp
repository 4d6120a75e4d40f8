#include "IFImportLedger.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Action = IFImportLedger::Action;

// One step of a session's end: the worker ending, or a host report (taken in or not).
enum class Step { WorkerEnds, Imported, NotImported };

struct OrderingCase {
    std::string name;
    int imports;               // files the worker hands to the host
    std::vector<Step> steps;   // in the order they arrive
    size_t endingStep;         // index of the step that ends the session
    Action ending;
};

void PrintTo(const OrderingCase& c, std::ostream* os)
{
    *os << c.name;
}


class ImportOrderings : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(ImportOrderings, EndTheSessionExactlyOnce)
{
    const OrderingCase& c = GetParam();
    IFImportLedger ledger;
    ledger.collectForDeletion(QStringLiteral("E1"));
    ledger.collectForDeletion(QStringLiteral("E2"));
    for (int i = 0; i < c.imports; ++i)
        ledger.importRequested();
    int endings = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Action action = c.steps[i] == Step::WorkerEnds ? ledger.workerFinished()
                                                              : ledger.importReported(c.steps[i] == Step::Imported);
        if (action != Action::Continue) {
            ++endings;
            EXPECT_EQ(i, c.endingStep);
            EXPECT_EQ(action, c.ending);
        }
    }
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(ledger.hasEnded());
    EXPECT_EQ(ledger.pendingImportCount(), 0);
    // Every normal end deletes the collected versions, whichever came last.
    EXPECT_EQ(ledger.versionsToDelete(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    // Nothing after the end ends it again, a late Cancel included.
    EXPECT_EQ(ledger.cancel(), Action::Continue);
    EXPECT_EQ(ledger.workerFinished(), Action::Continue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportOrderings,
    ::testing::Values(
        OrderingCase{"NothingImported", 0, {Step::WorkerEnds}, 0, Action::End},
        OrderingCase{"ReportsBeforeTheWorker", 2, {Step::Imported, Step::Imported, Step::WorkerEnds}, 2, Action::End},
        OrderingCase{"ReportsAfterTheWorker", 2, {Step::WorkerEnds, Step::Imported, Step::Imported}, 2, Action::End},
        OrderingCase{"OneReportEachSide", 2, {Step::Imported, Step::WorkerEnds, Step::Imported}, 2, Action::End},
        OrderingCase{"FailureBeforeTheWorkerOnlyCounts", 2, {Step::NotImported, Step::Imported, Step::WorkerEnds}, 2, Action::End},
        OrderingCase{"FailedLastImportAfterASavedOneKeepsIt", 2, {Step::WorkerEnds, Step::Imported, Step::NotImported}, 2,
                     Action::End},
        OrderingCase{"EveryImportFailedCancels", 2, {Step::WorkerEnds, Step::NotImported, Step::NotImported}, 2, Action::Cancel},
        OrderingCase{"EveryImportFailedBeforeTheWorkerCancels", 2, {Step::NotImported, Step::NotImported, Step::WorkerEnds}, 2,
                     Action::Cancel}),
    [](const auto& info) { return info.param.name; });

TEST(IFImportLedger, CountsFailuresAndSavedImages)
{
    IFImportLedger ledger;
    ledger.importRequested();
    ledger.imageFailed();  // an image that could not be written
    ledger.writtenInPlace(QStringLiteral("E3"));
    EXPECT_EQ(ledger.workerFinished(), Action::Continue);
    EXPECT_TRUE(ledger.deactivateOnLastImport());
    EXPECT_EQ(ledger.importReported(false), Action::End);  // the in-place file was saved: nothing is thrown away
    EXPECT_EQ(ledger.failureCount(), 2);
    EXPECT_EQ(ledger.savedCount(), 1);
}

TEST(IFImportLedger, NeverDeletesAVersionWrittenInPlace)
{
    IFImportLedger ledger;
    // A version collected twice (a content-library request, then Done), then written in place.
    for (const char* id : {"E1", "E2", "E1"})
        ledger.collectForDeletion(QString::fromLatin1(id));
    ledger.writtenInPlace(QStringLiteral("E2"));
    EXPECT_EQ(ledger.versionsToDelete(), QStringList{QStringLiteral("E1")});
}

TEST(IFImportLedger, ASessionWhoseOnlyWriteFailedIsCancelled)
{
    IFImportLedger ledger;
    ledger.imageFailed();
    EXPECT_EQ(ledger.workerFinished(), Action::Cancel);
}

TEST(IFImportLedger, CancelEndsOnceAndOnlyBeforeTheEnd)
{
    IFImportLedger ledger;
    EXPECT_EQ(ledger.cancel(), Action::Cancel);
    EXPECT_EQ(ledger.cancel(), Action::Continue);
    EXPECT_EQ(ledger.workerFinished(), Action::Continue);

    IFImportLedger ended;
    EXPECT_EQ(ended.workerFinished(), Action::End);
    EXPECT_EQ(ended.cancel(), Action::Continue);
}

}  // namespace
