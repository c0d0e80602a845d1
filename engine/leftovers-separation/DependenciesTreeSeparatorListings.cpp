// The folders whose entries a results' rule looks into, read side by side in the background
// while the separation goes on, rather than one by one in the middle of its walk over the tree.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/FolderEntryNames.h"
#include "engine/files/internal/ParallelTasks.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QSet>

#include <functional>
#include <vector>

namespace purgo {

namespace {

/// The shown entries of a folder with two dots and no space in their names.
QStringList identifierShapedEntriesOf(const QString &path)
{
    return folderEntryNames(path, false, [](QByteArrayView bytes) { return bytes.count('.') >= 2 && !bytes.contains(' '); });
}

} // namespace

void DependenciesTreeSeparator::readFolderEntriesAhead()
{
    // Every folder on a node that was placed by a name: those are the ones a rule reads (a folder
    // of the application's holding another identifier's). Only the names that can be an
    // identifier are kept: shown, with two dots and no space. A folder placed later is read when
    // asked.
    auto paths = std::make_shared<std::vector<QString>>();
    QSet<QString> seen;
    const std::function<void(const BundleTreeNodePtr &)> collect = [&](const BundleTreeNodePtr &node) {
        for (const DepFileItemPtr &item : node->getDependencies()) {
            const std::int32_t separator = item ? item->getCurrentSeparatorType() : 0;
            if (!item || !item->getFileItem() || !item->getFileItem()->isDir()
                || (separator != NameSeparatorType::FullName && separator != NameSeparatorType::PartName))
                continue;
            const QString path = item->getPath();
            if (!seen.contains(path)) {
                seen.insert(path);
                paths->push_back(path);
            }
        }
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                collect(child);
        }
    };
    collect(m_rootTreeElement);
    using Entries = QHash<QString, QStringList>;
    auto read = std::make_shared<std::promise<std::shared_ptr<const Entries>>>();
    m_folderEntriesAhead = read->get_future().share();
    // On the pool, whose threads the program waits for before it ends.
    platform::DispatchQueue::global().async([paths, read] {
        std::vector<QStringList> entries(paths->size());
        internal::ParallelTasks::forEachIndex(paths->size(), 16, [&](std::size_t index) { entries[index] = identifierShapedEntriesOf((*paths)[index]); });
        auto byPath = std::make_shared<Entries>();
        byPath->reserve(qsizetype(paths->size()));
        for (std::size_t index = 0; index < paths->size(); ++index)
            byPath->insert((*paths)[index], std::move(entries[index]));
        read->set_value(std::move(byPath));
    });
}

void DependenciesTreeSeparator::dropFolderEntriesAhead()
{
    m_folderEntriesAhead = {};
}

QStringList DependenciesTreeSeparator::identifierShapedEntriesOfFolder(const QString &path) const
{
    const std::shared_ptr<const QHash<QString, QStringList>> ahead = m_folderEntriesAhead.valid() ? m_folderEntriesAhead.get() : nullptr;
    const auto found = ahead ? ahead->constFind(path) : QHash<QString, QStringList>::const_iterator();
    return !ahead || found == ahead->constEnd() ? identifierShapedEntriesOf(path) : *found;
}

} // namespace purgo
