/*
 * Checks which running browsers the remove alert names, how its sheet is worded and which result
 * code a pressed button gives. The fixture puts a fake workspace into RemovalServices, and
 * manager() builds an alert manager holding one fake extension per browser name. answer() shows
 * the sheet on a recording host, which runs beforeAnswer and then replies with the next queued
 * button. Each test sets the running list and the queue before it asks, because the manager reads
 * both through these fakes.
 */
#include "engine/extensions/browsers/BrowserExtensionsRemoveAlertManager.h"

#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/tests/FakeBrowserExtension.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <gtest/gtest.h>

#include <deque>

namespace purgo::extensions {
namespace {

using FakeExtension = test::FakeBrowserExtension;

class FakeWorkspace final : public Workspace
{
public:
    QList<RunningApplicationInfo> runningApplications() override
    {
        QList<RunningApplicationInfo> out;
        qint32 pid = 100;
        for (const QString &name : running) {
            RunningApplicationInfo info;
            info.pid = pid++;
            info.localizedName = name;
            out.append(info);
        }
        return out;
    }
    bool hasOnScreenWindow(qint32) override { return false; }
    void activateIgnoringOtherApps(qint32) override {}
    QStringList running;
};

/// Records every sheet and answers with the queued buttons; `beforeAnswer` runs first (a browser
/// quits while the sheet is up).
class RecordingHost final : public AlertSheetHost
{
public:
    void showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done) override
    {
        alerts.append(alert);
        if (beforeAnswer)
            beforeAnswer();
        // An empty queue answers 1, the Cancel button, so a sheet nobody planned for ends the
        // question instead of repeating it.
        const int button = answers.empty() ? 1 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        // The reply comes before showSheetAlert returns; answer() depends on this when it reads
        // its local result straight after the call.
        done(button, false);
    }
    QList<SheetAlert> alerts;
    std::deque<int> answers;
    std::function<void()> beforeAnswer;
};

class BrowserExtensionsRemoveAlertTest : public ::testing::Test
{
protected:
    void SetUp() override { RemovalServices::setWorkspace(m_workspace); }
    void TearDown() override { RemovalServices::setWorkspace(nullptr); }

    std::shared_ptr<BrowserExtensionsRemoveAlertManager> manager(const QStringList &browsers)
    {
        auto made = std::make_shared<BrowserExtensionsRemoveAlertManager>();
        for (const QString &browser : browsers)
            made->addInfoAboutExtensionItem(std::make_shared<FakeExtension>(browser));
        return made;
    }
    int answer(const std::shared_ptr<BrowserExtensionsRemoveAlertManager> &alert)
    {
        // Stays -1 if the callback has not run by the time the call returns.
        int result = -1;
        alert->showAlertWithSheetWindow(m_host, [&result](int code) { result = code; });
        return result;
    }

    std::shared_ptr<FakeWorkspace> m_workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
};

TEST_F(BrowserExtensionsRemoveAlertTest, NamesTheRunningBrowsersOnce)
{
    const QString chrome = QStringLiteral("Google Chrome");
    const QString firefox = QStringLiteral("Firefox");
    struct Row
    {
        QStringList running;
        QStringList expected;
    };
    // Names follow the order in which the extensions were added, not the running order: Firefox
    // and Chrome running gives Chrome, then Firefox. Neither the second Chrome extension nor a
    // second Chrome process repeats the name, and Notes has no extension here.
    const QList<Row> rows{
        {{chrome}, {chrome}},
        {{firefox, chrome}, {chrome, firefox}},
        {{chrome, chrome, QStringLiteral("Notes")}, {chrome}},
        {{}, {}},
    };
    for (const Row &row : rows) {
        m_workspace->running = row.running;
        EXPECT_EQ(manager({chrome, chrome, firefox, QString()})->getAffectedBrowsersNames(), row.expected) << row.running.join(',').toStdString();
    }

    m_workspace->running = {chrome};
    m_host->answers = {0};
    // Chrome quits while the sheet is up, so Continue finds nothing left running and one sheet is
    // enough.
    m_host->beforeAnswer = [this] { m_workspace->running.clear(); };
    EXPECT_EQ(answer(manager({chrome, firefox})), BrowserExtensionsRemoveAlertManager::continued);
    ASSERT_EQ(m_host->alerts.size(), 1);
    const SheetAlert &one = m_host->alerts.first();
    EXPECT_EQ(one.messageText, QStringLiteral("Web browser “Google Chrome” needs to be closed before the extensions removal"));
    EXPECT_EQ(one.informativeText, QStringLiteral("Quit Google Chrome and click Continue to remove the selected extensions."));
    EXPECT_EQ(one.buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(one.suppressionTitle.has_value());

    // The host keeps adding to this list, so it is emptied before the next count. The reference
    // taken above must not be used after this.
    m_host->alerts.clear();
    m_workspace->running = {chrome, firefox};
    m_host->answers = {1};
    EXPECT_EQ(answer(manager({chrome, firefox})), BrowserExtensionsRemoveAlertManager::cancelled);
    ASSERT_EQ(m_host->alerts.size(), 1);
    EXPECT_EQ(m_host->alerts.first().messageText,
              QStringLiteral("2 web browsers need to be closed before Extensions removal\nGoogle Chrome\nFirefox"));
    EXPECT_EQ(m_host->alerts.first().informativeText,
              QStringLiteral("Quit web browsers and click Continue to remove the selected extensions."));
}

TEST_F(BrowserExtensionsRemoveAlertTest, NoSheetWithoutARunningBrowserOrAWindow)
{
    m_workspace->running = {QStringLiteral("Safari")};
    EXPECT_EQ(answer(manager({QStringLiteral("Firefox")})), BrowserExtensionsRemoveAlertManager::noSheetNeeded);
    int result = -1;
    // Safari is running and has an extension, so only the missing host can lead to noSheetNeeded
    // here.
    manager({QStringLiteral("Safari")})->showAlertWithSheetWindow(nullptr, [&result](int code) { result = code; });
    EXPECT_EQ(result, BrowserExtensionsRemoveAlertManager::noSheetNeeded);
    EXPECT_TRUE(m_host->alerts.isEmpty());
}

TEST_F(BrowserExtensionsRemoveAlertTest, ContinueWhileTheBrowserStillRunsAsksAgain)
{
    // The user presses Continue without quitting, then quits and presses Continue again.
    m_workspace->running = {QStringLiteral("Opera")};
    m_host->answers = {0, 0};
    int shown = 0;
    // The first Continue leaves Opera running and brings a second sheet; during that one the
    // counter reaches 2, Opera quits, and the second queued 0 is accepted.
    m_host->beforeAnswer = [this, &shown] {
        if (++shown == 2)
            m_workspace->running.clear();
    };
    EXPECT_EQ(answer(manager({QStringLiteral("Opera")})), BrowserExtensionsRemoveAlertManager::continued);
    EXPECT_EQ(m_host->alerts.size(), 2);
}

} // namespace
} // namespace purgo::extensions
