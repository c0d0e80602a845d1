/*
 * Drives an appcast updater without showing anything to a person. The performer's start() creates
 * the updater with one listener as both user driver and delegate, then starts it and asks for a
 * check on the main queue. The updater calls back into the listener, which answers its questions,
 * filters the feed and passes notices on as events. Those events go through the performer's
 * report(), which lets one final event through. The listener's m_lock guards its performer
 * pointer, version and cancellations, and is released before other code is called.
 */
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include "engine/updates-core/BundleUpdateProbes.h"

#include "foundation/base/VersionStrings.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>
#include <cstdio>

namespace purgo {

namespace {

void printLine(const QString &text)
{
    // Flushed at once, so the line appears even when stdout is buffered.
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

/// The text in ASCII: accents dropped where a base letter remains, any other character (a
/// control character too, which would end a header line) as "?".
QString lossyAscii(const QString &text)
{
    QString ascii;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        ascii.append(c.unicode() >= 0x20 && c.unicode() < 0x7f ? c : QLatin1Char('?'));
    }
    return ascii;
}

} // namespace

// ---------------------------------------------------------------- the listener

SparkleListener::SparkleListener(std::weak_ptr<SparkleUpdatePerformer> listener, SparkleSUFeedURLResolverPtr feedURLResolver)
    : m_feedURLResolver(std::move(feedURLResolver))
    , m_listener(std::move(listener))
{
}

void SparkleListener::resetStopped()
{
    std::lock_guard guard(m_lock);
    m_isStopped = false;
}

// Takes what it needs under the lock and calls it afterwards, since the performer and the
// cancellations may call back into this listener. Resetting m_listener is what silences later
// notices: notify() and log() then find no performer.
void SparkleListener::stop()
{
    std::shared_ptr<SparkleUpdatePerformer> performer;
    Action checkCancellation;
    Action downloadCancellation;
    {
        std::lock_guard guard(m_lock);
        m_isStopped = true;
        performer = m_listener.lock();
        m_listener.reset();
        checkCancellation = m_updateCheckCancellation;
        downloadCancellation = m_downloadingCancellation;
    }
    // The cancelled event goes out before the cancellations run, so a failure they provoke in the
    // updater cannot become the final event instead.
    if (performer)
        performer->report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
    if (checkCancellation)
        checkCancellation();
    if (downloadCancellation)
        downloadCancellation();
}

void SparkleListener::notify(const UpdatePerformerEvent &event)
{
    std::shared_ptr<SparkleUpdatePerformer> performer;
    {
        std::lock_guard guard(m_lock);
        performer = m_listener.lock();
    }
    if (performer)
        performer->report(event);
}

void SparkleListener::log(UpdateLogStatus::Kind kind)
{
    std::shared_ptr<SparkleUpdatePerformer> performer;
    {
        std::lock_guard guard(m_lock);
        performer = m_listener.lock();
    }
    if (performer && performer->logger())
        performer->logger()->logProcessStatus(UpdateLogStatus{kind, {}, std::nullopt}, performer->item());
}

// Download and extraction each count for half. With 50 of 200 bytes loaded the result is (0.25 +
// 0) * 0.5 = 0.125; with the download complete and extraction at 0.4 it is 0.7. While the expected
// length is unknown or zero, the download part stays 0, which also avoids a division by zero.
void SparkleListener::reportProgress()
{
    const quint64 expected = m_contentLength;
    const double download = expected > 0 ? static_cast<double>(m_downloadedContentLength) / static_cast<double>(expected) : 0.0;
    notify(UpdatePerformerEvent::progressed((download + m_installingProgress) * 0.5));
}

void SparkleListener::showUpdatePermissionRequest(std::function<void(bool, bool)> reply)
{
    // Calling an empty std::function throws, so each reply and cancellation is tested before use.
    if (reply)
        reply(true, true);
}

void SparkleListener::showUserInitiatedUpdateCheck(Action cancellation)
{
    std::unique_lock guard(m_lock);
    // stop() ran before there was a cancellation to take, so the check is cancelled here instead
    // of being stored. The lock is released first because the callback may re-enter the listener.
    if (m_isStopped) {
        guard.unlock();
        if (cancellation)
            cancellation();
        return;
    }
    m_updateCheckCancellation = std::move(cancellation);
}

void SparkleListener::showUpdateFound(const AppcastItem &item, int, ChoiceReply reply)
{
    {
        std::lock_guard guard(m_lock);
        // Kept for the success event, because the notice of a finished installation carries no
        // version.
        m_version = item.displayVersionString;
    }
    if (reply)
        reply(InstallChoice);
}

void SparkleListener::showUpdateReleaseNotes()
{
    printLine(QStringLiteral("Updater:: showUpdateReleaseNotes"));
}

void SparkleListener::showUpdateReleaseNotesFailedToDownload(const platform::Error &error)
{
    printLine(QStringLiteral("Updater:: showUpdateReleaseNotesFailedToDownloadWithError ") + error.message());
}

void SparkleListener::showUpdateNotFound(const platform::Error &error, Action)
{
    notify(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::updateNotFound, error)));
}

void SparkleListener::showUpdaterError(const platform::Error &error, Action)
{
    notify(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::updateError, error)));
}

void SparkleListener::showDownloadInitiated(Action cancellation)
{
    {
        std::unique_lock guard(m_lock);
        // Same rule as for the check: a download that begins after stop() is cancelled at once,
        // with no log entry or progress.
        if (m_isStopped) {
            guard.unlock();
            if (cancellation)
                cancellation();
            return;
        }
    }
    log(UpdateLogStatus::Kind::startDownloading);
    {
        std::lock_guard guard(m_lock);
        // The check is over once a download begins, so a later stop() cancels only the download.
        m_updateCheckCancellation = nullptr;
        m_downloadingCancellation = std::move(cancellation);
    }
    notify(UpdatePerformerEvent::progressed(0.0));
}

void SparkleListener::showDownloadDidReceiveExpectedContentLength(quint64 length)
{
    m_contentLength = length;
    reportProgress();
}

void SparkleListener::showDownloadDidReceiveData(quint64 length)
{
    // Each notice carries the size of one piece, so the sizes are added up.
    m_downloadedContentLength += length;
    reportProgress();
}

void SparkleListener::showDownloadDidStartExtractingUpdate()
{
    log(UpdateLogStatus::Kind::startExtracting);
}

void SparkleListener::showExtractionReceivedProgress(double progress)
{
    m_installingProgress = progress;
    reportProgress();
}

void SparkleListener::showReadyToInstallAndRelaunch(ChoiceReply reply)
{
    if (reply)
        reply(InstallChoice);
}

void SparkleListener::showInstallingUpdateWithApplicationTerminated() {}

void SparkleListener::showUpdateInstalledAndRelaunched(bool, Action)
{
    QString version;
    {
        std::lock_guard guard(m_lock);
        version = m_version;
    }
    // Sends the version remembered by showUpdateFound(); it is empty if no item was announced
    // before.
    notify(UpdatePerformerEvent::successfullyUpdated(version));
}

void SparkleListener::showUpdateInFocus()
{
    printLine(QStringLiteral("Updater:: showUpdateInFocus"));
}

void SparkleListener::dismissUpdateInstallation()
{
    // A dismissal counts as cancelled only if nothing final came before it. After a success or an
    // earlier failure, the performer's report() drops this event.
    notify(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
}

std::optional<QString> SparkleListener::feedURLString()
{
    if (!m_feedURLResolver)
        return std::nullopt;
    return m_feedURLResolver->url().toString(QUrl::FullyEncoded);
}

AppcastUpdaterDelegate::VersionComparator SparkleListener::versionComparator()
{
    // An empty function leaves the comparison to the updater, so the fallback in compareVersion()
    // serves only direct callers.
    if (!m_feedURLResolver || !m_feedURLResolver->versionComparator())
        return {};
    return [this](const QString &a, const QString &b) { return compareVersion(a, b); };
}

int SparkleListener::compareVersion(const QString &a, const QString &b) const
{
    if (m_feedURLResolver) {
        if (const auto comparator = m_feedURLResolver->versionComparator())
            return comparator(a, b);
    }
    // The arguments are swapped to get the sign the delegate promises: "2.0" against "1.0" gives
    // 1. Versions that cannot be ordered count as the same.
    return compareReleaseVersions(b, a).value_or(0); // 1 when `a` is the later one
}

// The two ways of finding nothing differ. Without a validator the result has no value and the
// updater chooses by itself; with a validator that rejects every item, the empty item tells it
// that there is no valid update.
std::optional<AppcastItem> SparkleListener::bestValidUpdate(const QList<AppcastItem> &items)
{
    const auto validator = m_feedURLResolver ? m_feedURLResolver->propertyDictValidator() : SparkleSUFeedURLResolver::PropertyDictValidator();
    if (!validator)
        return std::nullopt;
    QList<AppcastItem> kept;
    for (const AppcastItem &item : items) {
        if (validator(item.propertiesDictionary))
            kept.append(item);
    }
    if (kept.isEmpty())
        return AppcastItem::empty();
    // The latest version; among versions not later than it (equal, or not to be ordered) the
    // earlier item of the appcast.
    const AppcastItem *best = &kept.first();
    for (const AppcastItem &item : kept) {
        // Only a strictly later version replaces the choice: for 1.0, 2.0, 2.0 the second item
        // wins.
        if (isLaterRelease(best->versionString, item.versionString))
            best = &item;
    }
    return *best;
}

QSet<QString> SparkleListener::allowedChannels()
{
    const QStringList &channels = SparkleChannels::allowedChannels();
    return QSet<QString>(channels.begin(), channels.end());
}

// ---------------------------------------------------------------- the performer

std::shared_ptr<SparkleUpdatePerformer> SparkleUpdatePerformer::make(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                                                     AppcastUpdaterFactory factory)
{
    return std::make_shared<SparkleUpdatePerformer>(Private{}, std::move(item), std::move(logger), std::move(factory));
}

SparkleUpdatePerformer::SparkleUpdatePerformer(Private, UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger,
                                               AppcastUpdaterFactory factory)
    : BaseUpdatePerformer(std::move(item), std::move(logger))
    , m_factory(std::move(factory))
{
}

// Created on first use and not in the constructor, because weak_from_this() yields nothing until a
// shared_ptr owns the performer. Later calls return the same listener, so start() and stop() act
// on one object.
std::shared_ptr<SparkleListener> SparkleUpdatePerformer::sparkleListener()
{
    std::lock_guard guard(m_lock);
    if (!m_sparkleListener)
        m_sparkleListener = std::make_shared<SparkleListener>(weak_from_this(), item()->sparklerSUFeedURLResolver());
    return m_sparkleListener;
}

AppcastUpdaterPtr SparkleUpdatePerformer::updater() const
{
    std::lock_guard guard(m_lock);
    return m_updater;
}

QString SparkleUpdatePerformer::userAgent(const platform::Bundle &bundle, const UpdaterItem &item)
{
    const QString version = item.currentVersion().isEmpty() ? QStringLiteral("?") : item.currentVersion();
    // A bundle without a readable framework version gets the fixed one, so an item without a
    // current version can give "Name/? Sparkle/2.2.2".
    const QString framework = BundleUpdateProbes::sparkleFrameworkVersion(bundle).value_or(QStringLiteral("2.2.2"));
    return lossyAscii(BundleUtils::displayName(bundle) + QLatin1Char('/') + version + QStringLiteral(" Sparkle/") + framework);
}

void SparkleUpdatePerformer::start(const platform::BundlePtr &bundle)
{
    if (logger())
        logger()->logProcessStatus(UpdateLogStatus::started(), item());
    const std::shared_ptr<SparkleListener> listener = sparkleListener();
    // Must come before the updater exists, since the listener cancels checks and downloads while
    // its stop flag is set.
    listener->resetStopped();
    const QString agent = userAgent(*bundle, *item());
    AppcastUpdaterPtr updater = m_factory ? m_factory(bundle, bundle, listener, listener) : nullptr;
    {
        std::lock_guard guard(m_lock);
        m_updater = updater;
    }
    if (!updater) {
        // Nothing would ever end this update: it fails instead of waiting.
        report(UpdatePerformerEvent::failed(
            UpdaterError(UpdaterError::Kind::updateError, platform::Error(QStringLiteral("SparkleUpdatePerformer"), 1,
                                                                          QStringLiteral("The appcast updater could not be made")))));
        return;
    }
    updater->setUserAgent(agent);
    const std::weak_ptr<SparkleUpdatePerformer> weak = weak_from_this();
    // The task owns the updater, so it survives until the task has run, but holds the performer
    // weakly. If the performer is gone by then, a failed start has nobody to report to.
    platform::DispatchQueue::main().async([weak, updater] {
        const platform::Result<void> started = updater->start();
        if (!started) {
            if (auto self = weak.lock())
                self->report(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::updateError, started.error())));
            return;
        }
        // Reached only after a successful start; from here on the outcome arrives through the
        // listener.
        updater->checkForUpdates();
    });
}

void SparkleUpdatePerformer::stop()
{
    // If start() has not run yet, this creates the listener, so the cancelled event is still sent.
    sparkleListener()->stop();
}

void SparkleUpdatePerformer::report(const UpdatePerformerEvent &event)
{
    using Kind = UpdatePerformerEvent::Kind;
    if (event.kind == Kind::successfullyUpdated || event.kind == Kind::failed) {
        // The atomic exchange lets exactly one caller see false, even when stop() and an updater
        // notice arrive on different threads. Progress that comes after the final event is dropped
        // below.
        if (m_finalReported.exchange(true))
            return; // one final event per performer
    } else if (m_finalReported) {
        return;
    }
    BaseUpdatePerformer::report(event);
}

} // namespace purgo
