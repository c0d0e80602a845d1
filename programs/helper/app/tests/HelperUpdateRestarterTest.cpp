// The helper ends when its bundle is gone: moved to the Trash with the main application, or
// renamed with it; an unrelated file, or the main application replaced in place, keeps it.
#include "programs/helper/app/HelperUpdateRestarter.h"

#include "engine/helper/model/tests/HelperTestSupport.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

// Runs a HelperUpdateRestarter on a throwaway folder tree with an applications folder, a Trash and
// a main application that holds the helper's bundle. The quit callback only increments a counter,
// so a test can see how often the helper would have ended. Tests change the folders, then either
// let the event loop deliver the changes or call checkBundle() directly.
class HelperUpdateRestarterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_applications = m_dir.filePath(QStringLiteral("Applications"));
        m_trash = m_dir.filePath(QStringLiteral("Users/ann/.Trash"));
        ASSERT_TRUE(QDir().mkpath(m_trash));
        m_main = makeMain(m_applications + QStringLiteral("/Purgo.app"));
        m_bundle = m_main + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
    }
    // Lays out just the nested helper bundle with its Info.plist; the main application's own
    // folder exists only as its parent. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    static QString makeMain(const QString &main)
    {
        const QString helper = main + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
        EXPECT_TRUE(QDir().mkpath(helper + QStringLiteral("/Contents/MacOS")));
        EXPECT_TRUE(platform::PropertyList::writeFile(helper + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleVersion"), QStringLiteral("1")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return main;
    }
    // The callback captures the fixture, so the restarter must not outlive the test body.
    std::unique_ptr<HelperUpdateRestarter> make()
    {
        return std::make_unique<HelperUpdateRestarter>(m_bundle, m_trash, [this] { ++m_quits; });
    }

    QTemporaryDir m_dir;
    QString m_applications, m_trash, m_main, m_bundle;
    int m_quits = 0;
};

TEST_F(HelperUpdateRestarterTest, ItWatchesTheBundleTheApplicationsFolderAndTheTrash)
{
    const auto restarter = make();
    QStringList watched = restarter->watchedPaths();
    watched.sort();
    QStringList expected{m_bundle, m_applications, m_trash};
    // Both lists are sorted, so the order of watching is not part of the check.
    expected.sort();
    EXPECT_EQ(watched, expected);
    // An unknown Trash is not watched; the rest still is.
    HelperUpdateRestarter withoutTrash(m_bundle, QString(), [] {});
    EXPECT_EQ(withoutTrash.watchedPaths().size(), 2);
}

TEST_F(HelperUpdateRestarterTest, WhatEndsTheHelper)
{
    struct Row
    {
        const char *what;
        std::function<void()> change;
        int quits;
    };
    const Row rows[] = {
        {"the main application moved to the Trash",
         [this] { ASSERT_TRUE(QDir().rename(m_main, m_trash + QStringLiteral("/Purgo.app"))); }, 1},
        {"the main application renamed in its folder",
         [this] { ASSERT_TRUE(QDir().rename(m_main, m_applications + QStringLiteral("/Purgo old.app"))); }, 1},
        {"an unrelated file in the Applications folder and the Trash",
         [this] {
             ASSERT_TRUE(QFile(m_applications + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly));
             ASSERT_TRUE(QFile(m_trash + QStringLiteral("/old.txt")).open(QIODevice::WriteOnly));
         }, 0},
        {"replaced in place by another build",
         [this] {
             // The move and the new bundle happen in one call with no event loop turn between
             // them, so by the time events are handled a bundle is at the old path again and the
             // count stays 0.
             ASSERT_TRUE(QDir().rename(m_main, m_trash + QStringLiteral("/Purgo.app")));
             makeMain(m_main);
         }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty tree: the Purgo.app that the first row leaves in the Trash
        // would make the last row's rename fail.
        QDir(m_trash).removeRecursively();
        QDir(m_applications).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_trash));
        makeMain(m_main);
        m_quits = 0;
        // Made only after the tree is rebuilt, so that it starts out with the bundle in place.
        const auto restarter = make();
        row.change();
        // The events arrive with the next turns of the event loop.
        processEventsFor(300);
        EXPECT_EQ(m_quits, row.quits);
        EXPECT_EQ(restarter->hasQuit(), row.quits > 0);
    }
}

TEST_F(HelperUpdateRestarterTest, ItQuitsOnceAndNeverWithoutABundle)
{
    const auto restarter = make();
    ASSERT_TRUE(QDir(m_main).removeRecursively());
    // Called directly, without waiting for events: the first call finds the bundle gone and quits,
    // the second returns false and leaves the count at 1.
    EXPECT_TRUE(restarter->checkBundle());
    EXPECT_FALSE(restarter->checkBundle());
    EXPECT_EQ(m_quits, 1);
    HelperUpdateRestarter none(QString(), m_trash, [this] { ++m_quits; });
    EXPECT_TRUE(none.watchedPaths().isEmpty());
    EXPECT_FALSE(none.checkBundle());
}

} // namespace
} // namespace purgo::helper::test
