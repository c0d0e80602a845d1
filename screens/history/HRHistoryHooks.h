#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

/// What the history window needs of subsystems above or beside it, set by the start-up wiring:
/// the full-disk-access reading with its instruction popup, and the promotion hooks (the
/// application's name, the rating prompt's recovery counter, the notification posted after a
/// restoration).
///
///     HRFullDiskAccessGate::setShared(std::make_shared<MyGate>());
///     HRPromotionHooks::setShared({.appName = [] { return promoManager.appName(); }});
namespace purgo {

class TQDiskAccessInstructionPopupPresenter;

/// Whether the program has full disk access, and the popup that guides the user to grant it.
class HRFullDiskAccessGate
{
public:
    virtual ~HRFullDiskAccessGate() = default;
    [[nodiscard]] virtual bool fullAccessGranted() = 0;
    /// A popup to show in the history window; none: "Grant Access" completes at once with a fresh
    /// reading.
    [[nodiscard]] virtual std::shared_ptr<TQDiskAccessInstructionPopupPresenter> makeInstructionPopup() = 0;

    /// The installed gate; by default one that asks the privacy probe and has no popup.
    [[nodiscard]] static std::shared_ptr<HRFullDiskAccessGate> shared();
    /// Null puts the default back.
    static void setShared(std::shared_ptr<HRFullDiskAccessGate> gate);
};

/// The promotion code as the history window sees it. An unset member takes its default.
struct HRPromotionHooks
{
    /// The application's name; default the main bundle's "CFBundleName".
    std::function<std::optional<QString>()> appName;
    /// The user used file recovery (the rating prompt counts it); default nothing.
    std::function<void()> recoveryUsed;
    /// The notification posted (without object) one second after a restoration; none: nothing
    /// is posted.
    std::optional<QString> checkInstalledNotificationName;

    [[nodiscard]] static const HRPromotionHooks &shared();
    static void setShared(HRPromotionHooks hooks);

    /// `appName` of the shared hooks, with the default when unset.
    [[nodiscard]] static std::optional<QString> currentAppName();
    static void notifyRecoveryUsed();
};

} // namespace purgo
