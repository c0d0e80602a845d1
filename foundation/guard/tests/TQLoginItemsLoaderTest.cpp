#include "foundation/guard/TQLoginItemsLoader.h"

#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

using namespace purgo;
using platform::SystemRoot;

namespace {

SessionLoginItemsList listOf(const QStringList &names)
{
    SessionLoginItemsList list;
    for (const QString &name : names)
        list.items.append({name, QString()});
    return list;
}

TEST(TQLoginItemsLoaderTest, NamesInListOrder)
{
    TQLoginItemsLoader loader([] { return listOf({QStringLiteral("Zed"), QStringLiteral("Alpha"), QStringLiteral("Mid")}); });
    EXPECT_EQ(loader.loginItemsNames(), (QStringList{"Zed", "Alpha", "Mid"}));
}

TEST(TQLoginItemsLoaderTest, EmptyOrMissingListCallsNothing)
{
    for (const auto &source : {TQLoginItemsLoader::Source([] { return listOf({}); }),
                               TQLoginItemsLoader::Source([] { return std::optional<SessionLoginItemsList>(); })}) {
        TQLoginItemsLoader loader(source);
        int calls = 0;
        loader.enumerateSessionLoginItems([&](const auto &, const auto &) { return ++calls, true; });
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(loader.loginItemsNames().isEmpty());
    }
}

TEST(TQLoginItemsLoaderTest, VisitorStopsAtFalse)
{
    TQLoginItemsLoader loader([] { return listOf({QStringLiteral("A"), QStringLiteral("B")}); });
    int calls = 0;
    loader.enumerateSessionLoginItems([&](const auto &, const auto &) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
    loader.enumerateSessionLoginItems({}); // no visitor: nothing happens
}

TEST(TQLoginItemsLoaderTest, ReadsTheUsersListFromTheTree)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("Users/ann"));
    SystemRoot::set(dir.path(), home);
    EXPECT_TRUE(TQLoginItemsLoader().loginItemsNames().isEmpty()) << "no file";

    test::writeFile(home + QStringLiteral("/Library/Preferences/com.apple.loginitems.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SessionItems</key><dict>"
                    "<key>CustomListItems</key><array>"
                    "<dict><key>Name</key><string>Notes</string><key>Path</key><string>/Applications/Notes.app</string></dict>"
                    "<dict><key>Path</key><string>/Applications/Nameless.app</string></dict>"
                    "<string>not an item</string>"
                    "<dict><key>Name</key><string>Quote \"$x`</string></dict>"
                    "</array></dict></dict></plist>");
    const auto list = SessionLoginItemsList::load();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->items.size(), 3);
    EXPECT_EQ(list->items.at(0).path, dir.filePath(QStringLiteral("Applications/Notes.app")));
    EXPECT_EQ(TQLoginItemsLoader().loginItemsNames(), (QStringList{"Notes", "Quote \"$x`"}));
    SystemRoot::reset();
}

TEST(TQLoginItemsLoaderTest, PathsThatClimbStayInsideTheTree)
{
    // The list is the user's own file: any process of the user may write these.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("Users/ann"));
    SystemRoot::set(dir.path(), home);
    test::writeFile(home + QStringLiteral("/Library/Preferences/com.apple.loginitems.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SessionItems</key><dict>"
                    "<key>CustomListItems</key><array>"
                    "<dict><key>Name</key><string>a</string><key>Path</key><string>/Users/ann/../../../etc/passwd</string></dict>"
                    "<dict><key>Name</key><string>b</string><key>Path</key><string>/../../Applications/B.app</string></dict>"
                    "<dict><key>Name</key><string>c</string><key>Path</key><string>/Applications/../../../..</string></dict>"
                    "<dict><key>Name</key><string>d</string><key>Path</key><string>/Users/ann/Apps/../D.app</string></dict>"
                    "</array></dict></dict></plist>");
    const auto list = SessionLoginItemsList::load();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->items.size(), 4);
    EXPECT_EQ(list->items.at(0).path, dir.filePath(QStringLiteral("etc/passwd")));
    EXPECT_EQ(list->items.at(1).path, dir.filePath(QStringLiteral("Applications/B.app")));
    EXPECT_EQ(list->items.at(2).path, dir.path());
    EXPECT_EQ(list->items.at(3).path, home + QStringLiteral("/D.app"));
    SystemRoot::reset();
}

} // namespace
