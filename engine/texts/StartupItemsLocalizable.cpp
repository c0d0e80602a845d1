// The members of StartupItemsLocalizable that choose by the state filter.
#include "engine/texts/StartupItemsLocalizable.h"

#include "engine/texts/TextTable.h"

namespace purgo {

// Uses the same filter numbers as emptySelectionText, but a value outside 0 to 2 gives a null
// string here instead of counting as the filter of all programs.
QString StartupItemsLocalizable::filterTitleForStateFilter(int stateFilter)
{
    switch (stateFilter) {
    case 0:
        return allProgramsFilter();
    case 1:
        return activeFilter();
    case 2:
        return disabledFilter();
    }
    return QString();
}

QString StartupItemsLocalizable::emptySelectionText(qint64 programsCount, int stateFilter, bool groupHasUserSkippedItems,
                                                    bool skipListHasStartupItems, bool settingsWording)
{
    // Skipped items in the group rule out this prompt even when there are programs to select.
    if (programsCount > 0 && !groupHasUserSkippedItems)
        return selectStarttupItemFromList();
    // Either flag is enough to point the user to the skip list. With 3 programs, filter 2, skipped
    // items in the group and settings wording, the result is
    // noDisabledStartupItemsFoundCheckSkipListSettings().
    const bool skipListForm = skipListHasStartupItems || groupHasUserSkippedItems;
    switch (stateFilter) {
    case 1:
        if (!skipListForm)
            return noActiveStartupItemsFound();
        return settingsWording ? noActiveStartupItemsFoundCheckSkipListSettings() : noActiveStartupItemsFoundCheckSkipList();
    case 2:
        if (!skipListForm)
            return noDisabledStartupItemsFound();
        return settingsWording ? noDisabledStartupItemsFoundCheckSkipListSettings()
                               : noDisabledStartupItemsFoundCheckSkipList();
    }
    // The filter of all programs, also for a value outside the three.
    if (!skipListForm)
        return noStartupItemsFound();
    return settingsWording ? noStartupItemsFoundCheckSkipListSettings() : noStartupItemsFoundCheckSkipList();
}

// Takes the wording from the running system at each call; the longer overload lets the caller fix
// it instead.
QString StartupItemsLocalizable::emptySelectionText(qint64 programsCount, int stateFilter, bool groupHasUserSkippedItems,
                                                    bool skipListHasStartupItems)
{
    return emptySelectionText(programsCount, stateFilter, groupHasUserSkippedItems, skipListHasStartupItems,
                              texts::usesSettingsWording());
}

} // namespace purgo
