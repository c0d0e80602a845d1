#pragma once

#include "engine/updates-core/UpdatePerformer.h"

#include "platform/ProcessRunner.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <memory>
#include <mutex>

namespace purgo {

/// Updates an application installed as a Homebrew cask: runs the user's `brew` with
/// "upgrade --cask <token>" (an argument list, no shell), reads its combined output as it
/// arrives and judges the outcome from the exit status, the output and the cask's version folder
/// in the Caskroom before and after. `brew`, the token and the version folder come from
/// `HomebrewManager::shared()`.
///
/// A token that is not a cask token is refused before anything runs; `brew` is stopped after
/// `timeLimit`. One final event: `stop` reports `cancelled` and the run's own outcome is dropped.
class HomeBrewUpdatePerformer final : public BaseUpdatePerformer,
                                      public std::enable_shared_from_this<HomeBrewUpdatePerformer>
{
    struct Private
    {
    };

public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit = std::chrono::minutes(60);

    [[nodiscard]] static std::shared_ptr<HomeBrewUpdatePerformer> make(UpdaterItemPtr item,
                                                                       std::shared_ptr<UpdateProcessLogger> logger,
                                                                       std::chrono::milliseconds timeLimit = DefaultTimeLimit);
    HomeBrewUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                            std::chrono::milliseconds timeLimit);

    void stop() override;
    /// One piece of `brew` output: logged, scanned for error and success phrases; any other
    /// piece moves the progress on by a tenth, up to 0.9.
    void handleOutput(const QString &text);

    /// Lower-case letters, digits, "-", "_", ".", "@" and "+", not starting with "-".
    [[nodiscard]] static bool isCaskToken(const QString &token);

    /// The domain of the time-out error.
    static inline const QString Domain = QStringLiteral("HomeBrewUpdatePerformer");

protected:
    void start(const platform::BundlePtr &bundle) override;

private:
    void log(const UpdateLogStatus &status);
    /// Reports a final event unless `stop` came first.
    void finish(const UpdatePerformerEvent &event);

    const std::chrono::milliseconds m_timeLimit;
    const platform::ProcessCancelFlag m_cancel = std::make_shared<std::atomic_bool>(false);

    std::mutex m_syncQueue; // the two fields below
    QStringList m_errors;
    bool m_wasSupposedlyUpdated = false;

    std::mutex m_sync; // the two fields below
    bool m_isStopped = false;
    bool m_finished = false;

    double m_progress = 0.0; // only on the reading thread
};

} // namespace purgo
