/*
 * Replaces the move manager's outside effects with callbacks that log each request and reply from
 * members a test can change at any time before the call. The manager and the default clock are
 * shared by the process, so SetUp installs the replacements after the base fixture is ready and
 * TearDown takes them out before the base is torn down. A test that needs the application on a
 * disk image calls runFromDiskImage first.
 */
#include "screens/shell-ui/tests/ShellUiFixture.h"

#include "screens/shell-ui/ShellMainWindow.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/LoginItemService.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace purgo::test {

void ShellUiFixture::SetUp()
{
    LoginItemsFixture::SetUp();
    m_clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(m_clock);
    MoveToApplicationsManager::Environment environment;
    environment.presentAlert = [this](const SystemAlertPtr &alert, QWidget *window, SheetCompletion handler) {
        QStringList buttons;
        for (const QPushButton *button : alert->buttons())
            buttons.append(button->text());
        m_alerts.append({alert->messageText(), buttons, alert->showsSuppressionButton(), window != nullptr});
        // The alert is already logged here, so an unanswered one still counts as shown; its
        // handler is never called.
        if (!m_answer)
            return;
        // The box is ticked before the handler runs, so the handler can read the choice.
        if (m_tickSuppression && alert->suppressionButton())
            alert->suppressionButton()->setChecked(true);
        handler(alert->responseOfButton(*m_answer));
    };
    environment.moveApp = [this](const QString &from, const QString &to, std::function<void(std::optional<QString>)> done) {
        m_moves.append({from, to});
        // The result is delivered inside the call, so the manager goes on to its next step without
        // an event loop.
        done(m_moveResult(to));
    };
    environment.launchApplication = [this](const QString &path) {
        m_launches.append(path);
        m_steps.append(QStringLiteral("launch"));
        return m_launchSucceeds;
    };
    environment.releaseRunningCopy = [this] { m_steps.append(QStringLiteral("release")); };
    environment.terminate = [this] {
        ++m_terminations;
        m_steps.append(QStringLiteral("terminate"));
    };
    MoveToApplicationsManager::shared().setEnvironment(std::move(environment));
    MoveToApplicationsManager::resetDontShowState();
    platform::LoginItemService::clearCallLog();
}

void ShellUiFixture::TearDown()
{
    // The callbacks capture this fixture and must not outlive it.
    MoveToApplicationsManager::shared().resetEnvironment();
    ShellMainWindow::setProvider({});
    platform::Clock::setDefaultClock(nullptr);
    LoginItemsFixture::TearDown();
}

void ShellUiFixture::runFromDiskImage()
{
    const QString bundle = diskImageBundle();
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents")));
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{"CFBundleIdentifier", "com.quillory.Purgo-Tri"},
                                                              {"CFBundleName", "Purgo"}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    ASSERT_FALSE(makeCompanionBundle(bundle).isEmpty());
    ASSERT_FALSE(makeCompanionBundle(bundle, QStringLiteral("PurgoHelper"), helperId()).isEmpty());
    // Comes last, when the property list and both companions are on disk.
    setMainBundle(bundle);
}

} // namespace purgo::test
