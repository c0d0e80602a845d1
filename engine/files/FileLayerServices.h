#pragma once

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// What file items ask of layers above the file layer, installed by those layers at start-up:
/// the application-folder utilities, the scan locations, the bundle-exclude list and the
/// bundle-identifier normaliser. Until one is installed, its default answers.
///
/// Thread-safe: scans ask from worker threads; install before the first scan. Installing an
/// empty function restores the default.
///
///     FileLayerServices::setAdditionalScanLocationTest([](const QString &path) {
///         return ScanLocationManager::shared()->containsPath(path);
///     });
class FileLayerServices final
{
public:
    using PathTest = std::function<bool(const QString &path)>;
    using SystemBundleTest = std::function<bool(const QString &bundleIdentifier, const QString &path)>;
    using IdentifierTransform = std::function<QString(const QString &bundleIdentifier)>;

    FileLayerServices() = delete;

    /// Whether `path` is an application bundle. Default: a real folder (not a link) whose name
    /// ends in ".app", ignoring case, as the file manager marks applications.
    [[nodiscard]] static bool isApplicationAtPath(const QString &path);
    static void setApplicationTest(PathTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasApplicationTest();

    /// Whether `path` lies in one of the user's additional scan locations. Default: false.
    [[nodiscard]] static bool isInAdditionalScanLocation(const QString &path);
    static void setAdditionalScanLocationTest(PathTest test);

    /// Whether the bundle-exclude list counts the bundle as a system bundle. Default: false.
    [[nodiscard]] static bool isSystemBundle(const QString &bundleIdentifier, const QString &path);
    static void setSystemBundleTest(SystemBundleTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSystemBundleTest();

    /// The bundle identifier an application-group or team-prefixed identifier stands for.
    /// Default: the identifier unchanged.
    [[nodiscard]] static QString appropriateBundleIdentifier(const QString &bundleIdentifier);
    static void setBundleIdentifierNormaliser(IdentifierTransform transform);

    /// Whether the bundle's code-signing entitlements sandbox it. Default: false.
    [[nodiscard]] static bool isSandboxedBundle(const QString &path);
    static void setSandboxTest(PathTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSandboxTest();

    /// The default application test, for installers that extend it.
    [[nodiscard]] static bool isApplicationFolder(const QString &path);
};

} // namespace purgo
