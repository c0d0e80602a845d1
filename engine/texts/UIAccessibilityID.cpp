// The table of accessibility identifiers and the call that assigns one.
#include "engine/texts/UIAccessibilityID.h"

#include <QtCore/QObject>

#include <array>

namespace purgo {

// Gives a view, not a copy: the span points into a static array, so it stays valid for the whole
// run and callers may keep it.
std::span<const UIAccessibilityID::Entry> UIAccessibilityID::all()
{
    // The array takes its length from the list, so a new entry needs no count changed. Nothing
    // ties the list to the class, though: a constant left out here still compiles and is merely
    // absent from the result. The quoted names are typed by hand and must follow a renamed member.
    static constexpr std::array entries{
        Entry{"windowMain", windowMainValue},
        Entry{"windowPreferences", windowPreferencesValue},
        Entry{"windowRate", windowRateValue},
        Entry{"windowRateComplaint", windowRateComplaintValue},
        Entry{"windowRateFeedback", windowRateFeedbackValue},
        Entry{"windowRateProposition", windowRatePropositionValue},
        Entry{"windowAbout", windowAboutValue},
        Entry{"labelScanning", labelScanningValue},
        Entry{"labelScanCompleted", labelScanCompletedValue},
        Entry{"indicatorSizeCalculion", indicatorSizeCalculionValue},
        Entry{"buttonPrefsGeneralTab", buttonPrefsGeneralTabValue},
        Entry{"buttonPrefsLocationsTab", buttonPrefsLocationsTabValue},
        Entry{"buttonPrefsSkipListTab", buttonPrefsSkipListTabValue},
        Entry{"buttonPrefsRemoveTab", buttonPrefsRemoveTabValue},
        Entry{"switchElementApplications", switchElementApplicationsValue},
        Entry{"switchElementExtensions", switchElementExtensionsValue},
        Entry{"switchElementRemains", switchElementRemainsValue},
        Entry{"buttonCloseOverlay", buttonCloseOverlayValue},
        Entry{"textFieldSearch", textFieldSearchValue},
        Entry{"buttonClearSearch", buttonClearSearchValue},
        Entry{"tableViewAppsList", tableViewAppsListValue},
        Entry{"buttonSelectAll", buttonSelectAllValue},
        Entry{"buttonShowSelectedItems", buttonShowSelectedItemsValue},
        Entry{"buttonRemoveDialogSecondButton", buttonRemoveDialogSecondButtonValue},
        Entry{"buttonRemoveDialogFirstButton", buttonRemoveDialogFirstButtonValue},
        Entry{"labelRemoveDialogSuccessfullyFinished", labelRemoveDialogSuccessfullyFinishedValue},
        Entry{"labelConfirmGrantAccessToApplications", labelConfirmGrantAccessToApplicationsValue},
        Entry{"labelConfirmGrantAccessToHome", labelConfirmGrantAccessToHomeValue},
        Entry{"windowOpenDialog", windowOpenDialogValue},
        Entry{"buttonAcceptExtensionSelection", buttonAcceptExtensionSelectionValue},
        Entry{"menuItemApp", menuItemAppValue},
        Entry{"menuItemRate", menuItemRateValue},
        Entry{"menuItemAboutApp", menuItemAboutAppValue},
        Entry{"buttonRateDislike", buttonRateDislikeValue},
        Entry{"buttonRateLike", buttonRateLikeValue},
        Entry{"buttonRateComplaint", buttonRateComplaintValue},
    };
    return entries;
}

// Writes the identifier into the object name, which Qt also uses for findChild and for style sheet
// selectors. An earlier name is replaced, so code that looks the element up by that name no longer
// finds it.
void setSafeAccessibilityIdentifier(QObject *element, const QString &identifier)
{
    // The check lets callers pass the result of a lookup directly, even when it found no element;
    // such a call leaves no trace.
    if (element)
        element->setObjectName(identifier);
}

} // namespace purgo
