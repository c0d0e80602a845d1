#include "platform/LoginItemService.h"

#include "platform/Bundle.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

const QString kMonitorId = QStringLiteral("com.quillory.Purgo-Tri-Monitor");

// Reads an Exec value back as the desktop-entry rules say: string escapes first, then the
// quoting of arguments, then "%%".
QStringList parseExecValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('t') ? QChar(u'\t')
                    : next == QLatin1Char('r') ? QChar(u'\r') : next == QLatin1Char('s') ? QChar(u' ') : next;
        } else {
            text += value[i];
        }
    }
    QStringList argv;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                argv.append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        argv.append(current);
    for (QString &argument : argv)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return argv;
}

QString execValueOf(const QString &entryPath)
{
    const QString text = QString::fromUtf8(test::readFile(entryPath));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return {};
}

/// Every running copy of the companion, whatever tree it works on (the running-applications
/// list shows only this tree's).
QList<RunningApplicationInfo> copiesOf(const QString &identifier)
{
    QList<RunningApplicationInfo> copies;
    for (const ProcessInfo &process : ProcessTable::processList().value_or(QList<ProcessInfo>())) {
        if (process.executablePath.isEmpty())
            continue;
        const QString bundle = Bundle::bundlePathForExecutable(process.executablePath);
        if (bundle == QFileInfo(process.executablePath).absolutePath() || Bundle(bundle).bundleIdentifier() != identifier)
            continue;
        copies.append(RunningApplicationInfo{process, bundle, identifier});
    }
    return copies;
}

bool waitForCopies(const QString &identifier, qsizetype count)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (copiesOf(identifier).size() == count)
            return true;
        QThread::msleep(20);
    }
    return copiesOf(identifier).size() == count;
}

// A main bundle with one companion whose executable is the test companion program.
class LoginItemServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_lock = std::make_unique<test::ExclusiveTestLock>(QStringLiteral("companions"));
        ASSERT_TRUE(m_dir.isValid());
        // Copies are counted, and ended, in the test's own tree only.
        ProcessTable::setExecutableScopeForTesting(m_dir.path());
        SystemRoot::set(m_dir.filePath(QStringLiteral("root")), m_dir.filePath(QStringLiteral("root/Users/ann")));
        // As a program's: its system root is its PURGO_ROOT, which the copies it starts inherit.
        m_oldRoot = qgetenv("PURGO_ROOT");
        qputenv("PURGO_ROOT", SystemRoot::root().toUtf8());
        m_config = m_dir.filePath(QStringLiteral("config"));
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
        const QString main = m_dir.filePath(QStringLiteral("root/Volumes/Purgo/Purgo.app"));
        m_companion = main + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app");
        ASSERT_TRUE(QDir().mkpath(m_companion + QStringLiteral("/Contents/MacOS")));
        ASSERT_TRUE(PropertyList::writeFile(m_companion + QStringLiteral("/Contents/Info.plist"),
                                            QVariantMap{{"CFBundleIdentifier", kMonitorId},
                                                        {"CFBundleExecutable", "PurgoMonitor"}},
                                            PropertyList::Format::Xml)
                        .ok());
        ASSERT_TRUE(QFile::copy(QStringLiteral(PURGO_TEST_COMPANION), m_companion + QStringLiteral("/Contents/MacOS/PurgoMonitor")));
        Bundle::setMainBundlePath(main);
        LoginItemService::clearCallLog();
    }

    void TearDown() override
    {
        (void)LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->unregisterAndReturnError();
        EXPECT_TRUE(test::endProcessesRunningFrom(m_dir.path())) << "a copy outlived the test";
        ProcessTable::setExecutableScopeForTesting({});
        Bundle::setMainBundlePath({});
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        if (m_oldRoot.isNull())
            qunsetenv("PURGO_ROOT");
        else
            qputenv("PURGO_ROOT", m_oldRoot);
        SystemRoot::reset();
        m_lock.reset();
    }

    std::unique_ptr<test::ExclusiveTestLock> m_lock;
    QTemporaryDir m_dir;
    QString m_config;
    QString m_companion;
    QByteArray m_oldConfig;
    QByteArray m_oldRoot;
};

TEST(LoginItemExecLineTest, EveryArgumentReadsBackExactly)
{
    QStringList names = test::hostileNames();
    names << QStringLiteral("100%") << QStringLiteral("%f") << QStringLiteral("a\\\\b") << QStringLiteral("tab\there")
          << QString();
    for (const QString &name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        const QStringList argv{QStringLiteral("/Applications/My ") + name + QStringLiteral(".app/Contents/MacOS/x"), name};
        const QString line = LoginItemService::execLine(argv);
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << "a line feed would end the entry's line";
        EXPECT_EQ(parseExecValue(line), argv);
    }
    EXPECT_EQ(LoginItemService::execLine({QStringLiteral("/opt/plain/program")}), QStringLiteral("/opt/plain/program"));
}

TEST_F(LoginItemServiceTest, RegisteringWritesTheEntryAndStartsOneCopyUnregisteringRemovesBoth)
{
    const QString entry = LoginItemService::autostartEntryPath(kMonitorId);
    EXPECT_EQ(entry, m_config + QStringLiteral("/autostart/") + kMonitorId + QStringLiteral(".desktop"));

    const Result<void> registered = LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->registerAndReturnError();
    ASSERT_TRUE(registered.ok()) << registered.error().toString().toStdString();
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_EQ(parseExecValue(execValueOf(entry)), QStringList{m_companion + QStringLiteral("/Contents/MacOS/PurgoMonitor")});
    ASSERT_TRUE(waitForCopies(kMonitorId, 1));
    EXPECT_EQ(QDir::cleanPath(copiesOf(kMonitorId).first().bundlePath), m_companion);

    // A second registration keeps the running copy.
    ASSERT_TRUE(LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->registerAndReturnError().ok());
    QThread::msleep(200);
    EXPECT_EQ(copiesOf(kMonitorId).size(), 1);

    ASSERT_TRUE(LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->unregisterAndReturnError().ok());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(copiesOf(kMonitorId).isEmpty()) << "unregistering waits for the copy to end";

    const Result<void> again = LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->unregisterAndReturnError();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code(), Error::NotFound);

    const QStringList log = LoginItemService::callLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" register ") + kMonitorId));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" unregister ") + kMonitorId));
    EXPECT_NE(log[0].section(QLatin1Char(' '), 0, 0), log[1].section(QLatin1Char(' '), 0, 0)) << "one object per call";
}

TEST_F(LoginItemServiceTest, TheOlderCallWorksOnTheSameStore)
{
    EXPECT_TRUE(LoginItemService::SMLoginItemSetEnabled(kMonitorId, false)) << "a known item that was never enabled";
    EXPECT_TRUE(LoginItemService::SMLoginItemSetEnabled(kMonitorId, true));
    EXPECT_TRUE(QFileInfo::exists(LoginItemService::autostartEntryPath(kMonitorId)));
    ASSERT_TRUE(waitForCopies(kMonitorId, 1));
    EXPECT_TRUE(LoginItemService::SMLoginItemSetEnabled(kMonitorId, false));
    EXPECT_FALSE(QFileInfo::exists(LoginItemService::autostartEntryPath(kMonitorId)));
    EXPECT_TRUE(copiesOf(kMonitorId).isEmpty());
    EXPECT_FALSE(LoginItemService::SMLoginItemSetEnabled(QStringLiteral("com.example.unknown"), false));
    EXPECT_EQ(LoginItemService::callLog(),
              (QStringList{QStringLiteral("SMLoginItemSetEnabled ") + kMonitorId + QStringLiteral(" false"),
                           QStringLiteral("SMLoginItemSetEnabled ") + kMonitorId + QStringLiteral(" true"),
                           QStringLiteral("SMLoginItemSetEnabled ") + kMonitorId + QStringLiteral(" false"),
                           QStringLiteral("SMLoginItemSetEnabled com.example.unknown false")}));
}

TEST_F(LoginItemServiceTest, RegisteringEndsOtherCopiesOfThisTreeOnly)
{
    // Two other installations of the same companion, started as a user would start them: one
    // working on this tree, one on a tree of its own.
    const auto installCopy = [this](const QString &name) {
        const QString bundle = m_dir.filePath(name + QStringLiteral("/PurgoMonitor.app"));
        EXPECT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        EXPECT_TRUE(QFile::copy(m_companion + QStringLiteral("/Contents/Info.plist"), bundle + QStringLiteral("/Contents/Info.plist")));
        EXPECT_TRUE(QFile::copy(QStringLiteral(PURGO_TEST_COMPANION), bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor")));
        return bundle;
    };
    // An empty root: the tree this test runs on (its own PURGO_ROOT, inherited).
    const auto startOn = [](const QString &bundle, const QString &root) {
        QProcess process;
        process.setProgram(bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!root.isEmpty())
            environment.insert(QStringLiteral("PURGO_ROOT"), root);
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached();
    };
    const QString sameTree = installCopy(QStringLiteral("same-tree"));
    const QString otherTree = installCopy(QStringLiteral("other-tree"));
    const QString otherRoot = m_dir.filePath(QStringLiteral("other-root"));
    ASSERT_TRUE(QDir().mkpath(otherRoot));
    ASSERT_TRUE(startOn(sameTree, QString()));
    ASSERT_TRUE(startOn(otherTree, otherRoot));
    ASSERT_TRUE(waitForCopies(kMonitorId, 2));

    ASSERT_TRUE(LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->registerAndReturnError().ok());
    ASSERT_TRUE(waitForCopies(kMonitorId, 2)) << "this installation's copy started, the other one on this tree ended; running: "
                                              << [] {
                                                     QStringList shown;
                                                     for (const RunningApplicationInfo &app : copiesOf(kMonitorId))
                                                         shown << QString::number(app.process.pid) + u' ' + app.bundlePath;
                                                     return shown.join(QStringLiteral(", ")).toStdString();
                                                 }();
    QStringList bundles;
    for (const RunningApplicationInfo &app : copiesOf(kMonitorId)) {
        bundles.append(QDir::cleanPath(app.bundlePath));
        const std::optional<QString> root = ProcessTable::systemRootOf(app.process.pid);
        ASSERT_TRUE(root);
        const QString ownRoot = qEnvironmentVariable("PURGO_ROOT", QStringLiteral("/"));
        EXPECT_EQ(*root, QFileInfo(QDir::cleanPath(app.bundlePath) == otherTree ? otherRoot : ownRoot).canonicalFilePath())
            << app.bundlePath.toStdString();
    }
    bundles.sort();
    EXPECT_EQ(bundles, (QStringList{otherTree, m_companion})) << "the other tree's copy was left alone";
    // And this tree's list of running applications does not show it.
    QStringList listed;
    for (const RunningApplicationInfo &app : ProcessTable::runningApplications())
        if (app.bundleIdentifier == kMonitorId)
            listed.append(QDir::cleanPath(app.bundlePath));
    EXPECT_EQ(listed, QStringList{m_companion});

    // Unregistering ends this tree's copy only.
    ASSERT_TRUE(LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->unregisterAndReturnError().ok());
    ASSERT_EQ(copiesOf(kMonitorId).size(), 1);
    EXPECT_EQ(QDir::cleanPath(copiesOf(kMonitorId).first().bundlePath), otherTree);
}

TEST_F(LoginItemServiceTest, IdentifiersThatNameNoCompanionOrNoFileWriteNothing)
{
    struct Case
    {
        const char *name;
        QString identifier;
        int code;
    };
    const Case cases[] = {
        {"unknown", QStringLiteral("com.example.other"), Error::NotFound},
        {"empty", QString(), Error::InvalidData},
        {"leaves the folder", QStringLiteral("../../evil"), Error::InvalidData},
        {"hidden", QStringLiteral(".hidden"), Error::InvalidData},
        {"line feed", QStringLiteral("a\nb"), Error::InvalidData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<void> done = LoginItemService::loginItemServiceWithIdentifier(c.identifier)->registerAndReturnError();
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().code(), c.code);
    }
    EXPECT_FALSE(QFileInfo::exists(m_config + QStringLiteral("/autostart")) && !QDir(m_config + QStringLiteral("/autostart")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("evil.desktop"))));

    // A companion without its executable is not registered either.
    QFile::remove(m_companion + QStringLiteral("/Contents/MacOS/PurgoMonitor"));
    const Result<void> done = LoginItemService::loginItemServiceWithIdentifier(kMonitorId)->registerAndReturnError();
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().code(), Error::NotFound);
    EXPECT_FALSE(QFileInfo::exists(LoginItemService::autostartEntryPath(kMonitorId)));
}

} // namespace
} // namespace purgo::platform
