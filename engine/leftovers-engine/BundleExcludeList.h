#pragma once

#include "engine/kb/domains/SystemDomains.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Whether an application bundle or a domain belongs to the operating system.
///
/// "System" honours the user's "Display System Applications" setting: while it is on, nothing
/// is system by identifier, so system applications can be listed and removed. "Actually
/// system" ignores the setting. A bundle identifier is system when the knowledge base marks it
/// so, or, unless it marks it as not system, when the domain above it is ("com.apple.dock" under
/// a system "com.apple"). A bundle under "/System/" is system by location, except in the three
/// folders where the system installs ordinary-looking applications.
///
/// Thread-safe; one shared instance.
class BundleExcludeList final
{
public:
    /// The knowledge base's system domains; null: none is system by identifier.
    using SourceProvider = std::function<std::shared_ptr<const SystemDomainsSource>()>;
    /// The "Display System Applications" setting.
    using UnsafeModeProvider = std::function<bool()>;

    BundleExcludeList(SourceProvider source, UnsafeModeProvider unsafeMode);

    /// The shared instance: asks the source installed with `setSharedSource` and the
    /// preferences' setting.
    [[nodiscard]] static BundleExcludeList &GetInstance();
    static void setSharedSource(std::shared_ptr<const SystemDomainsSource> source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSharedSource();

    [[nodiscard]] bool isSystemBundleWithID(const std::optional<QString> &bundleIdentifier, const QString &path) const;
    [[nodiscard]] bool isSystemBundleID(const std::optional<QString> &bundleIdentifier) const;
    [[nodiscard]] bool isSystemBundleID(const std::optional<QString> &bundleIdentifier, bool checkPreferences) const;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifierPtr &identifier) const;
    [[nodiscard]] bool isActuallySystemDomainIdentifier(const DomainIdentifierPtr &identifier) const;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifierPtr &identifier, bool useUnsafeUninstallMode) const;

    /// The knowledge base's answer for an identifier, a bundle identifier's domains asked from
    /// the first component down.
    [[nodiscard]] static bool isSystemByItsDomains(const SystemDomainsSource &source, const DomainIdentifier &identifier);

private:
    SourceProvider m_source;
    UnsafeModeProvider m_unsafeMode;
};

} // namespace purgo
