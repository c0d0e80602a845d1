/*
 * Builds a throw-away system root for each test, points the process-wide platform settings at it,
 * and undoes this afterwards. SetUp goes from the lock through the settings to the bundles on
 * disk, and names the main bundle only once its files exist. The process ids that startCompanion
 * collects are stopped in TearDown, which ends processes while the root and the process scope are
 * still set, because counting copies depends on both. Tests start programs, then poll with
 * waitForCopies, since neither starting nor stopping waits for the process table to change.
 */
#include "engine/shell-core/tests/LoginItemsFixture.h"

#include "platform/Bundle.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <csignal>

#include <signal.h>

namespace purgo::test {

void LoginItemsFixture::SetUp()
{
    // Taken before any process-wide setting changes and held until the last line of TearDown, so
    // tests that share this lock never overlap.
    m_lock = std::make_unique<ExclusiveTestLock>(QStringLiteral("companions"));
    ASSERT_TRUE(m_dir.isValid());
    // The program's look-ups see the test's own tree only, not what other tests and builds run.
    platform::ProcessTable::setExecutableScopeForTesting(m_dir.path());
    m_root = m_dir.filePath(QStringLiteral("root"));
    platform::SystemRoot::set(m_root, m_root + QStringLiteral("/Users/ann"));
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/Users/ann")));
    // The suite is switched before the cached values are dropped, so that a value read again later
    // comes from the test's suite.
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
    ShellDefaults::resetCachedValuesForTesting();
    m_config = m_dir.filePath(QStringLiteral("config"));
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    m_mainBundle = rootPath(QStringLiteral("/Applications/Purgo.app"));
    ASSERT_TRUE(QDir().mkpath(m_mainBundle + QStringLiteral("/Contents")));
    ASSERT_TRUE(platform::PropertyList::writeFile(m_mainBundle + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{"CFBundleIdentifier", "com.quillory.Purgo-Tri"},
                                                              {"CFBundleName", "Purgo"},
                                                              {"CFBundleExecutable", "Purgo"}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    ASSERT_FALSE(makeCompanionBundle(m_mainBundle).isEmpty());
    ASSERT_FALSE(makeCompanionBundle(m_mainBundle, QStringLiteral("PurgoHelper"), helperId()).isEmpty());
    platform::Bundle::setMainBundlePath(m_mainBundle);
    writeSystemVersion(QStringLiteral("14.0"));
}

void LoginItemsFixture::TearDown()
{
    // A test may have pointed the main bundle elsewhere; the calls below are made with the bundle
    // that SetUp built.
    platform::Bundle::setMainBundlePath(m_mainBundle);
    // The results are dropped on purpose: most tests leave at least one item unregistered, and
    // unregistering such an item can report failure.
    for (const QString &id : {monitorId(), helperId()})
        (void)platform::LoginItemService::loginItemServiceWithIdentifier(id)->unregisterAndReturnError();
    for (const qint64 pid : std::as_const(m_started))
        stopProcess(pid);
    // Anything else of the test's tree that still runs (the test moved the main bundle).
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (platform::SystemRoot::isInside(app.bundlePath, m_root))
            stopProcess(app.process.pid);
    }
    // The next test (perhaps of another process) starts from no running companion.
    for (const QString &id : {monitorId(), helperId()})
        EXPECT_TRUE(waitForCopies(id, 0, 5000)) << "a companion outlived the test";
    // Wider than the counts above: it covers any program under the temporary folder, whatever its
    // bundle identifier.
    EXPECT_TRUE(endProcessesRunningFrom(m_dir.path())) << "a program of the test's tree outlived it";
    platform::ProcessTable::setExecutableScopeForTesting({});
    platform::Bundle::setMainBundlePath({});
    ShellDefaults::resetCachedValuesForTesting();
    platform::UserDefaults::setStandardSuiteName({});
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    platform::SystemRoot::reset();
    // Released last, when every setting is back and no companion runs, because a waiting test may
    // start at once.
    m_lock.reset();
}

QString LoginItemsFixture::monitorId()
{
    return QStringLiteral("com.quillory.Purgo-Tri-Monitor");
}

QString LoginItemsFixture::helperId()
{
    return QStringLiteral("com.quillory.Purgo-Tri-UIHelper");
}

// The path must begin with a slash, as it is simply appended: "/Applications" gives
// "<root>/Applications", while "Applications" would give "<root>Applications". Cleaning also
// removes doubled and trailing slashes.
QString LoginItemsFixture::rootPath(const QString &path) const
{
    return QDir::cleanPath(m_root + path);
}

// Must stay in step with the default name in makeCompanionBundle, "PurgoMonitor", which SetUp uses
// to create this bundle.
QString LoginItemsFixture::companionPath() const
{
    return m_mainBundle + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app");
}

QString LoginItemsFixture::helperCompanionPath() const
{
    return m_mainBundle + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
}

void LoginItemsFixture::setMainBundle(const QString &path)
{
    platform::Bundle::setMainBundlePath(path);
}

void LoginItemsFixture::writeSystemVersion(const QString &version)
{
    const QString file = rootPath(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(platform::PropertyList::writeFile(file, QVariantMap{{"ProductVersion", version}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

// With the name "PurgoHelper" the executable becomes
// "<appPath>/Contents/Library/LoginItems/PurgoHelper.app/Contents/MacOS/PurgoHelper". An empty
// result means that a step failed; folders made before it stay until the temporary folder goes.
QString LoginItemsFixture::makeCompanionBundle(const QString &appPath, const QString &name, const QString &identifier)
{
    const QString bundle = appPath + QStringLiteral("/Contents/Library/LoginItems/") + name + QStringLiteral(".app");
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")))
        return {};
    if (!platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                           QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", name}},
                                           platform::PropertyList::Format::Xml)
             .ok())
        return {};
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/") + name;
    // QFile::copy refuses to overwrite, so the check lets a second call for the same bundle
    // succeed. The copy keeps the source's permissions and so can be executed.
    if (!QFileInfo::exists(executable) && !QFile::copy(QStringLiteral(PURGO_TEST_COMPANION), executable))
        return {};
    return bundle;
}

// A detached process has no QProcess object to end it, so its id is kept for TearDown. A nonzero
// result does not mean that the process table lists the program yet; callers follow up with
// waitForCopies.
qint64 LoginItemsFixture::startCompanion(const QString &bundlePath)
{
    const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
    qint64 pid = 0;
    if (!bundle || !QProcess::startDetached(bundle->executablePath(), {}, QStringLiteral("/"), &pid))
        return 0;
    m_started.append(pid);
    return pid;
}

// Sends the signal and returns without waiting. Zero and negative ids are dropped first, because
// kill() would take them for process groups.
void LoginItemsFixture::stopProcess(qint64 pid)
{
    // Only a program of the test's tree: the id of one that ended may name another process by now.
    const auto info = pid > 0 ? platform::ProcessTable::processInfo(static_cast<qint32>(pid)) : std::nullopt;
    // The trailing slash makes the match end at a folder boundary: "/tmp/ab1" must not match
    // "/tmp/ab12/program".
    if (info && info->executablePath.startsWith(QFileInfo(m_dir.path()).canonicalFilePath() + QLatin1Char('/')))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

qsizetype LoginItemsFixture::runningCopies(const QString &identifier) const
{
    qsizetype count = 0;
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications())
        count += app.bundleIdentifier == identifier && platform::SystemRoot::isInside(app.bundlePath, m_root) ? 1 : 0;
    return count;
}

// Needs the exact number, so two copies do not satisfy a wait for one. Events are processed
// between the polls, which lets queued work on this thread go on; false means the time ran out.
bool LoginItemsFixture::waitForCopies(const QString &identifier, qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return runningCopies(identifier) == count; }, timeoutMs);
}

// Makes logs comparable although the numbers differ from run to run: "service#7 unregister x",
// "service#9 register x" become "service#A unregister x", "service#B register x". A number seen
// again keeps its letter, so the result still shows whether two calls used the same service.
// Entries without the prefix pass unchanged.
QStringList LoginItemsFixture::withServiceNumbersAsLetters(const QStringList &log)
{
    static const QRegularExpression number(QStringLiteral("^service#(\\d+) "));
    QHash<QString, QChar> letters;
    QStringList out;
    for (QString entry : log) {
        const QRegularExpressionMatch match = number.match(entry);
        if (match.hasMatch()) {
            const QString n = match.captured(1);
            if (!letters.contains(n))
                letters.insert(n, QChar(static_cast<char16_t>(u'A' + letters.size())));
            entry.replace(match.capturedStart(1), match.capturedLength(1), letters.value(n));
        }
        out.append(entry);
    }
    return out;
}

} // namespace purgo::test
