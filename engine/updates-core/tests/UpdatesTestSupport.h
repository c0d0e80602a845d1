#pragma once

// A macOS-like root for the update tests: a home folder, standard defaults of their own, a system
// version, and application bundles written or linked to the shared samples.

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <functional>

namespace purgo::test {

class UpdatesFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the system version file of the root.
    void setSystemVersion(const QString &productVersion);
    /// Writes `<root>/Applications/<name>` with the Info dictionary `info`; returns its path.
    QString makeBundle(const QString &name, const QVariantMap &info);
    /// A bundle whose Info.plist is a link to `infoPlist`.
    QString makeBundleLinkedTo(const QString &name, const QString &infoPlist);
    /// An application ready for an update: identifier, version and build.
    QString makeApp(const QString &name, const QString &identifier, const QString &version, const QString &build);

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

/// Runs the main thread's events until `condition` holds; false when `timeoutMs` passed first.
[[nodiscard]] bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
/// Runs the main thread's events for `ms` milliseconds (to show that nothing more arrives).
void processEventsFor(int ms);

} // namespace purgo::test
