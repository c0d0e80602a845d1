// Showing a hidden file: the reveal flow with a scripted executor and scripted sheet answers,
// the permission sheets by refusal and system, the hidden test, the installed scripts' rules, and
// the shipped scripts' executor on a small home.
#include "screens/removal-ui/HiddensManager.h"

#include "engine/texts/HiddenManagerLocalizable.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/removal-tasks/HiddenFilesScripts.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace purgo {
namespace {

bool waitForHidden(const std::function<bool()> &condition, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

/// Answers each script by its name, in the order given; records what ran.
class ScriptedExecutor final : public UserAppleScriptExecutor
{
public:
    struct Answer
    {
        QStringList names; // the check's list
        std::optional<QString> error;
    };
    QHash<QString, std::deque<Answer>> answers;
    QStringList ran;

    bool execute(const QString &scriptPath, const QString &, const QStringList &, Completion completion) override
    {
        const QString name = HiddenFilesScripts::recognise(scriptPath).value_or(QStringLiteral("?"));
        ran.append(name);
        Answer answer;
        if (!answers[name].empty()) {
            answer = answers[name].front();
            answers[name].pop_front();
        }
        QVariantList items;
        for (const QString &item : answer.names)
            items.append(QVariantMap{{QStringLiteral("keyData"), item}});
        completion(answer.error ? std::nullopt : std::optional<QVariant>(items), answer.error);
        return true;
    }
};

class HiddensManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/Users/ann");
        QDir().mkpath(m_home + QStringLiteral("/Library"));
        platform::SystemRoot::set(m_dir.path(), m_home);
        platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
        m_file = m_home + QStringLiteral("/.hidden-settings");
        test::writeFile(m_file, "x");
        QDir().mkpath(m_home + QStringLiteral("/.cache-folder"));
        m_executor = std::make_shared<ScriptedExecutor>();
    }
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
    }

    std::shared_ptr<HiddensManager> manager(const QString &version = QStringLiteral("13.0"))
    {
        HiddensEnvironment environment;
        environment.executor = m_executor;
        environment.systemVersion = version;
        environment.appName = QStringLiteral("Purgo");
        environment.isUserFolderAccessible = [this] { return m_homeAccessible; };
        environment.revealUrl = [this](const QUrl &url) { m_revealed.append(url.toLocalFile()); };
        environment.openURL = [this](const QUrl &url) { m_opened.append(url.toString()); };
        environment.isApplicationActive = [] { return true; };
        environment.activateApplication = [this](QWidget *) { ++m_activations; };
        environment.presentSheet = [this](const SystemAlertPtr &alert, QWidget *, SheetCompletion answer) {
            m_sheets.append(alert->messageText());
            m_sheetTexts.append(alert->informativeText());
            m_sheetButtons.append(alert->buttons().isEmpty() ? QString() : alert->buttons().first()->text());
            if (m_holdAnswers) {
                m_pending = std::move(answer);
                return;
            }
            const ModalResponse response = m_responses.empty() ? 1000 : m_responses.front();
            if (!m_responses.empty())
                m_responses.pop_front();
            answer(response);
        };
        return std::make_shared<HiddensManager>(environment);
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_file;
    std::shared_ptr<ScriptedExecutor> m_executor;
    bool m_homeAccessible = true;
    QStringList m_revealed;
    QStringList m_opened;
    QStringList m_sheets;
    QStringList m_sheetTexts;
    QStringList m_sheetButtons;
    std::deque<ModalResponse> m_responses;
    bool m_holdAnswers = false;
    SheetCompletion m_pending;
    int m_activations = 0;
    QWidget m_window;
};

const QString kCheck = HiddenFilesScripts::check;
const QString kSwitch = HiddenFilesScripts::switchVisibility;
const QString kRelaunch = HiddenFilesScripts::showAndRelaunch;

TEST_F(HiddensManagerTest, RevealFlowByAnswer)
{
    const QString fileOffer = QStringLiteral("File ”.hidden-settings” is hidden and cannot be shown in Finder");
    const QString confirmation = QStringLiteral("The visibility mode for hidden files in Finder is enabled");
    const QString finderTitle =
        QStringLiteral("Purgo could not switch hidden files visibility as the system requires a special permission");
    const QString accessibilityTitle = QStringLiteral("For full functionality enable Purgo in Accessibilities");
    const QString automation = HiddensManager::automationPane;
    const QString accessibility = HiddensManager::accessibilityPane;
    struct Row
    {
        const char *name;
        const char *version;
        ScriptedExecutor::Answer check;
        std::optional<QString> switchError;
        std::deque<ModalResponse> responses;
        QStringList ran;
        QStringList sheets; // message texts, in order; a prefix match for the offer
        bool revealed;
        QStringList opened;
        QString lastButton;
        std::optional<QString> lastInformative;
    };
    const QString finderRefusal = QStringLiteral("Not authorized to send Apple events to Finder. (-1743)");
    const QString eventsRefusal = QStringLiteral("Not authorized to send Apple events to System Events. (-1743)");
    const QString assistiveRefusal = QStringLiteral("osascript is not allowed assistive access. (-25211) 1002");
    const Row rows[] = {
        {"already shown", "13.0", {{QStringLiteral("Desktop"), QStringLiteral(".zshrc")}, {}}, {}, {}, {kCheck}, {}, true, {}, {}, {}},
        {"offer declined", "13.0", {{QStringLiteral("Desktop")}, {}}, {}, {1001}, {kCheck}, {fileOffer}, false, {}, {}, {}},
        {"accepted on 13", "13.0", {{}, {}}, {}, {1000, 1000}, {kCheck, kSwitch}, {fileOffer, confirmation}, true, {}, {}, {}},
        {"accepted on 12, the how-to", "12.6", {{}, {}}, {}, {1000, 1001}, {kCheck, kRelaunch}, {fileOffer, confirmation},
         true, {}, {}, {}},
        {"Finder refused on 13", "13.0", {{}, finderRefusal}, {}, {1000}, {kCheck}, {finderTitle}, false, {automation},
         QStringLiteral("Open System Settings"),
         QStringLiteral("Please, allow Purgo to get access to control Finder to switch hidden files visibility. Open System Settings and enable Finder for Purgo in the Automation section.")},
        {"System Events refused while switching on 12", "12.6", {{}, {}}, eventsRefusal, {1000, 1000},
         {kCheck, kRelaunch}, {fileOffer, finderTitle}, false, {automation}, QStringLiteral("Open System Preferences"),
         QStringLiteral("Please, allow Purgo to get access to control System Events to interact with hidden files and operate them. Open System Preferences and enable System Events for Purgo in the Automation section")},
        {"accessibility refused on 13", "13.0", {{}, assistiveRefusal}, {}, {1000}, {kCheck}, {accessibilityTitle}, false,
         {accessibility}, QStringLiteral("Open System Settings"),
         QStringLiteral("To make Purgo work correctly, open System Settings and enable Purgo in the Accessibility section.")},
        {"permission sheet dismissed", "13.0", {{}, finderRefusal}, {}, {1001}, {kCheck}, {finderTitle}, false, {}, {}, {}},
        {"-1743 naming neither", "13.0", {{}, QStringLiteral("Not authorized (-1743)")}, {}, {}, {kCheck}, {}, false, {}, {}, {}},
        {"another error", "13.0", {{}, QStringLiteral("Finder got an error (-600)")}, {}, {}, {kCheck}, {}, false, {}, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_executor->ran.clear();
        m_executor->answers.clear();
        m_executor->answers[kCheck].push_back(row.check);
        m_executor->answers[kSwitch].push_back({{}, row.switchError});
        m_executor->answers[kRelaunch].push_back({{}, row.switchError});
        m_responses = row.responses;
        m_sheets.clear();
        m_sheetTexts.clear();
        m_sheetButtons.clear();
        m_revealed.clear();
        m_opened.clear();
        auto hiddens = manager(QString::fromLatin1(row.version));
        EXPECT_EQ(hiddens->scriptType(), QString::fromLatin1(row.version) == QLatin1String("12.6") ? 1 : 0);
        hiddens->showHiddenFileAt(m_file, &m_window);
        ASSERT_TRUE(waitForHidden([&] { return !hiddens->isUpdating(); }));
        EXPECT_EQ(m_executor->ran, row.ran);
        ASSERT_EQ(m_sheets.size(), row.sheets.size()) << m_sheets.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < row.sheets.size(); ++i)
            EXPECT_TRUE(m_sheets.at(i).startsWith(row.sheets.at(i))) << m_sheets.at(i).toStdString();
        EXPECT_EQ(m_revealed, row.revealed ? QStringList{m_file} : QStringList{});
        if (QString::fromLatin1(row.name).contains(QLatin1String("how-to")))
            EXPECT_EQ(m_opened.size(), 1) << "the how-to page, when configured, or nothing";
        else
            EXPECT_EQ(m_opened, row.opened);
        if (!row.lastButton.isEmpty())
            EXPECT_EQ(m_sheetButtons.last(), row.lastButton);
        if (row.lastInformative)
            EXPECT_EQ(m_sheetTexts.last(), *row.lastInformative);
        EXPECT_FALSE(hiddens->currentDisplayingAlert());
        EXPECT_EQ(hiddens->accessoryViewController(), nullptr);
    }
}

TEST_F(HiddensManagerTest, OneRevealAtATimeAndFolderTexts)
{
    auto hiddens = manager();
    m_executor->answers[kCheck] = {{{QStringLiteral("Desktop")}, {}}, {{QStringLiteral("Desktop")}, {}}};
    m_holdAnswers = true;
    const QString folder = m_home + QStringLiteral("/.cache-folder");
    hiddens->showHiddenFileAt(folder, &m_window);
    ASSERT_TRUE(waitForHidden([&] { return bool(m_pending); }));
    EXPECT_TRUE(m_sheets.first().startsWith(QStringLiteral("Folder ”.cache-folder”"))) << m_sheets.first().toStdString();
    EXPECT_NE(hiddens->accessoryViewController(), nullptr);
    EXPECT_EQ(hiddens->accessoryViewController()->suppressionButton(), nullptr) << "removed: never asked for";
    EXPECT_DOUBLE_EQ(hiddens->accessoryViewController()->windowBottomSpacing(), 47.0 - 27.0);
    EXPECT_TRUE(hiddens->isUpdating());
    hiddens->showHiddenFileAt(m_file, &m_window);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_executor->ran, QStringList{kCheck}) << "the second reveal is dropped";
    m_pending(1001);
    EXPECT_FALSE(hiddens->isUpdating());

    m_holdAnswers = false;
    m_sheets.clear();
    m_responses = {1001};
    hiddens->showHiddenFileAt(m_home + QStringLiteral("/.gone"), &m_window);
    ASSERT_TRUE(waitForHidden([&] { return !hiddens->isUpdating(); }));
    ASSERT_EQ(m_sheets.size(), 1);
    EXPECT_TRUE(m_sheets.first().startsWith(QStringLiteral("File ”.gone”"))) << "a missing item gets the file texts";

    hiddens->showHiddenFileAt(m_file, nullptr);
    EXPECT_FALSE(hiddens->isUpdating()) << "no window, no reveal";
}

TEST_F(HiddensManagerTest, HiddenTest)
{
    auto hiddens = manager();
    EXPECT_TRUE(hiddens->isItemHidden(QStringLiteral("/nowhere/.profile"))) << "by name, without the file system";
    EXPECT_FALSE(hiddens->isItemHidden(m_home + QStringLiteral("/Library")));
    EXPECT_FALSE(hiddens->isItemHidden(QString()));
    EXPECT_TRUE(HiddensManager::doScriptWithNameChangesFocus(kSwitch));
    EXPECT_FALSE(HiddensManager::doScriptWithNameChangesFocus(kRelaunch));
}

TEST_F(HiddensManagerTest, InstalledScriptIsOursBeforeEachRun)
{
    auto hiddens = manager();
    platform::Error none;
    const QString path = HiddensManager::scriptFilePathWithName(kCheck, &none);
    ASSERT_TRUE(path.endsWith(QStringLiteral("/Application Scripts/com.quillory.Purgo-Tri/") + kCheck + QStringLiteral(".scpt")))
        << path.toStdString();
    const QByteArray shipped = *HiddenFilesScripts::shippedBytes(kCheck);
    const QString elsewhere = m_home + QStringLiteral("/elsewhere.scpt");
    struct Row
    {
        const char *name;
        std::function<void()> prepare;
        bool accessible;
        bool runs;
        bool replaced;
    };
    const Row rows[] = {
        {"missing", [&] { QFile::remove(path); }, true, true, true},
        {"same bytes", [&] {}, true, true, false},
        {"changed bytes", [&] { test::writeFile(path, "tell application \"Finder\" to do something else"); }, true, true, true},
        {"a link", [&] {
             QFile::remove(path);
             test::writeFile(elsewhere, shipped);
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }, true, true, true},
        {"writable by others", [&] {
             QFile::remove(path);
             test::writeFile(path, shipped);
             QFile(path).setPermissions(QFile::permissions(path) | QFileDevice::WriteOther);
         }, true, true, true},
        {"missing, home not accessible", [&] { QFile::remove(path); }, false, false, false},
        {"same bytes, home not accessible", [&] { test::writeFile(path, shipped); QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        m_homeAccessible = row.accessible;
        const QFileInfo before(path);
        const qint64 inode = before.exists() && !before.isSymLink() ? qint64(before.lastModified().toMSecsSinceEpoch()) : -1;
        m_executor->ran.clear();
        std::optional<platform::Error> failure;
        bool done = false;
        hiddens->executeAppleScript(kCheck, [&](std::optional<QVariant>, std::optional<platform::Error> error) {
            failure = error;
            done = true;
        });
        ASSERT_TRUE(waitForHidden([&] { return done; }));
        EXPECT_EQ(!m_executor->ran.isEmpty(), row.runs);
        if (!row.runs) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), -1);
            EXPECT_EQ(failure->domain(), QStringLiteral("com.quillory.Purgo-Tri"));
            continue;
        }
        const QFileInfo after(path);
        EXPECT_FALSE(after.isSymLink());
        EXPECT_EQ(test::readFile(path), shipped);
        EXPECT_FALSE(after.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (!row.replaced && inode >= 0)
            EXPECT_EQ(after.lastModified().toMSecsSinceEpoch(), inode) << "left as it was";
    }
    EXPECT_EQ(test::readFile(elsewhere), shipped) << "the link's target was not written through";
}

TEST_F(HiddensManagerTest, ShippedScriptsExecutorDoesTheirWorkOnTheRoot)
{
    const QString folder = m_home + QStringLiteral("/scripts");
    QDir().mkpath(folder);
    const auto install = [&](const QString &name) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".scpt");
        test::writeFile(path, *HiddenFilesScripts::shippedBytes(name));
        return path;
    };
    struct Fallback final : UserAppleScriptExecutor
    {
        QStringList asked;
        bool execute(const QString &path, const QString &, const QStringList &, Completion completion) override
        {
            asked.append(QFileInfo(path).fileName());
            completion(std::nullopt, QStringLiteral("-1708"));
            return true;
        }
    };
    auto fallback = std::make_shared<Fallback>();
    ShippedScriptsExecutor executor(fallback);
    const auto run = [&](const QString &path) {
        std::optional<QVariant> result;
        std::optional<QString> error;
        bool done = false;
        // The executor answers on a worker thread: the answer is taken over on the main thread.
        EXPECT_TRUE(executor.execute(path, QString(), {}, [&](std::optional<QVariant> r, std::optional<QString> e) {
            platform::onMain([&, r, e] {
                result = r;
                error = e;
                done = true;
            });
        }));
        EXPECT_TRUE(waitForHidden([&] { return done; }));
        return std::make_pair(result, error);
    };
    const auto names = [](const std::optional<QVariant> &result) {
        QStringList list;
        for (const QVariant &item : result ? result->toList() : QVariantList())
            list.append(item.toMap().value(QStringLiteral("keyData")).toString());
        return list;
    };
    auto finder = platform::UserDefaults::suite(HiddenFilesScripts::finderSuite);
    finder->set(HiddenFilesScripts::showAllFilesKey, false);
    const QString check = install(kCheck);
    auto [hiddenOff, noError] = run(check);
    EXPECT_FALSE(noError);
    EXPECT_FALSE(names(hiddenOff).contains(QStringLiteral(".hidden-settings")));
    EXPECT_TRUE(names(hiddenOff).contains(QStringLiteral("Library")));
    for (const QString &name : {kSwitch, kRelaunch}) {
        SCOPED_TRACE(name.toStdString());
        finder->set(HiddenFilesScripts::showAllFilesKey, false);
        EXPECT_FALSE(run(install(name)).second);
        EXPECT_TRUE(platform::UserDefaults::suite(HiddenFilesScripts::finderSuite)->boolean(HiddenFilesScripts::showAllFilesKey));
    }
    EXPECT_TRUE(names(run(check).first).contains(QStringLiteral(".hidden-settings")));
    test::writeFile(folder + QStringLiteral("/other.scpt"), "tell application \"Notes\" to activate");
    EXPECT_TRUE(run(folder + QStringLiteral("/other.scpt")).second);
    EXPECT_EQ(fallback->asked, QStringList{QStringLiteral("other.scpt")}) << "scripts it does not know go on";
}

} // namespace
} // namespace purgo
