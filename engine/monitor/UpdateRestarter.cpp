#include "engine/monitor/UpdateRestarter.h"

#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo::monitor {

namespace {

Q_LOGGING_CATEGORY(lcRestarter, "purgo.monitor.restarter")

/// `path` without its last `count` components; empty when it has fewer.
QString withoutLastComponents(QString path, int count)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return {};
        path.truncate(slash);
    }
    return path;
}

} // namespace

UpdateRestarter &UpdateRestarter::GetInstance()
{
    static auto *instance = new UpdateRestarter(platform::Bundle::mainBundle()->bundlePath(),
                                                PathsGenerator::GetInstance().buildTrashDirectory(),
                                                [] {
                                                    // Queued: a quit asked before the event loop runs is kept.
                                                    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                                                              Qt::QueuedConnection);
                                                });
    return *instance;
}

UpdateRestarter::UpdateRestarter(const QString &bundlePath, const QString &trashDirectory, QuitFunction quit)
    : m_sBundlePath(QDir::cleanPath(bundlePath)), m_quit(std::move(quit))
{
    if (bundlePath.isEmpty()) {
        m_sBundlePath.clear();
        return;
    }
    m_watched = {m_sBundlePath, withoutLastComponents(m_sBundlePath, 5), trashDirectory,
                 m_sBundlePath + QStringLiteral("/Contents"), infoPlistPath()};
    m_lastBuild = readVersion();
    m_pKQueue = std::make_unique<platform::FolderWatcher>(
        [this](platform::FolderWatcher *, platform::FolderWatcher::Change change, const QString &) {
            // A watch follows its item, not its path: after a move or a deletion the paths are
            // watched afresh, so that a bundle put back in place is watched itself.
            if (change != platform::FolderWatcher::Change::Write && change != platform::FolderWatcher::Change::Attrib)
                m_pKQueue->removeAllPaths();
            checkBundle();
        });
    // A bundle already gone at launch sends no event any more, and one that cannot be watched
    // would never tell that it went.
    checkBundle();
}

QStringList UpdateRestarter::watchedPaths() const
{
    return m_pKQueue ? m_pKQueue->watchedPaths() : QStringList();
}

QString UpdateRestarter::infoPlistPath() const
{
    return m_sBundlePath + QStringLiteral("/Contents/Info.plist");
}

QString UpdateRestarter::readVersion() const
{
    const auto info = platform::PropertyList::readDictionaryFile(infoPlistPath());
    if (!info)
        return {};
    return info->value(QStringLiteral("CFBundleVersion")).toString();
}

bool UpdateRestarter::watchPaths()
{
    for (const QString &path : std::as_const(m_watched))
        m_pKQueue->addPath(path); // paths that cannot be opened are not watched
    return m_pKQueue->isWatching(m_sBundlePath);
}

bool UpdateRestarter::checkBundle()
{
    if (!m_quit)
        return true;
    bool quitNow = m_sBundlePath.isEmpty() || (!QFileInfo(m_sBundlePath).exists() && !QFileInfo(m_sBundlePath).isSymLink());
    if (!quitNow && !watchPaths()) {
        qCWarning(lcRestarter) << "cannot watch the bundle" << m_sBundlePath << "- quitting";
        quitNow = true;
    }
    if (!quitNow) {
        const QString version = readVersion();
        quitNow = !version.isEmpty() && !m_lastBuild.isEmpty() && version != m_lastBuild;
    }
    if (!quitNow)
        return false;
    auto quit = std::move(m_quit);
    m_quit = nullptr;
    quit();
    return true;
}

} // namespace purgo::monitor
