#pragma once

#include "screens/preferences/PreferencesServices.h"

#include "toolkit/cocoa/SystemAlert.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace purgo {

class UpdatesSkipListImpl;
namespace extensions {
class ExtManager;
class UserExtSkipList;
} // namespace extensions

namespace test {

/// A system root with the home "/Users/ann" and the program at "/Applications/Purgo.app", and the
/// preferences' services answered by the test: sheets are recorded (and answered when asked),
/// open panels give the queued paths, the companions' switches are recorded, and the stores
/// live in the root.
class PreferencesFixture : public ::testing::Test
{
protected:
    struct Sheet
    {
        std::shared_ptr<SystemAlert> alert;
        QPointer<QWidget> window;
        SheetCompletion completion;
    };

    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString p(const QString &logical) const { return m_root + logical; }
    /// Makes a folder (and its parents) under the root; its path.
    QString makeFolder(const QString &logical);
    /// Makes a file under the root; its path.
    QString makeFile(const QString &logical);
    /// Makes an application bundle under the root; its path.
    QString makeApp(const QString &logical);
    /// Answers the oldest open sheet with `response`.
    void answerSheet(ModalResponse response);
    /// The extension manager over a skip list of the test's own (made on first use).
    [[nodiscard]] std::shared_ptr<extensions::ExtManager> extManager();
    /// Saves `image` as build/artefacts/preferences/<name>.png; its path.
    static QString saveArtefact(const QImage &image, const QString &name);
    /// `view` placed in the test's shown window.
    template<typename T>
    T *hosted(T *view)
    {
        view->setParent(m_host.get());
        view->resize(884, 520);
        view->show();
        return view;
    }
    /// How often a notification of that name was posted in the process since set-up.
    [[nodiscard]] qsizetype posted(const QString &name) const { return m_posted.count(name); }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    bool m_inApplications = true;
    bool m_monitorActive = false;
    bool m_monitorActivated = false;
    QString m_systemVersion = QStringLiteral("15.1");
    bool m_aiSupported = false;
    QStringList m_calls;
    std::deque<QStringList> m_panelAnswers;
    QList<PreferencesOpenPanelRequest> m_panels;
    QList<Sheet> m_sheets;
    QList<MonitorTrashActivatorController::Completion> m_monitorCompletions;
    QPointer<QWidget> m_mainWindow;
    std::optional<QRect> m_screen = QRect(0, 25, 1440, 875);
    bool m_onMainScreen = true;
    std::shared_ptr<UpdatesSkipListImpl> m_updates;
    std::shared_ptr<extensions::ExtManager> m_extManager;
    std::function<std::shared_ptr<class AppsListManager>()> m_appsList = [] { return nullptr; };
    std::unique_ptr<QWidget> m_host;
    platform::ObserverToken m_observer;
    QStringList m_posted;
};

} // namespace test
} // namespace purgo
