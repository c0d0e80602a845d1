#pragma once

#include "engine/history/log/HRAccessSaver.h"
#include "engine/history/log/LogDocuments.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo::test {

/// Sets the time zone of the process (TZ) for the life of the object, then restores it.
class ScopedTimeZone final
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_old;
    bool m_hadOld = false;
};

/// Spins the event loop until `done` holds or `limitMs` passed; whether it held.
bool waitUntil(const std::function<bool()> &done, int limitMs = 20000);

/// 2025-03-14 08:26:53 UTC (09:26:53 in Berlin), plus `seconds`.
QDateTime fixedMoment(int seconds = 0);

/// A write provider that keeps the written text in memory.
class MemoryWriteProvider final : public WriteProvider
{
public:
    void provideWriteCommandForObject(const JValuePtr &value, const Log &ofLog, const Completion &completion) override;
    QStringList texts() const;

private:
    mutable std::mutex m_lock;
    QStringList m_texts;
};

/// A delegate that writes whatever it is given (or nothing when `writeEmpty` is false and the
/// root has no changes) into a memory provider.
class MemoryLogDelegate final : public WritableLogDelegate
{
public:
    WriteProviderPtr generateWriteProviderForLog(const WritableLog &) override { return provider; }
    JWriterPtr generateWriterForLog(const WritableLog &) override;
    JValuePtr prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &) override;

    std::shared_ptr<MemoryWriteProvider> provider = std::make_shared<MemoryWriteProvider>();
    bool writeEmpty = false;
};

/// A temporary macOS-like tree with root and home set for the process, a main bundle "Purgo"
/// (identifier "com.quillory.Purgo-Tri", version 8.6, build 840), the time zone Europe/Berlin
/// and a bookmark store of its own in the log folder.
class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString home() const { return root() + QStringLiteral("/Users/ann"); }
    QString logFolder() const;
    QString bundlePath() const { return m_dir.path() + QStringLiteral("/Purgo.app"); }
    /// Rewrites the main bundle's Info.plist with these values (an absent one is left out).
    void writeMainBundle(const QString &identifier, const std::optional<QString> &name = QStringLiteral("Purgo"),
                         const std::optional<QString> &shortVersion = QStringLiteral("8.6"),
                         const std::optional<QString> &build = QStringLiteral("840"));
    /// The log files (names ending in ".log") in the log folder, sorted.
    QStringList logFiles() const;
    QByteArray readLog(const QString &name) const;
    /// Waits for every queued log write.
    static void flushLogs();

    QTemporaryDir m_dir;
    std::shared_ptr<HRAccessSaver> m_bookmarks;
    std::unique_ptr<ScopedTimeZone> m_zone;
};

} // namespace purgo::test
