#pragma once

#include "engine/default-apps/DefaultApplicationsGroup.h"
#include "platform/Bundle.h"
#include "platform/UniformTypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace purgo {

class AppsContainer;

/// Told after every change of the collection.
class DefaultApplicationsCollectorListener
{
public:
    virtual ~DefaultApplicationsCollectorListener() = default;
    virtual void defaultApplicationsCollectorDidUpdate() = 0;
};

/// Reads the document types that applications declare, and merges them at the end of a scan
/// into one container per document type for the "Open With" screen: items of one type
/// identifier, and types that share an extension, stand in one container, so that each
/// extension is listed once.
///
/// `createExtensionsItemsWithBundle` is stateless and runs on any thread; the rest runs on the
/// main thread.
///
///     const auto items = DefaultApplicationsCollector::createExtensionsItemsWithBundle(bundle, info, id, name);
///     collector.configureWithApps({items, otherItems});   // at the end of a scan
///     collector.group().filteredItems();
class DefaultApplicationsCollector final
{
public:
    DefaultApplicationsCollector() = default;

    /// The items of one application's Info.plist: one per document type and type identifier,
    /// in declaration order. Malformed declarations are skipped at the smallest unit.
    [[nodiscard]] static QList<DefaultApplicationItemPtr> createExtensionsItemsWithBundle(const platform::BundlePtr &bundle,
                                                                                          const QVariantMap &info,
                                                                                          const QString &bundleID,
                                                                                          const QString &appName);
    /// The type identifiers of a list of tags of one class ("????" skipped, unknown tags
    /// dropped); nothing for a missing or empty list.
    [[nodiscard]] static QStringList typeIdentifiersForTags(const QVariant &tags, platform::TypeTagClass tagClass);

    /// Empties the collection and the group, and tells the listener.
    void prepareForRescan();
    /// Merges the items of each application (in order) into the containers, refreshes the group
    /// and tells the listener.
    void configureWithApps(const QList<QList<DefaultApplicationItemPtr>> &appsExtensions);
    /// The same for application entries, through their `getExtensions`.
    void configureWithApps(const QList<std::shared_ptr<AppsContainer>> &apps);

    void setListener(const std::weak_ptr<DefaultApplicationsCollectorListener> &listener) { m_listener = listener; }
    [[nodiscard]] std::shared_ptr<DefaultApplicationsCollectorListener> listener() const { return m_listener.lock(); }
    [[nodiscard]] DefaultApplicationsGroup &group() { return m_group; }
    [[nodiscard]] const DefaultApplicationsGroup &group() const { return m_group; }
    /// The containers in the order their first items arrived.
    [[nodiscard]] QList<DefaultApplicationsContainerPtr> containers() const;

    /// Lets bundle items of the leftover search make their document-type items through
    /// `createExtensionsItemsWithBundle` (start-up calls it once).
    static void installBundleExtensionsHook();

private:
    void mergeItems(const QList<DefaultApplicationItemPtr> &items);
    void tellListener();

    std::weak_ptr<DefaultApplicationsCollectorListener> m_listener;
    QHash<QString, DefaultApplicationsContainerPtr> m_byType;      // type identifier (exact) → container
    QHash<QString, DefaultApplicationsContainerPtr> m_byExtension; // extension (lower case) → container
    QList<DefaultApplicationsContainerPtr> m_order;
    DefaultApplicationsGroup m_group;
};

} // namespace purgo
