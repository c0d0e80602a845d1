/*
 * Builds widget bundles in the fixture's home and system folders, then refreshes a content-path
 * group and checks which bundles become items and with what flags. A refresh reports through a
 * completion queued on the main thread, so the tests must pump the Qt event loop before reading
 * the group. The second test gives the group no folder at all and expects the same queued
 * completion.
 */
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/scanners/ContentPathGroups.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace purgo::extensions {
namespace {

class ContentPathGroupsTest : public test::ExtModelFixture
{
protected:
    // An empty `info` leaves a bundle folder without Info.plist. A failed ASSERT here returns from
    // this helper only, so the calling test goes on.
    void widget(const QString &path, const QVariantMap &info)
    {
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        if (!info.isEmpty())
            ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                          platform::PropertyList::Format::Xml).ok());
    }

    // The flag is taken by reference because the completion, run inside processEvents, changes it
    // while the loop is watching. After 20 s the loop gives up and returns the flag as it stands,
    // so a lost completion fails the test instead of hanging it.
    static bool waitFor(const bool &flag)
    {
        QElapsedTimer timer;
        timer.start();
        while (!flag && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return flag;
    }

};

TEST_F(ContentPathGroupsTest, TwinFoldersSystemFolderAndEntriesWithoutIdentifier)
{
    const QString widgets = m_home + QStringLiteral("/Library/Widgets");
    widget(widgets + QStringLiteral("/A.wdgt"), {{"CFBundleIdentifier", "com.example.a"}, {"CFBundleName", "A"}});
    widget(widgets + QStringLiteral("/Sub/D.wdgt"), {{"CFBundleIdentifier", "com.example.d"}, {"CFBundleName", "D"}});
    widget(widgets + QStringLiteral("/NoId.wdgt"), {{"CFBundleName", "NoId"}});
    // It has an identifier of its own but lies inside A.wdgt, and the count of four below holds
    // only if the scan does not list bundles nested in a widget.
    widget(widgets + QStringLiteral("/A.wdgt/Contents/Inner.wdgt"), {{"CFBundleIdentifier", "com.example.inner"}});
    purgo::test::writeFile(widgets + QStringLiteral("/.DS_Store"), "x");
    widget(widgets + QStringLiteral(" Disabled/B.wdgt"), {{"CFBundleIdentifier", "com.example.b"}, {"CFBundleName", "B"}});
    widget(m_root + QStringLiteral("/Library/Widgets/C.wdgt"), {{"CFBundleIdentifier", "com.example.c"}, {"CFBundleName", "C"}});
    // The counterpart of C in the system's disabled folder. E is not among the four expected
    // items, while B, from the user's disabled folder, is listed as switched off.
    widget(m_root + QStringLiteral("/Library/Widgets Disabled/E.wdgt"), {{"CFBundleIdentifier", "com.example.e"}, {"CFBundleName", "E"}});

    auto group = GenericExtGroup::create<WidgetsExtGroup>(widgets);
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitFor(done));
    std::map<QString, GenericExtItemPtr> items;
    for (const auto &item : group->allItems())
        items[item->name()] = item;
    // The map is keyed by name, so this counts distinct names: two items with the same name would
    // show as one.
    ASSERT_EQ(items.size(), 4u) << "A, D below a sub-folder, B switched off and C of the system";
    struct Row
    {
        const char *name;
        bool enabled, system;
    };
    const Row rows[] = {{"A", true, false}, {"D", true, false}, {"B", false, false}, {"C", true, true}};
    for (const Row &row : rows) {
        // Checked before `at`, which throws on a missing key; the ASSERT ends the test with the
        // row's name instead.
        ASSERT_TRUE(items.count(QString::fromLatin1(row.name))) << row.name;
        const auto &item = items.at(QString::fromLatin1(row.name));
        EXPECT_EQ(item->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(item->isSystem(), row.system) << row.name;
        EXPECT_FALSE(item->canBeDisabled()) << row.name;
        EXPECT_NE(std::dynamic_pointer_cast<WidgetExtItem>(item), nullptr) << row.name;
    }
}

TEST_F(ContentPathGroupsTest, NoContentFolderStillCompletesOnTheMainQueue)
{
    auto group = GenericExtGroup::create<ScreenSaversExtGroup>(std::nullopt);
    bool done = false;
    group->refreshWithCompletion([&] { done = true; });
    // Still false although there is nothing to scan: the callback may not run inside
    // refreshWithCompletion, so callers can rely on one order of events.
    EXPECT_FALSE(done) << "the completion is queued";
    ASSERT_TRUE(waitFor(done));
    EXPECT_EQ(group->countOfItems(), 0);
}

} // namespace
} // namespace purgo::extensions
