#pragma once

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-discovery/UpdateReader.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

namespace purgo {

/// The latest outcome of the update search for one application.
struct UpdatesScanLogType
{
    enum class Kind { found, noUpdates, error, willSearch, skipList };
    Kind kind = Kind::willSearch;
    QString newVersion;       ///< of `found`
    QString installedVersion; ///< of `found` and `noUpdates`
    std::optional<UpdaterReaderError> error;

    [[nodiscard]] static UpdatesScanLogType found(QString newVersion, QString installedVersion);
    [[nodiscard]] static UpdatesScanLogType noUpdates(QString installedVersion);
    [[nodiscard]] static UpdatesScanLogType failed(UpdaterReaderError error);
    [[nodiscard]] static UpdatesScanLogType willSearch() { return {}; }
    [[nodiscard]] static UpdatesScanLogType skipList() { return {Kind::skipList, {}, {}, std::nullopt}; }
    /// The text the scan report writes after the path.
    [[nodiscard]] QString reportText() const;
};

/// The text of a reader error as the scan report and the user see it.
[[nodiscard]] QString updaterReaderErrorDescription(const UpdaterReaderError &error);
/// The text of an update error: its underlying error's message, else the case name.
[[nodiscard]] QString updaterErrorDescription(const UpdaterError &error);

/// Where the scan records the outcome of every application.
class UpdatesScanLogger
{
public:
    virtual ~UpdatesScanLogger() = default;
    virtual void logScanResult(const UpdatesScanLogType &type, const QString &path) = 0;
};

/// The two logs of the updates feature: the scan log in memory (the latest outcome per bundle
/// path, rendered by `buildScanReport`), and the log of the current update run, written again
/// to "<Application Support>/<bundle id>/Updated/<start time>.log" at most every 0.1 s.
/// A run never overwrites another run's file (" 2", " 3", … are added). Thread-safe.
class UpdatesLogger final : public UpdatesScanLogger,
                            public UpdateProcessLogger,
                            public std::enable_shared_from_this<UpdatesLogger>
{
public:
    /// `folder`: the update-logs folder (default: the program's Application Support folder +
    /// "Updated"; an empty optional means none). `clock`: times and the write delay.
    [[nodiscard]] static std::shared_ptr<UpdatesLogger> make(std::optional<std::optional<QString>> folder = std::nullopt,
                                                            platform::ClockPtr clock = nullptr);

    void resetScanLogs();
    void logScanResult(const UpdatesScanLogType &type, const QString &path) override;
    [[nodiscard]] QString buildScanReport() const;

    /// Begins a new update run; a write pending for the previous run still goes to its file.
    void startProcessLog();
    void logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &item) override;

    [[nodiscard]] const std::optional<QString> &updateLogsFolderURL() const { return m_folder; }
    /// The file the current run writes to, once it wrote (tests).
    [[nodiscard]] QString currentLogFilePath() const;
    /// Waits until the writes queued so far are done (tests).
    void waitForWrites() const;

    struct Private
    {
    };
    UpdatesLogger(Private, std::optional<QString> folder, platform::ClockPtr clock);

private:
    struct UpdateLogInfo
    {
        QDateTime time;
        QString bundleID;
        QString type;
        QString status;
    };
    struct Run
    {
        QString logName;
        QString filePath; // chosen at the run's first write
        QStringList order;
        QHash<QString, UpdateLogInfo> logs;
        std::atomic<bool> scheduled{false};
    };

    void scheduleSave(const std::shared_ptr<Run> &run);
    void saveProcessLog(const std::shared_ptr<Run> &run);
    [[nodiscard]] QString statusText(const UpdateLogStatus &status, const std::pair<QString, QString> &versions) const;

    const std::optional<QString> m_folder;
    const platform::ClockPtr m_clock;
    platform::SerialQueue m_saveQueue;
    mutable QMutex m_sync;
    QHash<QString, UpdatesScanLogType> m_scanLogs;
    std::shared_ptr<Run> m_run;
};

} // namespace purgo
