/*
 * Runs the steps of one dependency search against a separator in a fixed order: the knowledge
 * base's domains, the search rules, the aliases, the records left unused, and a second try for
 * what found no place. Each step is announced through the status service. Links from the Desktop
 * and links met by the application search end in the same placing function, which chooses between
 * an application's domain and the general placement. No state is kept here; it lives in the
 * separator and its knowledge base.
 */
#include "engine/leftovers-separation/DepSource.h"

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "foundation/utilities/UrlExtensions.h"

#include <QtCore/QDir>

namespace purgo {

void DepSource::FindAllDependenciesForSeparator(const std::shared_ptr<DependenciesTreeSeparator> &separator)
{
    if (!separator)
        return;
    DependenciesTreeSeparator &engine = *separator;
    const auto &kb = engine.services().knowledgeBase;
    const auto status = [&engine](const QString &text) { engine.services().updateStatus(text); };

    status(QStringLiteral("Prepare info for new separation..."));
    kb->prepareForNewSeparation();
    status(QStringLiteral("Create domains for new separation..."));
    kb->createDomainsForSeparator(engine);
    status(QStringLiteral("Prepare separators for new separation..."));
    engine.prepareForStartFindAllDependenciesFiles();
    status(QStringLiteral("Start separation..."));
    // The rules run side by side and reach the engine one call at a time through the knowledge
    // base's locking proxy; the call returns when every rule has finished.
    kb->findDependenciesForSeparator(separator, [](const SearchRule &) { return true; });
    status(QStringLiteral("Start add desktop aliases..."));
    addDesktopAliasesForSeparator(engine);
    status(QStringLiteral("Start add aliases..."));
    addAliasesForSeparator(engine);
    status(QStringLiteral("Add unused records to domains..."));
    // Comes after the rules and the aliases, so that what counts as unused is settled when it
    // runs.
    kb->addNotUsedRecordsToSeparator(&engine);
    status(QStringLiteral("Try reseparate some items..."));
    engine.tryReseparateUnusedItems();
}

void DepSource::addDesktopAliasesForSeparator(DependenciesTreeSeparator &separator)
{
    const QString home = separator.services().homeDirectory;
    // With an empty home the path below would become "/Desktop" at the root of the disk.
    if (home.isEmpty())
        return;
    const QDir desktop(home + QStringLiteral("/Desktop"));
    if (!desktop.exists() || !desktop.isReadable())
        return;
    // Links to nothing count as system entries for the listing; hidden ones are listed too.
    const QStringList entries =
        desktop.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        const QString path = desktop.filePath(name);
        // Ordinary files and folders on the Desktop are passed over, and folders are not entered.
        if (platform::FileSystem::isSymLink(path))
            addAliasWithPath(path, QUrl::fromLocalFile(path), separator);
    }
}

void DepSource::addAliasesForSeparator(DependenciesTreeSeparator &separator)
{
    // The enumeration works on a copy of the list and holds no lock here, so placing an item may
    // record further aliases. The recorded type is ignored, since the link is resolved afresh.
    separator.enumerateAliasesWithBlock([&separator](const QString &path, std::int32_t) {
        addAliasWithPath(path, QUrl::fromLocalFile(path), separator);
    });
}

void DepSource::addAliasWithPath(const QString &path, const QUrl &desktopItemURL, DependenciesTreeSeparator &separator)
{
    if (path.isEmpty())
        return;
    const std::optional<QUrl> target = UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(desktopItemURL);
    // The URL of a link to nothing still names the link itself: only another item resolves it.
    const bool resolved = target && target->isLocalFile() && target->toLocalFile() != path;
    DomainIdentifierPtr domain;
    QString targetPath;
    if (resolved) {
        targetPath = target->toLocalFile();
        const platform::BundlePtr bundle = platform::Bundle::atPath(targetPath);
        // A target without a bundle identifier leaves the domain null, and the link then goes to
        // the general placement, though in the group of resolved aliases.
        if (bundle && !bundle->bundleIdentifier().isEmpty())
            domain = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(targetPath);
    }
    const std::int32_t group = resolved ? DependenciesTreeSeparator::kAliasesGroup : DependenciesTreeSeparator::kBrokenAliasGroup;
    const auto skipList = separator.services().knowledgeBase->systemSkipList();
    const FileItemPtr aliasFile = FileItem::createTreeForPath(path, 0, skipList.get());
    // Without an item for the link itself nothing is placed, not even its target.
    if (!aliasFile)
        return;
    const DepFileItemPtr alias = DepFileItem::make(aliasFile, group);
    if (!domain) {
        (void)separator.addDepItem(alias);
        return;
    }
    (void)separator.addDepItem(alias, domain);
    // A domain is set only for a resolved link, so targetPath is filled here.
    if (const FileItemPtr targetFile = FileItem::createTreeForPath(targetPath, 0, skipList.get()))
        (void)separator.addDepItem(DepFileItem::make(targetFile, group), domain);
}

} // namespace purgo
