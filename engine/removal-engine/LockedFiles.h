#pragma once

#include "engine/removal-protocols/RemoveAccumulator.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace purgo {

class CompoundBashScript;

/// Finds the locked files of a removal (those with the immutable flag) and has them unlocked by
/// the script that runs before the removal. One per removal; filled by the files while the
/// removal is prepared, read by the pipeline's locked-files step. No lock: one thread.
class LockedFilesRemoveAlertManager final : public LockedFilesRegistry
{
public:
    /// Records the item's path when the file there is locked (once per path).
    void addAppDependencyItem(const UnifiedRemoveFileItem &item) override;
    void addPath(const QString &path);

    /// The locked paths, in the order they were found.
    [[nodiscard]] QStringList lockedItems() const { return m_lockedItems; }

    /// Appends an unlock script for the locked paths to `script` (nothing when there is none),
    /// then calls `completion`.
    void appendUnlockScript(CompoundBashScript &script, const std::function<void()> &completion) const;

private:
    QSet<QString> m_lockedItemsSet;
    QStringList m_lockedItems;
};

} // namespace purgo
