/*
 * Follows a sort choice through to the sectioned list on screen. The factory turns a sort number
 * and two switches into a divider, or into none; the builder asks that divider for the title of an
 * entry and gathers entries under a root item, in sections that follow the divider's title order.
 * Without a divider the root holds the entries directly. The builder keeps its section objects
 * between builds, and expanded states are also remembered by section name across objects, which is
 * why the fixture resets them before and after its tests.
 */
#include "engine/main-window-core/DividerFactory.h"
#include "engine/main-window-core/SectionsDividers.h"
#include "engine/main-window-core/SortedAppsListBuilder.h"

#include "engine/main-window-core/tests/ListTestEntries.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace purgo {
namespace {

using test::ListTestEntry;

const QString Verified = QStringLiteral("Verified");
const QString NotVerified = QStringLiteral("Not verified");
const QString WithPermissions = QStringLiteral("With Permissions");
const QString NoPermissions = QStringLiteral("No Permissions");
const QString Selected = QStringLiteral("Selected");
const QString NotSelected = QStringLiteral("Not Selected");

/// The kind of divider and its switch, as a short text.
QString kindOf(const SectionsDivider *divider)
{
    // The factory returns no divider for some sorts, so null is a regular answer with a text of
    // its own.
    if (!divider)
        return QStringLiteral("none");
    if (dynamic_cast<const SectionsDividerOf<SelectionSectionDivider> *>(divider))
        return QStringLiteral("selection");
    if (dynamic_cast<const SectionsDividerOf<UnusedDateSectionDivider> *>(divider))
        return QStringLiteral("unused");
    // The switch is appended as 0 or 1, so "size 0" is a size divider that is not ascending. A
    // comparison with the text therefore checks the type and the direction at once.
    if (const auto *size = dynamic_cast<const SectionsDividerOf<SizeSectionsDivider> *>(divider))
        return QStringLiteral("size %1").arg(size->divider().ascending());
    if (const auto *date = dynamic_cast<const SectionsDividerOf<DateSectionsDivider> *>(divider))
        return QStringLiteral("date %1").arg(date->divider().ascending());
    if (dynamic_cast<const SectionsDividerOf<SizeWithNewestSectionsDivider> *>(divider))
        return QStringLiteral("newest");
    if (const auto *verification = dynamic_cast<const SectionsDividerOf<VerificationSectionDivider> *>(divider))
        return QStringLiteral("verification %1").arg(verification->divider().verifiedFirst());
    if (const auto *permissions = dynamic_cast<const SectionsDividerOf<PermissionsSectionDivider> *>(divider))
        return QStringLiteral("permissions %1").arg(permissions->divider().mostFirst());
    // Kept apart from "none", so a divider type missing from this chain fails the comparison
    // instead of passing as no divider.
    return QStringLiteral("unknown");
}

/// Gives `entry` a permissions item holding `info` (none: an item without permissions).
void givePermissions(const std::shared_ptr<ListTestEntry> &entry, std::shared_ptr<AppPermissionsInfo> info)
{
    auto item = std::make_shared<AppPermissionsItem>();
    item->setPermissions(std::move(info));
    entry->setPermissionsItem(item);
}

// Takes the common base class, so a concrete divider has to be wrapped in SectionsDividerOf before
// its title order can be read here.
QStringList titlesOf(const SectionsDivider &divider)
{
    QStringList titles;
    divider.enumerateSectionTitles([&](const QString &title) { titles.append(title); });
    return titles;
}

TEST(DividerFactoryTest, ChoiceForEverySortAndSwitch)
{
    // Sorts missing from this table, such as 2, 3, 6 and 12, are expected to give no divider. The
    // lookup below falls back to "none" for them.
    const QHash<int, QString> bySort{{0, QStringLiteral("size 0")},         {1, QStringLiteral("size 1")},
                                     {4, QStringLiteral("date 0")},         {5, QStringLiteral("date 1")},
                                     {7, QStringLiteral("newest")},         {8, QStringLiteral("verification 1")},
                                     {9, QStringLiteral("verification 0")}, {10, QStringLiteral("permissions 1")},
                                     {11, QStringLiteral("permissions 0")}};
    // Covers the whole range from 0 to 11 and values on both sides of it, down to the smallest
    // 32-bit number: an unknown sort must lead to no divider, not to a failure. With both switches
    // this makes 16 x 4 = 64 combinations.
    const std::int32_t sorts[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    for (const std::int32_t sort : sorts) {
        for (const bool selected : {false, true}) {
            for (const bool unused : {false, true}) {
                SCOPED_TRACE(testing::Message() << "sort " << sort << " selected " << selected << " unused " << unused);
                // The order of precedence: selection beats unused, and unused beats the sort. With
                // both switches on, sort 0 gives "selection", not "unused" or "size 0".
                const QString expected = selected ? QStringLiteral("selection")
                                         : unused ? QStringLiteral("unused")
                                                  : bySort.value(sort, QStringLiteral("none"));
                EXPECT_EQ(kindOf(DividerFactory::divider(sort, selected, unused).get()), expected);
            }
        }
    }
    // Every call makes a new divider.
    EXPECT_NE(DividerFactory::divider(0, false, false), DividerFactory::divider(0, false, false));
}

TEST(DividerFactoryTest, SectionKeysAndOrders)
{
    struct Row
    {
        const char *what;
        int removeState;
        QString title;
    };
    const SelectionSectionDivider selection;
    // A state other than 0 counts as selected, including -1 for an entry with just some of its
    // files in the remove list. A test for values above 0 would lose that case.
    for (const Row &row : {Row{"nothing in the remove list", 0, NotSelected}, Row{"one of many files", -1, Selected},
                           Row{"every file", 1, Selected}}) {
        const auto entry = ListTestEntry::make(1);
        entry->container->removeState = row.removeState;
        EXPECT_EQ(selection.sectionTitleFor(entry), row.title) << row.what;
    }
    const auto noContainer = ListTestEntry::make(1);
    // An entry without a container has no remove state to read and counts as not selected, as does
    // a null entry.
    noContainer->container.reset();
    EXPECT_EQ(selection.sectionTitleFor(noContainer), NotSelected);
    EXPECT_EQ(selection.sectionTitleFor(nullptr), NotSelected);
    EXPECT_EQ(titlesOf(SectionsDividerOf<SelectionSectionDivider>(selection)), (QStringList{Selected, NotSelected}));

    // Verification: the security state of the display information.
    const VerificationSectionDivider verifiedFirst(true);
    EXPECT_EQ(verifiedFirst.sectionTitleFor(ListTestEntry::named(QStringLiteral("Signed"))), Verified);
    EXPECT_EQ(verifiedFirst.sectionTitleFor(ListTestEntry::named(QStringLiteral("Unsigned"), false)), NotVerified);
    // A missing entry must not be presented as verified, so null falls on the unverified side.
    EXPECT_EQ(verifiedFirst.sectionTitleFor(nullptr), NotVerified);
    EXPECT_EQ(titlesOf(SectionsDividerOf<VerificationSectionDivider>(verifiedFirst)), (QStringList{Verified, NotVerified}));
    EXPECT_EQ(titlesOf(SectionsDividerOf<VerificationSectionDivider>(VerificationSectionDivider(false))),
              (QStringList{NotVerified, Verified}));

    // Permissions: at least one general or folder access.
    const PermissionsSectionDivider mostFirst(true);
    // Four steps towards a permission: no permissions item, an item without information,
    // information with two empty sets, and one granted type. The first three must all read as no
    // permissions, so the divider has to get past a null at two levels and then look at the
    // contents.
    const auto none = ListTestEntry::make(1);
    none->setPermissionsItem(nullptr);
    const auto empty = ListTestEntry::make(1);
    givePermissions(empty, nullptr);
    const auto zero = ListTestEntry::make(1);
    givePermissions(zero, std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{}, AppPermissionTypeSet{}));
    const auto one = ListTestEntry::make(1);
    givePermissions(one, AppPermissionsInfo::fromPermissionTypes(AppPermissionTypeSet{AppPermissionType::fullDiskAccess}));
    EXPECT_EQ(mostFirst.sectionTitleFor(none), NoPermissions);
    EXPECT_EQ(mostFirst.sectionTitleFor(empty), NoPermissions);
    EXPECT_EQ(mostFirst.sectionTitleFor(zero), NoPermissions);
    EXPECT_EQ(mostFirst.sectionTitleFor(one), WithPermissions);
    EXPECT_EQ(titlesOf(SectionsDividerOf<PermissionsSectionDivider>(mostFirst)), (QStringList{WithPermissions, NoPermissions}));
    EXPECT_EQ(titlesOf(SectionsDividerOf<PermissionsSectionDivider>(PermissionsSectionDivider(false))),
              (QStringList{NoPermissions, WithPermissions}));
}

/// The section titles of a root and the children of each, by display name.
QList<std::pair<QString, QStringList>> shape(const RootAppsListItem &root)
{
    QList<std::pair<QString, QStringList>> sections;
    for (std::int64_t i = 0; i < root.displayCountOfChildren(); ++i) {
        const auto section = std::dynamic_pointer_cast<AppsListSection>(root.displayChildAtIndex(i));
        // A root child that is not a section makes the whole result empty. A flat list therefore
        // cannot be mistaken for a sectioned one, but it looks the same as a root without
        // children.
        if (!section)
            return {};
        QStringList names;
        // The section items are expected to be AppsContainer entries, as in the lists built here;
        // the result of the cast is used directly.
        for (const AppsListItemPtr &item : section->items())
            names.append(std::dynamic_pointer_cast<AppsContainer>(item)->displayName());
        sections.append({section->name(), names});
    }
    return sections;
}

QList<AppsListItemPtr> asItems(const QList<AppsContainerPtr> &entries)
{
    // A list of derived pointers does not convert to a list of base pointers, so the elements are
    // converted one by one through the iterators.
    return QList<AppsListItemPtr>(entries.cbegin(), entries.cend());
}

class SortedAppsListBuilderTest : public testing::Test
{
protected:
    // The reset on both sides keeps a collapsed name from leaking into these tests from earlier
    // ones, and from these into later ones.
    void SetUp() override { AppsListSection::resetExpandedStatesForTesting(); }
    void TearDown() override { AppsListSection::resetExpandedStatesForTesting(); }

    // Verified and unverified entries alternate and the names are not in alphabetical order. A
    // result in input order can thus be told apart from a sorted one.
    std::shared_ptr<ListTestEntry> zed = ListTestEntry::named(QStringLiteral("Zed"), false);
    std::shared_ptr<ListTestEntry> alpha = ListTestEntry::named(QStringLiteral("Alpha"));
    std::shared_ptr<ListTestEntry> mid = ListTestEntry::named(QStringLiteral("Mid"), false);
    std::shared_ptr<ListTestEntry> beta = ListTestEntry::named(QStringLiteral("Beta"));
    QList<AppsContainerPtr> entries{zed, alpha, mid, beta};
    // A new fixture object is made for each test, so section objects are reused within a test but
    // not from one test to the next.
    SortedAppsListBuilder builder;
};

TEST_F(SortedAppsListBuilderTest, FlatWithoutDivider)
{
    for (const std::int32_t sort : {2, 3, 6, 12, -1}) {
        const auto root = builder.build(entries, false, false, sort);
        // Compares the pointers in order: the builder passes the entries through as they came,
        // since sorting them is not its task here.
        EXPECT_EQ(root->items(), asItems(entries)) << "sort " << sort;
    }
    EXPECT_TRUE(builder.sections().isEmpty());

    // A divider is in use this time, but titles without entries produce no sections, so the root
    // stays empty instead of showing two empty headings.
    const auto empty = builder.build({}, false, false, DisplaySort::verifiedFirst);
    EXPECT_EQ(empty->displayCountOfChildren(), 0);
    EXPECT_EQ(builder.build({}, true, false, DisplaySort::nameAZ)->displayCountOfChildren(), 0);
}

TEST_F(SortedAppsListBuilderTest, SectionsInTheDividersOrder)
{
    using Shape = QList<std::pair<QString, QStringList>>;
    struct Row
    {
        const char *what;
        std::int32_t sort;
        QList<AppsContainerPtr> entries;
        Shape expected;
    };
    const auto permitted = ListTestEntry::named(QStringLiteral("Permitted"));
    givePermissions(permitted, AppPermissionsInfo::fromPermissionTypes(
                                   AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::microphone}));
    const auto bare = ListTestEntry::named(QStringLiteral("Bare"));
    // Bare has no permissions item at all, while Alpha keeps what the helper gave it. Both belong
    // under "No Permissions", in input order.
    bare->setPermissionsItem(nullptr);
    // One builder handles all the rows in turn, so entries left over from the previous row would
    // show up as extra names. "every entry verified" and "by date, never used" also check that
    // titles without entries are left out: the latter leaves one section out of all the date
    // titles.
    const std::vector<Row> rows = {
        {"verified first", 8, entries,
         {{Verified, {QStringLiteral("Alpha"), QStringLiteral("Beta")}}, {NotVerified, {QStringLiteral("Zed"), QStringLiteral("Mid")}}}},
        {"not verified first", 9, entries,
         {{NotVerified, {QStringLiteral("Zed"), QStringLiteral("Mid")}}, {Verified, {QStringLiteral("Alpha"), QStringLiteral("Beta")}}}},
        {"every entry verified", 8, {beta, alpha}, {{Verified, {QStringLiteral("Beta"), QStringLiteral("Alpha")}}}},
        {"by date, never used", 4, {zed, alpha}, {{QStringLiteral("Over a Year Ago"), {QStringLiteral("Zed"), QStringLiteral("Alpha")}}}},
        {"most permissions first", 10, {bare, permitted, alpha},
         {{WithPermissions, {QStringLiteral("Permitted")}}, {NoPermissions, {QStringLiteral("Bare"), QStringLiteral("Alpha")}}}},
        {"least permissions first", 11, {bare, permitted, alpha},
         {{NoPermissions, {QStringLiteral("Bare"), QStringLiteral("Alpha")}}, {WithPermissions, {QStringLiteral("Permitted")}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto root = builder.build(row.entries, false, false, row.sort);
        EXPECT_EQ(shape(*root), row.expected);
        EXPECT_FALSE(root->isSelectableObject());
    }
}

TEST_F(SortedAppsListBuilderTest, SelectionSeparationResortsEachSection)
{
    // One fully and one partly selected entry; both belong under "Selected".
    alpha->container->removeState = 1;
    mid->container->removeState = -1;
    using Shape = QList<std::pair<QString, QStringList>>;
    // Every sort separates by selection; name A to Z re-sorts inside the sections.
    EXPECT_EQ(shape(*builder.build(entries, true, true, DisplaySort::nameAZ)),
              (Shape{{Selected, {QStringLiteral("Alpha"), QStringLiteral("Mid")}},
                     {NotSelected, {QStringLiteral("Beta"), QStringLiteral("Zed")}}}));
    EXPECT_EQ(shape(*builder.build(entries, true, false, DisplaySort::nameZA)),
              (Shape{{Selected, {QStringLiteral("Mid"), QStringLiteral("Alpha")}},
                     {NotSelected, {QStringLiteral("Zed"), QStringLiteral("Beta")}}}));
    // Without the switch the sections keep the input order.
    EXPECT_EQ(shape(*builder.build(entries, false, false, DisplaySort::verifiedFirst)),
              (Shape{{Verified, {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
                     {NotVerified, {QStringLiteral("Zed"), QStringLiteral("Mid")}}}));
}

TEST_F(SortedAppsListBuilderTest, RebuildsKeepTheSectionObjects)
{
    // The sections are fetched from this first root and compared by pointer with those of the
    // later builds.
    const auto first = builder.build(entries, false, false, DisplaySort::verifiedFirst);
    const auto verified = first->displayChildAtIndex(0);
    const auto notVerified = first->displayChildAtIndex(1);
    // Collapsed before a build that leaves this section out, so its state has to survive an
    // absence from the list.
    notVerified->setIsExpanded(false);

    // Without unverified entries the section is gone; it comes back as the same, still collapsed, object.
    const auto second = builder.build({beta}, false, false, DisplaySort::verifiedFirst);
    ASSERT_EQ(second->displayCountOfChildren(), 1);
    EXPECT_EQ(second->displayChildAtIndex(0), verified);
    // The first build put Alpha and Beta into this object. A count of 1 shows that it was emptied
    // before Beta was added again; otherwise it would hold 3 entries.
    EXPECT_EQ(verified->displayCountOfChildren(), 1) << "emptied and refilled";
    EXPECT_NE(second, first);

    const auto third = builder.build({mid, alpha}, false, false, DisplaySort::notVerifiedFirst);
    // The position comes from the divider of the current build, not from the order in which the
    // section objects were created: the same two objects now appear the other way round. Comparing
    // the pointer matters here, as a new section of that name would be collapsed as well.
    EXPECT_EQ(third->displayChildAtIndex(0), notVerified);
    EXPECT_FALSE(third->displayChildAtIndex(0)->isExpanded());
    EXPECT_EQ(third->displayChildAtIndex(1), verified);
    EXPECT_EQ(shape(*third), (QList<std::pair<QString, QStringList>>{{NotVerified, {QStringLiteral("Mid")}},
                                                                      {Verified, {QStringLiteral("Alpha")}}}));
    // Three builds under two title orders still leave one object for each title.
    EXPECT_EQ(builder.sections().size(), 2);
}

TEST(RootAppsListItemTest, ChildrenByIndexAndIdentity)
{
    RootAppsListItem root;
    EXPECT_EQ(root.displayCountOfChildren(), 0);
    EXPECT_EQ(root.displayChildAtIndex(0), nullptr);
    // Two entries of equal size, so a comparison by value would confuse them. The lookups below
    // have to go by the object itself.
    const auto a = ListTestEntry::make(1);
    const auto b = ListTestEntry::make(1);
    root.add(a);
    root.add(b);
    EXPECT_EQ(root.displayCountOfChildren(), 2);
    EXPECT_EQ(root.displayChildAtIndex(1), b);
    // Indexes on either side of the valid range 0 to 1 give null, so a caller can probe a position
    // without checking the count first.
    EXPECT_EQ(root.displayChildAtIndex(-1), nullptr);
    EXPECT_EQ(root.displayChildAtIndex(2), nullptr);
    EXPECT_TRUE(root.containsItem(a));
    EXPECT_FALSE(root.containsItem(ListTestEntry::make(1)));
    EXPECT_FALSE(root.containsItem(nullptr));
    // A root starts expanded and accepts a change like any other list item.
    EXPECT_TRUE(root.isExpanded());
    root.setIsExpanded(false);
    EXPECT_FALSE(root.isExpanded());
}

} // namespace
} // namespace purgo
