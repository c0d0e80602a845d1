/*
 * Holds each identifier as a constant UTF-16 array and offers it in two ways: as a QString from an
 * accessor, and as a raw pointer in the table that all() returns. Both read the same array, so
 * their values cannot drift apart. An accessor's result is meant to go to
 * setSafeAccessibilityIdentifier, which stores it on the element. The class keeps no changing
 * state, and its calls need no set-up or order.
 */
#pragma once

#include <QtCore/QString>

#include <span>

// A forward declaration is enough because only a pointer is used here. A caller that passes a
// derived class, such as a widget, must include that class's header for the conversion to compile.
class QObject;

namespace purgo {

/// The accessibility identifiers of the main application's windows, controls and menu entries:
/// fixed, language-independent texts "uaid:<Name>" ("uaid:MenuBar-<Name>" for menu entries)
/// by which user-interface automation finds an element. Each element is given its identifier
/// once, when it is loaded; nothing reads them back. Two members carry another name than their
/// value: `indicatorSizeCalculion` and `buttonShowSelectedItems`.
class UIAccessibilityID final
{
public:
    // Everything in the class is static, so an object of it would have no use.
    UIAccessibilityID() = delete;

    /// One identifier: the member's name and its value.
    struct Entry
    {
        // A narrow string with the member's spelling in code, without the Value suffix of the
        // constant: "windowMain" stands for windowMainValue.
        const char *member;
        // Carries no length, so a reader goes on to the terminating null. The entry does not own
        // the text; it points at one of the static arrays below.
        const char16_t *value;
    };

    // A new identifier needs three additions: the constant here, its accessor further down and its
    // entry in all(), at the same position in each so that the table keeps the order of
    // declaration. The member name begins with the kind of element and the value ends with it:
    // windowMain becomes "uaid:MainWindow". Changing a value breaks any automation that searches
    // for the old text.
    static constexpr char16_t windowMainValue[] = u"uaid:MainWindow";
    static constexpr char16_t windowPreferencesValue[] = u"uaid:PreferencesWindow";
    static constexpr char16_t windowRateValue[] = u"uaid:RateWindow";
    static constexpr char16_t windowRateComplaintValue[] = u"uaid:RateComplaintWindow";
    static constexpr char16_t windowRateFeedbackValue[] = u"uaid:RateFeedbackWindow";
    static constexpr char16_t windowRatePropositionValue[] = u"uaid:RatePropositionWindow";
    static constexpr char16_t windowAboutValue[] = u"uaid:AboutWindow";
    static constexpr char16_t labelScanningValue[] = u"uaid:ScanningLabel";
    static constexpr char16_t labelScanCompletedValue[] = u"uaid:ScanCompletedLabel";
    // Member and value differ in more than word order, so a search for one does not find the
    // other. The table reports the member as "indicatorSizeCalculion", while automation has to
    // look for "uaid:ScanCalculationIndicator".
    static constexpr char16_t indicatorSizeCalculionValue[] = u"uaid:ScanCalculationIndicator";
    static constexpr char16_t buttonPrefsGeneralTabValue[] = u"uaid:PrefsGeneralTabButton";
    static constexpr char16_t buttonPrefsLocationsTabValue[] = u"uaid:PrefsLocationsTabButton";
    static constexpr char16_t buttonPrefsSkipListTabValue[] = u"uaid:PrefsSkipListTabButton";
    static constexpr char16_t buttonPrefsRemoveTabValue[] = u"uaid:PrefsRemoveTabButton";
    static constexpr char16_t switchElementApplicationsValue[] = u"uaid:ApplicationsSwitchElement";
    static constexpr char16_t switchElementExtensionsValue[] = u"uaid:ExtensionsSwitchElement";
    static constexpr char16_t switchElementRemainsValue[] = u"uaid:RemainsSwitchElement";
    static constexpr char16_t buttonCloseOverlayValue[] = u"uaid:CloseOverlayButton";
    static constexpr char16_t textFieldSearchValue[] = u"uaid:SearchTextField";
    static constexpr char16_t buttonClearSearchValue[] = u"uaid:ClearSearchButton";
    static constexpr char16_t tableViewAppsListValue[] = u"uaid:AppsListTableView";
    static constexpr char16_t buttonSelectAllValue[] = u"uaid:SelectAllButton";
    // The member speaks of showing and the value of removing; automation must use the value.
    static constexpr char16_t buttonShowSelectedItemsValue[] = u"uaid:RemoveSelectedItemsButton";
    // The second button is declared before the first, and all() keeps that order, so a position in
    // the table says nothing about the position in the dialog.
    static constexpr char16_t buttonRemoveDialogSecondButtonValue[] = u"uaid:RemoveDialogSecondButton";
    static constexpr char16_t buttonRemoveDialogFirstButtonValue[] = u"uaid:RemoveDialogFirstButton";
    static constexpr char16_t labelRemoveDialogSuccessfullyFinishedValue[] = u"uaid:RemoveDialogSuccessfullyFinishedLabel";
    static constexpr char16_t labelConfirmGrantAccessToApplicationsValue[] = u"uaid:ConfirmGrantAccessToApplicationsLabel";
    static constexpr char16_t labelConfirmGrantAccessToHomeValue[] = u"uaid:ConfirmGrantAccessToHomeLabel";
    static constexpr char16_t windowOpenDialogValue[] = u"uaid:OpenDialogWindow";
    static constexpr char16_t buttonAcceptExtensionSelectionValue[] = u"uaid:AcceptExtensionSelectionButton";
    // The menu prefix itself begins with "uaid:", so a filter on the short prefix finds menu
    // entries along with windows and controls; only "uaid:MenuBar-" singles them out.
    static constexpr char16_t menuItemAppValue[] = u"uaid:MenuBar-AppMenuItem";
    static constexpr char16_t menuItemRateValue[] = u"uaid:MenuBar-RateMenuItem";
    static constexpr char16_t menuItemAboutAppValue[] = u"uaid:MenuBar-AboutAppMenuItem";
    // These values begin with "uaid:Rate", as do those of the rating windows above. Compare whole
    // identifiers, since that prefix matches windows and buttons alike.
    static constexpr char16_t buttonRateDislikeValue[] = u"uaid:RateDislikeButton";
    static constexpr char16_t buttonRateLikeValue[] = u"uaid:RateLikeButton";
    static constexpr char16_t buttonRateComplaintValue[] = u"uaid:RateComplaintButton";

    // Without a size argument, fromUtf16 reads up to the terminating null, here 15 characters for
    // "uaid:MainWindow". Each call builds a new string, so a caller may change its copy without
    // affecting the constant. The accessors below work the same way.
    [[nodiscard]] static QString windowMain() { return QString::fromUtf16(windowMainValue); }
    [[nodiscard]] static QString windowPreferences() { return QString::fromUtf16(windowPreferencesValue); }
    [[nodiscard]] static QString windowRate() { return QString::fromUtf16(windowRateValue); }
    [[nodiscard]] static QString windowRateComplaint() { return QString::fromUtf16(windowRateComplaintValue); }
    [[nodiscard]] static QString windowRateFeedback() { return QString::fromUtf16(windowRateFeedbackValue); }
    [[nodiscard]] static QString windowRateProposition() { return QString::fromUtf16(windowRatePropositionValue); }
    [[nodiscard]] static QString windowAbout() { return QString::fromUtf16(windowAboutValue); }
    [[nodiscard]] static QString labelScanning() { return QString::fromUtf16(labelScanningValue); }
    [[nodiscard]] static QString labelScanCompleted() { return QString::fromUtf16(labelScanCompletedValue); }
    // Returns "uaid:ScanCalculationIndicator"; the spelling of the name has to match its constant
    // and its table entry only for readers, as the compiler compares none of them.
    [[nodiscard]] static QString indicatorSizeCalculion() { return QString::fromUtf16(indicatorSizeCalculionValue); }
    [[nodiscard]] static QString buttonPrefsGeneralTab() { return QString::fromUtf16(buttonPrefsGeneralTabValue); }
    [[nodiscard]] static QString buttonPrefsLocationsTab() { return QString::fromUtf16(buttonPrefsLocationsTabValue); }
    [[nodiscard]] static QString buttonPrefsSkipListTab() { return QString::fromUtf16(buttonPrefsSkipListTabValue); }
    [[nodiscard]] static QString buttonPrefsRemoveTab() { return QString::fromUtf16(buttonPrefsRemoveTabValue); }
    [[nodiscard]] static QString switchElementApplications() { return QString::fromUtf16(switchElementApplicationsValue); }
    [[nodiscard]] static QString switchElementExtensions() { return QString::fromUtf16(switchElementExtensionsValue); }
    [[nodiscard]] static QString switchElementRemains() { return QString::fromUtf16(switchElementRemainsValue); }
    [[nodiscard]] static QString buttonCloseOverlay() { return QString::fromUtf16(buttonCloseOverlayValue); }
    [[nodiscard]] static QString textFieldSearch() { return QString::fromUtf16(textFieldSearchValue); }
    [[nodiscard]] static QString buttonClearSearch() { return QString::fromUtf16(buttonClearSearchValue); }
    [[nodiscard]] static QString tableViewAppsList() { return QString::fromUtf16(tableViewAppsListValue); }
    [[nodiscard]] static QString buttonSelectAll() { return QString::fromUtf16(buttonSelectAllValue); }
    // Yields "uaid:RemoveSelectedItemsButton", so a log or test shows the removal wording for an
    // element that code calls by this name.
    [[nodiscard]] static QString buttonShowSelectedItems() { return QString::fromUtf16(buttonShowSelectedItemsValue); }
    [[nodiscard]] static QString buttonRemoveDialogSecondButton() { return QString::fromUtf16(buttonRemoveDialogSecondButtonValue); }
    [[nodiscard]] static QString buttonRemoveDialogFirstButton() { return QString::fromUtf16(buttonRemoveDialogFirstButtonValue); }
    [[nodiscard]] static QString labelRemoveDialogSuccessfullyFinished() { return QString::fromUtf16(labelRemoveDialogSuccessfullyFinishedValue); }
    [[nodiscard]] static QString labelConfirmGrantAccessToApplications() { return QString::fromUtf16(labelConfirmGrantAccessToApplicationsValue); }
    [[nodiscard]] static QString labelConfirmGrantAccessToHome() { return QString::fromUtf16(labelConfirmGrantAccessToHomeValue); }
    [[nodiscard]] static QString windowOpenDialog() { return QString::fromUtf16(windowOpenDialogValue); }
    [[nodiscard]] static QString buttonAcceptExtensionSelection() { return QString::fromUtf16(buttonAcceptExtensionSelectionValue); }
    // The menu accessors return the full text with its "MenuBar-" part; callers add no prefix of
    // their own.
    [[nodiscard]] static QString menuItemApp() { return QString::fromUtf16(menuItemAppValue); }
    [[nodiscard]] static QString menuItemRate() { return QString::fromUtf16(menuItemRateValue); }
    [[nodiscard]] static QString menuItemAboutApp() { return QString::fromUtf16(menuItemAboutAppValue); }
    [[nodiscard]] static QString buttonRateDislike() { return QString::fromUtf16(buttonRateDislikeValue); }
    [[nodiscard]] static QString buttonRateLike() { return QString::fromUtf16(buttonRateLikeValue); }
    [[nodiscard]] static QString buttonRateComplaint() { return QString::fromUtf16(buttonRateComplaintValue); }

    /// Every identifier, in the order of the declarations above.
    [[nodiscard]] static std::span<const Entry> all();
};

/// Gives an element its accessibility identifier (its object name). A null element is accepted
/// and left alone.
void setSafeAccessibilityIdentifier(QObject *element, const QString &identifier);

} // namespace purgo
