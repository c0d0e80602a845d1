#include "programs/helper/app/HelperUpdateRestarter.h"

#include "screens/helper/ui/PGLauncher.h"
#include "engine/files/PathsGenerator.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Bundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

namespace purgo::helper {

namespace {

bool somethingAt(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

HelperUpdateRestarter &HelperUpdateRestarter::shared()
{
    static auto *instance = new HelperUpdateRestarter(
        platform::Bundle::mainBundle() ? platform::Bundle::mainBundle()->bundlePath() : QString(),
        PathsGenerator::GetInstance().buildTrashDirectory(), [] {
            // Queued: a quit asked before the event loop runs is kept.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        });
    return *instance;
}

HelperUpdateRestarter::HelperUpdateRestarter(const QString &bundlePath, const QString &trashDirectory, QuitFunction quit)
    : m_bundlePath(bundlePath.isEmpty() ? QString() : QDir::cleanPath(bundlePath)), m_quit(std::move(quit))
{
    if (m_bundlePath.isEmpty())
        return;
    m_queue = std::make_unique<platform::FolderWatcher>(
        [this](platform::FolderWatcher *, platform::FolderWatcher::Change, const QString &) { checkBundle(); });
    // A path that cannot be opened (an unknown Trash gives an empty one) is not watched.
    // The folder five levels up holds the main application that encloses the helper.
    const QString main = PGLauncher::enclosingMainAppPath(m_bundlePath);
    const QString mainsFolder = main.isEmpty() ? QString() : QFileInfo(main).path();
    for (const QString &path : {m_bundlePath, mainsFolder, trashDirectory})
        if (!path.isEmpty())
            m_queue->addPath(path);
}

QStringList HelperUpdateRestarter::watchedPaths() const
{
    return m_queue ? m_queue->watchedPaths() : QStringList();
}

bool HelperUpdateRestarter::checkBundle()
{
    if (!m_quit || m_bundlePath.isEmpty() || somethingAt(m_bundlePath))
        return false;
    const QuitFunction quit = std::exchange(m_quit, nullptr);
    quit();
    return true;
}

} // namespace purgo::helper
