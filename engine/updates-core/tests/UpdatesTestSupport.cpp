/*
 * Builds a temporary directory tree that plays the system root and points the platform layer at it
 * for the length of one test. SetUp redirects the root, the home folder and the standard defaults,
 * and the bundle makers then write below that same root, so they depend on it having run. The
 * waiting helpers poll while running the calling thread's events.
 */
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

namespace purgo::test {

void UpdatesFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path();
    m_home = m_root + QStringLiteral("/Users/ann");
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Library/Preferences")));
    platform::SystemRoot::set(m_root, m_home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.updates-test"));
    setSystemVersion(QStringLiteral("14.4.1"));
}

void UpdatesFixture::TearDown()
{
    // Both redirections are process-wide and would otherwise outlive the temporary folder.
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
}

void UpdatesFixture::setSystemVersion(const QString &productVersion)
{
    ASSERT_TRUE(platform::PropertyList::writeFile(
        m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
        QVariantMap{{QStringLiteral("ProductVersion"), productVersion}}, platform::PropertyList::Format::Xml));
}

QString UpdatesFixture::makeBundle(const QString &name, const QVariantMap &info)
{
    // Calling this again with the same name replaces the Info.plist, which lets a test change an
    // installed version.
    const QString path = m_root + QStringLiteral("/Applications/") + name;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return path;
}

QString UpdatesFixture::makeBundleLinkedTo(const QString &name, const QString &infoPlist)
{
    const QString path = m_root + QStringLiteral("/Applications/") + name;
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
    // The target is made absolute, since a relative one would be resolved from the link's own
    // folder.
    EXPECT_TRUE(QFile::link(QFileInfo(infoPlist).absoluteFilePath(), path + QStringLiteral("/Contents/Info.plist")));
    return path;
}

QString UpdatesFixture::makeApp(const QString &name, const QString &identifier, const QString &version,
                                const QString &build)
{
    return makeBundle(name, {{QStringLiteral("CFBundleIdentifier"), identifier},
                             {QStringLiteral("CFBundleShortVersionString"), version},
                             {QStringLiteral("CFBundleVersion"), build}});
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Checked before the deadline, so a condition that already holds succeeds even with a timeout
    // of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace purgo::test
