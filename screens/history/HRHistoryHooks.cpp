/*
 * Keeps one gate and one set of hooks for the whole process in function-local statics, which the
 * static accessors read and replace. What is left unset falls back to a default here.
 */
#include "screens/history/HRHistoryHooks.h"

#include "foundation/base/BundleInfo.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

namespace purgo {

namespace {

class ProbeGate final : public HRFullDiskAccessGate
{
public:
    [[nodiscard]] bool fullAccessGranted() override { return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(); }
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupPresenter> makeInstructionPopup() override
    {
        return nullptr;
    }
};

std::shared_ptr<HRFullDiskAccessGate> &installedGate()
{
    static std::shared_ptr<HRFullDiskAccessGate> gate;
    return gate;
}

HRPromotionHooks &installedHooks()
{
    static HRPromotionHooks hooks;
    return hooks;
}

} // namespace

std::shared_ptr<HRFullDiskAccessGate> HRFullDiskAccessGate::shared()
{
    // The default is made on first request, so after a null is installed the next call builds a
    // new one.
    if (!installedGate())
        installedGate() = std::make_shared<ProbeGate>();
    return installedGate();
}

void HRFullDiskAccessGate::setShared(std::shared_ptr<HRFullDiskAccessGate> gate)
{
    installedGate() = std::move(gate);
}

const HRPromotionHooks &HRPromotionHooks::shared()
{
    return installedHooks();
}

void HRPromotionHooks::setShared(HRPromotionHooks hooks)
{
    // Replaces the whole set: a member left out of the new value loses its earlier hook.
    installedHooks() = std::move(hooks);
}

std::optional<QString> HRPromotionHooks::currentAppName()
{
    // An installed hook decides alone: its empty optional is returned as is, without trying the
    // bundle's name.
    if (installedHooks().appName)
        return installedHooks().appName();
    return bundleinfo::bundleName(bundleinfo::mainBundleInfo());
}

void HRPromotionHooks::notifyRecoveryUsed()
{
    if (installedHooks().recoveryUsed)
        installedHooks().recoveryUsed();
}

} // namespace purgo
