#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo::platform {

class Bundle;
using BundlePtr = std::shared_ptr<Bundle>;

/// A bundle folder (".app", ".appex", ".framework", ".prefPane", ".plugin", …) and its Info
/// dictionary.
///
/// Layouts: the standard one with `Contents/Info.plist`, `Contents/MacOS/<executable>` and
/// `Contents/Resources`; the framework-style one with `Resources/Info.plist`, the executable
/// and `Resources` at the top; and the flat one with `Info.plist`, the executable and the
/// resources at the top.
///
/// The Info dictionary is read once, on first use, and kept. A bundle without a readable
/// Info.plist is still a bundle: its dictionary is empty and its identifier absent.
///
/// Thread-safe.
///
/// Example:
///     if (auto bundle = Bundle::atPath(path)) qDebug() << bundle->bundleIdentifier();
class Bundle final
{
public:
    /// A bundle for `path` (any path, not checked).
    explicit Bundle(QString path);
    Bundle(const Bundle &) = delete;
    Bundle &operator=(const Bundle &) = delete;

    /// A bundle for an existing folder, else null.
    [[nodiscard]] static BundlePtr atPath(const QString &path);

    /// The bundle of the running program: `<X>.app` for an executable at
    /// `<X>.app/Contents/MacOS/<exe>`, else the executable's folder. Shared per process. A
    /// program whose executable was deleted still answers the bundle where it was.
    [[nodiscard]] static BundlePtr mainBundle();
    /// Makes `mainBundle()` answer a bundle at `path` (tests, tools); empty goes back to the
    /// executable's bundle.
    static void setMainBundlePath(const QString &path);
    /// Counts the calls of `setMainBundlePath`, so that a caller may keep what it derived from the
    /// main bundle while the number stays the same.
    [[nodiscard]] static quint64 mainBundleGeneration();
    /// The bundle folder `mainBundle()` takes for an executable path.
    [[nodiscard]] static QString bundlePathForExecutable(const QString &executablePath);

    /// File-name extensions (without the dot, lower case) of bundle folders shown as one item.
    [[nodiscard]] static const QStringList &packageExtensions();
    /// True when `extension` (with or without a leading dot, any case) is one of them.
    [[nodiscard]] static bool isPackageExtension(const QString &extension);

    [[nodiscard]] const QString &bundlePath() const { return m_path; }
    /// The Info.plist in use, or empty when none exists.
    [[nodiscard]] QString infoPlistPath() const;

    [[nodiscard]] const QVariantMap &infoDictionary() const;
    [[nodiscard]] QVariant objectForInfoDictionaryKey(const QString &key) const;

    /// String values of the Info dictionary; empty when absent or not a string.
    [[nodiscard]] QString bundleIdentifier() const;   // CFBundleIdentifier
    [[nodiscard]] QString bundleVersion() const;      // CFBundleVersion
    [[nodiscard]] QString shortVersionString() const; // CFBundleShortVersionString

    /// The executable named by CFBundleExecutable (it may be missing on disk); empty when the
    /// Info dictionary names none or the name leaves the executable folder.
    [[nodiscard]] QString executablePath() const;
    /// The processor types the executable is built for (its Mach-O header, see `MachO`); nothing
    /// when there is no executable or it is no Mach-O file.
    [[nodiscard]] std::optional<QList<qint32>> executableArchitectures() const;
    /// Where the App Store's receipt of the bundle is kept: "Contents/_MASReceipt/receipt" (for
    /// a bundle without "Contents", "_MASReceipt/receipt"). The file need not exist.
    [[nodiscard]] QString appStoreReceiptPath() const;

    /// `Contents/Resources` (or the layout's resources folder).
    [[nodiscard]] QString resourcesPath() const;

    /// The first existing file `name[.type]` in the resources folder (or its `subdirectory`),
    /// else in its "en.lproj", then "Base.lproj". `type` may start with a dot; an empty type
    /// takes `name` as the whole file name. Names that would leave the resources folder ("..",
    /// absolute paths) find nothing. Empty when not found.
    [[nodiscard]] QString pathForResource(const QString &name, const QString &type,
                                          const QString &subdirectory = {}) const;

private:
    enum class Layout { Standard, FrameworkStyle, Flat };
    void load() const;

    const QString m_path;
    mutable std::once_flag m_loadOnce;
    mutable Layout m_layout = Layout::Standard;
    mutable QString m_infoPlistPath;
    mutable QVariantMap m_info;
};

} // namespace purgo::platform
