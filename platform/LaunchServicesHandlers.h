#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

namespace purgo::platform {

/// The default application of each content type, kept where the system keeps it: the "LSHandlers"
/// array of "Library/Preferences/com.apple.LaunchServices/com.apple.launchservices.secure.plist"
/// in the home folder. Each entry is a dictionary with "LSHandlerContentType" and the bundle
/// identifier of the handler under "LSHandlerRoleAll" (or a role of its own: viewer, editor).
///
/// The store is outside input: entries of another shape are skipped, and a file that cannot be
/// read gives no handlers. Thread-safe (a change rewrites the file whole under a lock).
///
///     const QString handler = LaunchServicesHandlers::copyDefaultRoleHandlerForContentType(u"public.html"_s);
class LaunchServicesHandlers final
{
public:
    LaunchServicesHandlers() = delete;

    static inline const QString StoreSubpath =
        QStringLiteral("/Library/Preferences/com.apple.LaunchServices/com.apple.launchservices.secure.plist");

    /// The store's physical path.
    [[nodiscard]] static QString storePath();

    /// The bundle identifier that opens the content type in every role, as stored; empty when
    /// none is set. Content types compare without regard to letter case.
    [[nodiscard]] static QString copyDefaultRoleHandlerForContentType(const QString &contentType);
    /// Makes `bundleID` the handler of the content type in every role. Fails for an empty type or
    /// identifier, or when the store cannot be read or written (an unreadable store is not
    /// overwritten).
    [[nodiscard]] static Result<void> setDefaultRoleHandlerForContentType(const QString &contentType,
                                                                          const QString &bundleID);
};

} // namespace purgo::platform
