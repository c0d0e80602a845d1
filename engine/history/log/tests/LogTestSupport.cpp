/*
 * Gives the log tests a controlled process: a fixed moment and time zone, a temporary home and
 * main bundle, and a place to catch log texts in memory. The fixture installs these process-wide
 * settings before each test and undoes them afterwards, once queued log work has finished. A
 * document asks the memory delegate for a writer, a provider and the root to write, and its
 * finished text ends up in the provider's list. Since writing happens on queues, a test has to
 * flush before it reads texts or files.
 */
#include "engine/history/log/tests/LogTestSupport.h"

#include "engine/history/log/QOLog.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtCore/QVariantMap>

#include <ctime>

namespace purgo::test {

ScopedTimeZone::ScopedTimeZone(const QByteArray &zone)
{
    // qgetenv returns an empty value both for an unset and for an empty TZ, so the flag is needed
    // to restore the right one of the two.
    m_hadOld = qEnvironmentVariableIsSet("TZ");
    m_old = qgetenv("TZ");
    qputenv("TZ", zone);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadOld)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    ::tzset();
}

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so even a limit of 0 checks it once.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QDateTime fixedMoment(int seconds)
{
    // Built in UTC, so the moment is the same whatever zone a test has set.
    return QDateTime(QDate(2025, 3, 14), QTime(8, 26, 53), Qt::UTC).addSecs(seconds);
}

void MemoryWriteProvider::provideWriteCommandForObject(const JValuePtr &, const Log &, const Completion &completion)
{
    QString text;
    // The pieces are joined in a local string and the lock is taken only to store the result,
    // because several documents may write to this provider at once.
    completion([&text](QStringView piece) { text.append(piece); });
    std::lock_guard guard(m_lock);
    m_texts.append(text);
}

QStringList MemoryWriteProvider::texts() const
{
    std::lock_guard guard(m_lock);
    return m_texts;
}

JWriterPtr MemoryLogDelegate::generateWriterForLog(const WritableLog &)
{
    return std::make_shared<WriterToJSON>();
}

JValuePtr MemoryLogDelegate::prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &)
{
    // The "or" binds tighter than the conditional, so writeEmpty or a change passes the root on;
    // otherwise null tells the document to write nothing.
    return writeEmpty || RemoveLog::isHasChangesRootObject(root) ? root : nullptr;
}

void LogFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_zone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
    QDir().mkpath(home() + QStringLiteral("/.Trash"));
    QDir().mkpath(home() + QStringLiteral("/Library/Application Support"));
    platform::SystemRoot::set(root(), home());
    writeMainBundle(QStringLiteral("com.quillory.Purgo-Tri"));
    platform::Bundle::setMainBundlePath(bundlePath());
    m_bookmarks = std::make_shared<HRAccessSaver>(logFolder() + QStringLiteral("/HRAccessSaver"));
    HRAccessSaver::setSharedForTesting(m_bookmarks);
}

void LogFixture::TearDown()
{
    // Pending writes must finish while the root, the bundle, the zone and the bookmark store are
    // still in place.
    flushLogs();
    HRAccessSaver::setSharedForTesting(nullptr);
    platform::Bundle::setMainBundlePath({});
    platform::SystemRoot::reset();
    m_zone.reset();
}

QString LogFixture::logFolder() const
{
    return home() + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri/Removed");
}

void LogFixture::writeMainBundle(const QString &identifier, const std::optional<QString> &name,
                                 const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier}};
    if (name)
        info.insert(QStringLiteral("CFBundleName"), *name);
    if (shortVersion)
        info.insert(QStringLiteral("CFBundleShortVersionString"), *shortVersion);
    if (build)
        info.insert(QStringLiteral("CFBundleVersion"), *build);
    ASSERT_TRUE(platform::PropertyList::writeFile(bundlePath() + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml));
    // A bundle reads its Info.plist once: make the main bundle anew.
    platform::Bundle::setMainBundlePath(bundlePath());
}

QStringList LogFixture::logFiles() const
{
    QStringList names = QDir(logFolder()).entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QByteArray LogFixture::readLog(const QString &name) const
{
    return readFile(QDir(logFolder()).filePath(name));
}

void LogFixture::flushLogs()
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(Log::waitForPendingWork(20000)) << "queued log work did not finish";
}

} // namespace purgo::test
