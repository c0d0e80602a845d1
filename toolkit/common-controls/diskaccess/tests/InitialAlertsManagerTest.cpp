/*
 * Drives the alerts manager through whole conversations without opening the real alert or
 * instruction popup. The fixture gives the manager factories that build scripted presenters, and a
 * test then plays the user by having a presenter report actions to its delegate. Presenter calls,
 * tracking events and completions all append to one shared log, so comparing that log checks their
 * order as well as their presence. The fixture's access flag stands behind the probe and has to be
 * set before the report that should notice it.
 */
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

using Source = TQDiskAccessInstructionPopupSource;
using PopupAction = TQDiskAccessInstructionPopupAction;
using PopupReason = TQDiskAccessInstructionPopupCloseReason;
using AlertAction = TQDiskAccessAlertAction;

// Presenters that record what the manager asks of them and report what the test says.
class ScriptedAlert final : public TQDiskAccessAlertPresenter
{
public:
    // Keeps a reference to the fixture's log, so the alert must not be used after the fixture is
    // gone.
    explicit ScriptedAlert(QStringList &log) : m_log(log) {}
    void show(QWidget *window) override { m_log << QStringLiteral("alert on %1").arg(window ? window->objectName() : "none"); }
    [[nodiscard]] std::shared_ptr<TQDiskAccessAlertDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TQDiskAccessAlertDelegate> delegate) override { m_delegate = std::move(delegate); }
    // Does nothing once the delegate has expired. The locked pointer keeps the delegate alive for
    // the length of the call, even if handling the action drops other references.
    void report(const AlertAction &action) const
    {
        if (const auto d = delegate())
            d->onDiskAccessAlertAction(action);
    }

private:
    QStringList &m_log;
    std::weak_ptr<TQDiskAccessAlertDelegate> m_delegate;
};

class ScriptedPopup final : public TQInitialAlertsPopup
{
public:
    explicit ScriptedPopup(QStringList &log) : m_log(log) {}
    // Remembers who asked for the popup, because report() must send the same source back. The
    // manager's reaction depends on it: a close without access leads back to the alert for a popup
    // opened from the alert, but to the completion for one opened by the application.
    void showAsSheet(QWidget *window, Source source) override
    {
        m_source = source;
        m_log << QStringLiteral("popup sheet on %1 from %2").arg(window->objectName(), sourceName(source));
    }
    void show(Source source) override
    {
        m_source = source;
        m_log << QStringLiteral("popup window from %1").arg(sourceName(source));
    }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate> delegate) override { m_delegate = std::move(delegate); }
    void report(const PopupAction &action) const
    {
        if (const auto d = m_delegate.lock())
            d->onDiskAccessInstructionPopupAction(action, m_source);
    }

private:
    static QString sourceName(Source source) { return source == Source::alert ? "alert" : "application"; }
    QStringList &m_log;
    std::weak_ptr<TQDiskAccessInstructionPopupDelegate> m_delegate;
    Source m_source = Source::application;
};

class InitialAlertsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setObjectName(QStringLiteral("main"));
        makeManager(QStringLiteral("14.2"), true);
    }

    // May be called again within a test to replace the manager. Without the callback the tracking
    // function stays empty, which is how a caller without event tracking is represented.
    void makeManager(const QString &version, bool withCallback)
    {
        TQDiskAccessGuidanceEnvironment environment;
        // Reads the flag at the moment of the call, so a test can change the access after the
        // manager has been created.
        environment.probe = [this] { return granted; };
        environment.systemVersion = test::systemVersion(version);
        TQInitialAlertsManager::TrackEventAction track;
        if (withCallback)
            track = [this](const QString &category, const std::optional<QString> &action) {
                // An event without an action is logged with a dash, as in "event
                // AcceptPrivacyPolicy/-", which keeps it apart from one whose action is an empty
                // string.
                log << QStringLiteral("event %1/%2").arg(category, action.value_or(QStringLiteral("-")));
            };
        manager = TQInitialAlertsManager::create(
            track, environment,
            [this](const TQDiskAccessAlertWC::Configurator &, const TQDiskAccessGuidanceEnvironment &) {
                // Overwritten each time the manager asks for an alert, so the member points to the
                // newest one. A changed pointer is the sign that a second alert was made.
                alert = std::make_shared<ScriptedAlert>(log);
                return alert;
            },
            [this](const TQDiskAccessInstructionPopupWC::Configurator &, const TQDiskAccessGuidanceEnvironment &) {
                popup = std::make_shared<ScriptedPopup>(log);
                return popup;
            });
    }

    std::function<void()> completion()
    {
        // Leaves only a log entry, so a completion that comes too early, twice or not at all shows
        // up in the comparison.
        return [this] { log << QStringLiteral("completion"); };
    }

    void showWarning()
    {
        manager->showDiskAccessWarningWindow(test::alertConfigurator(), test::popupConfigurator(), &window, completion());
    }

    QWidget window;
    bool granted = false;
    QStringList log;
    std::shared_ptr<TQInitialAlertsManager> manager;
    std::shared_ptr<ScriptedAlert> alert;
    std::shared_ptr<ScriptedPopup> popup;
};

} // namespace

TEST_F(InitialAlertsManagerTest, GrantedAccessCompletesAtOnceWithoutWindowOrEvent)
{
    granted = true;
    manager->showDiskAccessInstructionWindow(test::popupConfigurator(), completion());
    EXPECT_EQ(log, QStringList{"completion"}) << "synchronous";
    showWarning();
    EXPECT_EQ(log, (QStringList{"completion", "completion"}));
    // Null presenters prove that the factories were not even called, not merely that nothing was
    // shown.
    EXPECT_FALSE(alert);
    EXPECT_FALSE(popup);
}

TEST_F(InitialAlertsManagerTest, MissingConfiguratorEndsTheStage)
{
    manager->showDiskAccessInstructionWindow(std::nullopt, completion());
    // The popup configurator is present, yet the stage ends at once, since it begins with the
    // alert and that one has no configurator. The completion still runs although access is
    // missing, so the caller is not left waiting.
    manager->showDiskAccessWarningWindow(std::nullopt, test::popupConfigurator(), &window, completion());
    EXPECT_EQ(log, (QStringList{"completion", "completion"}));
}

TEST_F(InitialAlertsManagerTest, AlertToSettingsToPopupThenAccessCompletesWithoutSecondAlert)
{
    showWarning();
    alert->report(AlertAction::shown());
    // The manager lets go of its alert during this very call. The fixture's own shared pointer
    // keeps the object alive until report() returns.
    alert->report(AlertAction::openSettings());
    EXPECT_FALSE(manager->diskAccessAlert()) << "dropped on open-settings";
    ASSERT_TRUE(popup);
    popup->report(PopupAction::openSettings());
    granted = true;
    // Holding the first alert also means a second one could not be created at the same address and
    // pass for it.
    const auto first = alert;
    popup->report(PopupAction::close(true, PopupReason::accessReceived));
    EXPECT_EQ(alert, first) << "no second alert";
    EXPECT_FALSE(manager->diskAccessInstructionPopup());
    EXPECT_EQ(log, (QStringList{"alert on main", "event WarningAlertFDA/Shown", "event WarningAlertFDA/OpenSettingsBtn",
                                "popup sheet on main from alert", "event InstructionPopupFDA/OpenSettingsBtn",
                                "event InstructionPopupFDA/CloseWithFDA", "completion"}));
}

TEST_F(InitialAlertsManagerTest, PopupClosedWithoutAccessBringsTheAlertBack)
{
    showWarning();
    alert->report(AlertAction::shown());
    alert->report(AlertAction::openSettings());
    popup->report(PopupAction::close(false, PopupReason::closeBtnClicked));
    ASSERT_TRUE(manager->diskAccessAlert());
    // The member now refers to the second alert, because the factory ran again when the popup
    // closed without access.
    alert->report(AlertAction::shown());
    // Closing the alert itself ends the stage even though access is still missing. Only the
    // popup's close leads back to the alert.
    alert->report(AlertAction::close(TQDiskAccessAlertCloseReason::closeBtnClicked));
    EXPECT_EQ(log, (QStringList{"alert on main", "event WarningAlertFDA/Shown", "event WarningAlertFDA/OpenSettingsBtn",
                                "popup sheet on main from alert", "event InstructionPopupFDA/CloseWithRoundBtn",
                                "alert on main", "event WarningAlertFDA/Shown",
                                "event WarningAlertFDA/" + AlertAction::close(TQDiskAccessAlertCloseReason::closeBtnClicked).eventName(),
                                "completion"}));
}

TEST_F(InitialAlertsManagerTest, StandalonePopupReportsShownAndCompletesOnce)
{
    manager->showDiskAccessInstructionWindow(test::popupConfigurator(), completion());
    ASSERT_TRUE(popup);
    // Keeps the presenter alive after the manager drops it at the first close, which makes the
    // late report below possible.
    const auto held = popup;
    held->report(PopupAction::firstShown());
    held->report(PopupAction::close(false, PopupReason::closeLabelClicked));
    // A late close from a presenter its owner still holds continues nothing twice.
    held->report(PopupAction::close(false, PopupReason::accessReceived));
    // Counts completions over the whole log, while the next check covers just the first three
    // entries. Whether the late close logs an event is therefore left open.
    EXPECT_EQ(log.filter("completion").size(), 1);
    EXPECT_EQ(log.mid(0, 3), (QStringList{"popup window from application", "event InstructionPopupFDA/Shown",
                                          "event InstructionPopupFDA/CloseWithLabelBtn"}));
}

TEST_F(InitialAlertsManagerTest, NoEventsBeforeThirteenOrWithoutCallback)
{
    const struct
    {
        const char *version;
        bool callback;
    } rows[] = {{"12.7", true}, {"13.0", false}};
    // Each row has a single reason for silence: 12.7 has a callback but is too old, and 13.0 is
    // new enough but has no callback. The windows and the completion must run as usual in both.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        log.clear();
        makeManager(QString::fromLatin1(row.version), row.callback);
        showWarning();
        alert->report(AlertAction::shown());
        alert->report(AlertAction::openSettings());
        popup->report(PopupAction::close(false, PopupReason::closeBtnClicked));
        alert->report(AlertAction::close(TQDiskAccessAlertCloseReason::accessReceived));
        EXPECT_EQ(log, (QStringList{"alert on main", "popup sheet on main from alert", "alert on main", "completion"}));
    }
}

TEST_F(InitialAlertsManagerTest, PrivacyPolicyDecisions)
{
    // 13.0 is the lower edge of the versions that send events, so the acceptance event expected
    // below also pins that boundary.
    makeManager(QStringLiteral("13.0"), true);
    std::optional<bool> decided;
    manager->showPrivacyPolicyWindow({}, [&](bool accepted) {
        log << QStringLiteral("decided %1").arg(accepted);
        decided = accepted;
    });
    ASSERT_TRUE(manager->privacyPolicyPopup());
    // Calls the button's action directly, so no window has to be clicked. The refusal reaches the
    // log as "decided 0" because a bool is formatted as a number.
    manager->privacyPolicyPopup()->privacyPolicyWC().quitButtonAction();
    EXPECT_EQ(log, QStringList{"decided 0"}) << "a refusal sends no event";

    log.clear();
    manager->showPrivacyPolicyWindow({}, [&](bool accepted) { log << QStringLiteral("decided %1").arg(accepted); });
    manager->privacyPolicyPopup()->privacyPolicyWC().acceptButtonAction();
    // The event is logged before the caller hears the decision, so a caller that shuts things down
    // in its callback does not lose it.
    EXPECT_EQ(log, (QStringList{"event AcceptPrivacyPolicy/-", "decided 1"}));

    // The decision still reaches the caller when the manager is gone.
    log.clear();
    manager->showPrivacyPolicyWindow({}, [&](bool accepted) { log << QStringLiteral("decided %1").arg(accepted); });
    // The local copy keeps the presenter alive past the manager's end. Accepting then still logs
    // "decided 1", but no event, since sending that is the manager's part.
    const auto presenter = manager->privacyPolicyPopup();
    manager.reset();
    presenter->privacyPolicyWC().acceptButtonAction();
    EXPECT_EQ(log, QStringList{"decided 1"});
}
