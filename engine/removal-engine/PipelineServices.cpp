#include "engine/removal-engine/PipelineServices.h"

#include "platform/Dispatch.h"

#include <mutex>

namespace purgo {

namespace {

class NoV8Cleaner final : public V8Cleaner
{
public:
    void resetIfNeeded() override {}
};

class NoServerCommunication final : public ServerCommunication
{
public:
    void sendCollectedRemovedData() override {}
};

struct PipelineServicesHooks
{
    std::mutex lock;
    SandboxedLoginItemsSwitch::Handler loginItems;
    std::shared_ptr<V8Cleaner> v8;
    std::shared_ptr<ServerCommunication> server;
};

PipelineServicesHooks &pipelineServicesHooks()
{
    static PipelineServicesHooks hooks;
    return hooks;
}

void switchSandboxedLoginItem(const QString &bundleId, bool enable, std::function<void(bool)> completion)
{
    SandboxedLoginItemsSwitch::Handler handler;
    {
        PipelineServicesHooks &hooks = pipelineServicesHooks();
        std::lock_guard guard(hooks.lock);
        handler = hooks.loginItems;
    }
    if (handler) {
        handler(bundleId, enable, std::move(completion));
        return;
    }
    platform::onMain([completion = std::move(completion)] {
        if (completion)
            completion(false);
    });
}

} // namespace

void SandboxedLoginItemsSwitch::disableSandboxedLoginItemWithBundleID(const QString &bundleId,
                                                                       std::function<void(bool)> completion)
{
    switchSandboxedLoginItem(bundleId, false, std::move(completion));
}

void SandboxedLoginItemsSwitch::enableSandboxedLoginItemWithBundleID(const QString &bundleId, std::function<void(bool)> completion)
{
    switchSandboxedLoginItem(bundleId, true, std::move(completion));
}

void SandboxedLoginItemsSwitch::setHandler(Handler handler)
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    hooks.loginItems = std::move(handler);
}

bool SandboxedLoginItemsSwitch::hasHandler()
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    return bool(hooks.loginItems);
}

std::shared_ptr<V8Cleaner> V8Cleaner::shared()
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    if (!hooks.v8)
        hooks.v8 = std::make_shared<NoV8Cleaner>();
    return hooks.v8;
}

void V8Cleaner::setShared(std::shared_ptr<V8Cleaner> cleaner)
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    hooks.v8 = std::move(cleaner);
}

std::shared_ptr<ServerCommunication> ServerCommunication::shared()
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    if (!hooks.server)
        hooks.server = std::make_shared<NoServerCommunication>();
    return hooks.server;
}

void ServerCommunication::setShared(std::shared_ptr<ServerCommunication> communication)
{
    PipelineServicesHooks &hooks = pipelineServicesHooks();
    std::lock_guard guard(hooks.lock);
    hooks.server = std::move(communication);
}

} // namespace purgo
