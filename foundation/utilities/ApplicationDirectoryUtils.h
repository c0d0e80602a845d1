#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace purgo {

/// Whether a path is an application bundle, and which bundle encloses a path: the one walk that
/// the file items, the scan locations and the path helpers share.
///
/// All functions read only the file system and may be called from any thread.
///
///     ApplicationDirectoryUtils::parentAppPathForPath("/Applications/Foo.app/Contents/MacOS/foo");
///     // "/Applications/Foo.app"
class ApplicationDirectoryUtils final
{
public:
    /// Decides whether a prefix of the walked path is an application bundle.
    using ApplicationTest = std::function<bool(const QString &path)>;

    ApplicationDirectoryUtils() = delete;

    /// The file manager's application mark: a real folder (not a symbolic link) whose name ends
    /// in ".app", in any letter case. False for a null or non-file URL.
    [[nodiscard]] static bool isApplicationAtURL(const QUrl &url);
    /// The same for a path; false for an empty path. Trailing slashes are ignored.
    [[nodiscard]] static bool isApplicationAtPath(const QString &path);

    /// The outermost application bundle enclosing `path`, or nothing. Only ancestors above the
    /// path's parent folder are tested, from the root down: neither the path itself nor its
    /// parent can be the answer. `isApplication` replaces `isApplicationAtPath` as the test.
    [[nodiscard]] static std::optional<QString> parentAppPathForPath(const QString &path,
                                                                     const ApplicationTest &isApplication = {});
    /// As `parentAppPathForPath`, where an ancestor named "*.prefPane" or "*.kext" (any letter
    /// case) also counts.
    [[nodiscard]] static std::optional<QString> parentBundlePathForPath(const QString &path,
                                                                        const ApplicationTest &isApplication = {});
};

} // namespace purgo
