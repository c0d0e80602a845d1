// An installed application's own folder inside a folder of uncertain ownership: a maker's folder
// of several products holds one folder for each ("JetBrains/Writerside2024.3").

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/FolderEntryNames.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <map>

namespace purgo {

void DependenciesTreeSeparator::reportInstalledFoldersInsideUncertain(const platform::DispatchGroup &dispatchGroup) const
{
    // Each uncertain folder once, in path order whatever order the notes came in.
    std::map<QString, DepFileItemPtr> folders;
    for (const UncertainFiles &uncertain : m_uncertain) {
        for (const DepFileItemPtr &file : uncertain.files) {
            const FileItemPtr &fileItem = file ? file->getFileItem() : nullptr;
            if (fileItem && fileItem->isDir() && !fileItem->isPackage() && !fileItem->isBackup())
                folders.emplace(file->getPath(), file);
        }
    }
    const auto skipList = m_services.knowledgeBase->systemSkipList();
    std::map<QString, std::pair<DomainIdentifierPtr, DepItemSet>> owned; // by identifier
    for (const auto &[path, folder] : folders) {
        QStringList entries = folderEntryNames(path, false);
        std::sort(entries.begin(), entries.end());
        for (const QString &entry : entries) {
            // The application's name, a version after it or not, case and spaces aside.
            const QString name = NamePreparedForSeparators(nameWithoutTrailingVersion(entry)).alphanumericName();
            const DomainIdentifierPtr owner = name.size() < 4 ? nullptr : m_installedNames.byName.value(name);
            const QString at = QDir(path).filePath(entry);
            if (!owner || !QFileInfo(at).isDir() || QFileInfo(at).isSymLink())
                continue;
            const FileItemPtr fileItem = FileItem::createTreeForPath(at, skipList.get());
            if (!fileItem || !fileItem->isExist() || fileItem->isPackage())
                continue;
            auto &[domain, files] = owned[owner->uniqueIdentifier()];
            domain = owner;
            files.insert(DepFileItem::make(fileItem, folder->getGroupType()));
        }
    }
    for (const auto &[identifier, entry] : owned) {
        const BundleTreeNodePtr app = BundleTreeNode::GetTreeWithDomainIdentifier(entry.first, m_rootTreeElement, false);
        if (!app)
            continue;
        for (const DepFileItemPtr &file : entry.second)
            app->addReportMark(QStringLiteral("%1 named as the app in a folder of uncertain ownership").arg(file->getPath()), false);
        report(entry.second, entry.first, isSkipDomainIdentifier(entry.first) || app->hideInRemains() || app->hasSkippedApps(), dispatchGroup);
    }
}

} // namespace purgo
