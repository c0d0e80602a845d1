/*
 * Answers a call from the cache, joins it to the running request for the same key, or starts a new
 * request that replaces the current one. A new request goes to the global queue for its prompt
 * context, returns to the main thread to be checked and started, and ends in onResult. The pointer
 * m_aiFileInsightRequest decides who is answered: a request it no longer names can still fill the
 * cache but calls nobody. The mutex covers the shared manager alone; the cache and the pointer
 * rely on the main thread.
 */
#include "engine/details-core/AIFileInsightManager.h"

#include "engine/details-core/AIPromptInfoLoader.h"
#include "platform/Dispatch.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex g_sharedManagerMutex;
std::shared_ptr<AIFileInsightManager> g_sharedManager; // guarded by g_sharedManagerMutex

} // namespace

std::shared_ptr<AIFileInsightManager> AIFileInsightManager::make(Environment environment)
{
    return std::make_shared<AIFileInsightManager>(Private{}, std::move(environment));
}

AIFileInsightManager::AIFileInsightManager(Private, Environment environment)
    : m_environment(std::move(environment))
{
    if (!m_environment.loadPromptInfo) {
        auto loader = std::make_shared<const AIPromptInfoLoader>();
        // The lambda holds the loader and not the manager, so a copy of it can run on the global
        // queue without touching the manager.
        m_environment.loadPromptInfo = [loader](const QString &bundleIdentifier) {
            return loader->loadPromptInfo(bundleIdentifier);
        };
    }
}

std::shared_ptr<AIFileInsightManager> AIFileInsightManager::shared()
{
    std::lock_guard lock(g_sharedManagerMutex);
    if (!g_sharedManager)
        g_sharedManager = make();
    return g_sharedManager;
}

void AIFileInsightManager::setShared(std::shared_ptr<AIFileInsightManager> manager)
{
    std::lock_guard lock(g_sharedManagerMutex);
    g_sharedManager = std::move(manager);
}

std::optional<QString> AIFileInsightManager::cachedInsight(const QString &bundleIdentifier) const
{
    // Keys are stored in lower case, so "com.Foo.App" finds the entry "com.foo.app".
    const auto it = m_insightsCache.constFind(bundleIdentifier.toLower());
    if (it == m_insightsCache.constEnd())
        return std::nullopt;
    return it->summary;
}

void AIFileInsightManager::requestInsight(const QString &bundleIdentifier, const std::optional<QString> &path,
                                          const std::optional<QString> &name, Completion completion)
{
    const QString key = bundleIdentifier.toLower();
    if (const auto cached = m_insightsCache.constFind(key); cached != m_insightsCache.constEnd()) {
        // Dropping the current request keeps a slower answer for another application from arriving
        // after this one. It comes before the completion, which may itself call requestInsight and
        // set a new request.
        m_aiFileInsightRequest.reset();
        if (completion)
            completion(cached->summary);
        return;
    }
    if (m_aiFileInsightRequest && m_aiFileInsightRequest->bundleID() == key) {
        // The running request goes on with the path and name of the first call; the earlier
        // completion is replaced and never called.
        m_aiFileInsightRequest->setCompletion(std::move(completion));
        return;
    }

    auto request = AIFileInsightRequest::make(key, std::move(completion), m_environment.requestEnvironment);
    m_aiFileInsightRequest = request;
    const std::weak_ptr<AIFileInsightManager> weakSelf = weak_from_this();
    // Copied here so that the background task does not read m_environment off the main thread.
    const auto loadPromptInfo = m_environment.loadPromptInfo;
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([weakSelf, loadPromptInfo, key, path, name, request] {
            if (weakSelf.expired())
                return;
            PromptInfo promptInfo = loadPromptInfo(key);
            // The identity check and the start belong to the main thread, as every other use
            // of the manager's state does.
            platform::onMain([weakSelf, key, path, name, request, promptInfo = std::move(promptInfo)] {
                const std::shared_ptr<AIFileInsightManager> self = weakSelf.lock();
                // Pointers are compared, not identifiers: asking for A, then B, then A again makes
                // two requests for A, and the first must not start once it was replaced. A cached
                // answer leaves the pointer null, which also ends the request here.
                if (!self || self->m_aiFileInsightRequest != request)
                    return; // a newer call has taken over
                const FileInsightInputData input{key, path, name, promptInfo};
                request->generateSummary(input, [self, request, key](const std::optional<QString> &summary) {
                    self->onResult(request, key, summary);
                });
            });
        });
}

void AIFileInsightManager::onResult(const std::shared_ptr<AIFileInsightRequest> &request, const QString &key,
                                    const std::optional<QString> &summary)
{
    // A failure is not cached, so a later call tries again. When two requests for one key both
    // succeed, the first summary stays.
    if (summary && !m_insightsCache.contains(key))
        m_insightsCache.insert(key, FileInsight{*summary});
    if (m_aiFileInsightRequest != request)
        return; // no longer current: only the cache takes the result
    // Cleared before the completion runs, so a new call made from inside it is not taken for a
    // repeat of this finished request. The completion is read only now, because requestInsight may
    // have replaced it meanwhile.
    m_aiFileInsightRequest.reset();
    const Completion completion = request->completion();
    if (completion)
        completion(summary);
}

} // namespace purgo
