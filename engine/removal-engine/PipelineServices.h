#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {

/// Switches the sandboxed login item of an application off or on, by its bundle identifier. The
/// extensions layer's `EnableItemManager` does it; the start-up wiring installs the handler. The
/// default answers false at once, on the main queue.
class SandboxedLoginItemsSwitch final
{
public:
    SandboxedLoginItemsSwitch() = delete;

    using Handler = std::function<void(const QString &bundleId, bool enable, std::function<void(bool)> completion)>;
    /// `completion` runs once, with whether the item was switched off.
    static void disableSandboxedLoginItemWithBundleID(const QString &bundleId, std::function<void(bool)> completion);
    /// `completion` runs once, with whether the item was switched on.
    static void enableSandboxedLoginItemWithBundleID(const QString &bundleId, std::function<void(bool)> completion);
    static void setHandler(Handler handler);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasHandler();
};

/// Forgets removed extensions in the preference files of a Chromium-based browser's profile and
/// resets its cached files after a removal (the extensions subsystem implements it). The default
/// does nothing.
class V8Cleaner
{
public:
    virtual ~V8Cleaner() = default;
    /// Removes the extension's entries from a profile's "Preferences" file.
    virtual void cleanPreferencesForExtensionWithId(const QString &, const QString &) {}
    /// Removes the extension's entries and their integrity values from "Secure Preferences".
    virtual void cleanSecurePreferencesForExtensionWithId(const QString &, const QString &) {}
    /// Once a removal operation ended: forgets the cached files when one was edited.
    virtual void resetIfNeeded() = 0;
    /// Forgets every cached file.
    virtual void resetFields() {}

    [[nodiscard]] static std::shared_ptr<V8Cleaner> shared();
    static void setShared(std::shared_ptr<V8Cleaner> cleaner);
};

/// Sends the report of removed applications that the removal collected (the promotion subsystem
/// implements it). The default sends nothing.
class ServerCommunication
{
public:
    virtual ~ServerCommunication() = default;
    virtual void sendCollectedRemovedData() = 0;

    [[nodiscard]] static std::shared_ptr<ServerCommunication> shared();
    static void setShared(std::shared_ptr<ServerCommunication> communication);
};

} // namespace purgo
