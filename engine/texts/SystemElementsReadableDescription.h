#pragma once

#include <QtCore/QString>

namespace purgo {

/// How the product's texts name elements of the system: the Trash is called "Trash" everywhere.
class SystemElementsReadableDescription final
{
public:
    SystemElementsReadableDescription() = delete;

    /// "Trash".
    [[nodiscard]] static QString trashDefaultName();
    /// "Trash", the name under which the product's texts refer to the Trash.
    [[nodiscard]] static QString trashName();

    /// `text` with every "Trash" replaced by `trashName()`, then every "trash" by its lower-case
    /// form (literal and case-sensitive, over the whole text: a name that contains the word is
    /// rewritten too); unchanged when the two names are equal. The texts that mention the Trash
    /// pass through it after formatting.
    [[nodiscard]] static QString replacingTrashWithSystemTrashName(const QString &text);
};

} // namespace purgo
