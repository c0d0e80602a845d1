/*
 * Keeps one map from new to old identifiers behind a mutex that each of the three accessors holds,
 * and hands out copies, so no caller touches the map unlocked.
 */
#include "engine/files/ChangedBundleIds.h"

namespace purgo {

ChangedBundleIds &ChangedBundleIds::shared()
{
    static ChangedBundleIds instance;
    return instance;
}

void ChangedBundleIds::addWithOld(const QString &oldId, const QString &newId)
{
    std::lock_guard guard(m_lock);
    m_dict.insert(newId, oldId);
}

QStringList ChangedBundleIds::arrayChangedBundleIds() const
{
    std::lock_guard guard(m_lock);
    return m_dict.keys();
}

QString ChangedBundleIds::oldIdFor(const QString &newId) const
{
    std::lock_guard guard(m_lock);
    return m_dict.value(newId);
}

} // namespace purgo
