/*
 * Builds the text of a support report by appending to one QString that the caller owns. Each
 * append call writes straight into that shared text, so the order of the calls is the order of the
 * sections. Application lists are merged, sorted by name and walked recursively, each application
 * followed by its dependency groups; extension groups are split by whether their type is 0. The
 * static helpers for sorted paths and for the tree take the target text as a parameter, and the
 * append calls pass the shared one in.
 */
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/TreeSeparatorReport.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"

#include <QtCore/QCollator>

#include <algorithm>
#include <vector>

namespace purgo {

namespace {

/// The reader's collation; the C locale (no language set) collates as English, so that the
/// report sorts names as a reader would, not by code point (as the tree's node blocks do).
QCollator reportCollator(Qt::CaseSensitivity sensitivity)
{
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setCaseSensitivity(sensitivity);
    return collator;
}

// The result points into the caller's list, so it holds while that list is alive and unchanged. If
// several groups have type 0 the first one wins; without one the result is null, and both callers
// test for it.
const ReportExtensionGroup *startupProgramsGroup(const QList<ReportExtensionGroup> &groups)
{
    for (const ReportExtensionGroup &group : groups)
        if (group.type == 0)
            return &group;
    return nullptr;
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString TreeSeparatorReport::longTimestamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when, QLocale::LongFormat);
}

QString TreeSeparatorReport::authorizationDBErrorText()
{
    return QStringLiteral("An error occurred while retrieving the contents of AuthorizationDB");
}

void TreeSeparatorReport::appendGlobalInfo(const ReportGeneralInfo &info)
{
    m_text += info.applicationLine + QLatin1Char('\n');
    m_text += QStringLiteral("Path: ") + info.bundlePath + QLatin1Char('\n');
    m_text += QStringLiteral("Creation date: ") + info.creationDate + QLatin1Char('\n');
    m_text += QStringLiteral("OS ") + info.osVersion + QStringLiteral(" (") + info.architecture + QStringLiteral(")\n");
    m_text += QStringLiteral("FDA: ") + (info.fullDiskAccess ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('\n');
    m_text += QStringLiteral("KB v") + info.knowledgeBaseVersion + QLatin1Char('\n');
    m_text += QStringLiteral("App History: ");
    for (const QString &version : info.launchedVersions)
        m_text += version + QStringLiteral("; ");
    m_text += QLatin1Char('\n');
    // Without a startup group both counts stay 0 and their lines are still written, so the block
    // keeps the same shape.
    qint64 startupPrograms = 0;
    qint64 enabled = 0;
    if (const ReportExtensionGroup *group = startupProgramsGroup(info.extensionGroups)) {
        startupPrograms = group->items.size();
        enabled = std::count_if(group->items.begin(), group->items.end(), [](const ReportExtensionItem &item) { return item.enabled; });
    }
    m_text += QStringLiteral("Startup Programs: ") + number(startupPrograms) + QLatin1Char('\n');
    m_text += QStringLiteral("Enabled Startup Programs: ") + number(enabled) + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendApplicationsInfo(const AppsListPtr &applications)
{
    m_text += QStringLiteral("   === Applications ===\n\n");
    appendModelContentOfAppsList(applications);
}

void TreeSeparatorReport::appendRemainsInfo(const AppsListPtr &leftovers)
{
    m_text += QStringLiteral("   === Remains ===\n\n");
    appendModelContentOfAppsList(leftovers);
}

void TreeSeparatorReport::appendExtensionsInfo(const QList<ReportExtensionGroup> &groups)
{
    m_text += QStringLiteral("   === Extensions ===\n\n");
    appendModelContentOfExtensions(groups);
}

void TreeSeparatorReport::appendModelContentOfAppsList(const AppsListPtr &list)
{
    QList<AppsContainerPtr> visible = list ? list->getAppsWithSort(-1) : QList<AppsContainerPtr>();
    const QList<AppsContainerPtr> hidden = list ? list->getNotVisibleApps() : QList<AppsContainerPtr>();
    // These two counts are taken before null entries are dropped, so the total written below can
    // differ from their sum. A null list gives 0 for both.
    m_text += QStringLiteral("Count of visible apps ") + number(list ? list->countOfApps() : 0) + QLatin1Char('\n');
    m_text += QStringLiteral("Count of not visible apps ") + number(hidden.size()) + QLatin1Char('\n');
    QList<AppsContainerPtr> items = visible + hidden;
    // The comparator below dereferences both sides, so null entries have to be gone before the
    // sort.
    items.removeAll(nullptr);
    const QCollator collator = reportCollator(Qt::CaseInsensitive);
    // Names that compare equal with case aside keep their order from the joined list, visible
    // before hidden: a visible "notes" stays ahead of a hidden "Notes".
    std::stable_sort(items.begin(), items.end(), [&collator](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        return collator.compare(a->displayName(), b->displayName()) < 0;
    });
    if (items.isEmpty()) {
        m_text += QStringLiteral("For some reason the list of original items is empty.");
        if (list)
            items = list->getAppsWithSortAll(-1);
        // The fallback list is filtered like the first one. It is written in the order the list
        // returns, as the sort has already run.
        items.removeAll(nullptr);
    }
    m_text += QStringLiteral("Total count of apps ") + number(items.size()) + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
    for (const AppsContainerPtr &item : std::as_const(items))
        appendModelContentOfApp(item);
}

// Calls itself for the children of a group container, so nested groups print inside their parent's
// markers. The opening line of a single item named Notes with the identifier X reads = "Notes"
// [item, X]; a missing identifier leaves the place after the comma empty.
void TreeSeparatorReport::appendModelContentOfApp(const AppsContainerPtr &item)
{
    if (!item)
        return;
    const DomainIdentifierPtr &identifier = item->domainIdentifier();
    m_text += QStringLiteral("= \"") + item->displayName() + QStringLiteral("\" [")
              + (item->isGroupContainer() ? QStringLiteral("group") : QStringLiteral("item")) + QStringLiteral(", ")
              + (identifier ? identifier->uniqueIdentifier() : QString()) + QStringLiteral("]\n");
    appendModelContentOfAppDependecies(item->getDependencies());
    if (!item->isGroupContainer()) {
        m_text += QLatin1Char('\n');
        return;
    }
    m_text += QStringLiteral("\n >>> Sub Items >>\n");
    if (asGroupContainer(item)) {
        const std::int64_t count = item->displayCountOfChildren();
        // A child that is not an AppsContainer comes out of the cast as null, and the null test at
        // the top of this method passes over it.
        for (std::int64_t index = 0; index < count; ++index)
            appendModelContentOfApp(std::dynamic_pointer_cast<AppsContainer>(item->displayChildAtIndex(index)));
    }
    m_text += QStringLiteral(" <<<\n");
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendModelContentOfAppDependecies(const std::shared_ptr<AppDependenciesList> &dependencies)
{
    if (!dependencies)
        return;
    for (const QString &name : dependencies->buildOrderedNamesOfGroups()) {
        m_text += QStringLiteral("  -- ") + name + QStringLiteral(" --\n");
        const AppDependencyGroupPtr group = dependencies->getGroupWithName(name);
        // A name without a group still leaves its heading in the report, with no paths under it.
        if (!group)
            continue;
        QStringList paths;
        for (const AppDependencyItemPtr &item : group->buildCopyOfItemsArray())
            if (item)
                paths.append(item->getPathOfItem());
        // Plain QString order goes by code unit, not by language: "Zeta" comes before "alpha"
        // here, while printPathsInSet puts "alpha" first.
        std::sort(paths.begin(), paths.end());
        for (const QString &path : std::as_const(paths))
            m_text += path + QLatin1Char('\n');
    }
}

void TreeSeparatorReport::appendModelContentOfExtensionsWithOnlySPInfo(const QList<ReportExtensionGroup> &groups,
                                                                      bool onlyStartupPrograms)
{
    for (const ReportExtensionGroup &group : groups) {
        // Keeps a group when both sides agree. With the flag set, type 0 gives true against true
        // and is written, type 3 gives false against true and is skipped; with the flag clear the
        // two swap.
        if ((group.type == 0) != onlyStartupPrograms)
            continue;
        m_text += QStringLiteral(" -- ") + group.loggingName + QStringLiteral(" --\n");
        for (const ReportExtensionItem &item : group.items) {
            // An item with skip parameters gets a line break above it, which sets its longer block
            // apart from the one-line items.
            if (!item.skipParametersText.isEmpty())
                m_text += QLatin1Char('\n');
            m_text += item.displayName + QStringLiteral("; ") + item.bundleIdentifier + QStringLiteral("; ") + item.displayPath
                      + QStringLiteral(";\n");
            m_text += item.skipParametersText;
        }
        m_text += QLatin1Char('\n');
    }
}

void TreeSeparatorReport::appendDatailedStartupProgramsInfo(const QList<ReportExtensionGroup> &groups)
{
    appendModelContentOfExtensionsWithOnlySPInfo(groups, true);
}

void TreeSeparatorReport::appendModelContentOfExtensions(const QList<ReportExtensionGroup> &groups)
{
    appendModelContentOfExtensionsWithOnlySPInfo(groups, false);
}

void TreeSeparatorReport::appendSkipPaths(const QStringList &paths, const QStringList &andSkipUniqueIdentifiers)
{
    m_text += QStringLiteral(" === Skip Paths ===\n");
    for (const QString &path : paths)
        m_text += path + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
    m_text += QStringLiteral(" === Skip Unique Identifiers ===\n");
    for (const QString &identifier : andSkipUniqueIdentifiers)
        m_text += identifier + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendTreeSeparation(const BundleTreeNodePtr &root)
{
    m_text += QStringLiteral(" === Tree Separation ===\n");
    printInfoOfTree(root, m_text);
}

void TreeSeparatorReport::appendSystemPaths(const QStringList &paths)
{
    m_text += QStringLiteral(" === System Paths ===\n");
    printPathsInSet(paths, m_text);
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendPartlyNotSeparatedPaths(const QMap<QString, QStringList> &pathsByParent)
{
    m_text += QStringLiteral(" === Not Separated Paths #partly ===\n");
    // QMap iterates in ascending key order, so the parents come out sorted without a separate
    // step; the paths of each parent are sorted by printPathsInSet.
    for (auto it = pathsByParent.cbegin(); it != pathsByParent.cend(); ++it) {
        m_text += QStringLiteral("-> ") + it.key() + QLatin1Char('\n');
        printPathsInSet(it.value(), m_text);
        m_text += QLatin1Char('\n');
    }
}

void TreeSeparatorReport::appendFullyNotSeparatedPaths(const QStringList &paths)
{
    m_text += QStringLiteral(" === Not Separated Paths #fully ===\n");
    printPathsInSet(paths, m_text);
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendStatusHistory(const QStringList &lines)
{
    m_text += QStringLiteral(" === Status ===\n");
    for (const QString &line : lines)
        m_text += line + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendGroups(const QList<ReportGroupRecord> &groups)
{
    m_text += QStringLiteral(" === Created Groups ===\n");
    m_text += QLatin1Char('\n');
    for (const ReportGroupRecord &group : groups) {
        m_text += QStringLiteral("Group ") + group.uniqueIdentifier + QStringLiteral("\n bundles:\n");
        for (const auto &[path, bundleIdentifier] : group.bundles)
            m_text += QStringLiteral("  - ") + path + QLatin1Char(' ') + bundleIdentifier + QLatin1Char('\n');
        // The folder-combining paths are written under the folder's heading, so a record that has
        // such paths but no folder shows none of them.
        if (group.groupFolder) {
            m_text += QStringLiteral(" combined folder ") + *group.groupFolder + QStringLiteral(":\n");
            for (const QString &path : group.folderCombiningPaths)
                m_text += QStringLiteral("  - ") + path + QLatin1Char('\n');
        }
        if (!group.extraDependencies.isEmpty()) {
            m_text += QStringLiteral(" extra dependencies:\n");
            for (const QString &path : group.extraDependencies)
                m_text += QStringLiteral("  - ") + path + QLatin1Char('\n');
        }
        m_text += QLatin1Char('\n');
    }
}

void TreeSeparatorReport::appendLoginItems(const QList<ReportExtensionGroup> &groups)
{
    const ReportExtensionGroup *group = startupProgramsGroup(groups);
    if (!group)
        return;
    m_text += QLatin1Char('\n');
    m_text += QStringLiteral(" === Startup Programs ===\n");
    m_text += QLatin1Char('\n');
    for (const ReportExtensionItem &item : group->items) {
        // The marks build up from left to right: an enabled system launch agent with isDaemon set
        // reads "[enabled] System Daemon " followed by its path. isDaemon has no effect unless
        // isLaunchAgent is set as well.
        m_text += item.enabled ? QStringLiteral("[enabled] ") : QStringLiteral("[disabled] ");
        if (item.isSystem)
            m_text += QStringLiteral("System ");
        if (item.isLoginItem)
            m_text += QStringLiteral("Login Item ");
        if (item.isLaunchAgent)
            m_text += item.isDaemon ? QStringLiteral("Daemon ") : QStringLiteral("Launch Agent ");
        m_text += item.executablePath + QLatin1Char('\n');
    }
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendAuthorizationDBContent(const std::optional<QString> &output)
{
    m_text += QStringLiteral(" === AuthorizationDB Content ===\n\n");
    // An empty output counts as a failure just like a missing one, so the section has text in
    // either case.
    m_text += (output && !output->isEmpty() ? *output : authorizationDBErrorText()) + QLatin1Char('\n');
}

void TreeSeparatorReport::appendLocations(const QList<ReportScanLocation> &locations)
{
    m_text += QStringLiteral(" === Locations ===\n\n");
    // A location without a source shows a question mark, as in "/tmp/x [?]".
    for (const ReportScanLocation &location : locations)
        m_text += location.path + QStringLiteral(" [") + location.source.value_or(QStringLiteral("?")) + QStringLiteral("]\n");
    m_text += QLatin1Char('\n');
}

void TreeSeparatorReport::appendUserPreferences(const ReportPreferenceValues &values)
{
    m_text += QStringLiteral(" === User Preferences ===\n\n");
    // The order of this array is the order of the lines in the report.
    const std::pair<QString, bool> settings[] = {
        {QStringLiteral("Check removed applications for a complete cleanup"), values.monitorTrash},
        {QStringLiteral("Display System Applications"), values.unsafeUninstallMode},
        {QStringLiteral("Send anonymous usage data"), values.sendAnonymousUsageData},
        {QStringLiteral("Remove files permanently"), values.removeFilesPermanently},
        {QStringLiteral("Show the confirmation window after successful removal or update process"), values.showConfirmationAfterRemoval},
        {QStringLiteral("Remind me to clean up unused apps"), values.remindToCleanUpUnusedApps},
    };
    for (const auto &[title, state] : settings)
        m_text += buildPreferencesLog(title, state) + QLatin1Char('\n');
    m_text += QLatin1Char('\n');
}

QString TreeSeparatorReport::buildPreferencesLog(const QString &title, bool state)
{
    return title + (state ? QStringLiteral(" [\u2713]") : QStringLiteral(" [x]"));
}

void TreeSeparatorReport::printPathsInSet(const QStringList &paths, QString &text)
{
    // Sorts a copy, because the caller's list is const. The collator is case sensitive here,
    // unlike the one for application names, so paths that differ in case alone still get a defined
    // order.
    QStringList sorted = paths;
    const QCollator collator = reportCollator(Qt::CaseSensitive);
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    for (const QString &path : std::as_const(sorted))
        text += path + QLatin1Char('\n');
}

void TreeSeparatorReport::printInfoOfTree(const BundleTreeNodePtr &node, QString &text)
{
    // Depth first with a stack of its own: a tree as deep as an identifier is long must not
    // cost a frame per level.
    std::vector<BundleTreeNodePtr> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        // The local pointer keeps the node alive after it leaves the stack, which the reference to
        // its children below depends on. Moving out leaves a null in the vector until pop_back
        // removes it.
        const BundleTreeNodePtr current = std::move(pending.back());
        pending.pop_back();
        current->printInfoOfTreeIntoString(text);
        // The children come in the order of their names: the first on top of the stack.
        const std::vector<BundleTreeNodePtr> &children = current->getSubTrees();
        // Pushed in reverse: for children A and B, B goes in first and A on top, so A and its
        // whole subtree are written before B. Null children are dropped, since the loop
        // dereferences whatever it pops.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (*it)
                pending.push_back(*it);
    }
}

} // namespace purgo
