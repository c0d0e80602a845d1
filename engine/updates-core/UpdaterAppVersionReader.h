#pragma once

#include "engine/updates-core/UpdaterTypes.h"

#include "platform/Bundle.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {

/// The installed version and build of an application, normalised for the update comparisons.
///
/// The bundle's Info.plist is read afresh on every call. From "CFBundleShortVersionString"
/// (required, with a leading lower-case "v" dropped) and "CFBundleVersion" (empty when no text):
/// - "Version 1.2.3 (Build 456)": the text before the first "(" is the version and the text in
///   the parentheses the build, both without white space and letters at their ends; an inner
///   text that is empty or holds "," or " " leaves the build as read. A ")" before the first "("
///   leaves the parentheses alone.
/// - a version equal to its build with a glued build ("2.5.1-1234"): split at the first of "-",
///   "+", "_" it contains; the first piece is the version, the first later piece with a numeric
///   character the build.
/// Two applications are read their own way: one keeps the real version in its module cache, the
/// other says "R 4.3.2 GUI 1.80".
class UpdaterAppVersionReader final
{
public:
    UpdaterAppVersionReader() = delete;

    /// Nothing when the bundle has no Info dictionary, no identifier, or neither a short version
    /// text nor a build text (a bundle that states only its build has that as its version).
    [[nodiscard]] static std::optional<AppVersion> installedVersion(const platform::Bundle &bundle);
    /// The same with the module-cache lookup given (tests).
    [[nodiscard]] static std::optional<AppVersion>
    installedVersion(const platform::Bundle &bundle, const std::function<std::optional<QString>()> &halionModuleCacheVersion);

    /// The "BundleVersion" of the module cache in the user's Library folder, or nothing.
    [[nodiscard]] static std::optional<QString> halionModuleCacheVersion();
    /// The same for the cache file at `path`. No regular file, a file larger than
    /// `MaxModuleCacheBytes` (also by growing while read), one that is no well-formed XML, or one
    /// without the element gives nothing; entities are never expanded.
    [[nodiscard]] static std::optional<QString> halionModuleCacheVersion(const QString &path);

    static constexpr qint64 MaxModuleCacheBytes = 16 * 1024 * 1024;
    static inline const QString HalionBundleIdentifier = QStringLiteral("com.steinberg.vst3.HALionSonicStandalone");
    static inline const QString RBundleIdentifier = QStringLiteral("org.R-project.R");
};

} // namespace purgo
