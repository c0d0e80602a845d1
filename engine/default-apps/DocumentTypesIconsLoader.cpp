/*
 * Fetches file-type icons on an operation queue and falls back to a generic icon when one is late
 * or null. A time-out records the extension as broken and schedules a delayed restart of the icon
 * service through the injected restarter. Nothing here takes an extension out of the broken set,
 * not even a restart. That set is shared between threads and guarded by m_syncLock, while
 * callbacks run outside the lock.
 */
#include "engine/default-apps/DocumentTypesIconsLoader.h"

#include "engine/apps/OperationTimeout.h"
#include "foundation/utilities/WorkspaceIcons.h"

namespace purgo {

namespace {

std::mutex &sharedLoaderLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<DocumentTypesIconsLoader> &sharedLoaderSlot()
{
    static std::shared_ptr<DocumentTypesIconsLoader> loader;
    return loader;
}

} // namespace

QString TerminateIconProcessBashScript::buildScript() const
{
    return QStringLiteral("pkill -9 \"iconservicesagent\"");
}

DocumentTypesIconsLoader::DocumentTypesIconsLoader(Private)
    : m_iconProvider([](const QString &extension) { return WorkspaceIcons::iconForFileType(extension); })
{
}

std::shared_ptr<DocumentTypesIconsLoader> DocumentTypesIconsLoader::make()
{
    return std::make_shared<DocumentTypesIconsLoader>(Private());
}

std::shared_ptr<DocumentTypesIconsLoader> DocumentTypesIconsLoader::shared()
{
    // The lock covers both the test and the creation, so simultaneous first callers receive the
    // same loader.
    std::lock_guard guard(sharedLoaderLock());
    std::shared_ptr<DocumentTypesIconsLoader> &loader = sharedLoaderSlot();
    if (!loader)
        loader = make();
    return loader;
}

void DocumentTypesIconsLoader::setShared(std::shared_ptr<DocumentTypesIconsLoader> loader)
{
    std::lock_guard guard(sharedLoaderLock());
    // Setting null makes the next shared() call create a fresh loader.
    sharedLoaderSlot() = std::move(loader);
}

QImage DocumentTypesIconsLoader::defaultFileIcon()
{
    static const QImage icon = WorkspaceIcons::iconForFileType(QString());
    return icon;
}

void DocumentTypesIconsLoader::setIconProvider(IconProvider provider)
{
    m_iconProvider = std::move(provider);
}

void DocumentTypesIconsLoader::setServiceRestarter(ServiceRestarter restarter)
{
    m_restarter = std::move(restarter);
}

void DocumentTypesIconsLoader::setCheckQueue(platform::DispatchQueue queue)
{
    m_checkQueue = std::move(queue);
}

QSet<QString> DocumentTypesIconsLoader::extensionsWithBrokenIcons() const
{
    std::lock_guard guard(m_syncLock);
    return m_extensionsWithBrokenIcons;
}

bool DocumentTypesIconsLoader::waitUntilIdle(int timeoutMs)
{
    return m_operationsQueue.waitUntilAllOperationsAreFinished(timeoutMs);
}

void DocumentTypesIconsLoader::loadIconForExt(const QString &extension, Completion completion)
{
    // Answered at once, on the calling thread and before this function returns; no operation is
    // queued.
    if (extensionsWithBrokenIcons().contains(extension.toLower())) {
        completion(defaultFileIcon(), extension);
        return;
    }
    // The closures hold the loader weakly, so a waiting request does not keep it alive. The
    // provider is copied, so the worker does not read m_iconProvider while setIconProvider may be
    // replacing it.
    const std::weak_ptr<DocumentTypesIconsLoader> weakSelf = weak_from_this();
    const IconProvider provider = m_iconProvider;
    addOperationWithTimeout(
        m_operationsQueue, IconTimeoutSeconds,
        [weakSelf, provider, extension, completion] {
            const QImage icon = provider ? provider(extension) : QImage();
            bool broken = false;
            // Looked up after the provider returns, because the time-out may have struck
            // meanwhile. A late icon then gives way to the generic one instead of replacing it. If
            // the loader is gone, the fetched icon is still delivered.
            if (const auto self = weakSelf.lock()) {
                std::lock_guard guard(self->m_syncLock);
                broken = self->m_extensionsWithBrokenIcons.contains(extension);
            }
            completion(!icon.isNull() && !broken ? icon : defaultFileIcon(), extension);
        },
        [weakSelf, extension, completion] {
            if (const auto self = weakSelf.lock()) {
                {
                    // The inner scope frees the mutex before the completion runs. A completion may
                    // request another icon, which takes the same non-recursive mutex and would
                    // deadlock.
                    std::lock_guard guard(self->m_syncLock);
                    self->m_extensionsWithBrokenIcons.insert(extension);
                }
                self->scheduleRestart();
            }
            completion(defaultFileIcon(), extension);
        },
        m_checkQueue);
}

void DocumentTypesIconsLoader::scheduleRestart()
{
    // A later time-out supersedes the pending restart: only the newest one runs.
    const quint64 generation = ++m_restartGeneration;
    const std::weak_ptr<DocumentTypesIconsLoader> weakSelf = weak_from_this();
    // With time-outs at 0 s and 2 s, the check at 3 s holds generation 1, finds 2 and does
    // nothing; the one at 5 s restarts the service.
    m_checkQueue.asyncAfter(RestartDelayMs, [weakSelf, generation] {
        const auto self = weakSelf.lock();
        if (self && self->m_restartGeneration == generation)
            self->terminateIconService();
    });
}

void DocumentTypesIconsLoader::terminateIconService()
{
    auto script = std::make_shared<TerminateIconProcessBashScript>();
    script->setAllowBackgroundBuild(true);
    {
        std::lock_guard guard(m_syncLock);
        m_lastScript = script;
    }
    // Called with the lock released, so the restarter may query this loader. An unset
    // std::function would throw when called, hence the test.
    if (m_restarter)
        m_restarter(script);
}

} // namespace purgo
