#pragma once

#include "engine/details-core/CrashReportParser.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

using CrashReportParserPtr = std::shared_ptr<const CrashReportParser>;

/// Finds the crash reports of the maker's programs in the user's diagnostic-reports folder.
class CrashReportsReader final
{
public:
    /// Over "~/Library/Logs/DiagnosticReports/".
    CrashReportsReader();
    /// Over another folder (tests).
    explicit CrashReportsReader(QUrl directory);

    /// Only reports of these bundle identifiers are kept.
    static inline const QString makerBundlePrefix = QStringLiteral("com.quillory.");

    [[nodiscard]] const QUrl &crashReportsDirectory() const { return m_crashReportsDirectory; }
    [[nodiscard]] const QSet<QString> &supportedExtensions() const { return m_supportedExtensions; }

    /// Every file below the folder (subfolders included, not inside packages, links not
    /// followed) whose extension is exactly "ips".
    [[nodiscard]] QList<QUrl> reportURLs() const;
    /// The maker's reports (bundle identifier beginning with "com.quillory.") captured after
    /// `date`, in the order of `reportURLs`; reports that do not parse are dropped.
    [[nodiscard]] QList<CrashReportParserPtr> reports(const QDateTime &after) const;

private:
    QUrl m_crashReportsDirectory;
    QSet<QString> m_supportedExtensions{QStringLiteral("ips")};
};

/// Sends the maker's new crash reports to the crash-report endpoint, each once, oldest first,
/// and remembers the crash date of the last one the server accepted ("latestCrashReportDate",
/// seconds since 1970, in the app group's suite). All work runs on the serial queue
/// "CrashReportsManager.sendCrashReport".
class CrashReportsManager final : public std::enable_shared_from_this<CrashReportsManager>
{
    struct Private {};

public:
    /// What the manager reaches outside; empty members take the defaults.
    struct Environment
    {
        /// Default: a `CrashReportsReader` over the user's folder.
        std::function<QList<CrashReportParserPtr>(const QDateTime &after)> reports;
        /// Default: `PromoHosts::crashReportURL`.
        std::function<std::optional<QUrl>()> endpoint;
        /// Default: `platform::HardwareId::platformUUID`.
        std::function<std::optional<QString>()> hardwareUUID;
        /// Default: the app group's suite.
        platform::UserDefaultsPtr userDefaults;
    };

    static inline const QString latestCrashReportDateKey = QStringLiteral("latestCrashReportDate");
    static constexpr qint64 maxReportBytes = 32ll * 1024 * 1024;

    CrashReportsManager(Private, const QString &suiteName, QString appNameWhoSendReport, Environment environment);
    [[nodiscard]] static std::shared_ptr<CrashReportsManager> make(const QString &suiteName,
                                                                   const QString &appNameWhoSendReport,
                                                                   Environment environment = {});

    /// Starts a send cycle on the queue and returns at once; nothing while one is running.
    void sendAllLatestReports();
    /// Waits until the cycle started so far has ended (tests); false on time-out.
    bool waitUntilIdle(qint64 timeoutMs) const;

    /// The JSON description of one report (11 members, all texts).
    [[nodiscard]] QByteArray descriptionOf(const CrashReportParser &report) const;
    [[nodiscard]] const platform::UserDefaultsPtr &userDefaults() const { return m_userDefaults; }

private:
    void sendNext();
    [[nodiscard]] QString formatted(const QDateTime &date) const;

    const platform::UserDefaultsPtr m_userDefaults;
    platform::SerialQueue m_queue;
    const QString m_appNameWhoSendReport;
    QList<CrashReportParserPtr> m_reportsToSend; // on m_queue only; newest first
    const std::optional<QString> m_hardwareUUID;
    Environment m_environment;
    platform::DispatchGroup m_cycle;
    bool m_cycleRunning = false; // on m_queue only
};

/// How the server communication drives the crash-report manager.
class CrashReportsManagerCover final
{
public:
    /// The manager of the app group "group.com.quillory.Vornix-PRO-Tri", sending as the
    /// program's name.
    CrashReportsManagerCover();
    explicit CrashReportsManagerCover(std::shared_ptr<CrashReportsManager> manager) : m_crashReportsManager(std::move(manager)) {}

    void sendAllLatestReports() { m_crashReportsManager->sendAllLatestReports(); }
    [[nodiscard]] const std::shared_ptr<CrashReportsManager> &crashReportsManager() const { return m_crashReportsManager; }

private:
    std::shared_ptr<CrashReportsManager> m_crashReportsManager;
};

} // namespace purgo
