/*
 * Keeps the process's current unloader behind a mutex and supplies a default that reports false
 * before its call returns.
 */
#include "engine/shell-core/LaunchdJobUnloader.h"

#include <QtCore/QMutex>

namespace purgo {
namespace {

class ImmediateUnloader final : public LaunchdJobUnloader
{
public:
    void disableSandboxedLoginItemWithBundleID(const QString &, Completion completion) override
    {
        if (completion)
            completion(false);
    }
};

struct UnloaderState
{
    QMutex mutex;
    std::shared_ptr<LaunchdJobUnloader> installed;
};

UnloaderState &unloaderState()
{
    static UnloaderState state;
    return state;
}

} // namespace

std::shared_ptr<LaunchdJobUnloader> LaunchdJobUnloader::shared()
{
    UnloaderState &s = unloaderState();
    QMutexLocker lock(&s.mutex);
    // The default is created on demand and then kept, also after `setShared(nullptr)`. Callers get
    // shared ownership, so an unloader in use outlives its replacement.
    if (!s.installed)
        s.installed = std::make_shared<ImmediateUnloader>();
    return s.installed;
}

void LaunchdJobUnloader::setShared(std::shared_ptr<LaunchdJobUnloader> unloader)
{
    UnloaderState &s = unloaderState();
    QMutexLocker lock(&s.mutex);
    s.installed = std::move(unloader);
}

} // namespace purgo
