#pragma once

#include <QtCore/QString>

namespace purgo::platform {

/// The one place that maps macOS absolute paths onto this machine.
///
/// A whole macOS-like tree may live in any folder: the root comes from PURGO_ROOT (default "/"),
/// the home folder from HOME. Code never prefixes system paths by hand; it asks
/// `SystemRoot::resolve("/Library/Preferences")` or `resolve("~/Library/Caches")`.
///
/// Paths the program keeps (in memory, in its stores, on screen) are physical. Paths inside
/// files that macOS itself writes (Dock and launchd property lists, aliases, absolute link
/// targets) are logical: `toPhysical` maps them when read and `toLogical` when written.
/// With the root "/" both are the identity.
///
/// Thread-safe; the environment is read once, on first use.
class SystemRoot final
{
public:
    SystemRoot() = delete;

    /// The physical root folder, cleaned, without a trailing slash (but "/" itself).
    [[nodiscard]] static QString root();
    /// The physical home folder of the user, cleaned.
    [[nodiscard]] static QString home();
    /// The user's short name: the last component of the home folder.
    [[nodiscard]] static QString userName();
    /// True when the root is "/" (a real system rather than a tree in a folder).
    [[nodiscard]] static bool isRealRoot();

    /// A system path of our own code, physical: "~" and "~/x" expand against the home folder,
    /// an absolute path is placed under the root (a path already under the root or the home
    /// folder stays as it is), a relative path is only cleaned.
    [[nodiscard]] static QString resolve(const QString &path);

    /// "~" and "~/…" against the home folder; anything else unchanged.
    [[nodiscard]] static QString expandTilde(const QString &path);
    /// The home-relative form "~/…" of a physical path inside the home folder; others unchanged.
    [[nodiscard]] static QString abbreviateWithTilde(const QString &path);

    /// Expands "~", removes "." and ".." components, doubled and trailing slashes.
    [[nodiscard]] static QString standardized(const QString &path);

    /// A logical path read from a macOS-written file, as a physical path here.
    [[nodiscard]] static QString toPhysical(const QString &logicalPath);
    /// A physical path as macOS would write it into its own files.
    [[nodiscard]] static QString toLogical(const QString &physicalPath);

    /// The target of the symbolic link at `linkPath`, physical: an absolute target is re-rooted,
    /// a relative one is taken against the link's folder. Empty when it is not a link.
    [[nodiscard]] static QString linkTarget(const QString &linkPath);

    /// True when `path` is `folder` itself or lies below it, compared by whole components
    /// ("/Users/ann" is not inside "/Users/an").
    [[nodiscard]] static bool isInside(const QString &path, const QString &folder);
    /// True when `path` lies strictly below `folder` (by components).
    [[nodiscard]] static bool isStrictlyInside(const QString &path, const QString &folder);

    /// Sets root and home for this process (tests, tools). An empty root means "/".
    static void set(const QString &root, const QString &home);
    /// Forgets the values so that the environment is read again on next use.
    static void reset();
};

} // namespace purgo::platform
