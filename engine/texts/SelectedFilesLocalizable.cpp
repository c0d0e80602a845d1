// The members of SelectedFilesLocalizable that choose among its texts.
#include "engine/texts/SelectedFilesLocalizable.h"

#include "foundation/utilities/StringExtensions.h"

namespace purgo {

// The count has no effect in the fullyRemovedAtStart state, whose text takes no number.
QString SelectedFilesLocalizable::dialogTitleRemoveFromNotificationWithCount(qint64 count,
                                                                             RemoveFromNotificationDialogState state)
{
    switch (state) {
    case RemoveFromNotificationDialogState::fullyRemovedAtStart:
        return dialogTitleRemoveFromNotification_fullyRemovedAtStart();
    case RemoveFromNotificationDialogState::successfullyRemoved:
        return dialogTitleRemoveFromNotification_successfullyRemoved(count);
    case RemoveFromNotificationDialogState::other:
        return dialogTitleRemoveFromNotification_other(count);
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer; it is
    // treated like other.
    return dialogTitleRemoveFromNotification_other(count);
}

// The title follows from which counts are zero, and the order of the tests matters, since the
// first match returns. The last three parameters affect only a selection of nothing but
// applications to update. Counts are expected to be zero or more: the sums below compare totals to
// prove that the remaining counts are zero.
QString SelectedFilesLocalizable::dialogTitleWithAppsCountForUninstalling(
    qint64 appsCountForUninstalling, qint64 appsCountForCleanup, qint64 extensionsCount, qint64 startupPrograms,
    qint64 updateApps, qint64 remainsCount, const std::optional<QString> &firstAppNameForUninstall,
    const std::optional<QString> &firstAppNameForCleanup, bool inProgress, qint64 processedAppsCount,
    bool processHasStarted)
{
    const qint64 a = appsCountForUninstalling;
    const qint64 c = appsCountForCleanup;
    const qint64 s = startupPrograms;
    const qint64 u = updateApps;
    const qint64 r = remainsCount;
    // Leaves out both s and u, so the two tests below share it; with both above zero, the startup
    // title wins.
    const qint64 others = a + c + extensionsCount + r;

    if (s != 0 && others == 0)
        return selectionTitle_startupProgramsCleanup(s);
    if (u != 0 && others == 0) {
        if (inProgress)
            return selectionTitle_updateApps(u);
        // By now the update is not running: it has either not begun or has ended. With u = 5 and 3
        // processed, the finished title says 3, not 5.
        if (!processHasStarted)
            return selectionTitle_appsReadyForAnUpdate(u);
        return processedAppsCount == 0 ? selectionTitle_appsWereNotUpdated()
                                       : selectionTitle_appsSuccessfullyUpdated(processedAppsCount);
    }

    // From here on startup programs count as extensions; applications to update have no text
    // of their own and end in an "Items" title.
    const qint64 x = extensionsCount + s;
    const qint64 total = a + c + x + r + u;
    // Equality means that all other counts are zero. An empty selection also matches, 0 == 0, and
    // gives the plural text with 0.
    if (total == a) {
        return a == 1 && firstAppNameForUninstall ? uninstallingAppsWithNames_one(*firstAppNameForUninstall)
                                                  : uninstallingAppsWithNames_many(a);
    }
    if (total == c) {
        return c == 1 && firstAppNameForCleanup ? selectionTitle_appNameCleanup(*firstAppNameForCleanup)
                                                : selectionTitle_appsCleanup(c);
    }
    if (total == x)
        return selectionTitle_extensionsCleanup(x);
    if (total == r)
        return selectionTitle_remainsCleanup(r);
    // No application to uninstall: a pair title fits only if exactly two categories are present.
    // With c = 2 and x = 3, rest is 3 and equals x; with c = 2, x = 1 and r = 1, rest is 2,
    // matches neither, and the title counts 4 items.
    if (a < 1) {
        if (c >= 1) {
            const qint64 rest = total - c;
            if (rest == x)
                return selectionTitle_appsAndExtensionsCleanup(c, x);
            if (rest == r)
                return selectionTitle_appsAndRemainsCleanup(c, r);
        } else if (x >= 1 && total - x == r) {
            return selectionTitle_extensionsAndRemainsCleanup(x, r);
        }
        return selectionTitle_itemsCleanup(total);
    }
    // The same test with uninstalling as the first part: a = 2, c = 1 and x = 1 leave rest = 2,
    // which gives 2 applications and 2 items.
    const qint64 rest = total - a;
    if (rest == c)
        return selectionTitle_appsUninstallingAndAppsCleanup(a, c);
    if (rest == x)
        return selectionTitle_appsUninstallingAndExtensionsCleanup(a, x);
    if (rest == r)
        return selectionTitle_appsUninstallingAndRemainsCleanup(a, r);
    return selectionTitle_appsUninstallingAndItemsCleanup(a, rest);
}

QString SelectedFilesLocalizable::cleaningResultTextForBytes(quint64 bytes)
{
    return cleaningResultTextForSizeString(StringFileSize::convertToStringFromFileSize(bytes));
}

QString SelectedFilesLocalizable::cleanedLabelTextForBytes(quint64 bytes)
{
    return cleanedLabelTextForSizeString(StringFileSize::convertToStringFromFileSize(bytes));
}

QString SelectedFilesLocalizable::successfulyUpdatedItems(const QString &name, qint64 count)
{
    // A single item without a name falls through to the count text with 1.
    if (count == 1 && !name.isEmpty())
        return successfulyUpdatedItems_single(name);
    return successfulyUpdatedItems_count(count);
}

} // namespace purgo
