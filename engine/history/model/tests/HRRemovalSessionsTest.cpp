// Removal sessions and file items: each status's derived values (a table), equality of the
// statuses that carry a value, who is told of a status change, the history's texts with their
// English defaults, and the session's fields.
#include "engine/history/model/HRRemovalSessions.h"
#include "engine/history/model/HRStringsLocalizable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace purgo {
namespace {

using Reason = HRRestorationNotAvailableReason;
using StatusError = HRRemovalLogStatusError;

TEST(HRRemovalLogStatusTest, DerivedValuesOfEveryStatus)
{
    struct Row
    {
        const char *name;
        HRRemovalLogStatus status;
        const char *text;
        bool hides;
        const char *statusColor;
        const char *sizeColor;
    };
    // Hiding the label does not follow from an empty text: the custom status has no text and still
    // shows its label. The two "not available" rows differ only in their reason and must look
    // alike. That case is also the one that changes the colour of the size, from tq_figma_text_5
    // to tq_figma_text_7.
    const Row rows[] = {
        {"undefined", HRRemovalLogStatus::undefined(), "", true, "tq_figma_text_7", "tq_figma_text_5"},
        {"canBeRestored", HRRemovalLogStatus::canBeRestored(), "", true, "tq_figma_text_7", "tq_figma_text_5"},
        {"restored", HRRemovalLogStatus::restored(), "Restored", false, "tq_figma_text_5", "tq_figma_text_5"},
        {"not available, source", HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable), "Not Restorable",
         false, "tq_figma_text_7", "tq_figma_text_7"},
        {"not available, permission", HRRemovalLogStatus::restorationNotAvailable(Reason::permissionDenied),
         "Not Restorable", false, "tq_figma_text_7", "tq_figma_text_7"},
        {"error", HRRemovalLogStatus::restorationCompletedWithError(StatusError::permissionDenied), "", true,
         "tq_figma_text_7", "tq_figma_text_5"},
        {"custom", HRRemovalLogStatus::customStatus(), "", false, "tq_figma_text_5", "tq_figma_text_5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Qt treats a null and an empty string as equal, so a status without text may return
        // either.
        EXPECT_EQ(row.status.statusText(), QString::fromUtf8(row.text));
        EXPECT_EQ(row.status.hidesStatusLabel(), row.hides);
        EXPECT_EQ(row.status.statusLabelColor(), QString::fromUtf8(row.statusColor));
        EXPECT_EQ(row.status.sizeLabelColor(), QString::fromUtf8(row.sizeColor));
    }
}

TEST(HRRemovalLogStatusTest, StatusesAreEqualByCaseAndCarriedValue)
{
    using S = HRRemovalLogStatus;
    EXPECT_EQ(S::restorationNotAvailable(Reason::sourceNotAvailable), S::restorationNotAvailable(Reason::sourceNotAvailable));
    EXPECT_NE(S::restorationNotAvailable(Reason::sourceNotAvailable), S::restorationNotAvailable(Reason::sourceHasIncorrectSize));
    // Both values are called permissionDenied but belong to different enums. Comparing the carried
    // value alone could make these two equal, so the case has to count too.
    EXPECT_NE(S::restorationCompletedWithError(StatusError::permissionDenied),
              S::restorationNotAvailable(Reason::permissionDenied));
    EXPECT_NE(S::restorationCompletedWithError(StatusError::permissionDenied),
              S::restorationCompletedWithError(StatusError::undefined));
    EXPECT_EQ(S::restored(), S::restored());
    EXPECT_NE(S::undefined(), S::canBeRestored());
    // A status that carries no reason answers with undefined, so callers can ask without checking
    // the case first.
    EXPECT_EQ(S::restored().reason(), Reason::undefined);
}

// Notes which item was reported and what its status was at that moment. The lists have no lock, so
// it suits tests that update from one thread; the threaded test below has its own atomic counter.
class CountingListener final : public HRLogItemListener
{
public:
    void logItemDidChangeStatus(const HRLogItemPtr &item) override
    {
        items.append(item);
        const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item);
        // Reading the status inside the call shows that the new value is stored before the
        // listener is told, and that an item can be queried from there.
        seen.append(file ? file->status() : HRRemovalLogStatus::undefined());
    }
    QList<HRLogItemPtr> items;
    QList<HRRemovalLogStatus> seen;
};

TEST(HRRemovalLogTest, UpdatingTellsTheListenerEveryTimeAndAPlainWriteDoesNot)
{
    // The item hands itself to its listener as a shared pointer, so it has to be owned by one from
    // the start.
    auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(QStringLiteral("/Users/ann/a.txt")),
                                                   QUrl::fromLocalFile(QStringLiteral("/Users/ann/.Trash/a.txt")), 42);
    EXPECT_EQ(item->status(), HRRemovalLogStatus::undefined());
    EXPECT_EQ(item->size(), 42u);
    EXPECT_EQ(item->listener(), nullptr);
    item->updateStatus(HRRemovalLogStatus::canBeRestored()); // nobody to tell
    EXPECT_EQ(item->status(), HRRemovalLogStatus::canBeRestored());

    auto listener = std::make_shared<CountingListener>();
    item->setListener(listener);
    item->updateStatus(HRRemovalLogStatus::restored());
    item->updateStatus(HRRemovalLogStatus::restored()); // unchanged: told again
    // The plain write changes the status silently. That is why two calls are counted after three
    // changes, and why canBeRestored is missing from the statuses seen.
    item->setStatus(HRRemovalLogStatus::canBeRestored());
    ASSERT_EQ(listener->items.size(), 2);
    EXPECT_EQ(listener->items.first(), item);
    EXPECT_EQ(listener->seen, (QList<HRRemovalLogStatus>{HRRemovalLogStatus::restored(), HRRemovalLogStatus::restored()}));

    // A listener that is gone is not called; it is held weakly.
    std::weak_ptr<CountingListener> weak = listener;
    // This was the last strong reference. Had the item kept one of its own, the weak pointer would
    // not expire.
    listener.reset();
    EXPECT_TRUE(weak.expired());
    // The listener is gone, but the status must still be stored.
    item->updateStatus(HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable));
    EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable));
}

TEST(HRRemovalLogTest, StatusesChangedOnSeveralThreadsAreAllReported)
{
    auto item = std::make_shared<HRRemovalLogImpl>(QUrl(), QUrl(), 0);
    class Counter final : public HRLogItemListener
    {
    public:
        // Called on whichever thread made the update, up to four at a time, hence the atomic
        // counter.
        void logItemDidChangeStatus(const HRLogItemPtr &) override { ++calls; }
        std::atomic<int> calls{0};
    };
    auto counter = std::make_shared<Counter>();
    item->setListener(counter);
    std::vector<std::thread> threads;
    // 4 threads with 500 updates each make 2000 calls. Even steps set canBeRestored and odd ones
    // restored, so the threads often write a status that another has just set; such updates are
    // reported too and not merged.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&item] {
            for (int i = 0; i < 500; ++i)
                item->updateStatus(i % 2 ? HRRemovalLogStatus::restored() : HRRemovalLogStatus::canBeRestored());
        });
    }
    // All threads must be joined before the count is read, and before the item they hold by
    // reference goes away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(counter->calls.load(), 2000);
}

TEST(HRRemovalLogSessionTest, KeepsWhatItWasMadeWith)
{
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1741940813, Qt::UTC);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/logs/a.log"));
    auto item = std::make_shared<HRRemovalLogImpl>(QUrl(), QUrl(), 1);
    // The 3 is the session's ID and the last argument the removal-only flag. The session takes
    // both as given and does not derive the flag from its logs.
    const HRRemovalLogSessionImpl session(date, file, {item}, 3, true);
    EXPECT_EQ(session.removalDate(), date);
    EXPECT_EQ(session.logsFileURL(), file);
    // The list compares shared pointers, so this asks for the very same item, not an equal one.
    EXPECT_EQ(session.logs(), QList<HRLogItemPtr>{item});
    EXPECT_EQ(session.uniqueID(), 3);
    EXPECT_TRUE(session.hasOnlyRemoval());
    EXPECT_TRUE(HRRemovalLogSessionImpl(date, file, {}, 0, false).logs().isEmpty());
}

TEST(HRStringsLocalizableTest, EnglishDefaultsWithLineFeedsDashesAndTheTrashName)
{
    // The texts are compared whole, line feeds and punctuation included, so any change to an
    // English default has to be made here as well.
    EXPECT_EQ(HRStringsLocalizable::windowTitle(), QStringLiteral("Removal History"));
    EXPECT_EQ(HRStringsLocalizable::windowSubtitleWith(QStringLiteral("Purgo")),
              QStringLiteral("The history of items removed by Purgo\nand which can be restored from the Trash."));
    // The path comes first on a line of its own, then the state, then what can be done. The dash
    // is an en dash; a plain hyphen would not match.
    EXPECT_EQ(HRStringsLocalizable::tooltipCellCannotSelectRestoredWithPath(QStringLiteral("/a")),
              QStringLiteral("/a\nFile is restored\nCannot select to restore \u2013 the file is restored"));
    EXPECT_EQ(HRStringsLocalizable::tooltipCellCannotSelectNotRestorableWithPath(QStringLiteral("/a")),
              QStringLiteral("/a\nFile is not restorable\nCannot select to restore \u2013 the file is not restorable"));
    EXPECT_EQ(HRStringsLocalizable::tooltipCellRestorableWithPath(QStringLiteral("/a")),
              QStringLiteral("/a\nFile is restorable\nSelect file to restore"));
    EXPECT_EQ(HRStringsLocalizable::cellTooltipCannotSelect(),
              QStringLiteral("Cannot select to restore \u2013 the files are restored or not restorable"));
    // One item takes the singular. The counts of restored files below have the same two forms,
    // where the verb changes as well: "1 file was", "3 files were".
    EXPECT_EQ(HRStringsLocalizable::buildGroupTitleFilesCount(1), QStringLiteral("1 item"));
    EXPECT_EQ(HRStringsLocalizable::buildGroupTitleFilesCount(23), QStringLiteral("23 items"));
    EXPECT_EQ(HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(3),
              QStringLiteral("3 files were restored successfully."));
    EXPECT_EQ(HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(1),
              QStringLiteral("1 file was restored successfully."));
    EXPECT_EQ(HRStringsLocalizable::informativeTextClearHistoryItemAlertWithLocalizedDate(QStringLiteral("14 March")),
              QStringLiteral("Are you sure you want to clear history for the date: 14 March?"));
    EXPECT_EQ(HRStringsLocalizable::tooltipRestoreForActionButton(), QStringLiteral("Restore a file from Trash"));
    // A separate text for another way of naming the Trash. In English the two read the same, so
    // both are checked on their own.
    EXPECT_EQ(HRStringsLocalizable::tooltipRestoreForActionButtonInappropriateTrashName(),
              QStringLiteral("Restore a file from Trash"));
    EXPECT_EQ(HRStringsLocalizable::showRestoredFileInFInderMenuItemTitle(), QStringLiteral("Show Restored File in Finder"));
    // Ends in three full stops, not in the single ellipsis character.
    EXPECT_EQ(HRStringsLocalizable::restoringFilesProgressStateString(), QStringLiteral("Restoring files..."));
}

} // namespace
} // namespace purgo
