#pragma once

// The updates manager as the end-to-end tests run it: its reads come from a reader of the test,
// and nothing outside the test changes what it sees.

#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "foundation/utilities/NetworkMonitor.h"

#include <memory>
#include <optional>

namespace purgo::test {

/// A network path source that never reports a change.
class QuietPathSource final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

/// Reads with `reader`, with no network change, no knowledge base being updated, Homebrew ready,
/// no knowledge base file, and a poll every 10 ms.
inline void useOfflineUpdates(UpdatesManager::Environment &environment, std::shared_ptr<AppUpdateReaderBuilder> reader)
{
    environment.reader = std::move(reader);
    environment.networkMonitor = NetworkMonitor::make(std::make_shared<QuietPathSource>());
    environment.isKnowledgeBaseUpdating = [] { return false; };
    environment.isHomebrewReady = [] { return true; };
    environment.knowledgeBaseFile = [] { return std::optional<QString>(); };
    environment.pollIntervalMs = 10;
}

} // namespace purgo::test
