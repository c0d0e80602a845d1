/*
 * Collects facts about the running system and turns them into a plain text report about folders
 * that could not be read. Gathering fills one struct from the volume, the process list, the login
 * items and the settings, and the text is then built from that struct alone. A fact that cannot be
 * found out stays an empty optional, which the text functions either leave out or show as
 * "Unknown".
 */
#include "foundation/guard/FreezeReport.h"

#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "foundation/guard/ShellInfo.h"
#include "foundation/guard/TQLoginItemsLoader.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>

namespace purgo {

namespace {

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first: the next two steps add backslashes of their own, which would otherwise
    // be doubled. The text a"b becomes "a\"b" with its outer quotes.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The elements a and b give four lines: an opening parenthesis, "a" with a comma, "b" without one,
// and a closing parenthesis. An empty list gives just the two parentheses, each on its own line.
QString arrayDescription(const QStringList &elements)
{
    QStringList lines{QStringLiteral("(")};
    for (qsizetype i = 0; i < elements.size(); ++i) {
        lines.append(QStringLiteral("    ") + quoted(elements.at(i))
                     + (i + 1 < elements.size() ? QStringLiteral(",") : QString()));
    }
    lines.append(QStringLiteral(")"));
    return lines.join(QLatin1Char('\n'));
}

QString fileSystemDescription(const std::optional<VolumeFacts> &volume)
{
    // Without a name or a format the case flags are dropped too, even when they are known.
    if (!volume || !volume->name || !volume->formatDescription)
        return QStringLiteral("Unknown");
    // A volume "data" of type ext4 gives "data, format: ext4, caseSensitive: true, casePreserved:
    // true".
    QString text = *volume->name + QStringLiteral(", format: ") + *volume->formatDescription;
    if (volume->caseSensitive)
        text += QStringLiteral(", caseSensitive: ") + boolText(*volume->caseSensitive);
    if (volume->casePreserved)
        text += QStringLiteral(", casePreserved: ") + boolText(*volume->casePreserved);
    return text;
}

QString makeFreezeReport(const FreezeReportFacts &facts)
{
    QStringList lines;
    lines.append(QStringLiteral("Information about some folders cannot be obtained"));
    lines.append(arrayDescription(facts.frozenIdentifiers));
    lines.append(QStringLiteral("Full Disk Access: ")
                 + (facts.fullDiskAccess ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    QStringList languages;
    for (const QString &language : facts.preferredLanguages)
        languages.append(quoted(language));
    lines.append(QStringLiteral("Locales: [") + languages.join(QStringLiteral(", ")) + QLatin1Char(']'));
    lines.append(QStringLiteral("File System: ") + facts.fileSystem);
    if (facts.user)
        lines.append(QStringLiteral("User: ") + *facts.user);
    QStringList applications;
    for (const RunningApplicationFacts &application : facts.runningApplications) {
        // A name and an identifier are joined without a space, as in "Notes(org.example.notes)";
        // an application with neither is listed as "Unknown".
        QString entry = application.localizedName.value_or(QStringLiteral("Unknown"));
        if (application.bundleIdentifier)
            entry += QLatin1Char('(') + *application.bundleIdentifier + QLatin1Char(')');
        applications.append(entry);
    }
    lines.append(QStringLiteral("Running applications: ") + arrayDescription(applications));
    // An empty list still writes the label with nothing after it; only an absent one omits the
    // line.
    if (facts.loginItems)
        lines.append(QStringLiteral("Login items: ") + facts.loginItems->join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

std::optional<VolumeFacts> VolumeFacts::ofRoot()
{
    const QStorageInfo storage(platform::SystemRoot::root());
    if (!storage.isValid())
        return std::nullopt;
    VolumeFacts facts;
    const QString name = storage.displayName();
    if (!name.isEmpty())
        facts.name = name;
    const QString type = QString::fromLatin1(storage.fileSystemType());
    if (!type.isEmpty())
        facts.formatDescription = type;
    static const QSet<QString> caseInsensitive = {QStringLiteral("vfat"), QStringLiteral("msdos"),
                                                  QStringLiteral("exfat"), QStringLiteral("hfs"),
                                                  QStringLiteral("apfs"), QStringLiteral("ntfs")};
    static const QSet<QString> caseSensitive = {QStringLiteral("ext2"), QStringLiteral("ext3"),
                                                QStringLiteral("ext4"), QStringLiteral("xfs"),
                                                QStringLiteral("btrfs"), QStringLiteral("tmpfs"),
                                                QStringLiteral("zfs"), QStringLiteral("f2fs"),
                                                QStringLiteral("overlay")};
    // The type must match an entry exactly. A type in neither set leaves both flags unset, so the
    // description says nothing about case instead of guessing.
    if (caseSensitive.contains(type)) {
        facts.caseSensitive = true;
        facts.casePreserved = true;
    } else if (caseInsensitive.contains(type)) {
        facts.caseSensitive = false;
        facts.casePreserved = true;
    }
    return facts;
}

// Finds applications through the executable links in /proc, and lists a bundle once however many
// processes run from it.
QList<RunningApplicationFacts> runningApplications()
{
    QList<RunningApplicationFacts> applications;
    QSet<QString> seen;
    const QDir proc(QStringLiteral("/proc"));
    QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Names sort as text by default, which puts "10" before "9", so they are ordered by value
    // here. Entries that are not numbers convert to 0, come first and are skipped in the loop.
    std::sort(pids.begin(), pids.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        // The target is empty when the link cannot be read, as for processes without an executable
        // or those of other users; such processes are left out.
        const QString executable = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        // The last match picks the innermost bundle when one application lies inside another.
        const qsizetype marker = executable.lastIndexOf(QStringLiteral(".app/Contents/MacOS/"));
        if (executable.isEmpty() || marker < 0)
            continue;
        // The 4 keeps ".app": in "/Applications/X.app/Contents/MacOS/X" the marker is at 15, and
        // the first 19 characters are "/Applications/X.app".
        const QString bundlePath = executable.left(marker + 4);
        if (seen.contains(bundlePath))
            continue;
        seen.insert(bundlePath);
        RunningApplicationFacts facts;
        if (const auto bundle = platform::Bundle::atPath(bundlePath)) {
            const QVariantMap &info = bundle->infoDictionary();
            // CFBundleName counts only when the display name key is absent, not when its value is
            // empty or of another type.
            const QVariant name = info.value(QStringLiteral("CFBundleDisplayName"),
                                             info.value(QStringLiteral("CFBundleName")));
            if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
                facts.localizedName = name.toString();
            if (!bundle->bundleIdentifier().isEmpty())
                facts.bundleIdentifier = bundle->bundleIdentifier();
        }
        // Added even when the bundle could not be opened, so the application still appears, as
        // "Unknown".
        applications.append(facts);
    }
    return applications;
}

FreezeReportFacts FreezeReportFacts::gather(const QStringList &frozenIdentifiers)
{
    FreezeReportFacts facts;
    facts.frozenIdentifiers = frozenIdentifiers;
    facts.fullDiskAccess = SecurityAndPrivacyAccessManager::isFullDiskAccessGranted();
    facts.preferredLanguages = QLocale::system().uiLanguages();
    facts.fileSystem = fileSystemDescription(VolumeFacts::ofRoot());
    facts.user = TQUserDescription::userDescription();
    // The qualifier is needed: inside this member function the plain name would find the data
    // member and not the function.
    facts.runningApplications = purgo::runningApplications();
    facts.loginItems = TQLoginItemsLoader().loginItemsNames();
    return facts;
}

} // namespace purgo
