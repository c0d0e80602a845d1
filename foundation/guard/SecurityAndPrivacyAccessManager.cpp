#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>

#include <mutex>

namespace purgo {

namespace {

constexpr int AppleEventNotPermitted = -1743;
const QString ErrorNumberKey = QStringLiteral("NSAppleScriptErrorNumber");

std::mutex &runnerLock()
{
    static std::mutex lock;
    return lock;
}

SecurityAndPrivacyAccessManager::ScriptRunner &installedRunner()
{
    static SecurityAndPrivacyAccessManager::ScriptRunner runner;
    return runner;
}

bool isIntegerType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

bool SecurityAndPrivacyAccessManager::isAccessGranted(SecuryAndPrivacyPermissionType type)
{
    switch (type) {
    case SecuryAndPrivacyPermissionType::fullDisk:
        return isFullDiskAccessGranted();
    case SecuryAndPrivacyPermissionType::automation:
        return isAutomationAccessGranted();
    }
    return true;
}

QUrl SecurityAndPrivacyAccessManager::privacyPaneURL(SecuryAndPrivacyPermissionType type)
{
    switch (type) {
    case SecuryAndPrivacyPermissionType::fullDisk:
        return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    case SecuryAndPrivacyPermissionType::automation:
        return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
    }
    return {};
}

QVersionNumber SecurityAndPrivacyAccessManager::systemVersion()
{
    const auto info = platform::PropertyList::readDictionaryFile(
        platform::SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")));
    if (!info.ok())
        return {};
    return QVersionNumber::fromString(info.value().value(QStringLiteral("ProductVersion")).toString());
}

QString SecurityAndPrivacyAccessManager::probeFolderFor(const QString &home, const QVersionNumber &version)
{
    const bool beforeMail = !version.isNull() && version < QVersionNumber(13, 4);
    return QDir(home).filePath(beforeMail ? QStringLiteral("Library/Safari") : QStringLiteral("Library/Mail"));
}

QString SecurityAndPrivacyAccessManager::probeFolder()
{
    static const QString folder = probeFolderFor(platform::SystemRoot::home(), systemVersion());
    return folder;
}

bool SecurityAndPrivacyAccessManager::isFullDiskAccessGranted()
{
    return isFullDiskAccessGranted(probeFolder(), systemVersion());
}

bool SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(const QString &probeFolder,
                                                              const QVersionNumber &version)
{
    if (!version.isNull() && version < QVersionNumber(10, 14))
        return true;
    const QDir folder(probeFolder);
    if (!folder.exists() || !folder.isReadable())
        return false;
    return !folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

QString SecurityAndPrivacyAccessManager::automationProbeScript()
{
    return QStringLiteral("tell application \"Finder\"\nset trash_object to trash\nend tell");
}

void SecurityAndPrivacyAccessManager::setScriptRunner(ScriptRunner runner)
{
    std::lock_guard guard(runnerLock());
    installedRunner() = std::move(runner);
}

bool SecurityAndPrivacyAccessManager::hasScriptRunner()
{
    std::lock_guard guard(runnerLock());
    return bool(installedRunner());
}

bool SecurityAndPrivacyAccessManager::isAutomationAccessGranted()
{
    ScriptRunner runner;
    {
        std::lock_guard guard(runnerLock());
        runner = installedRunner();
    }
    return isAutomationAccessGranted(runner);
}

bool SecurityAndPrivacyAccessManager::isAutomationAccessGranted(const ScriptRunner &runner)
{
    if (!runner)
        return true;
    const ScriptOutcome outcome = runner(automationProbeScript());
    if (!outcome.created || !outcome.errorInfo)
        return true;
    const QVariant number = outcome.errorInfo->value(ErrorNumberKey);
    if (!isIntegerType(number))
        return true;
    return qint16(number.toLongLong()) != AppleEventNotPermitted;
}

} // namespace purgo
