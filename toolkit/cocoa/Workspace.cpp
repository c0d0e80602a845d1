/*
 * Starts an application from its bundle identifier: the lookup gives a URL, the bundle there names
 * its executable, and the launcher runs it without arguments. Lookup and launcher sit in
 * process-wide slots, so a lookup must be set before the first open, while an empty launcher falls
 * back to QProcess.
 */
#include "toolkit/cocoa/Workspace.h"

#include "platform/Bundle.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcWorkspace, "purgo.cocoa.workspace")

std::shared_ptr<const ApplicationURLLookup> &lookupSlot()
{
    static std::shared_ptr<const ApplicationURLLookup> lookup;
    return lookup;
}

TQWorkspace::Launcher &launcherSlot()
{
    static TQWorkspace::Launcher launcher;
    return launcher;
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

void TQWorkspace::setApplicationLookup(std::shared_ptr<const ApplicationURLLookup> lookup)
{
    lookupSlot() = std::move(lookup);
}

std::shared_ptr<const ApplicationURLLookup> TQWorkspace::applicationLookup()
{
    return lookupSlot();
}

void TQWorkspace::setLauncher(Launcher launcher)
{
    launcherSlot() = std::move(launcher);
}

bool TQWorkspace::openAppWithBundleId(const QString &bundleIdentifier)
{
    // Holding a copy keeps the lookup alive for this call even if another one is set meanwhile.
    const std::shared_ptr<const ApplicationURLLookup> lookup = lookupSlot();
    if (!lookup) {
        qCWarning(lcWorkspace) << "no application lookup is set; cannot open" << bundleIdentifier;
        return false;
    }
    const std::optional<QUrl> url = lookup->urlForApplicationWithBundleIdentifier(bundleIdentifier);
    // An unknown identifier fails without a warning, unlike a missing lookup or a bundle with
    // nothing to run.
    if (!url || !url->isLocalFile())
        return false;
    const platform::BundlePtr bundle = platform::Bundle::atPath(url->toLocalFile());
    const QString executable = bundle ? bundle->executablePath() : QString();
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable()) {
        qCWarning(lcWorkspace) << "the application" << bundleIdentifier << "has no executable to start";
        return false;
    }
    const Launcher &launcher = launcherSlot();
    return launcher ? launcher(executable, {}) : startDetached(executable, {});
}

} // namespace purgo
