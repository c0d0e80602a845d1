#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <unordered_set>

namespace purgo {

/// A map from a key to a set of objects (by identity): the separators, the knowledge base's
/// name tables and the separation engine file objects under names with it.
///
///     SeparatorMultimap<BundleTreeNode> nodesByName;
///     nodesByName.addObject(node, QStringLiteral("acme"));
///     if (const auto *nodes = nodesByName.setOfObjectsWithSeparatorKey(QStringLiteral("acme"))) ...
template<typename T>
class SeparatorMultimap final
{
public:
    using Set = std::unordered_set<std::shared_ptr<T>>;

    /// Adds `object` to the set under `key`, creating the set on first use; nothing when the
    /// object or the key is absent.
    void addObject(const std::shared_ptr<T> &object, const std::optional<QString> &key)
    {
        if (!object || !key)
            return;
        m_sets[*key].insert(object);
    }

    /// The set under `key`, or null (also for an absent key).
    [[nodiscard]] const Set *setOfObjectsWithSeparatorKey(const std::optional<QString> &key) const
    {
        if (!key)
            return nullptr;
        const auto it = m_sets.constFind(*key);
        return it == m_sets.constEnd() ? nullptr : &*it;
    }

    /// Drops the set under `key` (nothing when absent).
    void removeObjectsWithSeparatorKey(const QString &key) { m_sets.remove(key); }

    [[nodiscard]] qsizetype count() const { return m_sets.size(); }
    /// Every key with its set, for reports.
    [[nodiscard]] const QHash<QString, Set> &sets() const { return m_sets; }

private:
    QHash<QString, Set> m_sets;
};

} // namespace purgo
