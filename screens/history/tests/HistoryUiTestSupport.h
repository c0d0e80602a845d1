#pragma once

#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/model/HRRemovalSessions.h"
#include "engine/history/model/HRViewModels.h"
#include "screens/history/HRHistoryHooks.h"
#include "screens/history/HRRestorationManager.h"
#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QList>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class QWidget;

namespace purgo::test {

/// A removed file of a fixture session.
struct FileSpec
{
    QString path;
    quint64 size = 0;
    HRRemovalLogStatus status;
};

/// A session of removed files (and optionally a Dock state and a startup-program switch) at
/// `date`, with its own unique ID.
HRRemovalLogSessionPtr makeSession(qint64 uniqueID, const QDateTime &date, const QList<FileSpec> &files,
                                   bool withDock = false, bool withStartupProgram = false,
                                   const QString &logsFile = {});
/// The files of `session` as the fixture made them.
QList<std::shared_ptr<HRRemovalLogImpl>> filesOf(const HRRemovalLogSessionPtr &session);
/// View models of the sessions, in order.
QList<HRRemovalLogSessionViewModelPtr> viewModels(const QList<HRRemovalLogSessionPtr> &sessions);

/// A realistic removal history: two days, three sessions, files of every status, a Dock state
/// and a startup-program switch (dates from `fixedMoment`).
QList<HRRemovalLogSessionPtr> sampleHistory();

/// A scanner whose scans wait until the test hands over a result.
class ScriptedScanner final : public HRLogsScanner
{
public:
    void scan(Completion completion) override { pending.append(std::move(completion)); }
    /// Answers the oldest waiting scan (on the calling thread, as the scanner's queue would).
    void deliver(const HRLogScanningResultPtr &result);
    QList<Completion> pending;
    int scans() const { return int(pending.size()) + delivered; }
    int delivered = 0;
};

/// A scan result with fixed sessions whose log removal keeps the sessions listed in `stays`.
class ScriptedResult final : public HRLogScanningResult
{
public:
    ScriptedResult(QList<HRRemovalLogSessionPtr> sessions, bool needsAccess = false, bool folderUnavailable = false)
        : m_sessions(std::move(sessions)), m_needsAccess(needsAccess), m_folderUnavailable(folderUnavailable)
    {
    }
    [[nodiscard]] bool needsFullDiskAccess() const override { return m_needsAccess; }
    [[nodiscard]] bool logFolderUnavailable() const override { return m_folderUnavailable; }
    [[nodiscard]] QList<HRRemovalLogSessionPtr> sessions() const override { return m_sessions; }
    void removeSessions(const QList<HRRemovalLogSessionPtr> &sessions, RemoveCompletion completion) override;

    QList<qint64> stays;
    QList<QList<HRRemovalLogSessionPtr>> removeRequests;

private:
    QList<HRRemovalLogSessionPtr> m_sessions;
    bool m_needsAccess;
    bool m_folderUnavailable;
};

/// A gate with a scripted reading and an optional popup that the test closes.
class ScriptedGate final : public HRFullDiskAccessGate
{
public:
    [[nodiscard]] bool fullAccessGranted() override
    {
        ++readings;
        return granted;
    }
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupPresenter> makeInstructionPopup() override;
    bool granted = false;
    bool offersPopup = true;
    int readings = 0;
    /// Closes the shown popup (its completion runs).
    void closePopup();
    std::function<void()> popupCompletion;
    QWidget *popupWindow = nullptr;
};

/// Records the close hand-back.
class RecordingListener final : public HRFileRestorationWindowControllerListener
{
public:
    void fileRestorationWindowWantsToBeClosed(QWidget *window, const HRResultsPoolPtr &result) override
    {
        closes.append({window, result});
    }
    QList<std::pair<QWidget *, HRResultsPoolPtr>> closes;
};

/// The log fixture plus the history window's images and a light and dark palette in the main
/// bundle, and default hooks.
class HistoryUiFixture : public LogFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    /// Saves `image` as build/artefacts/history/<name>.png; the path.
    static QString saveArtefact(const QImage &image, const QString &name);
    /// Grabs `window` and, when given, an alert sheet drawn centred over its upper part.
    static QImage grabWithSheet(QWidget *window, QWidget *sheet = nullptr);
};

/// Moves `paths` to the Trash as one logged removal through the removal log's front end.
void removeLogged(const QStringList &paths);

/// Spins the event loop `ms` milliseconds.
void spin(int ms = 50);

} // namespace purgo::test
