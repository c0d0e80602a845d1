/*
 * Sorts the rows of an operation into groups for the review and words the title above them. One
 * grouping goes by kind of row, the other by whether a row is marked as removed. addItemsFrom
 * takes a snapshot and must run before addTo or buildPurposeViewData; it replaces the earlier
 * groups, so it can be called again when rows change. The title combines the snapshot's counts
 * with progress read live from the operation.
 */
#include "engine/removal-review/SelectedFilesGroups.h"

#include "engine/texts/SelectedFilesLocalizable.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcGroups, "purgo.removal.review.groups")

std::optional<QString> escapedFirstAppName(const QList<ReviewDisplayItemPtr> &items)
{
    // Gives a name only if the first row is an application whose name is already cached; an empty
    // list or another kind of row gives nullopt.
    const auto app = items.isEmpty() ? nullptr : std::dynamic_pointer_cast<RemoveDisplayAppItem>(items.first());
    if (!app || !app->getCachedName())
        return std::nullopt;
    return prepareString(*app->getCachedName());
}

} // namespace

void SelectedFilesGroupsByType::addItemsFrom(const OperationsDisplayInfoPtr &info)
{
    m_operationsInfo = info;
    const quint64 total = info ? info->calculateTotalSize() : 0;
    // A total of zero is stored as no size at all, so the view can tell it from a measured one.
    m_selectedSize = total == 0 ? std::nullopt : std::optional<quint64>(total);
    m_isSizeCalculated = info && info->isPossibleToRun();

    QList<ReviewDisplayItemPtr> uninstall, cleanUp, remains, extensions, startup, updates;
    if (info) {
        info->iterateItemsWithBlock([&](const ReviewDisplayItemPtr &item) {
            if (!item)
                return;
            const std::int32_t type = item->type();
            switch (type) {
            case ReviewDisplayItemType::Application: {
                const auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item);
                if (!app)
                    return;
                // The remove type is tested first: a row removed whole counts as an uninstall even
                // if it is also a leftover. Only the other rows are split into remains and
                // clean-up.
                if (app->removeType() == RemoveDisplayAppItemRemoveType::Whole)
                    uninstall.append(item);
                else if (app->cachedIsLeftover())
                    remains.append(item);
                else
                    cleanUp.append(item);
                return;
            }
            // File rows join no group, so they do not affect whether there is only one.
            case ReviewDisplayItemType::ApplicationFile:
                return;
            case ReviewDisplayItemType::Extension:
                extensions.append(item);
                return;
            case ReviewDisplayItemType::StartupItem:
                startup.append(item);
                return;
            case ReviewDisplayItemType::ApplicationUpdate:
                updates.append(item);
                return;
            default:
                // A kind of our own making that this grouping does not know: left out, not fatal.
                qCWarning(lcGroups) << "Review row of unknown kind" << type << "left out";
                return;
            }
        });
    }
    m_applicationsForUninstall = uninstall;
    m_applicationsForCleanUp = cleanUp;
    m_remains = remains;
    m_extensions = extensions;
    m_startupPrograms = startup;
    m_updateApps = updates;

    // Points at the members, so they have to be assigned before this. With three uninstalls and
    // nothing else, nonEmpty is 1 and those rows become the single group; one extension more makes
    // it 2, and oneGroupItems stays empty.
    const QList<const QList<ReviewDisplayItemPtr> *> all{&m_applicationsForUninstall, &m_applicationsForCleanUp, &m_remains,
                                                         &m_extensions, &m_startupPrograms, &m_updateApps};
    const QList<ReviewDisplayItemPtr> *single = nullptr;
    int nonEmpty = 0;
    for (const auto *list : all) {
        if (!list->isEmpty()) {
            ++nonEmpty;
            single = list;
        }
    }
    m_onlyOneGroup = nonEmpty == 1;
    m_oneGroupItems = m_onlyOneGroup ? *single : QList<ReviewDisplayItemPtr>();
}

void SelectedFilesGroupsByType::addTo(ReviewDisplayItemsContainer &container)
{
    // A lone group is added without a heading. This is also the only way update rows reach the
    // container, as the named groups below do not include them.
    if (m_onlyOneGroup) {
        container.addFileGroupItems(m_oneGroupItems);
        return;
    }
    container.addFileGroupWithName(SelectedFilesLocalizable::groupApplicationsUninstall(), m_applicationsForUninstall);
    container.addFileGroupWithName(SelectedFilesLocalizable::groupApplicationsCleanup(), m_applicationsForCleanUp);
    container.addFileGroupWithName(SelectedFilesLocalizable::groupExtensions(), m_extensions);
    container.addFileGroupWithName(SelectedFilesLocalizable::groupStartupPrograms(), m_startupPrograms);
    container.addFileGroupWithName(SelectedFilesLocalizable::groupRemains(), m_remains);
}

CustomPurposeViewData SelectedFilesGroupsByType::buildPurposeViewData()
{
    CustomPurposeViewData data;
    data.selectedSize = m_selectedSize;
    data.isSizeCalculated = m_isSizeCalculated;
    const bool started = m_operationsInfo && m_operationsInfo->isAlreadyUseRemove();
    const std::int64_t performed = m_operationsInfo ? m_operationsInfo->countPerformedOperations() : 0;
    const bool processing = m_operationsInfo && m_operationsInfo->isProcessing();
    data.purposeText = SelectedFilesLocalizable::dialogTitleWithAppsCountForUninstalling(
        m_applicationsForUninstall.size(), m_applicationsForCleanUp.size(), m_extensions.size(), m_startupPrograms.size(),
        m_updateApps.size(), m_remains.size(), escapedFirstAppName(m_applicationsForUninstall),
        escapedFirstAppName(m_applicationsForCleanUp), processing, performed, started);
    // Once every application of an uninstall is gone, the title says so: "Uninstalling" above
    // "Congratulations!" would tell of work still going on.
    const bool onlyUninstalls = !m_applicationsForUninstall.isEmpty() && m_applicationsForCleanUp.isEmpty() && m_extensions.isEmpty()
                                && m_startupPrograms.isEmpty() && m_updateApps.isEmpty() && m_remains.isEmpty();
    // started can be true only with an operation present, so the pointer needs no further check
    // here. Clean-ups, extensions or any other group beside the uninstalls keep the general title.
    if (onlyUninstalls && started && !processing && m_operationsInfo->isAllOperationsPermormedSuccessfuly()) {
        const std::optional<QString> name = escapedFirstAppName(m_applicationsForUninstall);
        // The name is used for exactly one application with a cached name. Two applications, or
        // one without a name, get the wording with a count.
        data.purposeText = m_applicationsForUninstall.size() == 1 && name
                               ? SelectedFilesLocalizable::uninstalledAppWithName(*name)
                               : SelectedFilesLocalizable::uninstalledAppsWithCount(m_applicationsForUninstall.size());
    }
    return data;
}

// Takes every non-null row whatever its kind, file rows included. The status is read once here, so
// rows removed later move over only at the next call.
void SelectedFilesGroupsByRemoveStatus::addItemsFrom(const OperationsDisplayInfoPtr &info)
{
    QList<ReviewDisplayItemPtr> removed, notRemoved;
    if (info) {
        info->iterateItemsWithBlock([&](const ReviewDisplayItemPtr &item) {
            if (item)
                (item->isMarkedAsRemoved() ? removed : notRemoved).append(item);
        });
    }
    m_removedItems = removed;
    m_notRemovedItems = notRemoved;
}

void SelectedFilesGroupsByRemoveStatus::addTo(ReviewDisplayItemsContainer &container)
{
    // What could not be removed comes first, ahead of the rows already gone.
    container.addFileGroupWithName(notRemovedItemsGroupName, m_notRemovedItems);
    container.addFileGroupWithName(removedItemsGroupName, m_removedItems);
}

} // namespace purgo
