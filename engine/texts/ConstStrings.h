#pragma once

#include <QtCore/QString>

namespace purgo {

/// Fixed texts that several screens share; never localised.
class ConstStrings final
{
public:
    ConstStrings() = delete;

    /// The proposed name of a saved scan report, and of the report folder attached to a support
    /// e-mail.
    [[nodiscard]] static QString reportFolderName() { return QStringLiteral("PurgoReport"); }
    /// Shown where a size is unknown or cannot be counted.
    [[nodiscard]] static QString unknownOrDidNotCountableSize() { return QStringLiteral("-"); }
    /// The title given to sort menus when they are made; never shown.
    [[nodiscard]] static QString undisplayableSortMenuTitle() { return QStringLiteral("Sort"); }
    /// The program's short name, as texts that name the program put it in.
    [[nodiscard]] static QString appShortName() { return QStringLiteral("Purgo"); }
};

} // namespace purgo
