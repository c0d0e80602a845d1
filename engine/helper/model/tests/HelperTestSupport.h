#pragma once

// Shared by the helper's tests: a macOS-like root with the helper's own standard suite, the
// main thread's event loop, and application bundles.

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <functional>

namespace purgo::helper::test {

/// The helper's bundle identifier, its standard suite in the tests.
inline const QString helperSuiteName = QStringLiteral("com.quillory.Purgo-Tri-UIHelper");

/// A root with a home folder ("/Users/ann"), the helper's standard suite and a system version.
class HelperFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the system version file of the root.
    void setSystemVersion(const QString &productVersion);
    /// Writes a bundle at `path` (physical) with the Info dictionary `info`; returns the path.
    QString makeBundle(const QString &path, const QVariantMap &info);
    /// An application in the root's "/Applications" with identifier and version.
    QString makeApp(const QString &name, const QString &identifier, const QString &version = QStringLiteral("1.0"));
    /// Sets the last access of `path` (its modification time is left).
    static void setAccessTime(const QString &path, const QDateTime &when);

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

/// Runs the main thread's events until `condition` holds; false when `timeoutMs` passed first.
[[nodiscard]] inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return ::purgo::test::waitUntil(condition, timeoutMs);
}
/// Runs the main thread's events for `ms` milliseconds (to show that nothing more arrives).
using ::purgo::test::processEventsFor;

} // namespace purgo::helper::test
