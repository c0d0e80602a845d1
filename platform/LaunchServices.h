#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace purgo::platform {

/// The application registry of the system: which application bundles carry a bundle
/// identifier.
///
/// The registry knows the applications in the standard application folders ("/Applications",
/// "/System/Applications", "~/Applications", each with its subfolders: two levels) and those
/// registered in the registry file, wherever they are. The file, "/private/var/db/launchservices/
/// RegisteredApplications.plist" under the system root, is a dictionary whose "Applications"
/// array holds logical bundle paths; tools that lay out trees and tests write it through
/// `registerApplication`.
///
/// Identifiers are read from each bundle's Info.plist. The index is rebuilt when one of the
/// walked folders or the registry file changes, looked at no more than once a second.
///
///     for (const QUrl &url : LaunchServices::applicationURLsForBundleIdentifier("com.example.app")) ...
///
/// Thread-safe.
class LaunchServices final
{
public:
    LaunchServices() = delete;

    static inline const QString RegistryLogicalPath =
        QStringLiteral("/private/var/db/launchservices/RegisteredApplications.plist");

    /// The registry file, physical.
    [[nodiscard]] static QString registryPath();

    /// File URLs of the applications whose identifier is `bundleIdentifier` (letter case
    /// ignored): registered ones first, in the file's order, then the others by path; each once.
    /// Nothing for an empty identifier. (`LSCopyApplicationURLsForBundleIdentifier`.)
    [[nodiscard]] static QList<QUrl> applicationURLsForBundleIdentifier(const QString &bundleIdentifier);

    /// Adds an application bundle (physical path) to the registry file, once.
    [[nodiscard]] static Result<void> registerApplication(const QString &bundlePath);

    /// Forgets the index, so that the next look-up reads the disk again.
    static void invalidate();

    // Default applications of content types, kept where the system keeps them: the "LSHandlers"
    // array of the handler store in the home folder. Each entry is a dictionary with
    // "LSHandlerContentType" and the handler's bundle identifier under "LSHandlerRoleAll" (or a
    // role of its own: viewer, editor). The store is outside input: entries of another shape are
    // skipped, and a store that cannot be read gives no handlers.

    static inline const QString HandlerStoreSubpath =
        QStringLiteral("/Library/Preferences/com.apple.LaunchServices/com.apple.launchservices.secure.plist");

    /// The handler store, physical.
    [[nodiscard]] static QString handlerStorePath();
    /// The bundle identifier that opens the content type in every role, as stored; empty when
    /// none is set. Content types compare without regard to letter case.
    /// (`LSCopyDefaultRoleHandlerForContentType` with all roles.)
    [[nodiscard]] static QString copyDefaultRoleHandlerForContentType(const QString &contentType);
    /// Makes `bundleID` the handler of the content type in every role. Fails for an empty type or
    /// identifier, or when the store cannot be read or written (a store that cannot be read is
    /// not overwritten). (`LSSetDefaultRoleHandlerForContentType` with all roles.)
    [[nodiscard]] static Result<void> setDefaultRoleHandlerForContentType(const QString &contentType,
                                                                          const QString &bundleID);
};

} // namespace purgo::platform
