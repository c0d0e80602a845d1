/*
 * Sorts the requests of a batch into refused, unknown to the list, or ready, and builds the review
 * request from the ready ones. `addRequest` tests in a fixed order: duplicates, the system, this
 * program's own bundle, then the list. Accepted requests become entries that hold a list item or,
 * while the list scans, only a bundle path. The manager reads the refused paths and the flags to
 * decide whether to open, replace or close the panel.
 */
#include "engine/main-window-core/DragAndDropRemoveDialogInfo.h"

#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDropInfo, "purgo.main-window.dnd")

QString canonicalOrClean(const QString &path)
{
    // `canonicalFilePath` is empty when nothing exists at the path, so a missing item is compared
    // in its cleaned form: "/Applications/../System/x" becomes "/System/x". Both sides of a
    // comparison must go through here, or a symbolic link on one side would make equal places look
    // different.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

/// The identifier belongs to the system: by its separated tree, or, before the tree exists (a
/// scan runs), by the exclude list; a bundle under the root's "/System" is the system's too.
bool isSystemRequest(const DomainIdentifierPtr &identifier, const std::optional<QString> &path)
{
    if (identifier) {
        if (const auto separator = DependenciesTreeSeparator::GetInstance()) {
            // Once a tree exists, its answer replaces that of the exclude list; if it says no,
            // only the path test below is left.
            if (const BundleTreeNodePtr tree = separator->getTreeForDomainIdentifier(identifier)) {
                if (tree->isSystemBundleID())
                    return true;
            } else if (BundleExcludeList::GetInstance().isSystemDomainIdentifier(identifier)) {
                return true;
            }
        }
    }
    const QString systemFolder = platform::SystemRoot::resolve(QStringLiteral("/System"));
    return path && platform::SystemRoot::isInside(canonicalOrClean(*path), canonicalOrClean(systemFolder));
}

/// The path is this program's bundle, lies inside it or holds it.
bool touchesOwnBundle(const QString &path)
{
    const platform::BundlePtr own = platform::Bundle::mainBundle();
    if (!own || own->bundlePath().isEmpty() || path.isEmpty())
        return false;
    const QString ownPath = canonicalOrClean(own->bundlePath());
    const QString candidate = canonicalOrClean(path);
    return platform::SystemRoot::isInside(candidate, ownPath) || platform::SystemRoot::isInside(ownPath, candidate);
}

/// A path the review may remove without a list item: an application bundle inside the root.
bool isAcceptableSearchPath(const QString &path)
{
    const QString canonical = canonicalOrClean(path);
    return ApplicationDirectoryUtils::isApplicationAtPath(canonical)
        && platform::SystemRoot::isStrictlyInside(canonical, canonicalOrClean(platform::SystemRoot::root()));
}

} // namespace

DragAndDropRemoveDialogInfo::DragAndDropRemoveDialogInfo(std::shared_ptr<DragAndDropAppsList> appsList)
    : m_appsList(std::move(appsList))
{
}

void DragAndDropRemoveDialogInfo::addRequest(const AppRemoveRequest &request)
{
    if (m_requests.contains(request))
        return;
    // Recorded before the tests, so `requests` also gives refused and unknown requests, and a
    // refused one that is added again is not listed twice.
    m_requests.append(request);

    const std::optional<QString> urlPath =
        request.url() && request.url()->isLocalFile() ? std::optional<QString>(request.url()->toLocalFile()) : std::nullopt;
    AppsContainerPtr app;
    DomainIdentifierPtr identifier = request.domainIdentifier();
    if (identifier) {
        app = m_appsList->appByIdentifier(identifier);
    } else if (urlPath) {
        app = m_appsList->findAppItemByAppPath(*urlPath);
        identifier = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(*urlPath);
    }
    if ((identifier || urlPath) && isSystemRequest(identifier, urlPath)) {
        if (urlPath)
            m_systemPaths.append(*urlPath);
        return;
    }
    if (urlPath && touchesOwnBundle(*urlPath)) {
        m_ownPaths.append(*urlPath);
        return;
    }

    // During a scan the entry carries a bundle path and no list item. The path of the item's main
    // bundle, when there is one, replaces the URL's path, so the own-bundle test has to run again
    // on the result. A path that is no application is logged and dropped without joining the
    // refused paths.
    if (m_appsList->isScanning()) {
        std::optional<QString> searchPath = urlPath;
        if (app) {
            if (const auto bundle = app->getMainBundleDependencyItem())
                searchPath = bundle->getPath();
        }
        if (!searchPath)
            return;
        if (touchesOwnBundle(*searchPath)) {
            m_ownPaths.append(*searchPath);
            return;
        }
        if (!isAcceptableSearchPath(*searchPath)) {
            qCInfo(lcDropInfo) << "Not an application to remove:" << *searchPath;
            return;
        }
        appendEntry(request, DnDRequestInfo{.app = nullptr, .type = request.type(), .searchAppPath = searchPath});
        return;
    }
    // No entry is made here; the flag tells the manager that an open panel can't simply be
    // extended and the requests need the list's add operation.
    if (!app) {
        m_hasPathWithoutAppItem = true;
        return;
    }
    appendEntry(request, DnDRequestInfo{.app = app, .type = request.type(), .searchAppPath = std::nullopt});
}

void DragAndDropRemoveDialogInfo::appendEntry(const AppRemoveRequest &request, DnDRequestInfo entry)
{
    // The copy into `m_apps` must come before the move into `m_newApps`. `m_requestsWithAppItem`
    // takes path-only entries too, since the manager rebuilds the panel's contents from it.
    m_hasNewApp = true;
    m_apps.append(entry);
    m_newApps.append(std::move(entry));
    m_requestsWithAppItem.append(request);
}

void DragAndDropRemoveDialogInfo::resetNewApps()
{
    m_hasNewApp = false;
    m_newApps.clear();
}

QStringList DragAndDropRemoveDialogInfo::appPathsToFastRemove() const
{
    QStringList paths;
    for (const DnDRequestInfo &entry : m_apps) {
        if (entry.searchAppPath)
            paths.append(*entry.searchAppPath);
    }
    return paths;
}

ReviewRequestPtr DragAndDropRemoveDialogInfo::buildReviewRequestWithOnlyNewApps(bool onlyNewApps) const
{
    const QList<DnDRequestInfo> &entries = onlyNewApps ? m_newApps : m_apps;
    QList<ReviewRequestCustomSelectionDefinition> definitions;
    // A single path-only entry makes the whole result null: one listed application plus one path
    // taken during a scan give no review request, and the path is then found through
    // `appPathsToFastRemove`. Null is also the answer when no entry is left to define.
    for (const DnDRequestInfo &entry : entries) {
        if (entry.searchAppPath)
            return nullptr;
        if (!entry.app)
            continue;
        ReviewRequestCustomSelectionDefinition definition(entry.app);
        definition.withoutCommonFiles = m_withoutCommonFiles;
        definition.selectForReset = entry.type == AppRemoveRequestType::reset;
        definitions.append(std::move(definition));
    }
    if (definitions.isEmpty())
        return nullptr;
    auto info = std::make_shared<ReviewRequest>();
    info->addCustomSelectionsThatRepresentDefinitions(definitions);
    info->dragAndDrop = true;
    info->ignoringSelection = true;
    return info;
}

} // namespace purgo
