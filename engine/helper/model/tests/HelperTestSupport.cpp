/*
 * Builds a temporary folder tree that serves as the system root, so that preferences, the system
 * version and applications are written below it. SetUp points the platform layer at this root and
 * at the helper's suite before the test body runs; TearDown undoes both, as they are global and
 * would reach the next test.
 */
#include "engine/helper/model/tests/HelperTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo::helper::test {

void HelperFixture::SetUp()
{
    // A failed assertion here leaves SetUp, and the test body is then not run.
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path();
    m_home = m_root + QStringLiteral("/Users/ann");
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Library/Preferences")));
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/Applications")));
    platform::SystemRoot::set(m_root, m_home);
    platform::UserDefaults::setStandardSuiteName(helperSuiteName);
    setSystemVersion(QStringLiteral("14.4.1"));
}

void HelperFixture::TearDown()
{
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
}

void HelperFixture::setSystemVersion(const QString &productVersion)
{
    // When a test calls this itself, a failure leaves only this function and the test goes on.
    ASSERT_TRUE(platform::PropertyList::writeFile(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                                                  QVariantMap{{QStringLiteral("ProductVersion"), productVersion}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

QString HelperFixture::makeBundle(const QString &path, const QVariantMap &info)
{
    // EXPECT, because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return path;
}

QString HelperFixture::makeApp(const QString &name, const QString &identifier, const QString &version)
{
    QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), version}, {QStringLiteral("CFBundleVersion"), version}};
    // With an empty identifier the key is left out, which makes a bundle without an identifier.
    if (!identifier.isEmpty())
        info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
    return makeBundle(m_root + QStringLiteral("/Applications/") + name, info);
}

void HelperFixture::setAccessTime(const QString &path, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    // The first entry is the access time, the second the modification time. 1500 ms becomes 1 s
    // and 500000000 ns.
    const struct timespec times[2] = {{time_t(ms / 1000), long((ms % 1000) * 1000000)}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

} // namespace purgo::helper::test
