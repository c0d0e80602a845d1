/*
 * Checks what items and callers get from the shared workers, with and without an installed one. A
 * small file item forwards its removal to the shared file remover, and a recording listener keeps
 * each outcome for the checks. The slots are process-wide, so a test that depends on an empty one
 * clears it first. The login-item test also has to run the event loop, because its answers are
 * queued.
 */
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class File final : public UnifiedRemoveFileItem
{
public:
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override
    {
        // shared_from_this gives a pointer to the virtual base, from which only a dynamic cast can
        // reach the file item. The item must be owned by a shared_ptr, or shared_from_this throws.
        UnifiedFileRemover::GetInstance()->removeItem(
            std::dynamic_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()), listener);
    }
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    QSet<QString> unifiedRemoveItemPaths() const override { return {QStringLiteral("/x")}; }
    QString getUnifiedRemoveFileItemPath() const override { return QStringLiteral("/x"); }
};

class Listener final : public UnifiedRemoveItemListener
{
public:
    bool isNeedRemoveToTrash() const override { return true; }
    void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool completed, const std::optional<platform::Error> &error) override
    {
        outcomes.append({item.get(), completed, error});
    }
    struct Outcome
    {
        // Kept for comparing identity only; it does not keep the item alive, so the test must hold
        // the item itself.
        UnifiedRemoveItem *item;
        bool completed;
        std::optional<platform::Error> error;
    };
    QList<Outcome> outcomes;
};

class CountingFileRemover final : public UnifiedFileRemover
{
public:
    void removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) override
    {
        ++calls;
        listener->onUnifiedItem(item, true, std::nullopt);
    }
    int calls = 0;
};

TEST(UnifiedRemoveWorkers, WithoutAnInstalledFileRemoverAnItemFailsAtOnceAndIsNotRemoved)
{
    UnifiedFileRemover::setShared(nullptr);
    auto item = std::make_shared<File>();
    auto listener = std::make_shared<Listener>();
    item->removeItemWithListener(listener);
    // Stops the test here when no outcome came, as the checks below index the first entry.
    ASSERT_EQ(listener->outcomes.size(), 1);
    EXPECT_EQ(listener->outcomes[0].item, item.get());
    EXPECT_FALSE(listener->outcomes[0].completed);
    ASSERT_TRUE(listener->outcomes[0].error.has_value());
    EXPECT_EQ(listener->outcomes[0].error->code(), int(platform::Error::Unsupported));
}

TEST(UnifiedRemoveWorkers, TheInstalledFileRemoverDoesTheWork)
{
    auto remover = std::make_shared<CountingFileRemover>();
    UnifiedFileRemover::setShared(remover);
    auto item = std::make_shared<File>();
    auto listener = std::make_shared<Listener>();
    item->removeItemWithListener(listener);
    EXPECT_EQ(remover->calls, 1);
    ASSERT_EQ(listener->outcomes.size(), 1);
    EXPECT_TRUE(listener->outcomes[0].completed);
    // Empties the slot again, so that later users of the shared remover do not reach this counting
    // one.
    UnifiedFileRemover::setShared(nullptr);
}

TEST(UnifiedRemoveWorkers, WithoutAnInstalledLoginItemRemoverTheCompletionSaysNoOnTheMainQueue)
{
    UnifiedLoginItemRemover::setShared(nullptr);
    std::optional<bool> removed;
    std::optional<bool> added;
    // A null item will do, because the fallback never looks at it.
    UnifiedLoginItemRemover::GetInstance()->removeItem(nullptr, [&](bool ok) { removed = ok; });
    UnifiedLoginItemRemover::GetInstance()->addItem(nullptr, [&](bool ok) { added = ok; });
    EXPECT_FALSE(removed.has_value()) << "the answer comes later, on the main queue";
    // The queued completions need this thread to process events. The loop ends once both have
    // answered, or after 5000 ms so that a lost answer cannot hang the run.
    QDeadlineTimer deadline(5000);
    while ((!removed || !added) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // An empty optional does not equal false, so a completion that never ran fails here too.
    EXPECT_EQ(removed, false);
    EXPECT_EQ(added, false);
}

TEST(UnifiedRemoveWorkers, DockIconRemoverReportsNothing)
{
    class Icon final : public UnifiedRemoveDocIconItem
    {
    public:
        void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
        void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
        QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
        QString getUnifiedRemoveDocIconItemAppPath() const override { return QStringLiteral("/Applications/A.app"); }
    };
    auto listener = std::make_shared<Listener>();
    UnifiedDocIconRemover::GetInstance()->removeItem(std::make_shared<Icon>(), listener);
    EXPECT_TRUE(listener->outcomes.isEmpty());
}

} // namespace
} // namespace purgo
