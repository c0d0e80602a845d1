#include "foundation/utilities/SystemUtilities.h"

#include "foundation/base/NumericCompare.h"
#include "foundation/base/VersionStrings.h"

#include "foundation/utilities/BundleExtensions.h"
#include "foundation/utilities/StringExtensions.h"

#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <atomic>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSystemUtilities, "purgo.uikit.system")

namespace purgo {

namespace {

QString machineName()
{
    struct utsname name {};
    if (::uname(&name) != 0)
        return {};
    return QString::fromLatin1(name.machine);
}

bool isArm64Machine(const QString &machine)
{
    return machine == QLatin1String("aarch64") || machine == QLatin1String("arm64");
}

/// The system's processor numbering: 64-bit Intel is type 0x01000007 with subtype 3, 64-bit ARM
/// type 0x0100000C with subtype 0.
qint32 cpuType()
{
    const QString machine = machineName();
    if (machine == QLatin1String("x86_64"))
        return 0x01000007;
    if (isArm64Machine(machine))
        return 0x0100000C;
    if (machine.size() == 4 && machine.startsWith(QLatin1Char('i')) && machine.endsWith(QLatin1String("86")))
        return 7;
    return 0;
}

qint32 cpuSubtype()
{
    const QString machine = machineName();
    if (machine == QLatin1String("x86_64"))
        return 3;
    return 0;
}

QString modelName()
{
    QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(256);
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes).trimmed();
}

quint64 memorySize()
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return 0;
    return quint64(info.totalram) * quint64(info.mem_unit);
}

/// The components of a version text for the system-version comparisons: split at ".", empty
/// components dropped, each a decimal number with an optional sign; anything else counts as 0.
QList<qint64> osVersionComponents(const QString &version)
{
    QList<qint64> components;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool digitsOnly = true;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const QChar c = piece.at(i);
            const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')) && piece.size() > 1;
            if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
                digitsOnly = false;
                break;
            }
        }
        bool ok = false;
        const qint64 value = digitsOnly ? piece.toLongLong(&ok) : 0;
        components.append(ok ? value : 0);
    }
    return components;
}

enum class OSVersionBound { AtLeast, AtMost };

bool compareWithCurrentVersion(const QString &version, bool defaultValue, OSVersionBound bound)
{
    if (version.isEmpty())
        return defaultValue;
    const QList<qint64> current = osVersionComponents(OSVersion::currentVersionString());
    const QList<qint64> given = osVersionComponents(version);
    if (current.isEmpty() || given.isEmpty())
        return defaultValue;
    // "lower" must not exceed "upper" for the answer to be true.
    const QList<qint64> &lower = bound == OSVersionBound::AtLeast ? given : current;
    const QList<qint64> &upper = bound == OSVersionBound::AtLeast ? current : given;
    if (upper.at(0) < lower.at(0))
        return false;
    if (lower.at(0) < upper.at(0) || current.at(0) >= 11)
        return true;
    if (current.size() >= 2 && given.size() >= 2)
        return lower.at(1) <= upper.at(1);
    return defaultValue;
}

QString cleaned(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString MachineInfo::rawValue(Parameter parameter)
{
    switch (parameter) {
    case Parameter::cputype:
        return QStringLiteral("hw.cputype");
    case Parameter::cpusubtype:
        return QStringLiteral("hw.cpusubtype");
    case Parameter::ncpu:
        return QStringLiteral("hw.ncpu");
    case Parameter::model:
        return QStringLiteral("hw.model");
    case Parameter::memsizeMB:
        return QStringLiteral("hw.memsize");
    }
    return {};
}

QString MachineInfo::value(Parameter parameter)
{
    switch (parameter) {
    case Parameter::cputype:
        return QString::number(cpuType());
    case Parameter::cpusubtype:
        return QString::number(cpuSubtype());
    case Parameter::ncpu: {
        const long count = ::sysconf(_SC_NPROCESSORS_CONF);
        return QString::number(count > 0 ? qint32(count) : 0);
    }
    case Parameter::model:
        return modelName();
    case Parameter::memsizeMB:
        return QString::number(memorySize() / 1048576);
    }
    return QStringLiteral("0");
}

namespace {
/// -1: the machine's answer; 0 or 1: the tests' answer.
std::atomic<int> &appleSiliconOverride()
{
    static std::atomic<int> value{-1};
    return value;
}
} // namespace

bool MachineInfo::isAppleSilicon()
{
    const int forced = appleSiliconOverride().load();
    if (forced >= 0)
        return forced == 1;
    return isArm64Machine(machineName());
}

void MachineInfo::setAppleSiliconForTesting(std::optional<bool> value)
{
    appleSiliconOverride().store(value ? int(*value) : -1);
}

// ---------------------------------------------------------------------------------------------

bool isCustomIconFileName(const QString &fileName)
{
    return fileName == QLatin1String("Icon?") || fileName == QLatin1String("Icon\r");
}

bool isTrashLogLastPathComponent(const QString &lastPathComponent)
{
    return lastPathComponent == QLatin1String(".DS_Store");
}

bool isVersionNewerWithCompareVersion(const QString &version, const QString &compareVersion)
{
    return compareNumerically(version, compareVersion) > 0;
}

QString removingPrefix(const QString &string, const QString &prefix)
{
    return string.startsWith(prefix) ? string.mid(prefix.size()) : string;
}

// ---------------------------------------------------------------------------------------------

QString OSVersion::currentVersion()
{
    const QString path = platform::SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    const auto info = platform::PropertyList::readDictionaryFile(path);
    if (!info.ok())
        return {};
    const QVariant version = info.value().value(QStringLiteral("ProductVersion"));
    return version.metaType().id() == QMetaType::QString ? version.toString() : QString();
}

QString OSVersion::currentVersionString()
{
    const QStringList pieces = currentVersion().split(QLatin1Char('.'));
    qint64 numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const qint64 value = pieces.at(i).toLongLong(&ok);
        if (i == 0 && (!ok || value < 0))
            return {};
        numbers[i] = ok && value >= 0 ? value : 0;
    }
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

bool OSVersion::isCurrentVersionAtLeast(const QString &version, bool defaultValue)
{
    return compareWithCurrentVersion(version, defaultValue, OSVersionBound::AtLeast);
}

bool OSVersion::isCurrentVersionAtMost(const QString &version, bool defaultValue)
{
    return compareWithCurrentVersion(version, defaultValue, OSVersionBound::AtMost);
}

QString OSVersion::kernelRelease()
{
    const QStringList pieces = currentVersionString().split(QLatin1Char('.'));
    if (pieces.size() != 3)
        return {};
    const qint64 major = pieces.at(0).toLongLong();
    const qint64 minor = pieces.at(1).toLongLong();
    qint64 darwin = 0;
    if (major == 10 && minor >= 0 && minor <= 16)
        darwin = minor + 4;
    else if (major >= 11 && major <= 15)
        darwin = major + 9;
    else if (major >= 26 && major <= 1000)
        darwin = major - 1;
    else
        return {};
    return QStringLiteral("%1.0.0").arg(darwin);
}

bool OSVersion::isKernelReleaseAtLeast(const QString &version)
{
    return compareVersionStrings(kernelRelease(), version) != 1;
}

bool MinOsVersionChecker::canRunBundle(const QUrl &at)
{
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(at.toLocalFile());
    if (!bundle)
        return true;
    const QVariant minimum = bundle->objectForInfoDictionaryKey(QStringLiteral("LSMinimumSystemVersion"));
    if (minimum.metaType().id() != QMetaType::QString)
        return true;
    const QString identifier = bundle->bundleIdentifier();
    if (identifier.isEmpty())
        return true;
    if (OSVersion::isCurrentVersionAtLeast(minimum.toString(), true))
        return true;
    recordUnmetVersion(identifier, minimum.toString());
    return false;
}

void MinOsVersionChecker::recordUnmetVersion(const QString &bundleIdentifier, const QString &version)
{
    if (bundleIdentifier.isEmpty())
        return;
    auto defaults = platform::UserDefaults::standard();
    QVariantMap unmet = defaults->dictionary(storeKey).value_or(QVariantMap());
    unmet.insert(bundleIdentifier, version);
    defaults->set(storeKey, unmet);
}

bool MinOsVersionChecker::isRequirementSatisfied(const std::optional<QString> &forBundleIdentifier)
{
    return isRequirementSatisfied(forBundleIdentifier, platform::UserDefaults::standard());
}

bool MinOsVersionChecker::isRequirementSatisfied(const std::optional<QString> &forBundleIdentifier,
                                                 const std::shared_ptr<platform::UserDefaults> &defaults)
{
    if (!forBundleIdentifier || !defaults)
        return true;
    QVariantMap unmet = defaults->dictionary(storeKey).value_or(QVariantMap());
    const QVariant stored = unmet.value(*forBundleIdentifier);
    if (stored.metaType().id() != QMetaType::QString)
        return true;
    if (!OSVersion::isCurrentVersionAtLeast(stored.toString(), true))
        return false;
    unmet.remove(*forBundleIdentifier);
    defaults->set(storeKey, unmet);
    return true;
}

// ---------------------------------------------------------------------------------------------

platform::BundlePtr BundleUtils::safeCreateBundleWithPath(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return nullptr;
    const QString mobileData = platform::SystemRoot::home() + QStringLiteral("/Library/Mobile Documents");
    if (cleaned(path) == cleaned(mobileData))
        return nullptr;
    return std::make_shared<platform::Bundle>(path); // a folder, as tested above
}

platform::BundlePtr BundleUtils::safeCreateBundleWithUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return nullptr;
    return safeCreateBundleWithPath(url.toLocalFile());
}

std::optional<QString> BundleUtils::iconImagePath(const platform::Bundle &bundle)
{
    const QVariant icon = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIconFile"));
    if (icon.metaType().id() != QMetaType::QString || icon.toString().isEmpty())
        return std::nullopt;
    const QString name = icon.toString();
    QString path = bundle.pathForResource(name, QString());
    // A name without an extension names any of the image types.
    for (const char *type : {"icns", "png", "tiff", "jpg"}) {
        if (!path.isEmpty())
            break;
        path = bundle.pathForResource(name, QString::fromLatin1(type));
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString BundleUtils::displayName(const platform::Bundle &bundle)
{
    const QVariant name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    if (name.metaType().id() == QMetaType::QString)
        return name.toString();
    return StringFileManager::getDisplayNameAtPath(bundle.bundlePath());
}

bool BundleUtils::hasDpltSignature(const platform::Bundle &bundle)
{
    const QVariant signature = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleSignature"));
    return signature.metaType().id() == QMetaType::QString && signature.toString() == QLatin1String("dplt");
}

// ---------------------------------------------------------------------------------------------

void Workspace::revealInFinderUrl(const QUrl &url, bool mayBeLocked)
{
    Q_UNUSED(mayBeLocked);
    if (url.isEmpty())
        return;
    // The desktop's file manager selects the item (freedesktop FileManager1 interface).
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    if (!QDBusConnection::sessionBus().send(call))
        qCWarning(lcSystemUtilities) << "cannot ask the file manager to show" << url;
}

bool performOnceAtPoint(const QString &key, const std::function<void()> &completion)
{
    auto defaults = platform::UserDefaults::standard();
    if (defaults->boolean(key))
        return false;
    defaults->set(key, true);
    if (completion)
        completion();
    return true;
}

// ---------------------------------------------------------------------------------------------

QString DisplayPathUtility::homeFolder()
{
    return platform::SystemRoot::home();
}

QStringList DisplayPathUtility::standardFolderPaths()
{
    const QDir home(homeFolder());
    QStringList prefixes;
    for (const char *name : {"Downloads", "Documents", "Pictures", "Music", "Public", "Desktop", "Movies", "Applications"})
        prefixes << home.filePath(QString::fromLatin1(name));
    return prefixes;
}

QString DisplayPathUtility::convertPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return path;
    const QString clean = cleaned(path);
    const QString home = cleaned(homeFolder());
    if (home != QLatin1String("/") && platform::SystemRoot::isInside(clean, home))
        return QStringLiteral("~") + clean.mid(home.size()); // the rest starts with "/", or is empty
    return platform::SystemRoot::toLogical(clean);
}

std::optional<FigmaNumbers> figmaNumbers(int rawValue)
{
    if (rawValue == 0)
        return FigmaNumbers::standard;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

namespace {

void walk(const QString &folder, const std::function<bool(const QUrl &, bool)> &visitor)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const auto facts = platform::FileSystem::facts(path);
        if (!facts.ok())
            continue;
        const bool isDirectory = facts.value().isDirectory();
        if (visitor(QUrl::fromLocalFile(path), isDirectory) && isDirectory)
            walk(path, visitor);
    }
}

} // namespace

void SubdomainAppsSearcher::collectApplications(const QUrl &root, const std::function<bool(const QUrl &, bool)> &visitor)
{
    if (!root.isLocalFile() || !visitor)
        return;
    const QString path = root.toLocalFile();
    if (!QFileInfo(path).isDir())
        return;
    walk(path, visitor);
}

} // namespace purgo
