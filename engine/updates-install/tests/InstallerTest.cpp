/*
 * Runs SimpleUpdaterInstaller on real folders and compares whole trees before and after: on
 * success the update takes the application's place and the old one lies in the Trash, on failure
 * both stay as they were. The fixture builds the installed application and an unpacked update; a
 * fault function given to BundleSwap makes a chosen step fail. That function is static state, so
 * TearDown clears it. The tests read the outcome right after install() returns, so they rely on
 * the completion being called before that.
 */
#include "engine/updates-install/UpdateInstaller.h"

#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <cerrno>
#include <filesystem>

using namespace purgo;

namespace {

/// Every item below `path` with its content (files) or link target.
QMap<QString, QByteArray> snapshot(const QString &path)
{
    QMap<QString, QByteArray> items;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        const QFileInfo info(item);
        // Paths are kept relative to `path`, so the same tree compares equal in two places. For
        // /a/Demo.app the item /a/Demo.app/Contents/link becomes /Contents/link.
        const QString relative = item.mid(path.size());
        // Links are tested first because isFile() follows them and would record the content of the
        // target. read_symlink gives the target as it is stored, here "-> MacOS/Demo", while Qt
        // would give an absolute path that changes with the place.
        items[relative] = info.isSymLink() ? "-> " + QByteArray::fromStdString(std::filesystem::read_symlink(QFile::encodeName(item).toStdString()).string()) : info.isFile() ? test::readFile(item) : "dir";
    }
    return items;
}

class InstallerTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        m_old = makeApp(QStringLiteral("Demo.app"), QStringLiteral("com.example.demo"), QStringLiteral("1.0"), QStringLiteral("1"));
        test::writeFile(m_old + QStringLiteral("/Contents/MacOS/Demo"), "old binary");
        m_update = m_root + QStringLiteral("/unpack/Demo.app");
        test::writeFile(m_update + QStringLiteral("/Contents/MacOS/Demo"), "new binary");
        test::writeFile(m_update + QStringLiteral("/Contents/Info.plist"), "new info");
        // A relative link, so that the comparisons show it arriving as a link with the same
        // target.
        QFile::link(QStringLiteral("MacOS/Demo"), m_update + QStringLiteral("/Contents/link"));
    }
    void TearDown() override
    {
        BundleSwap::setFaultForTesting({});
        UpdatesFixture::TearDown();
    }

    QString m_old;
    QString m_update;
};

} // namespace

TEST_F(InstallerTest, ReplacesTheApplicationAndTrashesTheOldOne)
{
    // Both snapshots have to be taken before the installation, which moves the two trees.
    const auto oldItems = snapshot(m_old);
    const auto newItems = snapshot(m_update);
    QList<double> progress;
    std::optional<bool> outcome;
    SimpleUpdaterInstaller installer;
    installer.install(
        m_old, m_update, std::nullopt, [&](bool ok, const auto &error) {
            outcome = ok;
            EXPECT_FALSE(error.has_value());
        },
        [&](double p) { progress << p; });
    ASSERT_EQ(outcome, true);
    EXPECT_EQ(snapshot(m_old), newItems);
    EXPECT_FALSE(QFileInfo::exists(m_update));
    ASSERT_GE(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.first(), 0.2);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // The last value is left out because it jumps from at most 0.95 to 1.0. With just two values
    // the loop does not run.
    for (qsizetype i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_LE(progress[i], 0.95);
    }
    const auto trash = platform::Trash::trashFolderFor(m_old);
    ASSERT_TRUE(trash);
    EXPECT_EQ(snapshot(*trash + QStringLiteral("/Demo.app")), oldItems);
    // Hidden entries are listed as well, since a working folder left behind could be one.
    EXPECT_EQ(QDir(m_root + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Demo.app")})
        << "no hidden folder is left beside it";
}

TEST_F(InstallerTest, EveryFailingStepLeavesTheOldApplicationInPlace)
{
    // Taken once for all rows: a row must leave both trees unchanged, so the next one starts from
    // the same state.
    const auto oldItems = snapshot(m_old);
    const auto newItems = snapshot(m_update);
    struct Row
    {
        const char *label;
        BundleSwap::Step step;
        bool acrossDevices;
    } rows[] = {
        {"move", BundleSwap::Step::move, false},
        {"copy across devices", BundleSwap::Step::copy, true},
        {"swap", BundleSwap::Step::swap, false},
        {"swap after a copy", BundleSwap::Step::swap, true},
        {"trash", BundleSwap::Step::trash, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The function returns the errno a step is to fail with, or 0 to let it run. For "swap
        // after a copy" the move gives EXDEV, which leads to the copy; the copy gives 0 and the
        // swap EIO.
        BundleSwap::setFaultForTesting([&](BundleSwap::Step step) {
            if (step == BundleSwap::Step::move && row.acrossDevices)
                return EXDEV;
            return step == row.step ? EIO : 0;
        });
        std::optional<bool> outcome;
        // Collects progress that comes after the completion; there must be none.
        QList<double> afterFailure;
        bool failed = false;
        SimpleUpdaterInstaller installer;
        installer.install(
            m_old, m_update, std::nullopt,
            [&](bool ok, const auto &error) {
                outcome = ok;
                failed = true;
                EXPECT_TRUE(error.has_value());
            },
            [&](double p) {
                if (failed)
                    afterFailure << p;
            });
        ASSERT_EQ(outcome, false);
        EXPECT_EQ(snapshot(m_old), oldItems);
        EXPECT_EQ(snapshot(m_update), newItems) << "the update stays for the next installer";
        EXPECT_TRUE(afterFailure.isEmpty());
        EXPECT_EQ(QDir(m_root + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Demo.app")});
    }
}

TEST_F(InstallerTest, AcrossDevicesTheUpdateIsCopied)
{
    // Fails the rename alone, the way the system does between two file systems, so that the copy
    // is used on a single one.
    BundleSwap::setFaultForTesting([](BundleSwap::Step step) { return step == BundleSwap::Step::move ? EXDEV : 0; });
    const auto newItems = snapshot(m_update);
    std::optional<bool> outcome;
    SimpleUpdaterInstaller().install(m_old, m_update, std::nullopt, [&](bool ok, const auto &) { outcome = ok; }, {});
    ASSERT_EQ(outcome, true);
    EXPECT_EQ(snapshot(m_old), newItems);
}

TEST_F(InstallerTest, AMissingApplicationFailsWithoutTouchingTheUpdate)
{
    QDir(m_old).removeRecursively();
    const auto newItems = snapshot(m_update);
    std::optional<bool> outcome;
    SimpleUpdaterInstaller().install(m_old, m_update, std::nullopt, [&](bool ok, const auto &) { outcome = ok; }, {});
    ASSERT_EQ(outcome, false);
    EXPECT_EQ(snapshot(m_update), newItems);
    // An update replaces an application that is there; it must not install one where none was.
    EXPECT_FALSE(QFileInfo::exists(m_old));
}
