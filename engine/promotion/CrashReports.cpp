/*
 * Gathers crash reports from disk and uploads those of the maker's programs one at a time. A call
 * to sendAllLatestReports queues a task that reads the stored marker, collects the reports
 * captured after it and passes them to sendNext, which tries one upload per queue task until the
 * list is empty. The list and the running flag are touched only on the serial queue and so need no
 * lock. The dispatch group gets one entry per call; the call that starts a cycle keeps its entry
 * until the list is used up, which is what waitUntilIdle waits for.
 */
#include "engine/promotion/CrashReports.h"

#include "platform/Bundle.h"
#include "platform/HardwareId.h"
#include "platform/SystemRoot.h"
#include "engine/promotion/PostRequest.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoSettings.h"
#include "foundation/promotion-core/AnalyticsHash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <algorithm>

namespace purgo {

namespace {

// Walks depth-first and appends in name order within each folder. The start folder has depth 0, so
// a folder at depth 16 is still read and one at 17 is not. A missing folder lists as empty and
// adds nothing.
void collectReports(const QString &folder, const QSet<QString> &extensions, QList<QUrl> &found, int depth)
{
    // Deep enough for the system's own layout ("Retired", per-process folders); a loop of
    // folders cannot form since links are never followed.
    if (depth > 16)
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!platform::Bundle::isPackageExtension(entry.suffix()))
                collectReports(entry.filePath(), extensions, found, depth + 1);
            continue;
        }
        // The suffix is the part after the last dot and its case counts: "a.b.ips" matches,
        // "a.IPS" does not. The System filter also lists sockets and pipes, which isFile keeps
        // out.
        if (entry.isFile() && extensions.contains(entry.suffix()))
            found.append(QUrl::fromLocalFile(entry.filePath()));
    }
}

} // namespace

CrashReportsReader::CrashReportsReader()
    : CrashReportsReader(QUrl::fromLocalFile(platform::SystemRoot::home() + QStringLiteral("/Library/Logs/DiagnosticReports/")))
{
}

CrashReportsReader::CrashReportsReader(QUrl directory) : m_crashReportsDirectory(std::move(directory)) {}

QList<QUrl> CrashReportsReader::reportURLs() const
{
    QList<QUrl> found;
    // Another kind of address would give an empty path, which QDir takes as the current folder.
    if (!m_crashReportsDirectory.isLocalFile())
        return found;
    collectReports(m_crashReportsDirectory.toLocalFile(), m_supportedExtensions, found, 0);
    return found;
}

QList<CrashReportParserPtr> CrashReportsReader::reports(const QDateTime &after) const
{
    QList<CrashReportParserPtr> kept;
    for (const QUrl &url : reportURLs()) {
        const CrashReportIPSParserPtr report = CrashReportIPSParser::make(url);
        if (!report)
            continue;
        if (!report->bundleID().startsWith(makerBundlePrefix))
            continue;
        // The comparison is strict: a report captured exactly at `after` is dropped, so the one
        // that set the marker is not picked again.
        if (report->captureDate() <= after)
            continue;
        kept.append(report);
    }
    return kept;
}

// Members are initialised in the order of their declaration. `m_environment` is declared after the
// members that read the `environment` parameter, so the parameter is moved from last; moving it up
// in the class would leave them reading an emptied object.
CrashReportsManager::CrashReportsManager(Private, const QString &suiteName, QString appNameWhoSendReport,
                                         Environment environment)
    : m_userDefaults(environment.userDefaults ? environment.userDefaults : platform::UserDefaults::appGroup(suiteName))
    , m_queue(QStringLiteral("CrashReportsManager.sendCrashReport"))
    , m_appNameWhoSendReport(std::move(appNameWhoSendReport))
    , m_hardwareUUID(environment.hardwareUUID ? environment.hardwareUUID() : platform::HardwareId::platformUUID())
    , m_environment(std::move(environment))
{
}

std::shared_ptr<CrashReportsManager> CrashReportsManager::make(const QString &suiteName, const QString &appNameWhoSendReport,
                                                               Environment environment)
{
    // Instances need a shared_ptr owner, because the queued tasks reach the manager through
    // weak_from_this.
    return std::make_shared<CrashReportsManager>(Private{}, suiteName, appNameWhoSendReport, std::move(environment));
}

QString CrashReportsManager::formatted(const QDateTime &date) const
{
    // The hour has no leading zero: 07:08:09 UTC on 5 March 2024 gives "2024-03-05 7:08:09". The C
    // locale keeps the text independent of the user's settings.
    return QLocale::c().toString(date.toTimeZone(QTimeZone::utc()), QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

QByteArray CrashReportsManager::descriptionOf(const CrashReportParser &report) const
{
    // A missing hardware identifier is replaced by a fixed phrase and a missing result by empty
    // text, so the member is present in every description.
    const QString uid =
        makeAnonymousIdentifier(m_hardwareUUID.value_or(QStringLiteral("An unknown identifier"))).value_or(QString());
    const QJsonObject description{
        {QStringLiteral("clientAppName"), m_appNameWhoSendReport},
        {QStringLiteral("processName"), report.processName()},
        {QStringLiteral("bundleID"), report.bundleID()},
        {QStringLiteral("crashDate"), formatted(report.captureDate())},
        {QStringLiteral("requestDate"), formatted(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("macOSVersion"), report.macOSVersion()},
        {QStringLiteral("appVersion"), report.appVersion()},
        {QStringLiteral("build"), report.buildVersion()},
        {QStringLiteral("sandboxed"), report.isSandboxedApp() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("region"), QLocale::system().name()},
        {QStringLiteral("uid"), uid},
    };
    return QJsonDocument(description).toJson(QJsonDocument::Indented);
}

void CrashReportsManager::sendAllLatestReports()
{
    // Entered before the task is queued, so a waitUntilIdle right after this call already sees the
    // work. Each path through the task must give the entry back once.
    m_cycle.enter();
    const std::weak_ptr<CrashReportsManager> weak = weak_from_this();
    // The task does not keep the manager alive. The group is captured by value so its entry can be
    // returned even when the manager is gone.
    m_queue.async([weak, group = m_cycle] {
        const auto self = weak.lock();
        if (!self) {
            group.leave();
            return;
        }
        if (self->m_cycleRunning) {
            group.leave();
            return;
        }
        const QVariant stored = self->m_userDefaults->value(latestCrashReportDateKey);
        // A stored boolean does not count as a marker and is replaced by the current time, like a
        // missing value.
        const bool isNumber = isPlistNumber(stored) && stored.typeId() != QMetaType::Bool;
        double marker = isNumber ? stored.toDouble() : 0;
        if (!isNumber) {
            // Only crashes after the first launch are ever sent.
            marker = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            self->m_userDefaults->set(latestCrashReportDateKey, marker);
            self->m_userDefaults->synchronize();
        }
        const QDateTime after = QDateTime::fromMSecsSinceEpoch(qint64(marker * 1000.0), QTimeZone::utc());
        QList<CrashReportParserPtr> found = self->m_environment.reports ? self->m_environment.reports(after)
                                                                        : CrashReportsReader().reports(after);
        // Newest first, so that takeLast in sendNext yields the oldest: dates 3, 1, 2 are sorted
        // to 3, 2, 1 and sent as 1, 2, 3.
        std::stable_sort(found.begin(), found.end(), [](const CrashReportParserPtr &a, const CrashReportParserPtr &b) {
            return a->captureDate() > b->captureDate();
        });
        self->m_reportsToSend = std::move(found);
        // Set before sendNext, which clears it again at once when the list is empty.
        self->m_cycleRunning = true;
        self->sendNext();
        // The cycle's own membership ends with its last report (sendNext leaves it).
    });
}

// Must run on m_queue. Reports that cannot be sent are skipped within the loop; the first one that
// reaches a request ends this task and queues the next.
void CrashReportsManager::sendNext()
{
    // One report per task, so a call that arrives meanwhile finds the cycle running.
    while (!m_reportsToSend.isEmpty()) {
        const CrashReportParserPtr report = m_reportsToSend.takeLast();
        const QByteArray description = descriptionOf(*report);
        if (description.isEmpty())
            continue;
        const QString path = report->url().toLocalFile();
        QFile file(path);
        if (QFileInfo(path).size() > maxReportBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // Asking for one byte more than the limit reveals a file that has grown since its size was
        // checked.
        const QByteArray contents = file.read(maxReportBytes + 1);
        if (contents.size() > maxReportBytes)
            continue;
        const std::optional<QUrl> endpoint =
            m_environment.endpoint ? m_environment.endpoint() : PromoHosts::crashReportURL();
        if (!endpoint || !PostRequest::isAllowedUrl(*endpoint))
            continue;
        auto request = PostRequest::make(*endpoint);
        request->addVariableWithName(QStringLiteral("parameters"), description);
        request->addVariableWithName(QStringLiteral("file"), contents);
        // Blocks the serial queue until the request ends; calls made meanwhile wait behind it.
        const int statusCode = request->performRequestAndWait();
        // Only status 200 moves the marker, and it is synchronized before the next report is
        // taken.
        if (statusCode == 200) {
            m_userDefaults->set(latestCrashReportDateKey, double(report->captureDate().toMSecsSinceEpoch()) / 1000.0);
            m_userDefaults->synchronize();
        }
        const std::weak_ptr<CrashReportsManager> weak = weak_from_this();
        m_queue.async([weak, group = m_cycle] {
            if (const auto self = weak.lock())
                self->sendNext();
            else
                group.leave();
        });
        return;
    }
    // Reached only with an empty list. This leave pairs with the enter of the call that started
    // the cycle.
    m_cycleRunning = false;
    m_cycle.leave();
}

bool CrashReportsManager::waitUntilIdle(qint64 timeoutMs) const
{
    return m_cycle.wait(timeoutMs);
}

CrashReportsManagerCover::CrashReportsManagerCover()
    : m_crashReportsManager(CrashReportsManager::make(PromoManager::groupBundleId, PromoManager::getAppName().value_or(QString())))
{
}

} // namespace purgo
