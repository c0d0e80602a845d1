#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// A check that runs once at launch while the promotion test mode is on.
class OnLaunchTestModeService
{
public:
    virtual ~OnLaunchTestModeService() = default;
    virtual void performOnLaunchCheck() = 0;
};
using OnLaunchTestModeServicePtr = std::shared_ptr<OnLaunchTestModeService>;

/// The update-channel check of the test mode; it has nothing to check on this system.
class CheckUpdatesChannelService final : public OnLaunchTestModeService
{
public:
    void performOnLaunchCheck() override {}
};

/// The applications-source check of the test mode; it has nothing to check on this system.
class CheckApplicationsSourceService final : public OnLaunchTestModeService
{
public:
    void performOnLaunchCheck() override {}
};

/// The promotion test mode: while it is on, promotion downloads come from the download
/// server's beta area ("/beta/pro-support" instead of "/pro-support") and their cached copies
/// live in a folder of their own. The mode is the presence of any value under
/// "IsPromoTestModeTurnedOnKey" in the standard suite, read anew at every question. Switching it
/// wipes the promotion data of the side being left and ends the program; so does the reset.
///
/// What needs a window (the alerts, ending the program) goes through `Hooks`, set by the start-up
/// wiring; the menu items and the About window's mark are applied by the user-interface side from
/// `shortcutItems` and `testModeMark`.
///
///     auto manager = PromoModeManager::shared();
///     manager->config();
///     QUrl feed = manager->urlAccordingToTestMode(link);
class PromoModeManager final : public std::enable_shared_from_this<PromoModeManager>
{
public:
    struct Hooks
    {
        /// A modal alert with a message and an informative text; returns once dismissed.
        std::function<void(const QString &message, const QString &informativeText)> showModalAlert;
        /// Ends the application.
        std::function<void()> terminate;
    };

    /// A hidden menu item with its key equivalent.
    struct ShortcutItem
    {
        QString title;
        QString keyEquivalent;          ///< "T", "R"
        bool command = true;            ///< the modifiers: Command + Shift + Control
        bool shift = true;
        bool control = true;
        bool hidden = true;
        bool allowsKeyEquivalentWhenHidden = true;
        std::function<void()> action;
    };

    /// The small grey dot of the About window in test mode.
    struct TestModeMark
    {
        QString colorHex = QStringLiteral("D3D3D3");
        double cornerRadius = 2.0;
        double width = 4.0;
        double height = 4.0;
        double top = 22.0;      ///< from the view's top
        double trailing = 22.0; ///< from the view's trailing edge
    };

    /// Over `defaults` (the standard suite when null).
    explicit PromoModeManager(platform::UserDefaultsPtr defaults = {});
    PromoModeManager(const PromoModeManager &) = delete;
    PromoModeManager &operator=(const PromoModeManager &) = delete;

    /// The process-wide manager, created once.
    [[nodiscard]] static std::shared_ptr<PromoModeManager> shared();
    static inline const QString TestModeKey = QStringLiteral("IsPromoTestModeTurnedOnKey");

    void setHooks(Hooks hooks);
    /// Whether the program has set it.
    [[nodiscard]] bool hasHooks() const;

    /// Replaces the key prefixes and marks the manager configured; in test mode keeps the
    /// services and runs their checks once, in order, in one task on the background queue.
    void configure(const QStringList &keysPrefixes, const QList<OnLaunchTestModeServicePtr> &services);
    /// The application's configuration: the prefixes "PROMO_MANAGER" and "KOVALA_DIALOG_DATA"
    /// and new update-channel and applications-source checks.
    void config();

    [[nodiscard]] QStringList keysPrefixes() const;
    [[nodiscard]] QList<OnLaunchTestModeServicePtr> testServices() const;
    [[nodiscard]] bool isConfigured() const;

    [[nodiscard]] bool isTestMode() const;
    /// Stores the mode, wipes the data of the side being left, shows the alert, then ends the
    /// program. Setting the current value does nothing.
    void setTestMode(bool on);
    /// The "Test Mode" item: switches to the other mode.
    void onTestModeStateChange();
    /// The "Reset Promo Data" item: in test mode, wipes the test data and ends the program.
    void resetTestModeData();

    /// Removes the standard-suite keys beginning with a configured prefix, then cleans the cache
    /// folder of the given mode: the whole test folder, or in the normal folder the downloaded
    /// promotion content ("Kovala…", "News…", "Rate…", "ExtraTools…"), keeping the program's other
    /// files. An item of an unexpected name stays and is named in a developer alert. When the
    /// normal folder cannot be listed, nothing in it is removed.
    void wipe(bool testFolder);
    void resetPromoData(bool testFolder) { wipe(testFolder); }

    /// "~/Library/Application Support/<main bundle identifier>", with "test-promo" below it in
    /// test mode; nothing without a main bundle identifier that is one file name.
    [[nodiscard]] static std::optional<QString> promoCacheFolderPathWithTestMode(bool testMode);

    /// Outside test mode `url` itself; in test mode every "<download host>/pro-support" of its
    /// text becomes "<download host>/beta/pro-support".
    [[nodiscard]] QUrl urlAccordingToTestMode(const QUrl &url) const;
    /// The same through the shared manager.
    [[nodiscard]] static QUrl updateURLAccordingToPromoTestMode(const QUrl &url);

    /// The two hidden items for the Help menu: "Test Mode" (T) and "Reset Promo Data" (R).
    [[nodiscard]] QList<ShortcutItem> shortcutItems();
    /// The About window's mark in test mode; nothing otherwise.
    [[nodiscard]] std::optional<TestModeMark> testModeMark() const;

    /// Names in the normal cache folder that the wipe keeps, and those it removes (prefixes).
    [[nodiscard]] static const QStringList &keptNamePrefixes();
    [[nodiscard]] static const QStringList &removedNamePrefixes();

private:
    [[nodiscard]] platform::UserDefaultsPtr defaults() const;
    void alert(const QString &message, const QString &informativeText) const;
    void terminate() const;
    void cleanNormalFolder(const QString &folder) const;

    const platform::UserDefaultsPtr m_defaults; // null: the standard suite at each use
    mutable QMutex m_mutex;
    QStringList m_keysPrefixes{QStringLiteral("PROMO_MANAGER")};
    QList<OnLaunchTestModeServicePtr> m_testServices;
    bool m_isConfigured = false;
    Hooks m_hooks;
};

} // namespace purgo
