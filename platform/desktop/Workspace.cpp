#include "platform/desktop/Workspace.h"

#include "platform/Bundle.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <QtGui/QDesktopServices>

Q_LOGGING_CATEGORY(lcWorkspace, "purgo.platform.workspace")

namespace purgo::platform {

bool Workspace::openURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool desktopScheme = scheme == QLatin1String("http") || scheme == QLatin1String("https")
                               || scheme == QLatin1String("mailto");
    if (!url.isValid() || !desktopScheme) {
        qCInfo(lcWorkspace) << "nothing on this system opens" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcWorkspace) << "the desktop did not open" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    return true;
}

bool Workspace::showInfo(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    return QDBusConnection::sessionBus().send(call);
}

namespace {

Result<qint64> launchBundle(const QString &bundlePath, const QStringList &arguments)
{
    const BundlePtr bundle = Bundle::atPath(bundlePath);
    if (!bundle)
        return Error::platform(Error::NotFound, QStringLiteral("no application at ") + bundlePath);
    const QString executable = bundle->executablePath();
    const QFileInfo info(executable);
    if (executable.isEmpty() || !info.isFile() || !info.isExecutable())
        return Error::platform(Error::NotFound, QStringLiteral("no executable in ") + bundle->bundlePath());

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qCWarning(lcWorkspace) << "cannot start" << info.absoluteFilePath();
        return Error::platform(Error::ProcessFailed, QStringLiteral("cannot start ") + info.absoluteFilePath());
    }
    return pid;
}

} // namespace

Result<qint64> Workspace::launchApplication(const QUrl &bundleUrl, const QStringList &arguments)
{
    if (!bundleUrl.isLocalFile())
        return Error::platform(Error::InvalidData, QStringLiteral("not a file URL: ") + bundleUrl.toString());
    return launchBundle(bundleUrl.toLocalFile(), arguments);
}

bool Workspace::openFile(const QString &path, const QString &bundlePath, bool activate)
{
    Q_UNUSED(activate)
    const BundlePtr bundle = Bundle::atPath(bundlePath);
    if (path.isEmpty() || !bundle)
        return false;
    if (!bundle->bundleIdentifier().isEmpty()) {
        switch (DocumentOpenServer::deliver(bundle->bundleIdentifier(), {DocumentOpenRequest::Kind::openFile, path})) {
        case DocumentOpenServer::Delivery::taken: return true;
        case DocumentOpenServer::Delivery::unconfirmed: return false;
        case DocumentOpenServer::Delivery::noListener: break;
        }
    }
    return bool(launchBundle(bundle->bundlePath(), {path}));
}

} // namespace purgo::platform
