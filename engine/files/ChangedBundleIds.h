#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>

namespace purgo {

/// The process-wide record of bundle identifiers that the identifier normaliser changed (a team
/// identifier or "group." prefix stripped): new identifier → the identifier it came from.
///
/// Thread-safe: scans record from their worker threads while the separation engine reads.
class ChangedBundleIds final
{
public:
    ChangedBundleIds() = default;
    ChangedBundleIds(const ChangedBundleIds &) = delete;
    ChangedBundleIds &operator=(const ChangedBundleIds &) = delete;

    [[nodiscard]] static ChangedBundleIds &shared();

    /// Records that `oldId` became `newId`; a later pair with the same new identifier replaces
    /// the earlier old one.
    void addWithOld(const QString &oldId, const QString &newId);

    /// A copy of the new identifiers, in no fixed order.
    [[nodiscard]] QStringList arrayChangedBundleIds() const;

    /// The identifier `newId` was derived from, or an empty string.
    [[nodiscard]] QString oldIdFor(const QString &newId) const;

private:
    mutable std::mutex m_lock;
    QHash<QString, QString> m_dict; // new → old
};

} // namespace purgo
