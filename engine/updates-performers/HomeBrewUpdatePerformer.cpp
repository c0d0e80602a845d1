/*
 * Runs one Homebrew cask upgrade and turns its result into a single final event. start() finds
 * brew and the cask token, notes the installed version, runs the command and then judges the
 * result. While the command runs, handleOutput() collects error lines and a success flag under
 * m_syncQueue, which start() reads afterwards. finish() and stop() compete under m_sync for the
 * final event, and the first to take the lock sends it.
 */
#include "engine/updates-performers/HomeBrewUpdatePerformer.h"

#include "engine/homebrew/HomebrewManager.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <cstdio>

namespace purgo {

std::shared_ptr<HomeBrewUpdatePerformer> HomeBrewUpdatePerformer::make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                                       std::chrono::milliseconds timeLimit)
{
    return std::make_shared<HomeBrewUpdatePerformer>(Private{}, std::move(item), std::move(logger), timeLimit);
}

HomeBrewUpdatePerformer::HomeBrewUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                 std::chrono::milliseconds timeLimit)
    : BaseUpdatePerformer(std::move(item), std::move(logger))
    , m_timeLimit(timeLimit)
{
}

bool HomeBrewUpdatePerformer::isCaskToken(const QString &token)
{
    // The first character class leaves out "-", so "some-app" matches while "--force" does not and
    // cannot reach brew as an option.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_.@+][a-z0-9_.@+-]*$"));
    return pattern.match(token).hasMatch();
}

void HomeBrewUpdatePerformer::log(const UpdateLogStatus &status)
{
    if (logger())
        logger()->logProcessStatus(status, item());
}

// Sets m_finished under the lock, so a later stop() returns without an event. The report itself
// comes after the lock is released, because m_sync is not recursive and a receiver may call
// stop().
void HomeBrewUpdatePerformer::finish(const UpdatePerformerEvent &event)
{
    {
        std::lock_guard guard(m_sync);
        if (m_isStopped || m_finished)
            return;
        m_finished = true;
    }
    report(event);
}

void HomeBrewUpdatePerformer::start(const platform::BundlePtr &bundle)
{
    log(UpdateLogStatus::started());
    HomebrewManager &homebrew = HomebrewManager::shared();
    const std::optional<QString> brew = homebrew.brewPath();
    if (!brew) {
        finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::didNotFindBrewExecutable)));
        return;
    }
    // The token is a Caskroom folder name: one that could pass for an option never reaches brew.
    const std::optional<QString> token = homebrew.nameFor(bundle->bundlePath());
    // A missing token, a refused token and a cask without an installed version all leave this
    // empty and end in the same failure. The value is also the baseline for the comparison after
    // the run.
    const std::optional<QString> versionBefore = token && isCaskToken(*token) ? homebrew.installedVersionFor(*token) : std::nullopt;
    if (!versionBefore) {
        finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::failedToReasCaskInformation)));
        return;
    }

    platform::ProcessOptions options;
    options.timeout = m_timeLimit;
    // The flag is shared with stop(), so a stop that comes after the last check below still
    // reaches the run.
    options.cancel = m_cancel;
    options.maxOutputBytes = 1024 * 1024; // the pieces are read through the callback
    // The callback holds the performer weakly, so it does not extend its life; pieces that arrive
    // after its end are dropped.
    const std::weak_ptr<HomeBrewUpdatePerformer> weak = weak_from_this();
    options.onOutputChunk = [weak](const QByteArray &chunk) {
        if (chunk.isEmpty())
            return;
        if (auto self = weak.lock())
            self->handleOutput(QString::fromUtf8(chunk)); // invalid sequences become U+FFFD
    };
    {
        std::lock_guard guard(m_sync);
        if (m_isStopped)
            return; // stop() has reported already
    }
    const platform::ProcessResult result =
        platform::ProcessRunner::run(*brew, {QStringLiteral("upgrade"), QStringLiteral("--cask"), *token}, options);

    bool wasSupposedlyUpdated = false;
    QStringList errors;
    {
        // handleOutput() writes both fields while output is read, so they are copied under their
        // own lock and judged from the copies.
        std::lock_guard guard(m_syncQueue);
        wasSupposedlyUpdated = m_wasSupposedlyUpdated;
        errors = m_errors;
    }
    // The checks go from the least to the most specific evidence: the run failed, it took too
    // long, brew reported failure, and only then the version folder. After a stop() each of these
    // finish() calls sends nothing.
    if (result.error) {
        finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::caskUpgradeScriptFailed, result.error)));
        return;
    }
    if (result.timedOut) {
        finish(UpdatePerformerEvent::failed(UpdaterError(
            UpdaterError::Kind::caskUpgradeScriptFailed,
            platform::Error(Domain, 1, QStringLiteral("brew did not finish within %1 minutes").arg(m_timeLimit.count() / 60000.0)))));
        return;
    }
    if (result.exitStatus != platform::ProcessResult::ExitStatus::NormalExit || result.exitCode != 0) {
        finish(UpdatePerformerEvent::failed(UpdaterError::brewInstallationFailed(errors)));
        return;
    }
    const std::optional<QString> versionAfter = homebrew.installedVersionFor(*token);
    if (!versionAfter) {
        // The cask's version folder is gone: nothing shows that the application was upgraded.
        finish(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::failedToReasCaskInformation)));
        return;
    }
    // A changed version folder is proof enough, even if the output contained the word "error".
    if (*versionAfter != *versionBefore) {
        finish(UpdatePerformerEvent::successfullyUpdated(item()->updateVersion()));
        return;
    }
    // The folder is unchanged, so brew's own words decide, for instance when it said the latest
    // version is already installed. Without such a phrase the run counts as failed despite exit
    // code 0.
    if (wasSupposedlyUpdated) {
        {
            // finish() would drop the event after a stop, but the version check before it needs
            // its own test.
            std::lock_guard guard(m_sync);
            if (m_isStopped)
                return;
        }
        checkInstalledVersion(QUrl::fromLocalFile(bundle->bundlePath()));
        finish(UpdatePerformerEvent::successfullyUpdated(item()->updateVersion()));
        return;
    }
    finish(UpdatePerformerEvent::failed(UpdaterError::brewInstallationFailed(errors)));
}

void HomeBrewUpdatePerformer::handleOutput(const QString &text)
{
    {
        std::lock_guard guard(m_sync);
        if (m_isStopped)
            return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
    log(UpdateLogStatus{UpdateLogStatus::Kind::message, text, std::nullopt});

    // Errors are tested first, so a piece with both an error and a success phrase counts as an
    // error. The last matching piece decides the flag, while collected errors stay in the list.
    if (text.contains(QLatin1String("error"), Qt::CaseInsensitive)) {
        std::lock_guard guard(m_syncQueue);
        m_errors.append(text);
        m_wasSupposedlyUpdated = false;
        return;
    }
    if (text.contains(QLatin1String("successfully installed")) || text.contains(QLatin1String("was successfully upgraded"))
        || text.contains(QLatin1String("latest version is already installed"))) {
        std::lock_guard guard(m_syncQueue);
        m_wasSupposedlyUpdated = true;
        return;
    }
    // Progress counts pieces, not real work: 0.1, 0.2 and so on, held at 0.9 so that only the
    // final event marks completion.
    m_progress = qMin(m_progress + 0.1, 0.9);
    report(UpdatePerformerEvent::progressed(m_progress));
}

void HomeBrewUpdatePerformer::stop()
{
    {
        std::lock_guard guard(m_sync);
        if (m_isStopped || m_finished)
            return;
        // Set before the cancel flag, so when the ended run returns to start(), its finish()
        // already sees the stop and drops that outcome.
        m_isStopped = true;
    }
    m_cancel->store(true); // the runner ends brew's process group; stop() never waits for it
    report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
}

} // namespace purgo
