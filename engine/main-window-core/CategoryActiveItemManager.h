#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class DefaultApplicationsContainer;

namespace extensions {
class GenericExtGroup;
} // namespace extensions

/// The one place where each screen of the main window keeps its selected row, so that a screen
/// finds its selection again when the user comes back to it. Every reference is weak: an item
/// removed from its list reads as none here without further action. Nothing is saved.
///
/// Main thread only; the notification of `tryToSelectAppAt` is posted synchronously.
///
///     CategoryActiveItemManager::shared().setSelectedItem(item, remainsOnScreen);
class CategoryActiveItemManager final
{
public:
    CategoryActiveItemManager() = default;
    CategoryActiveItemManager(const CategoryActiveItemManager &) = delete;
    CategoryActiveItemManager &operator=(const CategoryActiveItemManager &) = delete;

    [[nodiscard]] static CategoryActiveItemManager &shared();
    /// "pathForForceActionAvailable".
    [[nodiscard]] static QString pathForForceActionAvailableNotificationName();

    [[nodiscard]] AppsContainerPtr application() const { return m_application.lock(); }
    void setApplication(const AppsContainerPtr &item) { m_application = item; }
    [[nodiscard]] AppsContainerPtr remains() const { return m_remains.lock(); }
    void setRemains(const AppsContainerPtr &item) { m_remains = item; }
    [[nodiscard]] std::shared_ptr<DefaultApplicationsContainer> defaultApplications() const { return m_defaultApplications.lock(); }
    void setDefaultApplications(const std::shared_ptr<DefaultApplicationsContainer> &item) { m_defaultApplications = item; }
    [[nodiscard]] std::shared_ptr<extensions::GenericExtGroup> extensionsGroup() const { return m_extensionsGroup.lock(); }
    void setExtensionsGroup(const std::shared_ptr<extensions::GenericExtGroup> &group) { m_extensionsGroup = group; }
    [[nodiscard]] std::shared_ptr<void> startupItem() const { return m_startupItem.lock(); }
    void setStartupItem(const std::shared_ptr<void> &item) { m_startupItem = item; }

    [[nodiscard]] const std::optional<QString> &appPathToSelect() const { return m_appPathToSelect; }
    /// Only stores the value.
    void setAppPathToSelect(const std::optional<QString> &path) { m_appPathToSelect = path; }
    /// Stores the path, then posts "pathForForceActionAvailable" with no object.
    void tryToSelectAppAt(const QString &path);

    /// The selection of the applications list: `remains` while the remains are on screen, else
    /// `application`.
    [[nodiscard]] AppsContainerPtr selectedItem(bool remainsOnScreen) const;
    /// A leftover entry goes to `remains`, and so does none while the remains are on screen;
    /// everything else goes to `application`.
    void setSelectedItem(const AppsContainerPtr &item, bool remainsOnScreen);

private:
    std::weak_ptr<AppsContainer> m_application;
    std::weak_ptr<AppsContainer> m_remains;
    std::weak_ptr<DefaultApplicationsContainer> m_defaultApplications;
    std::weak_ptr<extensions::GenericExtGroup> m_extensionsGroup;
    std::weak_ptr<void> m_startupItem;
    std::optional<QString> m_appPathToSelect;
};

} // namespace purgo
