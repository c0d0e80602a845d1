#pragma once

#include "engine/default-apps/DefaultApplicationItem.h"
#include "foundation/base/WeakDelegates.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace purgo {

/// Told when a container's default application changes.
class DefaultApplicationsContainerListener
{
public:
    virtual ~DefaultApplicationsContainerListener() = default;
    virtual void containerDidChangeDefaultApplication() = 0;
};

class DefaultApplicationsContainer;
using DefaultApplicationsContainerPtr = std::shared_ptr<DefaultApplicationsContainer>;

/// One document type: the applications that can open it, the one that opens it by default,
/// and the change of that default through the system's handler store. Types of other
/// identifiers that name one of its extensions join it (a file of the extension is one document
/// type to the user), so that each extension has one container.
///
/// Main thread only.
///
///     const auto container = DefaultApplicationsContainer::make(item); // reads the default handler
///     container->addApplicationItem(item);
///     if (const auto changed = container->setDefaultApplication(other); !changed.ok()) showError(changed.error());
class DefaultApplicationsContainer final
{
    struct Private { explicit Private() = default; };

public:
    DefaultApplicationsContainer(Private, const DefaultApplicationItemPtr &item);

    /// The container of the item's type, with the default handler the system names for it now.
    /// The item itself is not added.
    [[nodiscard]] static DefaultApplicationsContainerPtr make(const DefaultApplicationItemPtr &item);

    /// The type identifier the container was made for; its default handler is the default.
    [[nodiscard]] const QString &utiType() const { return m_utiType; }
    /// Every type identifier of its applications' items, the first one first.
    [[nodiscard]] const QStringList &utiTypes() const { return m_utiTypes; }
    [[nodiscard]] const QString &ext() const { return m_ext; }
    [[nodiscard]] const std::optional<QString> &extShortened() const { return m_extShortened; }
    [[nodiscard]] const std::optional<QString> &extHint() const { return m_extHint; }
    [[nodiscard]] qint64 extensionsCount() const { return m_extensionsCount; }
    [[nodiscard]] const QList<DefaultApplicationItemPtr> &apps() const { return m_apps; }
    [[nodiscard]] const QSet<QString> &bundleIDS() const { return m_bundleIDS; }
    [[nodiscard]] const QStringList &extensions() const { return m_extensions; }
    /// The handler the system named when the container was made, in lower case; "" for none.
    [[nodiscard]] const QString &defaultBundleID() const { return m_defaultBundleID; }
    [[nodiscard]] const DefaultApplicationItemPtr &defaultItem() const { return m_defaultItem; }

    [[nodiscard]] QString defaultReadableDescription() const;
    [[nodiscard]] QString defaultApplicationName() const;
    [[nodiscard]] QImage defaultIcon() const;
    [[nodiscard]] QImage defaultIconAllowingBundleIcon(bool allowBundleIcon) const;
    /// "kMDItemContentType:" followed by the type identifier.
    [[nodiscard]] QString fileSearchQuery() const;

    /// Adds the item's extensions that the container does not list yet (case ignored), in order.
    void updateExtensionInfoFromItem(const DefaultApplicationItemPtr &item);
    /// Takes the item's type identifier and extensions, and adds its application once per
    /// bundle identifier; the one the system names becomes the default.
    void addApplicationItem(const DefaultApplicationItemPtr &item);
    /// Takes every application, type identifier and extension of `other` (which shares an
    /// extension with this one), and its default when this one has none.
    void absorb(const DefaultApplicationsContainer &other);
    /// Makes the item's application the handler of every type of the container. Only when the
    /// system took the change does the item become the default and are the listeners told;
    /// otherwise the default stays and the error is given for the caller to show.
    [[nodiscard]] platform::Result<void> setDefaultApplication(const DefaultApplicationItemPtr &item);
    /// The default application first, then the others by name (plain comparison, stable).
    [[nodiscard]] QList<DefaultApplicationItemPtr> sortedApps() const;

    void addListener(const std::shared_ptr<DefaultApplicationsContainerListener> &listener);
    void removeListener(const std::shared_ptr<DefaultApplicationsContainerListener> &listener);
    /// The listener entries held, dead ones included until the next notice (tests).
    [[nodiscard]] qsizetype listenerEntryCount() const { return m_listeners.entryCount(); }

private:
    WeakDelegates<DefaultApplicationsContainerListener> m_listeners;
    const QString m_utiType;
    QStringList m_utiTypes;
    QString m_ext;
    std::optional<QString> m_extShortened;
    std::optional<QString> m_extHint;
    qint64 m_extensionsCount = 0;
    QList<DefaultApplicationItemPtr> m_apps;
    QSet<QString> m_bundleIDS;
    QStringList m_extensions;
    QString m_defaultBundleID;
    DefaultApplicationItemPtr m_defaultItem;
};

/// Plain text order: canonical composition, then Unicode scalar values (case matters, no locale).
[[nodiscard]] int compareDefaultAppsText(const QString &a, const QString &b);

} // namespace purgo
