/*
 * Checks how entries of the main list are assigned to titled sections and how a section behaves as
 * a list node. A divider answers two questions that have to agree: which title an entry belongs
 * under, and in which order the titles are walked. The date-based dividers read the time from a
 * manual clock fixed at one instant, so results do not depend on the day of the run. The section
 * tests cover child access, notices to listeners and the expanded state, which is shared between
 * sections by name and is therefore reset around the test that changes it.
 */
#include "engine/main-window-core/AppsListSection.h"
#include "engine/main-window-core/SectionsDividers.h"

#include "engine/main-window-core/tests/ListTestEntries.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using DividedEntry = test::ListTestEntry;

// Works on a concrete divider without a common base class: anything with enumerateSectionTitles
// taking a callback will do. The titles are kept in callback order, so comparing the list also
// checks the order.
template<typename Divider>
QStringList walk(const Divider &divider)
{
    QStringList titles;
    divider.enumerateSectionTitles([&](const QString &title) { titles.append(title); });
    return titles;
}

// Mid-morning in UTC, so that going back 60 seconds stays on the same calendar day; just after
// midnight the "Today" case would land on the day before.
const QDateTime now = QDateTime(QDate(2026, 11, 18), QTime(10, 30), Qt::UTC);

TEST(SectionsDividersTest, SizeBoundsAndWalkingOrder)
{
    const SizeSectionsDivider largeFirst(false);
    const SizeSectionsDivider smallFirst(true);
    struct Row
    {
        std::int64_t size;
        const char *title;
    };
    // Units are decimal and a lower bound belongs to its section: 99999 bytes is still "Less than
    // 100 KB", while 100000 already opens "From 100 KB to 1 MB". The same step is tried at 999999
    // and 1000000, and at 999999999 and 1000000000.
    const Row rows[] = {{0, "Less than 100 KB"},
                        {99999, "Less than 100 KB"},
                        {100000, "From 100 KB to 1 MB"},
                        {999999, "From 100 KB to 1 MB"},
                        {1000000, "From 1 MB to 10 MB"},
                        {99999999, "From 10 MB to 100 MB"},
                        {999999999, "From 100 MB to 1 GB"},
                        {1000000000, "More than 1 GB"},
                        {5000000000, "More than 1 GB"}};
    // The direction changes the walk, not the title of an entry, so both dividers must give the
    // same answer for each size.
    for (const Row &row : rows) {
        const auto entry = DividedEntry::make(row.size);
        EXPECT_EQ(largeFirst.sectionTitleFor(entry), QString::fromUtf8(row.title)) << row.size;
        EXPECT_EQ(smallFirst.sectionTitleFor(entry), QString::fromUtf8(row.title)) << row.size;
    }
    const QStringList ascending{QStringLiteral("Less than 100 KB"),    QStringLiteral("From 100 KB to 1 MB"),
                                QStringLiteral("From 1 MB to 10 MB"),  QStringLiteral("From 10 MB to 100 MB"),
                                QStringLiteral("From 100 MB to 1 GB"), QStringLiteral("More than 1 GB")};
    EXPECT_EQ(walk(smallFirst), ascending);
    QStringList descending(ascending.crbegin(), ascending.crend());
    EXPECT_EQ(walk(largeFirst), descending);
    // A null entry is not treated as size 0: it gets the title of the largest section, which is
    // first in this walk.
    EXPECT_EQ(largeFirst.sectionTitleFor(nullptr), QStringLiteral("More than 1 GB"));

    // Newest first: a new 5 GB entry is in "Newest Items", which leads the list.
    const SizeWithNewestSectionsDivider newest;
    const auto fresh = DividedEntry::make(5000000000);
    // The newest mark outranks the size. Two entries of 5000000000 bytes end up in different
    // sections because one of them carries the mark.
    fresh->setIsNewest(true);
    EXPECT_EQ(newest.sectionTitleFor(fresh), QStringLiteral("Newest Items"));
    EXPECT_EQ(newest.sectionTitleFor(DividedEntry::make(5000000000)), QStringLiteral("More than 1 GB"));
    descending.prepend(QStringLiteral("Newest Items"));
    EXPECT_EQ(walk(newest), descending);
}

TEST(SectionsDividersTest, UnusedAfterTheIntervalToTheSecond)
{
    const auto clock = std::make_shared<platform::ManualClock>(now);
    // The interval is in seconds: 8035200 / 86400 = 93 days.
    const UnusedDateSectionDivider divider(8035200, clock);
    struct Row
    {
        const char *what;
        std::optional<QDateTime> lastUse;
        const char *title;
    };
    // The limit is inclusive: a last use exactly 8035200 seconds ago is "Unused", one second less
    // is "Other". A use in the future counts as recent, and an entry with no recorded use goes to
    // "Other" too, unlike in the date sections, where a missing date ranks with the oldest.
    const Row rows[] = {{"93 days to the second", now.addSecs(-8035200), "Unused"},
                        {"a year", now.addYears(-1), "Unused"},
                        {"93 days less a second", now.addSecs(-8035199), "Other"},
                        {"92 days", now.addDays(-92), "Other"},
                        {"tomorrow", now.addDays(1), "Other"},
                        {"never used", std::nullopt, "Other"}};
    for (const Row &row : rows)
        EXPECT_EQ(divider.sectionTitleFor(DividedEntry::make(1, row.lastUse)), QString::fromUtf8(row.title)) << row.what;
    EXPECT_EQ(walk(divider), (QStringList{QStringLiteral("Unused"), QStringLiteral("Other")}));
}

TEST(SectionsDividersTest, DateSectionsPutUndatedEntriesWithTheOldest)
{
    const auto clock = std::make_shared<platform::ManualClock>(now);
    const DateSectionsDivider newToOld(false, clock);
    const DateSectionsDivider oldToNew(true, clock);
    EXPECT_EQ(newToOld.sectionTitleFor(DividedEntry::make(1, now.addSecs(-60))), QStringLiteral("Today"));
    EXPECT_EQ(newToOld.sectionTitleFor(DividedEntry::make(1, QDateTime(QDate(2020, 5, 1), QTime(12, 0), Qt::UTC))),
              QStringLiteral("2020"));
    // Years have titles of their own only up to a point: 2020 is named, whereas 2001 falls into
    // the closing catch-all section.
    EXPECT_EQ(newToOld.sectionTitleFor(DividedEntry::make(1, QDateTime(QDate(2001, 5, 1), QTime(12, 0), Qt::UTC))),
              QStringLiteral("Over a Year Ago"));
    EXPECT_EQ(newToOld.sectionTitleFor(DividedEntry::make(1)), QStringLiteral("Over a Year Ago"));

    const QStringList down = walk(newToOld);
    EXPECT_EQ(down.first(), QStringLiteral("Today"));
    EXPECT_EQ(down.last(), QStringLiteral("Over a Year Ago"));
    const QStringList up = walk(oldToNew);
    EXPECT_EQ(up.first(), QStringLiteral("Over a Year Ago"));
    EXPECT_EQ(up.last(), QStringLiteral("Today"));
}

// Counts notices, so a test can tell one notice from none or from a repeated one.
class RecordingRow final : public AppsListItemViewListener
{
public:
    void applistItemParametersChanged() override { ++changes; }
    int changes = 0;
};

TEST(AppsListSectionTest, ChildrenAndIdentity)
{
    const auto section = AppsListSection::make(QStringLiteral("Today"));
    const auto a = DividedEntry::make(1);
    const auto b = DividedEntry::make(2);
    section->add(a);
    // The entry a is added a second time on purpose. Duplicates are kept, which gives the children
    // a, b, a and a count of 3.
    section->append({b, a});
    EXPECT_EQ(section->name(), QStringLiteral("Today"));
    EXPECT_FALSE(section->isSelectableObject());
    EXPECT_EQ(section->displayCountOfChildren(), 3);
    EXPECT_EQ(section->displayChildAtIndex(1), b);
    EXPECT_EQ(section->displayChildAtIndex(-1), nullptr);
    EXPECT_EQ(section->displayChildAtIndex(3), nullptr);
    EXPECT_TRUE(section->containsItem(b));
    // Identity, not equality: another entry of equal size is not contained.
    EXPECT_FALSE(section->containsItem(DividedEntry::make(2)));
    EXPECT_FALSE(section->containsItem(nullptr));
    section->clearItems();
    EXPECT_EQ(section->displayCountOfChildren(), 0);
    EXPECT_EQ(section->displayChildAtIndex(0), nullptr);
}

TEST(AppsListSectionTest, ACollapsedNameStaysCollapsedInNewSections)
{
    // Expanded states outlive the section objects, so a name collapsed by an earlier test would
    // otherwise break the first expectation here.
    AppsListSection::resetExpandedStatesForTesting();
    const auto unused = AppsListSection::make(QStringLiteral("Unused"));
    EXPECT_TRUE(unused->isExpanded());
    const auto row = std::make_shared<RecordingRow>();
    unused->addViewListener(row);

    unused->setIsExpanded(true); // no change, no notice
    EXPECT_EQ(row->changes, 0);
    unused->setIsExpanded(false);
    EXPECT_EQ(row->changes, 1);
    unused->setIsExpanded(false);
    EXPECT_EQ(row->changes, 1);

    // The new object has never been collapsed itself; it takes the state stored under its name.
    // "Other" shows that the state of one name does not spread to another.
    EXPECT_FALSE(AppsListSection::make(QStringLiteral("Unused"))->isExpanded());
    EXPECT_TRUE(AppsListSection::make(QStringLiteral("Other"))->isExpanded());

    // With the listener gone, the next change must leave its count at 1 while still updating the
    // state stored for the name.
    unused->removeViewListener(row);
    unused->setIsExpanded(true);
    EXPECT_EQ(row->changes, 1);
    EXPECT_TRUE(AppsListSection::make(QStringLiteral("Unused"))->isExpanded());
    AppsListSection::resetExpandedStatesForTesting();
}

} // namespace
} // namespace purgo
