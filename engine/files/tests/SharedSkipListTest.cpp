/*
 * Checks that a skipped path sets the list's flag when it names an application bundle, first with
 * real folders and files and then with a replaced application test. That test is set through a
 * static call and applies to lists made afterwards, so it has to be put back.
 */
#include "engine/files/SharedSkipList.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

TEST(SharedSkipListTest, OnlyApplicationBundlesSetTheFlag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The extension is in capitals here, so the match must ignore letter case.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Editor.APP/Contents")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Editor")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Other.app/Contents")));
    test::writeFile(root + QStringLiteral("/plain.app"), "not a bundle");

    struct Row
    {
        const char *name;
        QString path;
        bool sets;
    };
    const Row rows[] = {
        {"extension in capitals", root + QStringLiteral("/Editor.APP"), true},
        {"trailing slash", root + QStringLiteral("/Other.app/"), true},
        {"folder without the extension", root + QStringLiteral("/Editor"), false},
        {"file named like an application", root + QStringLiteral("/plain.app"), false},
        {"missing path", root + QStringLiteral("/Gone.app"), false},
    };
    // A new list for each row keeps a flag set by one path from answering for the next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SharedSkipList list;
        list.onSkippedWithPath(row.path);
        EXPECT_EQ(list.hasSkippedApps(), row.sets);
        list.reset();
        EXPECT_FALSE(list.hasSkippedApps());
    }
}

TEST(SharedSkipListTest, UsesTheInstalledApplicationTest)
{
    QStringList asked;
    // Answering false while noting each path shows both that the answer is used and which paths
    // get this far.
    SharedSkipList::setApplicationTest([&](const QString &path) {
        asked << path;
        return false;
    });
    SharedSkipList list;
    list.onSkippedWithPath(QStringLiteral("/Applications/Editor.app"));
    list.onSkippedWithPath(QStringLiteral("/Applications/notes.txt"));
    // The function refers to the local list of asked paths, so it must be removed before this test
    // returns.
    SharedSkipList::setApplicationTest({});
    EXPECT_FALSE(list.hasSkippedApps());
    EXPECT_EQ(asked, QStringList{QStringLiteral("/Applications/Editor.app")}) << "only .app paths are tested";
}
