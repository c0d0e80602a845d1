#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace purgo::test {

/// A system root with the application at "/Applications/Purgo.app" carrying the two companions
/// (the test companion program as their executables) in "Contents/Library/LoginItems", the
/// autostart entries in a folder of the test's own, and helpers to start, end and count running
/// copies. Tear-down unregisters both companions and ends whatever runs from the test's tree.
/// The process table lists only what runs from that tree, so that what other tests and builds
/// run on the machine stays out of sight; such tests hold the "companions" test lock as well
/// (one at a time).
class LoginItemsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] static QString monitorId();
    [[nodiscard]] static QString helperId();

    /// `path` (a system path) under the test's root.
    [[nodiscard]] QString rootPath(const QString &path) const;
    [[nodiscard]] QString mainBundlePath() const { return m_mainBundle; }
    /// The monitor companion inside the main bundle.
    [[nodiscard]] QString companionPath() const;
    [[nodiscard]] QString helperCompanionPath() const;
    [[nodiscard]] QString autostartFolder() const { return m_config + QStringLiteral("/autostart"); }

    /// Makes the main bundle answer `path` (the bundle need not exist).
    void setMainBundle(const QString &path);
    /// Writes the system version file of the root.
    void writeSystemVersion(const QString &version);
    /// A companion bundle with the test program inside the application bundle `appPath`; its path.
    QString makeCompanionBundle(const QString &appPath, const QString &name = QStringLiteral("PurgoMonitor"),
                                const QString &identifier = monitorId());

    /// Starts the executable of the companion bundle; its process id (0 on failure).
    qint64 startCompanion(const QString &bundlePath);
    void stopProcess(qint64 pid);
    /// Waits until exactly `count` copies of `identifier` from the test's tree run for this user.
    [[nodiscard]] bool waitForCopies(const QString &identifier, qsizetype count, int timeoutMs = 10000);
    [[nodiscard]] qsizetype runningCopies(const QString &identifier) const;

    /// The recorded login-item calls with each service number replaced by A, B, … in order of
    /// first appearance.
    [[nodiscard]] static QStringList withServiceNumbersAsLetters(const QStringList &log);

private:
    std::unique_ptr<ExclusiveTestLock> m_lock;
    QTemporaryDir m_dir;
    QString m_root;
    QString m_config;
    QString m_mainBundle;
    QByteArray m_oldConfig;
    QList<qint64> m_started;
};

} // namespace purgo::test
