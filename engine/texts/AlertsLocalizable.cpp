// The members of AlertsLocalizable that choose among its texts.
#include "engine/texts/AlertsLocalizable.h"

#include "foundation/base/MacOSVersion.h"

namespace purgo {

// Fills all the texts of one alert. The case selects the message only; systemSettings selects the
// wording of title, message and first button. With uninstall and true, the message is
// giveAccessToFinderForRemoveAppDescriptionLPSettings().
FinderAccessAlertTexts AlertsLocalizable::finderAccessAlertTexts(FinderAccessAlertCase alertCase, bool systemSettings)
{
    FinderAccessAlertTexts texts;
    texts.title = systemSettings ? giveAccessToFinderTitleUPSettings() : giveAccessToFinderTitle();
    // There is no default, so a new case needs its own branch here or its message stays null.
    switch (alertCase) {
    case FinderAccessAlertCase::showInFinder:
        texts.message = systemSettings ? giveAccessToFinderDescriptionLPSettings() : giveAccessToFinderDescription();
        break;
    case FinderAccessAlertCase::uninstall:
        texts.message = systemSettings ? giveAccessToFinderForRemoveAppDescriptionLPSettings()
                                       : giveAccessToFinderForRemoveAppDescription();
        break;
    }
    // This text and the second button have a single wording for both system variants.
    texts.initialFirstButton = giveAccessToFinderTurnOffAction();
    texts.firstButton = systemSettings ? openSystemPrefferencesActionUPSettings() : openSystemPrefferencesAction();
    texts.secondButton = giveAccessToFinderCancelAction();
    return texts;
}

// Reduces the version to the wording flag and leaves the choice of texts to the overload above.
FinderAccessAlertTexts AlertsLocalizable::finderAccessAlertTexts(FinderAccessAlertCase alertCase,
                                                                 const MacOSVersion &version)
{
    // System Settings replaced System Preferences in macOS 13.
    return finderAccessAlertTexts(alertCase, version.isMacOSHasVersion(QStringLiteral("13"), false, true));
}

} // namespace purgo
