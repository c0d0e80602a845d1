#pragma once

#include <QtCore/QString>

namespace purgo {

class MacOSVersion;

/// Why the program needs to control Finder.
enum class FinderAccessAlertCase {
    /// Showing a file in Finder.
    showInFinder,
    /// The program's own uninstallation.
    uninstall,
};

/// The texts of the alert that asks for the right to control Finder, as the alerts controller
/// places them. The alert is made with `initialFirstButton` and `secondButton`, then the first
/// button is retitled `firstButton`, so the initial title is never seen.
struct FinderAccessAlertTexts
{
    QString title;
    QString message;
    QString initialFirstButton;
    /// Opens the Automation page of the privacy settings.
    QString firstButton;
    /// Closes the alert (as does Escape).
    QString secondButton;

    friend bool operator==(const FinderAccessAlertTexts &, const FinderAccessAlertTexts &) = default;
};

} // namespace purgo
