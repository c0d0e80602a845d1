#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace purgo::platform {

class LoginItemService;
using LoginItemServicePtr = std::shared_ptr<LoginItemService>;

/// Login items of the companion programs that the running application carries in its bundle's
/// "Contents/Library/LoginItems" folder (the service-management calls of macOS).
///
/// Stand-in: a registered login item is an XDG autostart entry,
/// "$XDG_CONFIG_HOME/autostart/<identifier>.desktop" (else "~/.config/autostart"), whose Exec line
/// starts the executable of the companion bundle that carries the identifier. Registering writes
/// the entry and starts the companion now (unless this user runs it from that bundle already),
/// ending this user's copies of the identifier that run from other bundles (one running job per
/// login item, as launchd keeps it); unregistering removes the entry and ends this user's copies
/// that run from this application's companion. Every process is re-checked by id and start time
/// before it is signalled, and awaited for a short while.
///
/// Both forms of the system's interface work on the same store: the service object of
/// `loginItemServiceWithIdentifier` (macOS 13 and later) and the older `SMLoginItemSetEnabled`.
/// Every call is recorded in `callLog`, so that tests can see which form was used and in what
/// order. The calls block while a process starts or ends: call them off the GUI thread.
///
///     auto service = LoginItemService::loginItemServiceWithIdentifier(id);
///     if (const auto done = service->registerAndReturnError(); !done) log(done.error());
class LoginItemService final
{
public:
    /// A fresh service object for `identifier` (never null; the identifier is checked by the calls).
    [[nodiscard]] static LoginItemServicePtr loginItemServiceWithIdentifier(const QString &identifier);

    [[nodiscard]] const QString &identifier() const { return m_identifier; }

    /// Writes the autostart entry and starts the companion. NotFound when the bundle carries no
    /// companion of the identifier (or it has no executable), InvalidData for an identifier that
    /// cannot name a file, IoError when the entry cannot be written, ProcessFailed when the
    /// companion cannot be started (the entry is then removed again).
    [[nodiscard]] Result<void> registerAndReturnError();
    /// Removes the entry and ends the companion's running copies. NotFound when nothing was
    /// registered and nothing ran; InvalidData for an identifier that cannot name a file.
    [[nodiscard]] Result<void> unregisterAndReturnError();

    /// The older call: enabled registers as above; disabled unregisters and answers true whenever
    /// the bundle carries a companion of the identifier (also when it was not registered).
    static bool SMLoginItemSetEnabled(const QString &identifier, bool enabled);

    /// The autostart entry of `identifier` (it need not exist); empty for an unusable identifier.
    [[nodiscard]] static QString autostartEntryPath(const QString &identifier);
    /// True while `identifier` is registered: its autostart entry is there (a file, or a link
    /// to one).
    [[nodiscard]] static bool isRegistered(const QString &identifier);
    /// True when `bundlePath` is the companion that the running application carries for
    /// `identifier`: a login item this service registers (compared as canonical paths).
    [[nodiscard]] static bool isOwnCompanion(const QString &identifier, const QString &bundlePath);
    /// The companion bundle in the main bundle's "Contents/Library/LoginItems" whose
    /// "CFBundleIdentifier" is `identifier`; empty when there is none.
    [[nodiscard]] static QString companionBundlePath(const QString &identifier);
    /// The Exec value of a desktop entry that runs `argv` exactly: each argument quoted by the
    /// desktop-entry rules where needed, "%" doubled, then escaped as a string value.
    [[nodiscard]] static QString execLine(const QStringList &argv);

    /// The calls made so far, oldest first: "service#<n> register <id>",
    /// "service#<n> unregister <id>" (n counts the service objects made) and
    /// "SMLoginItemSetEnabled <id> true|false".
    [[nodiscard]] static QStringList callLog();
    static void clearCallLog();

private:
    LoginItemService(QString identifier, quint64 number) : m_identifier(std::move(identifier)), m_number(number) {}

    QString m_identifier;
    quint64 m_number = 0;
};

} // namespace purgo::platform
