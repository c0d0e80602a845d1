/*
 * Turns a scanner that reports through callbacks into a list that can be read once a refresh is
 * done. A refresh queues one operation that swaps in an empty list and a new scanner, and one that
 * starts it; reports return through the delegate group, pass a scanner check and join the same
 * queue. The queue gives the order, while the mutex covers reads from other threads. Operations
 * hold the group weakly, so queued work does not keep it alive.
 */
#include "engine/helper/startup/HelperGenericExtGroup.h"

#include "engine/extensions/scanners/StartupItems.h"

namespace purgo::helper {

namespace {

/// The scanners of the extension code report to a group of that code; this one passes every
/// report on to its helper group, which decides.
class ScannerDelegateGroup final : public extensions::GenericExtGroup
{
public:
    ScannerDelegateGroup(ExtGroupType type, const QString &contentPath,
                         std::weak_ptr<HelperGenericExtGroup> owner)
        : GenericExtGroup(type, contentPath)
        , m_owner(std::move(owner))
    {
    }

    void addItemFromScanner(const extensions::GenericExtItemPtr &item, const extensions::ExtScanner *scanner) override
    {
        if (const auto owner = m_owner.lock())
            owner->addItemFromScanner(item, scanner);
    }

private:
    // Weak because the helper group owns this object through m_delegate; a strong pointer back
    // would keep both alive for good.
    const std::weak_ptr<HelperGenericExtGroup> m_owner;
};

} // namespace

HelperGenericExtGroup::HelperGenericExtGroup(ExtGroupType type, QString contentPath)
    : m_type(type)
    , m_contentPath(std::move(contentPath))
    , m_internalSerialQ(std::make_unique<platform::OperationQueue>(1, QStringLiteral("HelperGenericExtGroup.internalSerialQ")))
{
}

HelperGenericExtGroup::~HelperGenericExtGroup() = default;

void HelperGenericExtGroup::attachDelegate()
{
    // Cannot move into the constructor: weak_from_this is empty until a shared pointer owns the
    // group.
    m_delegate = std::make_shared<ScannerDelegateGroup>(m_type, m_contentPath, weak_from_this());
}

void HelperGenericExtGroup::enqueue(std::function<void()> operation)
{
    m_internalSerialQ->addOperation(std::move(operation));
}

void HelperGenericExtGroup::clearContent()
{
    std::weak_ptr<HelperGenericExtGroup> weak = weak_from_this();
    enqueue([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Built before the lock is taken, since an override of buildScanner that called scanner()
        // or allItems() would block on the same mutex.
        std::shared_ptr<extensions::ExtScanner> scanner = self->buildScanner();
        std::lock_guard guard(self->m_lock);
        self->m_content.clear();
        self->m_scanner = std::move(scanner);
    });
}

void HelperGenericExtGroup::refreshWithCompletion(Completion completion)
{
    // Queued first, so the next operation finds this refresh's scanner. Two refreshes in a row run
    // as clear, start, clear, start, and what the first scanner reports after the second clear is
    // dropped.
    clearContent();
    std::weak_ptr<HelperGenericExtGroup> weak = weak_from_this();
    enqueue([weak, completion = std::move(completion)] {
        const auto self = weak.lock();
        if (!self)
            return;
        const std::shared_ptr<extensions::ExtScanner> scanner = self->scanner();
        const auto finished = [weak, completion] {
            if (!completion)
                return;
            // Queued, not called, so that it runs behind the items reported before the scan ended.
            if (const auto group = weak.lock())
                group->enqueue(completion);
        };
        // The base class builds no scanner; the completion must still come, and by the same way
        // through the queue.
        if (!scanner) {
            finished();
            return;
        }
        scanner->startScanWithDelegate(self->m_delegate, finished);
    });
}

std::vector<extensions::GenericExtItemPtr> HelperGenericExtGroup::allItems() const
{
    // The caller gets a copy, so it can walk the list while later operations change the content.
    std::lock_guard guard(m_lock);
    return m_content;
}

std::shared_ptr<extensions::ExtScanner> HelperGenericExtGroup::scanner() const
{
    std::lock_guard guard(m_lock);
    return m_scanner;
}

void HelperGenericExtGroup::addItem(const extensions::GenericExtItemPtr &item)
{
    // Reports wait in the queue, so an item may have been removed since it was found.
    if (!item || item->isRemoved())
        return;
    std::lock_guard guard(m_lock);
    m_content.push_back(item);
}

void HelperGenericExtGroup::addItem(const extensions::GenericExtItemPtr &item, Completion completion)
{
    std::weak_ptr<HelperGenericExtGroup> weak = weak_from_this();
    enqueue([weak, item, completion = std::move(completion)] {
        if (const auto self = weak.lock())
            self->addItem(item);
        // Runs even when the group is gone and the item was not added, unlike a refresh's
        // completion.
        if (completion)
            completion();
    });
}

void HelperGenericExtGroup::addItems(const std::vector<extensions::GenericExtItemPtr> &items, Completion completion)
{
    std::weak_ptr<HelperGenericExtGroup> weak = weak_from_this();
    // The operation has its own copy of the vector. The lock is taken per item, so a reader on
    // another thread may see only some of them.
    enqueue([weak, items, completion = std::move(completion)] {
        if (const auto self = weak.lock())
            for (const auto &item : items)
                self->addItem(item);
        if (completion)
            completion();
    });
}

void HelperGenericExtGroup::addItemFromScanner(const extensions::GenericExtItemPtr &item,
                                               const extensions::ExtScanner *scanner)
{
    {
        std::lock_guard guard(m_lock);
        // Null is refused outright: in a group without a scanner it would equal m_scanner and
        // pass.
        if (!scanner || scanner != m_scanner.get())
            return;
    }
    std::weak_ptr<HelperGenericExtGroup> weak = weak_from_this();
    enqueue([weak, item, scanner] {
        const auto self = weak.lock();
        if (!self)
            return;
        // A refresh queued meanwhile has replaced the scanner: its items are not of this scan.
        if (self->scanner().get() != scanner)
            return;
        self->addItem(item);
    });
}

void HelperGenericExtGroup::waitUntilIdle()
{
    m_internalSerialQ->waitUntilAllOperationsAreFinished();
}

// The base's single content path stays empty, as this group works on two folders.
HelperStartupItemsExtGroup::HelperStartupItemsExtGroup(ExtGroupType type, QString loginItemsPath,
                                                       QString lauchItemsPath)
    : HelperGenericExtGroup(type, QString())
    , m_loginItemsPath(std::move(loginItemsPath))
    , m_launchItemsPath(std::move(lauchItemsPath))
{
}

// Runs at every clearing. Each call must give a new object, because reports are matched to their
// refresh by the scanner's address.
std::shared_ptr<extensions::ExtScanner> HelperStartupItemsExtGroup::buildScanner()
{
    return extensions::ExtScannerStartupItems::make(nullptr, m_loginItemsPath, m_launchItemsPath);
}

} // namespace purgo::helper
