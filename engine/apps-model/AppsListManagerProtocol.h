#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The identity of a request to add one application to the list: its bundle path and its
/// domain identifier, either may be absent.
class AddAppTaskID final
{
public:
    AddAppTaskID(std::optional<QString> path, DomainIdentifierPtr domainIdentifier)
        : m_path(std::move(path))
        , m_domainIdentifier(std::move(domainIdentifier))
    {
    }

    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }

private:
    const std::optional<QString> m_path;
    const DomainIdentifierPtr m_domainIdentifier;
};

/// What the application model asks of the applications-list manager, which implements it.
class AppsListManagerProtocol
{
public:
    virtual ~AppsListManagerProtocol() = default;

    /// The applications are being scanned.
    [[nodiscard]] virtual bool isScanning() const = 0;
    /// The listed entry of that identifier, or null.
    [[nodiscard]] virtual AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const = 0;
    /// The listed entry of the application at that bundle path, or null.
    [[nodiscard]] virtual AppsContainerPtr findAppItemByAppPath(const QString &path) const = 0;

    /// The entry an add request created: by its identifier first, else by its path; null when
    /// neither finds one.
    [[nodiscard]] AppsContainerPtr findAppByTaskID(const AddAppTaskID &taskID) const;
};

} // namespace purgo
