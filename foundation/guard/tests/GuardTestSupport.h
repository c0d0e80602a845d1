#pragma once

// Fixtures shared by the tests of the limited-time performers.

#include "foundation/guard/LimitedTimePerformerManager.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

namespace purgo::test {

/// Makes a calculation wait until the test opens the gate, and tells when it has begun.
struct Gate
{
    std::shared_ptr<QSemaphore> began = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> open = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> ended = std::make_shared<QSemaphore>(0);

    std::function<qint64()> calculation(qint64 value) const
    {
        return [began = began, open = open, ended = ended, value] {
            began->release();
            open->acquire();
            ended->release();
            return value;
        };
    }
};

/// A temporary system root with the home "Users/ann", a manual clock, and the manager's
/// configuration over them.
class PerformerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/ann"));
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_dir.path(), m_home);
        m_clock = std::make_shared<platform::ManualClock>();
    }
    void TearDown() override
    {
        // A checker's next look waits on the clock and holds the queue that holds the clock.
        if (m_clock)
            m_clock->cancelAllTimers();
        platform::SystemRoot::reset();
    }

    /// Defaults in the temporary folder, the three exempt home folders, the manual clock and a
    /// performer of its own; the skipped identifiers are written to `failedPath`.
    LimitedTimePerformerManager::Configuration managerConfiguration(const QString &failedPath, bool startChecker) const
    {
        LimitedTimePerformerManager::Configuration c;
        c.defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
        c.failedIdentifiersPath = failedPath;
        c.exemptFolders = {m_home + QStringLiteral("/Downloads"), m_home + QStringLiteral("/Documents"),
                           m_home + QStringLiteral("/Desktop")};
        c.clock = m_clock;
        c.performer = std::make_shared<LimitedTimePerformer>(nullptr);
        c.startChecker = startChecker;
        return c;
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::shared_ptr<platform::ManualClock> m_clock;
};

} // namespace purgo::test
