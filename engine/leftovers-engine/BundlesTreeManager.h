#pragma once

#include "engine/kb/domains/SeparatedBundleItem.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {

/// The bundle group tree's record of one domain: the knowledge-base group that lists it and the
/// paths of the bundles recorded under it.
class BundleTreeInfo final
{
public:
    /// The recorded paths, in no fixed order.
    [[nodiscard]] QStringList pathsOfBinaries() const { return QStringList(_pathsOfBinaries.cbegin(), _pathsOfBinaries.cend()); }
    void addPathOfBinary(const QString &path) { _pathsOfBinaries.insert(path); }

    [[nodiscard]] const std::optional<QString> &xmlGroupId() const { return m_xmlGroupId; }
    void setXmlGroupId(const std::optional<QString> &groupId) { m_xmlGroupId = groupId; }

private:
    std::optional<QString> m_xmlGroupId;
    QSet<QString> _pathsOfBinaries;
};
using BundleTreeInfoPtr = std::shared_ptr<BundleTreeInfo>;

/// The bundle group tree's bookkeeping of single bundles: every bundle added (by identity) and,
/// per unique identifier of a bundle's domain, one record. Records and items are only added;
/// adding a bundle under an identifier already seen starts that record over.
///
/// Not thread-safe: used by one separation at a time on its worker.
///
///     BundlesTreeManager bundles;
///     bundles.addBundle(item);
///     bundles.bundleInfo(item->domainIdentifier()->uniqueIdentifier())->addPathOfBinary(path);
class BundlesTreeManager final
{
public:
    /// Remembers the item and stores a new empty record under its unique identifier (nothing for
    /// an item without a domain identifier).
    void addBundle(const SeparatedBundleItemPtr &item);
    /// The record under the unique identifier, or null.
    [[nodiscard]] BundleTreeInfoPtr bundleInfo(const QString &uniqueIdentifier) const;
    /// Every added item once, by bundle path.
    [[nodiscard]] std::vector<SeparatedBundleItemPtr> bundlesWithGroups() const;

private:
    QHash<QString, BundleTreeInfoPtr> bundleInfoForBundleId;
    std::unordered_set<SeparatedBundleItemPtr> _bundlesWithGroups;
};

} // namespace purgo
