#include "platform/desktop/Workspace.h"

#include "platform/Bundle.h"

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

Result<qint64> Workspace::launchApplication(const QUrl &bundleUrl)
{
    if (!bundleUrl.isLocalFile())
        return Error::platform(Error::InvalidData, QStringLiteral("not a file URL: ") + bundleUrl.toString());
    const BundlePtr bundle = Bundle::atPath(bundleUrl.toLocalFile());
    if (!bundle)
        return Error::platform(Error::NotFound, QStringLiteral("no application at ") + bundleUrl.toLocalFile());
    const QString executable = bundle->executablePath();
    const QFileInfo info(executable);
    if (executable.isEmpty() || !info.isFile() || !info.isExecutable())
        return Error::platform(Error::NotFound, QStringLiteral("no executable in ") + bundle->bundlePath());

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments({});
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

} // namespace purgo::platform
