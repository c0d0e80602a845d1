/*
 * Quits the program once its bundle disappears or its build version changes. The constructor
 * records the version and watches the bundle, its property list and folders around it; each event
 * ends in checkBundle, which compares the present state with the recorded one. The quit function
 * is called at most once.
 */
#include "monitor/watching/UpdateRestarter.h"

#include "leftovers/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::monitor {

namespace {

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
    // Made on the first call and never deleted. The application object must exist by then, because
    // the constructor may already ask to quit.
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
    // Without a path nothing is watched, and checkBundle would count the bundle as gone.
    if (bundlePath.isEmpty()) {
        m_sBundlePath.clear();
        return;
    }
    m_lastBuild = readVersion();
    m_pKQueue = std::make_unique<platform::FolderWatcher>(
        [this](platform::FolderWatcher *, platform::FolderWatcher::Change, const QString &) { checkBundle(); });
    // Five components off "/A/B.app/Contents/Library/LoginItems/C.app" leave "/A", the folder
    // around the outer bundle.
    for (const QString &path : {m_sBundlePath, withoutLastComponents(m_sBundlePath, 5), trashDirectory,
                                m_sBundlePath + QStringLiteral("/Contents"), infoPlistPath()})
        m_pKQueue->addPath(path); // paths that cannot be opened are not watched
    // A bundle already gone at launch sends no event any more.
    if (!QFileInfo(m_sBundlePath).exists() && !QFileInfo(m_sBundlePath).isSymLink())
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
    // An unreadable file and a missing key both give an empty string, which checkBundle takes as
    // unknown.
    if (!info)
        return {};
    return info->value(QStringLiteral("CFBundleVersion")).toString();
}

bool UpdateRestarter::checkBundle()
{
    if (!m_quit)
        return true;
    // exists() follows links, so a link whose target is lost still counts as present.
    const bool gone = m_sBundlePath.isEmpty() || (!QFileInfo(m_sBundlePath).exists() && !QFileInfo(m_sBundlePath).isSymLink());
    bool changed = false;
    if (!gone) {
        const QString version = readVersion();
        // Both versions must be known: "12", then "", then "13" triggers only at "13", so a
        // property list missing for a moment is no change.
        changed = !version.isEmpty() && !m_lastBuild.isEmpty() && version != m_lastBuild;
        // An Info.plist replaced by another file is watched afresh.
        if (m_pKQueue)
            m_pKQueue->addPath(infoPlistPath());
    }
    if (!gone && !changed)
        return false;
    // Emptied before the call, so a later or nested check returns at once instead of quitting
    // again.
    auto quit = std::move(m_quit);
    m_quit = nullptr;
    quit();
    return true;
}

} // namespace purgo::monitor
