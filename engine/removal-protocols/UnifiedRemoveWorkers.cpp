/*
 * Keeps one process-wide slot for each replaceable worker, a mutex beside a shared pointer, and
 * hands out what the slot holds. GetInstance fills an empty slot with a fallback that performs no
 * removal, and setShared swaps the pointer under the same mutex. A caller that kept an earlier
 * pointer goes on using the earlier worker. The Dock-icon worker has no slot, because nothing can
 * replace it.
 */
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include "platform/Dispatch.h"
#include "platform/Error.h"

#include <QtCore/QLoggingCategory>

#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcWorkers, "purgo.removal.workers")

platform::Error noWorkerError(const QString &what)
{
    return platform::Error::platform(platform::Error::Unsupported,
                                     QStringLiteral("no %1 is installed in this program").arg(what));
}

class MissingFileRemover final : public UnifiedFileRemover
{
public:
    void removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) override
    {
        if (!listener)
            return;
        qCWarning(lcWorkers) << "file removal asked before a file remover was installed";
        listener->onUnifiedItem(item, false, noWorkerError(QStringLiteral("file remover")));
    }
};

class MissingLoginItemRemover final : public UnifiedLoginItemRemover
{
public:
    void removeItem(const UnifiedRemoveLoginItemPtr &, Completion completion) override { fail(std::move(completion)); }
    void addItem(const LoginItemExtItemInterfacePtr &, Completion completion) override { fail(std::move(completion)); }

private:
    // Answers through the main queue instead of inside the call. The completion is moved into the
    // queued closure, which must own it because this call may have returned by the time it runs.
    // An empty completion is dropped, since calling an empty std::function throws.
    static void fail(Completion completion)
    {
        qCWarning(lcWorkers) << "login-item change asked before a login-item remover was installed";
        if (completion)
            platform::onMain([completion = std::move(completion)] { completion(false); });
    }
};

template<typename T>
struct Installed
{
    std::mutex lock;
    std::shared_ptr<T> worker;
};

template<typename T, typename Missing>
std::shared_ptr<T> installedOrMissing(Installed<T> &installed)
{
    // The check and the creation share one lock, so two threads that both ask for an empty slot
    // get the same fallback.
    std::lock_guard guard(installed.lock);
    if (!installed.worker)
        installed.worker = std::make_shared<Missing>();
    return installed.worker;
}

Installed<UnifiedFileRemover> &fileRemover()
{
    // Built on first use, so even a call during another file's static initialisation finds a ready
    // mutex.
    static Installed<UnifiedFileRemover> installed;
    return installed;
}

Installed<UnifiedLoginItemRemover> &loginItemRemover()
{
    static Installed<UnifiedLoginItemRemover> installed;
    return installed;
}

} // namespace

std::shared_ptr<UnifiedFileRemover> UnifiedFileRemover::GetInstance()
{
    return installedOrMissing<UnifiedFileRemover, MissingFileRemover>(fileRemover());
}

void UnifiedFileRemover::setShared(std::shared_ptr<UnifiedFileRemover> remover)
{
    // A null remover empties the slot, and the next GetInstance creates the fallback again.
    std::lock_guard guard(fileRemover().lock);
    fileRemover().worker = std::move(remover);
}

std::shared_ptr<UnifiedLoginItemRemover> UnifiedLoginItemRemover::GetInstance()
{
    return installedOrMissing<UnifiedLoginItemRemover, MissingLoginItemRemover>(loginItemRemover());
}

void UnifiedLoginItemRemover::setShared(std::shared_ptr<UnifiedLoginItemRemover> remover)
{
    std::lock_guard guard(loginItemRemover().lock);
    loginItemRemover().worker = std::move(remover);
}

std::shared_ptr<UnifiedDocIconRemover> UnifiedDocIconRemover::GetInstance()
{
    static const auto shared = std::make_shared<UnifiedDocIconRemover>();
    return shared;
}

void UnifiedDocIconRemover::removeItem(const UnifiedRemoveDocIconItemPtr &, const UnifiedRemoveItemListenerPtr &) const
{
    // Dock icons leave with the Dock editor's pass after the run; this worker reports nothing.
}

} // namespace purgo
