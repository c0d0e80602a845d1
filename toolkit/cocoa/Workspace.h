#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Finds an installed application by its bundle identifier (the system's application registry).
/// The start-up wiring sets the registry's implementation; tests give a fake.
class ApplicationURLLookup
{
public:
    virtual ~ApplicationURLLookup() = default;
    /// The file URL of the application bundle with that identifier, or none.
    [[nodiscard]] virtual std::optional<QUrl> urlForApplicationWithBundleIdentifier(const QString &bundleIdentifier) const = 0;
};

/// Starting applications.
class TQWorkspace final
{
public:
    /// Starts a program from an argv (never through a shell); true when it started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    /// Starts the application with bundle identifier `bundleIdentifier`, when the lookup knows it,
    /// by running its bundle's executable; the launch is not awaited. False when no application
    /// has the identifier, its bundle names no executable, or it could not be started.
    static bool openAppWithBundleId(const QString &bundleIdentifier);

    static void setApplicationLookup(std::shared_ptr<const ApplicationURLLookup> lookup);
    [[nodiscard]] static std::shared_ptr<const ApplicationURLLookup> applicationLookup();
    /// Replaces how programs start (tests); an empty function restores the detached start.
    static void setLauncher(Launcher launcher);
};

} // namespace purgo
