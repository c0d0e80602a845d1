/*
 * Looks a value up in the bundle first and in storage second, and caches the process-wide answer
 * behind one lock.
 */
#include "engine/kb/domains/BundleSubIDManager.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex g_lock;
// Kept apart from g_subId because an empty optional is itself a valid cached answer.
bool g_computed = false;
std::optional<QString> g_subId;

} // namespace

std::optional<QString> BundleSubIDManager::readOrRemember(const platform::Bundle *bundle, const QString &bundleKey,
                                                          PlistStorage &storage, const QString &storageKey,
                                                          const std::function<bool(const QString &)> &isValid)
{
    if (bundle) {
        const auto fromBundle = PlistSavable<QString>::loadBundleValue(bundleKey, *bundle);
        if (fromBundle && (!isValid || isValid(*fromBundle))) {
            PlistSavable<QString>::saveValue(*fromBundle, storageKey, storage);
            return fromBundle;
        }
    }
    // Reached for a null bundle and for a missing or rejected bundle value; the stored text is not
    // put through `isValid`.
    return PlistSavable<QString>::loadValue(storageKey, storage);
}

std::optional<QString> BundleSubIDManager::subId()
{
    // Held during the whole read, so simultaneous first callers wait for one result.
    std::lock_guard guard(g_lock);
    if (!g_computed) {
        UserDefaultsPlistStorage storage;
        const platform::BundlePtr bundle = platform::Bundle::mainBundle();
        g_subId = readOrRemember(bundle.get(), key, storage, key, [](const QString &value) { return !value.isEmpty(); });
        g_computed = true;
    }
    return g_subId;
}

void BundleSubIDManager::setSubId(const std::optional<QString> &subId)
{
    std::lock_guard guard(g_lock);
    g_subId = subId;
    // Keeps a later subId() from reading the bundle and overwriting this value.
    g_computed = true;
}

} // namespace purgo
