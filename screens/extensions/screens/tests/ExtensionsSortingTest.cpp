// The flat lists of the extension screens: size, kind, selection and newest sections, and the
// sort menu's validation.
#include "engine/extensions/model/ExtGroup.h"
#include "screens/extensions/screens/ExtensionsSorting.h"

#include "screens/extensions/screens/ExtensionsSortController.h"

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/model/BrowserPluginsExtGroup.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"

#include <gtest/gtest.h>

namespace purgo::extensions::test {
namespace {

/// A startup item of a chosen kind.
class KindItem final : public GenericExtItem
{
public:
    // The kind is fixed when the item is built and returned through the getGroupKind override, so
    // one group can hold items of several kinds although all of them are the same class.
    KindItem(const GenericExtGroupPtr &group, StartupItemsExtGroupItemKind kind) : GenericExtItem(group), m_kind(kind) {}
    StartupItemsExtGroupItemKind getGroupKind() const override { return m_kind; }

private:
    StartupItemsExtGroupItemKind m_kind;
};

/// "#Title" for a section, the display name for an item.
QStringList describe(const std::vector<ExtListElement> &rows)
{
    // Each row holds either a title or an item. The title is tried first, and whatever is not a
    // title is read as an item; std::get would throw if a row held anything else. A section
    // "Selected" with the item b becomes "#Selected", "b", so one list comparison checks titles,
    // items and their order together.
    QStringList out;
    for (const auto &row : rows) {
        if (const auto *title = std::get_if<QString>(&row))
            out.append(QStringLiteral("#") + *title);
        else
            out.append(std::get<ExtItemPtr>(row)->displayName());
    }
    return out;
}

class ExtensionsSortingTest : public ExtModelFixture
{
protected:
    /// A group that shows its items (an empty search).
    GenericExtGroupPtr group(ExtGroupType type) { return shown(GenericExtGroup::create(type, std::nullopt)); }
    // Returns the same pointer with its concrete type, so a caller that passes in a
    // BrowserPluginsExtGroup gets one back and not the base type.
    template<typename G>
    std::shared_ptr<G> shown(std::shared_ptr<G> g)
    {
        g->setSearchQuery(std::make_shared<ExtensionDefaultFilterCondition>());
        return g;
    }
    // The item is returned after it has joined the group, so a test can still set flags on it;
    // they count as long as they are set before rows() is called. The default of 10 bytes serves
    // the tests in which size plays no part.
    GenericExtItemPtr add(const GenericExtGroupPtr &g, const QString &name, qint64 bytes = 10)
    {
        auto made = item(g, name, bytes);
        g->addItem(made);
        return made;
    }
    // Writes a one-byte file and returns its path, for items that need an executable present on
    // disk.
    QString existingFile(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("items/") + name);
        purgo::test::writeFile(path, QByteArray("x"));
        return path;
    }
    // A new calculator is built for each call, so two calls share only the group and the set
    // passed in by reference. That set is both read and filled, which lets a test follow an item
    // from one listing to the next.
    QStringList rows(const GenericExtGroupPtr &g, WereNewestSet &wereNewest)
    {
        return describe(AppDepExtensionsSortedListCalculator(g).calculateGroupCellsSortedArrayWithWereNewest(wereNewest));
    }
    // Starts from an empty set and drops it afterwards, so this form remembers nothing between
    // calls.
    QStringList rows(const GenericExtGroupPtr &g)
    {
        WereNewestSet none;
        return rows(g, none);
    }
};

TEST_F(ExtensionsSortingTest, SizeSectionsPutEachBoundInTheUpperSectionAndDropEmptyOnes)
{
    // The sizes sit on both sides of the bounds, which are decimal: 99'999 bytes is still below
    // 100 KB while 100'000 opens the next section, and 999'999 stays there while 1'000'000 moves
    // on to 1 MB. Exactly 1'000'000'000 already counts as more than 1 GB. Nothing lies between 10
    // MB and 1 GB, so no title for that range may appear.
    const auto widgets = group(ExtGroupWidgets);
    add(widgets, QStringLiteral("a99999"), 99'999);
    add(widgets, QStringLiteral("b100000"), 100'000);
    add(widgets, QStringLiteral("c999999"), 999'999);
    add(widgets, QStringLiteral("d1000000"), 1'000'000);
    add(widgets, QStringLiteral("e1e9"), 1'000'000'000);

    widgets->setSortType(ExtSortSizeAscending);
    EXPECT_EQ(rows(widgets), (QStringList{QStringLiteral("#Less than 100 KB"), QStringLiteral("a99999"),
                                          QStringLiteral("#From 100 KB to 1 MB"), QStringLiteral("b100000"), QStringLiteral("c999999"),
                                          QStringLiteral("#From 1 MB to 10 MB"), QStringLiteral("d1000000"),
                                          QStringLiteral("#More than 1 GB"), QStringLiteral("e1e9")}));
    // Descending order turns round both the sections and the items inside them: c999999 now comes
    // before b100000 under the same title.
    widgets->setSortType(ExtSortSizeDescending);
    EXPECT_EQ(rows(widgets), (QStringList{QStringLiteral("#More than 1 GB"), QStringLiteral("e1e9"),
                                          QStringLiteral("#From 1 MB to 10 MB"), QStringLiteral("d1000000"),
                                          QStringLiteral("#From 100 KB to 1 MB"), QStringLiteral("c999999"), QStringLiteral("b100000"),
                                          QStringLiteral("#Less than 100 KB"), QStringLiteral("a99999")}));
}

TEST_F(ExtensionsSortingTest, NameAndStateSortsGiveItemsWithoutTitles)
{
    const auto widgets = group(ExtGroupWidgets);
    // The mixed case matters: by character code "B" (66) comes before "a" (97), so a plain
    // comparison would put Beta first. Expecting alpha first shows that case is ignored.
    add(widgets, QStringLiteral("Beta"));
    add(widgets, QStringLiteral("alpha"));
    widgets->setSortType(ExtSortNameAscending);
    EXPECT_EQ(rows(widgets), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta")}));
    widgets->setSortType(ExtSortNameDescending);
    EXPECT_EQ(rows(widgets), (QStringList{QStringLiteral("Beta"), QStringLiteral("alpha")}));
    EXPECT_TRUE(rows(group(ExtGroupScreenSavers)).isEmpty()) << "an empty group gives nothing";
}

TEST_F(ExtensionsSortingTest, KindSectionsOfFolderGroupsAndOfStartupPrograms)
{
    const auto panes = group(ExtGroupPreferencePanes);
    add(panes, QStringLiteral("Mine"));
    add(panes, QStringLiteral("Global"))->setIsSystem(true);
    const auto daemon = add(panes, QStringLiteral("Helper"));
    // Helper carries both flags, while Global is only a system item. The daemon flag has to win,
    // otherwise Helper would be listed under System Panes next to Global.
    daemon->setIsSystem(true);
    daemon->setIsDaemon(true);
    panes->setSortType(ExtSortKind);
    EXPECT_EQ(rows(panes), (QStringList{QStringLiteral("#User Panes"), QStringLiteral("Mine"), QStringLiteral("#System Panes"),
                                        QStringLiteral("Global"), QStringLiteral("#System Daemons"), QStringLiteral("Helper")}));

    const auto startup = group(ExtGroupStartupItems);
    // Builds the item by hand because the fixture's add() has no way to choose a kind. Name and
    // executable path are set before the item joins the group.
    const auto make = [&](const QString &name, StartupItemsExtGroupItemKind kind) {
        auto made = std::make_shared<KindItem>(startup, kind);
        made->setName(name);
        made->setExecutablePath(existingFile(name));
        startup->addItem(made);
    };
    // The items are added in a different order from the sections expected below, so the order of
    // adding cannot produce the right result by chance.
    make(QStringLiteral("session"), StartupItemsExtGroupItemKind::userLoginItem);
    make(QStringLiteral("agent"), StartupItemsExtGroupItemKind::launchAgent);
    make(QStringLiteral("inside app"), StartupItemsExtGroupItemKind::applicationLoginItem);
    make(QStringLiteral("daemon"), StartupItemsExtGroupItemKind::systemDaemon);
    startup->setSortType(ExtSortKind);
    EXPECT_EQ(rows(startup), (QStringList{QStringLiteral("#Application Login Items"), QStringLiteral("inside app"),
                                          QStringLiteral("#Launch Agents"), QStringLiteral("agent"),
                                          QStringLiteral("#System Daemons"), QStringLiteral("daemon"),
                                          QStringLiteral("#User Login Items"), QStringLiteral("session")}));

    // The decided newest split: the state order has no sections, so the rest stands under kinds.
    const auto fresh = std::make_shared<KindItem>(startup, StartupItemsExtGroupItemKind::launchAgent);
    fresh->setName(QStringLiteral("fresh agent"));
    fresh->setExecutablePath(existingFile(QStringLiteral("fresh agent")));
    fresh->setIsNewest(true);
    // This item has the same kind as "agent" and would stand beside it under Launch Agents. Being
    // newest takes it out of that section: it is listed once, at the top, and not a second time
    // under its kind.
    startup->addItem(fresh);
    startup->setSortType(ExtSortNewest);
    // Stops the test if the group did not keep the requested sort, since the rows would then say
    // nothing about the newest section.
    ASSERT_EQ(startup->sortType(), ExtSortNewest);
    EXPECT_EQ(rows(startup), (QStringList{QStringLiteral("#Newest Items"), QStringLiteral("fresh agent"),
                                          QStringLiteral("#Application Login Items"), QStringLiteral("inside app"),
                                          QStringLiteral("#Launch Agents"), QStringLiteral("agent"),
                                          QStringLiteral("#System Daemons"), QStringLiteral("daemon"),
                                          QStringLiteral("#User Login Items"), QStringLiteral("session")}));
}

TEST_F(ExtensionsSortingTest, NewestItemsStayInTheirSectionUntilTheSetIsEmptied)
{
    const auto widgets = group(ExtGroupWidgets);
    const auto fresh = item(widgets, QStringLiteral("Fresh"));
    // The flag is set before the item is added and before the newest sort is chosen, so the group
    // already holds a newest item when that sort is requested.
    fresh->setIsNewest(true);
    widgets->addItem(fresh);
    add(widgets, QStringLiteral("Old"));
    widgets->setSortType(ExtSortNewest);
    ASSERT_EQ(widgets->sortType(), ExtSortNewest);

    // This one set is passed to all three listings below. The first listing puts Fresh into it,
    // the second finds Fresh there, and the third starts again from an emptied set.
    WereNewestSet wereNewest;
    const QStringList withNewest{QStringLiteral("#Newest Items"), QStringLiteral("Fresh"), QStringLiteral("#User Widgets"),
                                 QStringLiteral("Old")};
    EXPECT_EQ(rows(widgets, wereNewest), withNewest);
    EXPECT_TRUE(wereNewest.contains(fresh));

    // From here on the item itself no longer says it is newest; only its entry in wereNewest can
    // keep it in the top section. That is why the same rows are expected again.
    fresh->setIsNewest(false);
    EXPECT_EQ(rows(widgets, wereNewest), withNewest) << "kept until the rescan";
    // With neither the flag nor the entry left, Fresh drops into User Widgets, and as no item is
    // newest the title Newest Items goes too.
    wereNewest.clear(); // the rescan
    EXPECT_EQ(rows(widgets, wereNewest), (QStringList{QStringLiteral("#User Widgets"), QStringLiteral("Fresh"), QStringLiteral("Old")}));
}

TEST_F(ExtensionsSortingTest, SelectionSectionsKeepTheGroupOrder)
{
    const auto widgets = group(ExtGroupWidgets);
    add(widgets, QStringLiteral("a"));
    // Only the middle item is selected, so the group is split around it: b moves to the top, and a
    // and c must keep their relative order in the second section.
    add(widgets, QStringLiteral("b"))->applySelectionState(true);
    add(widgets, QStringLiteral("c"));
    widgets->setSortType(ExtSortSelectedFirst);
    EXPECT_EQ(rows(widgets), (QStringList{QStringLiteral("#Selected"), QStringLiteral("b"), QStringLiteral("#Not Selected"),
                                          QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(ExtensionsSortingTest, BrowserKindShowsOneSectionPerBrowserWithNewFirstAndPlainNames)
{
    const auto browsers = shown(GenericExtGroup::create<BrowserPluginsExtGroup>());
    // The ASSERT_TRUE inside returns from this lambda only, so after a failure there the test is
    // marked as failed but its body runs on, without that item in the group. The macro also
    // requires the lambda to return void.
    const auto make = [&](const QString &name, bool opera, bool newest) {
        V8ScanResultExtras record;
        record.name = name;
        // The name doubles as the extension id, which gives each record an id of its own.
        record.extensionId = name;
        ExtItemPtr made;
        if (opera)
            made = BrowserPluginExtItem::makeItem<OperaPluginExtItem>(browsers, record);
        else
            made = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(browsers, record);
        made->setIsNewest(newest);
        ASSERT_TRUE(made->addDepItem(depFile(name)));
        browsers->addItem(made);
    };
    // Zed is last by name but newest, so it must lead the Chrome section. Alpha and beta follow by
    // name with case ignored, although beta was added first.
    make(QStringLiteral("beta"), false, false);
    make(QStringLiteral("Zed"), false, true);
    make(QStringLiteral("Alpha"), false, false);
    make(QStringLiteral("Blocker"), true, false);

    browsers->setSortType(ExtSortKind);
    // The titles are read from the shared browser table instead of being spelled out, so a change
    // in a browser's group name does not break the comparison.
    const auto chromeTitle = BrowsersInfo::shared()->infoForType(BrowserPluginExtItemTypeChrome)->groupName();
    const auto operaTitle = BrowsersInfo::shared()->infoForType(BrowserPluginExtItemTypeOpera)->groupName();
    EXPECT_EQ(rows(browsers), (QStringList{QStringLiteral("#") + chromeTitle, QStringLiteral("Zed"), QStringLiteral("Alpha"),
                                           QStringLiteral("beta"), QStringLiteral("#") + operaTitle, QStringLiteral("Blocker")}));
    // Goes together with the names: when sections already tell the browsers apart the items keep
    // plain names, and when a sort mixes them each name needs its browser in front.
    EXPECT_FALSE(browsers->sortMixesKinds());

    browsers->setSortType(ExtSortNameAscending);
    const QStringList named = rows(browsers);
    // Four rows for four items means that no titles were added. The assertion also protects
    // front(), which must not be called on an empty list.
    ASSERT_EQ(named.size(), 4);
    EXPECT_EQ(named.front(), QStringLiteral("Google Chrome - Alpha")) << "other sorts put the browser first";
    EXPECT_TRUE(browsers->sortMixesKinds());
}

TEST_F(ExtensionsSortingTest, InstallationsComeFromTheFilteredItems)
{
    const auto installations = group(ExtGroupInstallations);
    const auto write = [&](const QString &name) {
        const QString path = m_dir.filePath(QStringLiteral("items/") + name);
        purgo::test::writeFile(path, QByteArray("x"));
        installations->addItem(InstallationExtItem::make(installations, path));
    };
    write(QStringLiteral("Tool.dmg"));
    write(QStringLiteral("Game.ipa"));
    AppDepExtensionsSortedListCalculator calculator(installations);
    // The input is deliberately empty. Sections can still come out because for this group the
    // calculator takes the items from the group itself.
    const auto sections = calculator.separateItemsInSectionsByKind({});
    // The fatal assertions here guard what follows: reading an empty optional or indexing past the
    // end of a vector would be undefined behaviour and not a clean test failure.
    ASSERT_TRUE(sections.has_value());
    ASSERT_EQ(sections->size(), 2u);
    EXPECT_EQ((*sections)[0].name(), QStringLiteral("Mac Installations"));
    ASSERT_EQ((*sections)[0].items.size(), 1u) << "taken from the group, not from the (empty) input";
    EXPECT_EQ((*sections)[0].items[0]->name(), QStringLiteral("Tool.dmg"));
    ASSERT_EQ((*sections)[1].items.size(), 1u);
    EXPECT_EQ((*sections)[1].items[0]->name(), QStringLiteral("Game.ipa"));
}

TEST(SortMenuTest, EntriesFollowTheValidSortsAndTheCheckMarksTheCurrentOne)
{
    // Two stand-alone validators take the place of the screens: the first refuses the state and
    // newest sorts, the second refuses only the selected sort.
    const auto extensionsWithoutNewest = [](ExtGroupSortType sort) { return sort != ExtSortState && sort != ExtSortNewest; };
    const auto startupWithNewest = [](ExtGroupSortType sort) { return sort != ExtSortSelectedFirst; };
    struct Row
    {
        const char *name;
        SortMenuEntry entry;
        std::function<bool(ExtGroupSortType)> valid;
        ExtGroupSortType current;
        SortMenuEntryState expected;
    };
    // The third flag of each expected state is the check mark. It depends only on whether the
    // current sort is the entry's own: with ExtSortSizeAscending the small-to-large entry is
    // checked and the other is not. The first two flags follow the validator, apart from the plain
    // separator, which stays although its validator refuses everything. The nullptr row gives an
    // empty std::function, which would throw if called, so the state must be worked out without
    // calling it; its check mark remains.
    const std::vector<Row> rows{
        {"newest hidden without newest items", SortMenuEntry::newest, extensionsWithoutNewest, 0, {false, false, false}},
        {"its separator too", SortMenuEntry::newestSeparator, extensionsWithoutNewest, 0, {false, false, false}},
        {"newest shown and checked", SortMenuEntry::newest, startupWithNewest, ExtSortNewest, {true, true, true}},
        {"state only for startup programs", SortMenuEntry::state, extensionsWithoutNewest, 0, {false, false, false}},
        {"state on the startup screen", SortMenuEntry::state, startupWithNewest, ExtSortState, {true, true, true}},
        {"selected never on the startup screen", SortMenuEntry::selected, startupWithNewest, 0, {false, false, false}},
        {"size entry checked by its own sort", SortMenuEntry::sizeSmallToLarge, extensionsWithoutNewest, ExtSortSizeAscending, {true, true, true}},
        {"the other size entry unchecked", SortMenuEntry::sizeLargeToSmall, extensionsWithoutNewest, ExtSortSizeAscending, {true, true, false}},
        {"name entries shown", SortMenuEntry::nameZA, extensionsWithoutNewest, ExtSortKind, {true, true, false}},
        {"second separator always", SortMenuEntry::separator, [](ExtGroupSortType) { return false; }, 0, {true, true, false}},
        {"no validator hides the sorts", SortMenuEntry::kind, nullptr, ExtSortKind, {false, false, true}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sortMenuEntryState(row.entry, row.current, row.valid), row.expected);
    }
}

TEST(SortMenuTest, TitlesShortAndLongAndTheEntriesNames)
{
    // The button is declared first because the controller is given its address; locals are
    // destroyed in reverse order, so the button outlives the controller.
    SortByButton button;
    AppDepExtensionsSortController controller(&button, nullptr);
    // Both directions of a size or name sort share one title, and only the entry's name tells them
    // apart. The sort type also accepts plain numbers, and for 8 and -1 all three texts must be
    // empty.
    const struct
    {
        ExtGroupSortType sort;
        const char *shortTitle;
        const char *longTitle;
        const char *entry;
    } rows[] = {
        {ExtSortSizeDescending, "Size", "Sort by Size", "Size: Large to Small"},
        {ExtSortSizeAscending, "Size", "Sort by Size", "Size: Small to Large"},
        {ExtSortState, "State", "Sort by State", "State"},
        {ExtSortNameAscending, "Name", "Sort by Name", "Name: A to Z"},
        {ExtSortNameDescending, "Name", "Sort by Name", "Name: Z to A"},
        {ExtSortSelectedFirst, "Selected", "Sort by Selected", "Selected"},
        {ExtSortKind, "Kind", "Sort by Kind", "Kind"},
        {ExtSortNewest, "Newest", "Sort by Newest", "Newest"},
        {8, "", "", ""},
        {-1, "", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sort);
        // The same controller is reused for every row, so this also checks that a title follows
        // the latest sort and that an unknown sort leaves no earlier title behind.
        controller.setSortType(row.sort);
        EXPECT_EQ(controller.getSortTitle(true), QString::fromUtf8(row.shortTitle));
        EXPECT_EQ(controller.getSortTitle(false), QString::fromUtf8(row.longTitle));
        EXPECT_EQ(nameOfSort(row.sort), QString::fromUtf8(row.entry));
    }
    // Without a delegate no sort is valid; the menu's entries carry the entries' names.
    EXPECT_FALSE(controller.isValidSort(ExtSortKind));
    EXPECT_EQ(controller.action(SortMenuEntry::sizeSmallToLarge)->text(), QStringLiteral("Size: Small to Large"));
}

} // namespace
} // namespace purgo::extensions::test
