/*
 * Creates system alerts through one path and applies the same preparation to alerts made
 * elsewhere. The shorter overloads only fill in absent buttons and an empty init block, then call
 * the fullest one, so a change to the preparation belongs there.
 */
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/cocoa/SystemAlert.h"

namespace purgo::ColoredAlert {

// The last string is the informative text in this and the next two forms: adding "Cancel" before
// it selects the next overload and makes "Cancel" the alternate button.
SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                           const QString &informativeText)
{
    return ColoredAlertWithMessageText(messageText, defaultButton, std::nullopt, std::nullopt, informativeText, {});
}

SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                           const std::optional<QString> &alternateButton, const QString &informativeText)
{
    return ColoredAlertWithMessageText(messageText, defaultButton, alternateButton, std::nullopt, informativeText, {});
}

SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                           const std::optional<QString> &alternateButton,
                                           const std::optional<QString> &otherButton, const QString &informativeText)
{
    return ColoredAlertWithMessageText(messageText, defaultButton, alternateButton, otherButton, informativeText, {});
}

SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                           const std::optional<QString> &alternateButton,
                                           const std::optional<QString> &otherButton, const QString &informativeText,
                                           const InitBlock &initBlock)
{
    // The informative text is data: the alert shows it as plain text, never as a format.
    SystemAlertPtr alert =
        SystemAlert::alertWithMessageText(messageText, defaultButton, alternateButton, otherButton, informativeText);
    // A null from the factory is handed to the caller, who has to check for it; the init block
    // does not run then.
    if (!alert)
        return nullptr;
    addLayerForContentView(*alert);
    if (initBlock)
        initBlock(*alert);
    // Runs last, so with appearance 2 it overrides an appearance the init block chose; with any
    // other value that choice stays.
    changeAlertColorsIfNeeeded(*alert);
    return alert;
}

void applyDarkColorCustomizationIfNeeded(SystemAlert &alert)
{
    addLayerForContentView(alert);
    changeAlertColorsIfNeeeded(alert);
}

void addLayerForContentView(SystemAlert &alert)
{
    alert.setContentLayerBacked(true);
}

void changeAlertColorsIfNeeeded(SystemAlert &alert, int appearance)
{
    // The calls in this file pass no appearance and so use featureAppearance; at its value of 1
    // the alert is left as it is.
    if (appearance == 2)
        alert.setAppearanceName(SystemAlert::darkAquaAppearanceName);
}

} // namespace purgo::ColoredAlert
