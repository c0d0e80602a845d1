/*
 * Searches for a named application in up to three stages and asks the main window to select the
 * first match. The workflow fills the test lists for a stage, makes that stage's performer and
 * passes itself as the data source, so the performer asks it about each candidate. The performer's
 * answer either ends the run or starts the next stage. Workflow and performer hold each other
 * while a stage runs, and the workflow lets go of the performer when the run ends.
 */
#include "engine/apps-list/AutoSelectByDmgSelection.h"

#include "engine/apps-list/AppsList.h"

#include <QtCore/QLoggingCategory>

#include <utility>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAutoSelect, "purgo.apps.autoselect")

QStringList lowerCased(const QStringList &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &value : values)
        out.append(value.toLower());
    return out;
}

/// Asks the main window to show `screen` and, once it is shown, to `select`; answers true in
/// any case (also without a window).
void showAndSelect(const AutoSelectByDmgInteractorPtr &interactor, ScreenState screen,
                   std::function<void(AutoSelectByDmgInteractorProtocol &)> select, const std::function<void(bool)> &completion)
{
    if (!interactor) {
        qCInfo(lcAutoSelect) << "no main window to select in";
        completion(true);
        return;
    }
    // The callback owns the interactor, which keeps it alive until the window answers.
    interactor->showScreen(screen, [interactor, select = std::move(select), completion](bool shown) {
        if (shown)
            select(*interactor);
        // A match whose screen could not be shown still counts as found, so no later stage runs.
        completion(true);
    });
}

} // namespace

// ---- AutoSelectByDmgForApps

AutoSelectByDmgForApps::AutoSelectByDmgForApps(ScreenState screenState, std::shared_ptr<AppsList> list,
                                               std::shared_ptr<AutoSelectByDmgDataSource> dataSource, AutoSelectByDmgInteractorPtr interactor)
    : m_screenState(screenState)
    , m_list(std::move(list))
    , m_dataSource(std::move(dataSource))
    , m_interactor(std::move(interactor))
{
}

AppsContainerPtr AutoSelectByDmgForApps::findItem() const
{
    if (!m_list || !m_dataSource || (m_screenState != ScreenStateApplications && m_screenState != ScreenStateRemains))
        return nullptr;
    // Entries come off the end, and a group's members go on top, so they are tested before the
    // entries that precede the group. For a list of Alpha, a group with members One and Two, and
    // Beta, the order is Beta, the group, Two, One, Alpha.
    QList<AppsContainerPtr> stack = m_list->getAppsWithSort(-1);
    while (!stack.isEmpty()) {
        const AppsContainerPtr item = stack.takeLast();
        if (!item)
            continue;
        // Leftovers skip the name test, so a leftover with a matching name but another identifier
        // is not taken.
        if (m_screenState == ScreenStateApplications && m_dataSource->testName(item->displayName()))
            return item;
        if (m_dataSource->testDomainIdentifier(item->domainIdentifier()))
            return item;
        if (item->isGroupContainer()) {
            for (std::int64_t i = 0; i < item->displayCountOfChildren(); ++i)
                if (auto member = std::dynamic_pointer_cast<AppsContainer>(item->displayChildAtIndex(i)))
                    stack.append(member);
        }
    }
    return nullptr;
}

void AutoSelectByDmgForApps::perform(std::function<void(bool)> completion)
{
    const AppsContainerPtr item = findItem();
    if (!item) {
        completion(false);
        return;
    }
    qCInfo(lcAutoSelect).noquote() << "selecting" << item->domainIdentifier()->uniqueIdentifier() << "on screen" << m_screenState;
    showAndSelect(m_interactor, m_screenState, [item](AutoSelectByDmgInteractorProtocol &window) { window.selectApp(item); }, completion);
}

// ---- AutoSelectByDmgForExtensions

AutoSelectByDmgForExtensions::AutoSelectByDmgForExtensions(ExtManagerProtocolPtr groups, std::shared_ptr<AutoSelectByDmgDataSource> dataSource,
                                                           AutoSelectByDmgInteractorPtr interactor)
    : m_groups(std::move(groups))
    , m_dataSource(std::move(dataSource))
    , m_interactor(std::move(interactor))
{
}

void AutoSelectByDmgForExtensions::perform(std::function<void(bool)> completion)
{
    ExtItemProtocolPtr result;
    if (m_groups && m_dataSource) {
        for (const ExtGroupProtocolPtr &group : m_groups->extGroups()) {
            if (!group)
                continue;
            for (const ExtItemProtocolPtr &item : group->filteredItems()) {
                if (!item)
                    continue;
                const std::optional<QString> name = item->name();
                const std::optional<QString> bundleId = item->bundleID();
                if ((name && m_dataSource->testName(*name)) || (bundleId && m_dataSource->testBundleId(*bundleId))) {
                    result = item;
                    break;
                }
            }
            if (result)
                break;
        }
    }
    // A match without a group counts as not found, and the workflow moves on to the leftovers.
    if (!result || !result->extGroup()) {
        completion(false);
        return;
    }
    showAndSelect(m_interactor, ScreenStateExtensions,
                  [result](AutoSelectByDmgInteractorProtocol &window) { window.selectExtensionItem(result); }, completion);
}

// ---- AutoSelectByDmgSelectionWorkflow

AutoSelectByDmgSelectionWorkflow::AutoSelectByDmgSelectionWorkflow(Private, QString appName,
                                                                   std::optional<AutoSelectByDmgConfigData::SelectionInfo> config,
                                                                   AutoSelectByDmgSelectionContext context)
    : m_appName(std::move(appName))
    , m_config(std::move(config))
    , m_context(std::move(context))
{
}

std::shared_ptr<AutoSelectByDmgSelectionWorkflow> AutoSelectByDmgSelectionWorkflow::make(
    QString appName, std::optional<AutoSelectByDmgConfigData::SelectionInfo> config, AutoSelectByDmgSelectionContext context)
{
    return std::make_shared<AutoSelectByDmgSelectionWorkflow>(Private(), std::move(appName), std::move(config), std::move(context));
}

// A stage's own entry replaces the common one as a whole; the two are not merged. With "c" holding
// the name "Photo Tool" and "r" holding only the bundle identifier "com.acme.phototool", the
// applications stage tests the name "photo tool", while the leftovers stage has an empty name list
// and one identifier.
void AutoSelectByDmgSelectionWorkflow::prepareTests(Stage stage)
{
    std::optional<AutoSelectByDmgConfigData::SelectionStageInfo> info;
    if (m_config) {
        switch (stage) {
        case Stage::apps: info = m_config->a; break;
        case Stage::extensions: info = m_config->e; break;
        case Stage::remains: info = m_config->r; break;
        }
        if (!info)
            info = m_config->c;
    }
    if (info) {
        m_bundleIdsToTest = lowerCased(info->b.value_or(QStringList()));
        m_namesToTest = lowerCased(info->n.value_or(QStringList()));
    } else {
        // Without an entry for the stage or a common one, the application name serves as both:
        // "Photo Tool" is looked for as the name and as the bundle identifier "photo tool".
        m_bundleIdsToTest = QStringList{m_appName.toLower()};
        m_namesToTest = QStringList{m_appName.toLower()};
    }
    // This list is appended to, unlike the two above, so the previous stage's identifiers must go
    // first. Null results are left out, which lets testDomainIdentifier use each candidate
    // unchecked.
    m_domainIdsToTest.clear();
    for (const QString &bundleId : std::as_const(m_bundleIdsToTest))
        if (DomainIdentifierPtr identifier = DomainBundleIdentifier::make(bundleId))
            m_domainIdsToTest.append(std::move(identifier));
}

// Applications and leftovers share one performer class, told apart by screen and list. A missing
// list or group source becomes null, which the performer answers as not found. shared_from_this
// needs the workflow to be owned by a shared_ptr, as make arranges.
std::unique_ptr<AutoSelectByDmgSelectionPerformer> AutoSelectByDmgSelectionWorkflow::makePerformer(Stage stage)
{
    const AutoSelectByDmgInteractorPtr interactor = m_context.makeInteractor ? m_context.makeInteractor() : nullptr;
    switch (stage) {
    case Stage::apps:
        return std::make_unique<AutoSelectByDmgForApps>(ScreenStateApplications, m_context.applications ? m_context.applications() : nullptr,
                                                        shared_from_this(), interactor);
    case Stage::extensions:
        return std::make_unique<AutoSelectByDmgForExtensions>(m_context.extensionGroups ? m_context.extensionGroups() : nullptr,
                                                              shared_from_this(), interactor);
    case Stage::remains:
        return std::make_unique<AutoSelectByDmgForApps>(ScreenStateRemains, m_context.leftovers ? m_context.leftovers() : nullptr,
                                                        shared_from_this(), interactor);
    }
    return nullptr;
}

void AutoSelectByDmgSelectionWorkflow::start(std::function<void(bool)> completion)
{
    runStage(Stage::apps, std::move(completion));
}

// Runs one stage and, from inside its answer, the next. The tests must be prepared before the
// performer searches, because its questions are answered from those lists.
void AutoSelectByDmgSelectionWorkflow::runStage(Stage stage, std::function<void(bool)> completion)
{
    prepareTests(stage);
    const std::shared_ptr<AutoSelectByDmgSelectionPerformer> performer = makePerformer(stage);
    m_performer = performer;
    if (!performer) {
        completion(false); // Not reached: every stage has a performer.
        return;
    }
    // The answer keeps its performer alive: the next stage replaces `m_performer` from inside it.
    performer->perform([self = shared_from_this(), performer, stage, completion = std::move(completion)](bool found) {
        if (found) {
            self->m_performer.reset(); // It holds the workflow as its data source.
            completion(true);
            return;
        }
        // A stage that finds nothing passes completion on instead of calling it, so the caller
        // hears false only after the leftovers.
        switch (stage) {
        case Stage::apps: self->runStage(Stage::extensions, completion); return;
        case Stage::extensions: self->runStage(Stage::remains, completion); return;
        case Stage::remains:
            self->m_performer.reset();
            completion(false);
            return;
        }
    });
}

// Whole names are compared, ignoring case: "PHOTO TOOL" matches "photo tool", but "Photo Tool 2"
// does not. The list is lower-cased already, so only the argument is converted.
bool AutoSelectByDmgSelectionWorkflow::testName(const QString &name) const
{
    return m_namesToTest.contains(name.toLower());
}

bool AutoSelectByDmgSelectionWorkflow::testBundleId(const QString &bundleId) const
{
    return m_bundleIdsToTest.contains(bundleId.toLower());
}

// Compares unique identifiers, not pointers, because the candidates are separate objects made from
// the bundle identifiers in prepareTests.
bool AutoSelectByDmgSelectionWorkflow::testDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    if (!identifier)
        return false;
    for (const DomainIdentifierPtr &candidate : m_domainIdsToTest)
        if (candidate->uniqueIdentifier() == identifier->uniqueIdentifier())
            return true;
    return false;
}

} // namespace purgo
