/*
 * Does the checks around an installer's work and picks the installer for an update. `update`
 * stores the completion and reads the application from disk, then either ends at once through
 * `report` or hands over to `start`. `report` reads the disk again before it lets a success
 * through, then queues logging and delivery. `report` and `checkInstalledVersion` share one
 * comparison, `installedBelowOffer`. The factory keeps a process-wide table of makers under one
 * lock, and a kind's maker must be registered before `makePerformer` can return a performer for
 * it.
 */
#include "engine/updates-core/UpdatePerformer.h"

#include "engine/updates-core/UpdaterAppVersionReader.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/preferences/WrongRemoteVersionChecker.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcUpdatePerformer, "purgo.updates.performer")

namespace purgo {

namespace {

// A function-local static is built on first use, so a maker may be registered during static
// initialisation of another file without depending on the order of initialisation.
std::mutex &performerMakersLock()
{
    static std::mutex lock;
    return lock;
}

QHash<int, UpdatePerformerFactory::Maker> &performerMakers()
{
    static QHash<int, UpdatePerformerFactory::Maker> makers;
    return makers;
}

} // namespace

BaseUpdatePerformer::BaseUpdatePerformer(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger)
    : m_item(std::move(item))
    , m_logger(std::move(logger))
{
}

BaseUpdatePerformer::~BaseUpdatePerformer() = default;

void BaseUpdatePerformer::update(Completion completion)
{
    {
        // The completion is stored before the checks because their early exits report as well, and
        // the queued task finds it only through `m_delivery`.
        std::lock_guard guard(m_delivery->lock);
        m_delivery->completion = std::move(completion);
    }
    const UpdatePerformerEvent gone = UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::applicationNoLongerExist));
    // A null item takes the same way out as a missing application; `report` then skips the log but
    // still calls the completion.
    const platform::BundlePtr bundle = m_item ? BundleUtils::safeCreateBundleWithPath(m_item->path()) : nullptr;
    if (!bundle) {
        report(gone);
        return;
    }
    const std::optional<AppVersion> installed = UpdaterAppVersionReader::installedVersion(*bundle);
    if (!installed) {
        report(gone);
        return;
    }
    // Only equal texts end the update here: offered build "456" over installed build "456" counts
    // as done whatever the versions say. A higher installed build still goes on to `start`.
    const std::optional<QString> offeredBuild = m_item->updateBuild();
    const bool alreadyInstalled =
        offeredBuild ? *offeredBuild == installed->build : m_item->updateVersion() == installed->version;
    if (alreadyInstalled) {
        report(UpdatePerformerEvent::successfullyUpdated(m_item->updateVersion()));
        return;
    }
    {
        // Set before `start` so that the work can call `bundle()` from any thread. The member is
        // weak: the local pointer keeps the bundle alive while `start` runs, and work that
        // outlives it must hold its own.
        std::lock_guard guard(m_bundleLock);
        m_bundle = bundle;
    }
    start(bundle);
}

void BaseUpdatePerformer::start(const platform::BundlePtr &)
{
}

platform::BundlePtr BaseUpdatePerformer::bundle() const
{
    std::lock_guard guard(m_bundleLock);
    return m_bundle.lock();
}

std::optional<AppVersion> BaseUpdatePerformer::installedBelowOffer(const UpdaterItem &item, const QString &path)
{
    const platform::BundlePtr installedBundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!installedBundle)
        return std::nullopt;
    const std::optional<AppVersion> installed = UpdaterAppVersionReader::installedVersion(*installedBundle);
    if (!installed)
        return std::nullopt;
    // An empty offered build counts as none here. With installed build "200" and offered build
    // "210" the builds alone decide; the versions are compared only when no build is offered.
    const std::optional<QString> offeredBuild = item.updateBuild();
    const bool lower = offeredBuild && !offeredBuild->isEmpty() ? isLaterRelease(installed->build, *offeredBuild)
                                                                : isLaterRelease(installed->version, item.updateVersion());
    if (!lower)
        return std::nullopt;
    return installed;
}

void BaseUpdatePerformer::report(const UpdatePerformerEvent &reported)
{
    // Copied because a success may be turned into a failure below. That disk check runs on the
    // reporting thread; only logging and delivery go to the queue.
    UpdatePerformerEvent event = reported;
    // An installer's word is not enough: the application on disk must state the offered
    // version, or the update did not happen and the user is not told it did.
    if (event.kind == UpdatePerformerEvent::Kind::successfullyUpdated && m_item) {
        if (const std::optional<AppVersion> installed = installedBelowOffer(*m_item, m_item->path())) {
            const QString to = versionChangeText(*m_item).second;
            // Version "2.0" with build "200" shows as "2.0 (200)"; with build "2.0" or none it
            // shows as "2.0".
            const QString shown = installed->build.isEmpty() || installed->build == installed->version
                ? installed->version
                : QStringLiteral("%1 (%2)").arg(installed->version, installed->build);
            event = UpdatePerformerEvent::failed(UpdaterError(
                UpdaterError::Kind::updateError,
                platform::Error::platform(platform::Error::InvalidData,
                                          QStringLiteral("The application still states version %1 after the update to %2").arg(shown, to))));
        }
    }
    // The task holds what it needs, not the performer, so a performer dropped meanwhile still
    // has its events logged and delivered in order.
    m_queue.async([delivery = m_delivery, logger = m_logger, item = m_item, event] {
        if (logger && item) {
            switch (event.kind) {
            case UpdatePerformerEvent::Kind::started:
                logger->logProcessStatus(UpdateLogStatus::started(), item);
                break;
            case UpdatePerformerEvent::Kind::failed:
                logger->logProcessStatus(UpdateLogStatus::failed(event.error), item);
                break;
            case UpdatePerformerEvent::Kind::successfullyUpdated:
                logger->logProcessStatus(UpdateLogStatus::updated(event.text), item);
                break;
            case UpdatePerformerEvent::Kind::progress:
                break;
            }
        }
        Completion completion;
        {
            // Copied under the lock and called outside it, so a completion may call `update` again
            // without a deadlock. It is read at delivery, so events still queued go to the newest
            // completion.
            std::lock_guard guard(delivery->lock);
            completion = delivery->completion;
        }
        if (completion)
            completion(event);
    });
}

QString BaseUpdatePerformer::wrongVersionLine(const UpdaterItem &item, const AppVersion &installed)
{
    const QString to = versionChangeText(item).second;
    const std::optional<QString> build = item.updateBuild();
    // For an update from 2.0 (200) to 2.1 (210) the line says "Declared update: 2.1 (210).
    // Installed: 2.0 (200). Recording to suppress 2.1."
    QString line = QStringLiteral("Updater: Wrong remote version detected post-install for ") + item.name()
                   + QStringLiteral(" [") + item.bundleID() + QStringLiteral("]. Declared update: ") + to;
    if (build && !build->isEmpty()) {
        line += QStringLiteral(" (") + *build + QStringLiteral("). Installed: ") + installed.version
                + QStringLiteral(" (") + installed.build + QStringLiteral(").");
    } else {
        line += QStringLiteral(". Installed: ") + installed.version + QLatin1Char('.');
    }
    return line + QStringLiteral(" Recording to suppress ") + to + QLatin1Char('.');
}

void BaseUpdatePerformer::checkInstalledVersion(const QUrl &at)
{
    if (!m_item)
        return;
    const std::optional<AppVersion> installed = installedBelowOffer(*m_item, at.toLocalFile());
    if (!installed)
        return;
    const QByteArray line = wrongVersionLine(*m_item, *installed).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    // The recorded text is the one shown to the user, which can be a version, a build or "version
    // (build)"; a lookup has to form it through `versionChangeText` too.
    WrongRemoteVersionChecker::recordWrongVersion(m_item->bundleID(), versionChangeText(*m_item).second);
}

// ---------------------------------------------------------------------------------------------

UpdatePerformerKind UpdatePerformerFactory::performerKind(UpdaterItemType type)
{
    switch (type) {
    case UpdaterItemType::testFlight:
    case UpdaterItemType::appStore:
    case UpdaterItemType::iOS:
        return UpdatePerformerKind::appStore;
    case UpdaterItemType::sparkle:
        return UpdatePerformerKind::sparkle;
    case UpdaterItemType::electron:
    case UpdaterItemType::squirrel:
    case UpdaterItemType::custom:
        return UpdatePerformerKind::custom;
    case UpdaterItemType::homebrew:
        return UpdatePerformerKind::homebrew;
    }
    // Reached only by a value outside the enumerators, since the switch names its cases without a
    // default.
    return UpdatePerformerKind::custom;
}

void UpdatePerformerFactory::registerMaker(UpdatePerformerKind kind, Maker maker)
{
    std::lock_guard guard(performerMakersLock());
    if (maker)
        performerMakers().insert(int(kind), std::move(maker));
    else
        performerMakers().remove(int(kind));
}

bool UpdatePerformerFactory::hasMaker(UpdatePerformerKind kind)
{
    std::lock_guard guard(performerMakersLock());
    return performerMakers().contains(int(kind));
}

UpdatePerformerPtr UpdatePerformerFactory::makePerformer(const UpdaterItemPtr &item,
                                                         const std::shared_ptr<UpdateProcessLogger> &logger)
{
    if (!item)
        return nullptr;
    const UpdatePerformerKind kind = performerKind(item->type());
    Maker maker;
    {
        std::lock_guard guard(performerMakersLock());
        // `value` gives an empty maker for an unknown kind and adds no entry. The copy is called
        // after the lock is released, so a maker may use the factory itself, and replacing it
        // meanwhile cannot destroy the one running.
        maker = performerMakers().value(int(kind));
    }
    if (!maker) {
        qCWarning(lcUpdatePerformer) << "no performer is registered for updates of type" << updaterItemTypeLogName(item->type());
        return nullptr;
    }
    return maker(item, logger);
}

} // namespace purgo
