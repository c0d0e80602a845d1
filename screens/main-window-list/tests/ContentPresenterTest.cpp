/*
 * Checks how the presenter turns a model of applications or remains into visible rows: filtering
 * by name, state and system domain, sorting, and look-ups on the result. A test fills the model,
 * calls representList with that model, a filter number and an optional query, and reads the rows
 * back. One presenter serves a whole test, so repeated calls also show that nothing from an
 * earlier query, order or setting lingers. Row and index questions are asked after representList,
 * about the list it has just built.
 */
#include "screens/main-window-list/AppsListContentPresenter.h"

#include "screens/main-window-list/tests/ListFixture.h"
#include "engine/leftovers-engine/BundleExcludeList.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

class ContentPresenterTest : public ListFixture
{
protected:
    /// The names of the rows an expanded walk reaches, members indented by "  ".
    QStringList rows() const
    {
        QStringList names;
        for (const AppsListItemPtr &row : presenter.orderedArray()) {
            // Sections come out as "[name]", so a heading can't be mistaken for an entry of the
            // same name. A row that is neither a section nor a container adds nothing.
            if (const auto section = std::dynamic_pointer_cast<AppsListSection>(row))
                names.append(QStringLiteral("[%1]").arg(section->name()));
            else if (const auto item = std::dynamic_pointer_cast<AppsContainer>(row))
                names.append((item->isGroupContainerItem() ? QStringLiteral("  ") : QString()) + item->displayName());
        }
        return names;
    }

    // A new one for each test, as GoogleTest builds a new fixture object every time; within a test
    // it keeps its state between calls.
    AppsListContentPresenter presenter;
};

TEST_F(ContentPresenterTest, QueryKeepsNamesHoldingItIgnoringCaseOnly)
{
    // "Máil Reader" is there to show that accents count while letter case does not: "mail" misses
    // it and "MÁIL" finds it.
    add({entry(QStringLiteral("Mail")), entry(QStringLiteral("MAILBOX Pro")), entry(QStringLiteral("Notes")),
         entry(QStringLiteral("Máil Reader"))});
    struct Row
    {
        std::optional<QString> query;
        QStringList shown;
    };
    // Names are expected in display order, not by code unit, which would put "MAILBOX Pro" before
    // "Mail" because "A" precedes "a".
    const QList<Row> table = {
        {std::nullopt, {QStringLiteral("Mail"), QStringLiteral("MAILBOX Pro"), QStringLiteral("Máil Reader"), QStringLiteral("Notes")}},
        {QString(), {QStringLiteral("Mail"), QStringLiteral("MAILBOX Pro"), QStringLiteral("Máil Reader"), QStringLiteral("Notes")}},
        {QStringLiteral("mail"), {QStringLiteral("Mail"), QStringLiteral("MAILBOX Pro")}},
        {QStringLiteral("MÁIL"), {QStringLiteral("Máil Reader")}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Row &row : table) {
        presenter.representList(apps(), 0, row.query);
        EXPECT_EQ(rows(), row.shown) << row.query.value_or(QStringLiteral("<none>")).toStdString();
        // A missing query is not an empty one. Both show every entry, but the answer is true for
        // QString() and false for nullopt.
        EXPECT_EQ(presenter.isSearchQueryEmpty(), row.query && row.query->isEmpty());
        EXPECT_EQ(presenter.filteredAppsCount(), row.shown.size());
        // This asks about the list before the query: "zzz" leaves no rows, yet the answer stays
        // false.
        EXPECT_FALSE(presenter.appsListIsEmpty());
    }
}

// Qt's own contains is the yardstick, so no answers are written down. Each of the 11 texts meets
// each of the 14 needles, which includes an empty string on either side or on both.
TEST(ContentPresenterSearch, IgnoringCaseAnswersAsQtDoes)
{
    // Texts beyond ASCII whose characters fold to ASCII letters, or to other characters, or
    // stand in pairs of surrogates.
    const QStringList texts = {
        QStringLiteral("Mail Reader"), QStringLiteral("MAILBOX Pro"), QStringLiteral("Máil Reader"), QStringLiteral("\u212Aeynote"),
        QStringLiteral("Me\u017Fsenger"), QStringLiteral("\u0130stanbul Maps"), QStringLiteral("Stra\u00DFe"),
        QString::fromUtf16(u"Note \U00010400 Pad"), QStringLiteral("com.apple.AppStore"), QStringLiteral("COM.APPLE.APPSTORE.helper"), QString(),
    };
    // Several needles aim at one text: "keynote" at the Kelvin sign U+212A, "messenger" at the
    // long s U+017F, and U+10428 at its capital U+10400, which takes two UTF-16 units. "strasse"
    // probes the sharp s, where one character would have to equal two.
    const QStringList needles = {
        QStringLiteral("mail"), QStringLiteral("READ"), QStringLiteral("keynote"), QStringLiteral("messenger"), QStringLiteral("istanbul"),
        QStringLiteral("i\u0307stanbul"), QStringLiteral("strasse"), QStringLiteral("STRASSE"), QStringLiteral("stra\u00DFe"),
        QString::fromUtf16(u"\U00010428 pad"), QStringLiteral("com.apple.AppStore"), QStringLiteral("ápp"), QStringLiteral("z"), QString(),
    };
    for (const QString &text : texts)
        for (const QString &needle : needles)
            EXPECT_EQ(AppsListContentPresenter::containsIgnoringCase(text, needle), text.contains(needle, Qt::CaseInsensitive))
                << text.toStdString() << " / " << needle.toStdString();
}

TEST_F(ContentPresenterTest, EveryKeystrokeShowsTheOrderOfTheNamesAsTheyAreNow)
{
    const auto banana = entry(QStringLiteral("Banana"));
    const auto cherry = entry(QStringLiteral("Cherry"));
    const auto apple = entry(QStringLiteral("Apple"));
    add({banana, cherry, apple});
    // Sorts the same model under the same query from nothing, which gives the order that the
    // long-lived presenter has to match after every step.
    const auto freshRows = [this] {
        AppsListContentPresenter fresh;
        fresh.representList(apps(), 0, presenter.searchQuery());
        QStringList names;
        for (const AppsContainerPtr &item : fresh.appsAfterFilter())
            names.append(item->displayName());
        return names;
    };
    struct Step
    {
        const char *label;
        std::function<void()> change;
        std::optional<QString> query;
        // Left empty where the comparison with a fresh presenter is the whole check, as with names
        // that differ in letter case alone.
        QStringList shown;
    };
    // Made up front but not yet in the model; the steps below add them when their turn comes.
    const auto date = entry(QStringLiteral("Date"));
    const auto apricot = entry(QStringLiteral("Apricot"));
    const auto blueberry = entry(QStringLiteral("blueberry"));
    const auto secondBanana = entry(QStringLiteral("Banana"));
    const QList<Step> steps = {
        {"first", [] {}, QString(), {"Apple", "Banana", "Cherry"}},
        {"a key", [] {}, QStringLiteral("a"), {"Apple", "Banana"}},
        {"the key deleted", [] {}, QString(), {"Apple", "Banana", "Cherry"}},
        // Entries found during a scan: each goes to its place among those sorted before.
        {"entries added at either end and between", [&] { add({date, apricot, blueberry}); }, QString(),
         {"Apple", "Apricot", "Banana", "blueberry", "Cherry", "Date"}},
        {"an entry gone and one renamed", [&] {
             // The rename goes straight to the display info, with no call to the model or the
             // presenter. An order kept from the previous step would be stale: Date stood last and
             // has to come first as Aardvark.
             apps()->removeFromModelAppItem(apricot);
             date->displayInfo()->setDisplayName(QStringLiteral("Aardvark"));
         }, QString(), {"Aardvark", "Apple", "Banana", "blueberry", "Cherry"}},
        {"an entry added under a name already shown", [&] { add({secondBanana}); }, QString(), {}},
        {"a name changed between keys", [&] { apple->displayInfo()->setDisplayName(QStringLiteral("Zucchini")); }, QString(),
         {"Aardvark", "Banana", "Banana", "blueberry", "Cherry", "Zucchini"}},
        {"two names alike but for letter case", [&] { cherry->displayInfo()->setDisplayName(QStringLiteral("banana")); }, QString(), {}},
        {"the other sort", [this] { apps()->setDisplaySortType(DisplaySort::nameZA); }, QString(), {}},
    };
    // Steps build on each other, since model and presenter carry over. Moving or dropping one
    // changes what the later ones should show.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        // The change comes first, so that representList meets a model that differs from the one it
        // sorted last.
        step.change();
        presenter.representList(apps(), 0, step.query);
        QStringList names;
        for (const AppsContainerPtr &item : presenter.appsAfterFilter())
            names.append(item->displayName());
        if (!step.shown.isEmpty())
            EXPECT_EQ(names, step.shown);
        EXPECT_EQ(names, freshRows()) << "as a presenter that never sorted before";
    }
}

TEST_F(ContentPresenterTest, GroupStaysWhileAMemberMatches)
{
    const auto editor = entry(QStringLiteral("Editor"));
    const auto viewer = entry(QStringLiteral("Viewer"));
    const AppsGroupItemPtr suite = group(QStringLiteral("Suite"), {editor, viewer});
    add({suite, entry(QStringLiteral("Calendar"))});

    // "view" is in Viewer but not in Suite or Editor: the group stays as the parent of its
    // matching member, and the other member goes.
    presenter.representList(apps(), 0, QStringLiteral("view"));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Suite"), QStringLiteral("  Viewer")}));
    presenter.representList(apps(), 0, QStringLiteral("cal"));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Calendar")}));
    // Clearing the query brings back the group with both members, so filtering did not cut
    // anything from the group itself.
    presenter.representList(apps(), 0, QString());
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Calendar"), QStringLiteral("Suite"), QStringLiteral("  Editor"), QStringLiteral("  Viewer")}));
}

TEST_F(ContentPresenterTest, FiltersSelectedAndIncompatible)
{
    const auto ticked = entry(QStringLiteral("Ticked"));
    // States are set on the containers directly: 1 is fully ticked, -1 partly.
    ticked->container->removeState = 1;
    const auto partly = entry(QStringLiteral("Partly"));
    partly->container->removeState = -1;
    const auto old = entry(QStringLiteral("Old"));
    old->displayInfo()->setHasAppWith32bitOnlyArchitecture(true);
    add({ticked, partly, old, entry(QStringLiteral("Plain"))});

    // The second argument picks the filter: 1 keeps ticked entries, partly ticked ones included, 2
    // keeps those with 32-bit code only, and 0 keeps all.
    presenter.representList(apps(), 1, std::nullopt);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Partly"), QStringLiteral("Ticked")}));
    presenter.representList(apps(), 2, std::nullopt);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Old")}));
    presenter.representList(apps(), 0, std::nullopt);
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(ContentPresenterTest, SystemEntriesHiddenOnRemainsEvenInUnsafeMode)
{
    add({entryWithId(QStringLiteral("com.apple.AppStore"), QStringLiteral("Store")), entry(QStringLiteral("Tool"))});
    add({entryWithId(QStringLiteral("com.apple.appstore.helper"), QStringLiteral("Store leftovers"), true),
         entry(QStringLiteral("Gone"), 10, true)},
        true);
    // With the setting off the applications show Tool alone, and with it on Store as well. The
    // remains give Gone in both rounds.
    for (const bool unsafe : {false, true}) {
        UserDefaultsSettings::setUnsafeUninstallMode(unsafe);
        presenter.representList(apps(), 0, std::nullopt);
        EXPECT_EQ(rows(), unsafe ? QStringList({QStringLiteral("Store"), QStringLiteral("Tool")}) : QStringList({QStringLiteral("Tool")}));
        presenter.representList(remains(), 0, std::nullopt);
        EXPECT_EQ(rows(), QStringList({QStringLiteral("Gone")})) << unsafe;
    }
}

TEST_F(ContentPresenterTest, TheSystemsRemainsAreNeverListedWhateverTheSetting)
{
    // The knowledge base marks the system's domain; the Dock's, the login items' and the
    // default-application database's domains lie below it and are marked no further.
    struct Marks final : SystemDomainsSource
    {
        bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
        {
            // An exact match, so com.apple.dock itself gets false here. Hiding it depends on the
            // marked domain above it being taken into account.
            return identifier.uniqueIdentifier() == QLatin1String("bi:com.apple");
        }
    };
    BundleExcludeList::setSharedSource(std::make_shared<Marks>());
    add({entryWithId(QStringLiteral("com.apple.TextEdit"), QStringLiteral("TextEdit")), entry(QStringLiteral("Tool"))});
    add({entryWithId(QStringLiteral("com.apple.dock"), QStringLiteral("apple.dock"), true),
         entryWithId(QStringLiteral("com.apple.loginitems"), QStringLiteral("apple.loginitems"), true),
         entryWithId(QStringLiteral("com.apple.LaunchServices"), QStringLiteral("apple.LaunchServices"), true),
         entry(QStringLiteral("Gone"), 10, true)},
        true);
    // The applications serve as a control: TextEdit appears once the setting is on, which proves
    // that the setting took effect while the remains stayed the same.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        UserDefaultsSettings::setUnsafeUninstallMode(shown);
        presenter.representList(remains(), 0, std::nullopt);
        EXPECT_EQ(rows(), QStringList({QStringLiteral("Gone")}));
        presenter.representList(apps(), 0, std::nullopt);
        EXPECT_EQ(rows(), shown ? QStringList({QStringLiteral("TextEdit"), QStringLiteral("Tool")}) : QStringList({QStringLiteral("Tool")}));
    }
    // Setting and source are shared by the whole process, so both are put back for the tests that
    // follow.
    UserDefaultsSettings::setUnsafeUninstallMode(false);
    BundleExcludeList::setSharedSource(nullptr);
}

TEST_F(ContentPresenterTest, LookUpByIdentifierNeedsTheSameIdentifier)
{
    const auto foobar = entryWithId(QStringLiteral("com.foobar"), QStringLiteral("Foobar"));
    const auto foo = entryWithId(QStringLiteral("com.foo"), QStringLiteral("Foo"));
    add({foobar});
    presenter.representList(apps(), 0, std::nullopt);
    // "com.foo" is the beginning of "com.foobar", so a comparison by prefix would wrongly return
    // Foobar.
    EXPECT_EQ(presenter.findItemWithDomainIdentifier(foo->domainIdentifier()), nullptr);
    // The identifier is a newly made object, so a match goes by its value and not by the pointer.
    EXPECT_EQ(presenter.findItemWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.foobar"))), foobar);
    add({foo});
    presenter.representList(apps(), 0, std::nullopt);
    EXPECT_EQ(presenter.findItemWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.foo"))), foo);
    EXPECT_EQ(presenter.findItemWithDomainIdentifier(nullptr), nullptr);
}

TEST_F(ContentPresenterTest, NearestRowAndIndexQuestions)
{
    // The expanded walk is A, B, M1, M2, C, while the top level holds just A, B and C at 0, 1 and
    // 2. The questions below differ in which of the two they go by.
    const auto a = entry(QStringLiteral("A"));
    const auto m1 = entry(QStringLiteral("M1"));
    const auto m2 = entry(QStringLiteral("M2"));
    const AppsGroupItemPtr b = group(QStringLiteral("B"), {m1, m2});
    const auto c = entry(QStringLiteral("C"));
    add({a, b, c});
    presenter.representList(apps(), 0, std::nullopt);
    ASSERT_EQ(rows(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("  M1"), QStringLiteral("  M2"), QStringLiteral("C")}));

    // "Above" is meant in the expanded walk, so the neighbour of C is the member M2 and not the
    // group B.
    EXPECT_EQ(presenter.findItemNearestToItem(c), m2);     // the last row: the one above
    EXPECT_EQ(presenter.findItemNearestToItem(b), c);      // a group skips its own members
    EXPECT_EQ(presenter.findItemNearestToItem(m1), m2);
    EXPECT_EQ(presenter.findItemNearestToItem(a), b);
    // An entry that is not in the list has no neighbour.
    EXPECT_EQ(presenter.findItemNearestToItem(entry(QStringLiteral("Elsewhere"))), nullptr);

    // Indexes count the top level: C is at 2 although it is fifth in the walk, and a member such
    // as M1 has no index.
    EXPECT_EQ(presenter.indexOfItem(c), 2);
    EXPECT_EQ(presenter.indexOfItem(m1), AppsListContentPresenter::NotFound);
    EXPECT_EQ(presenter.itemAtIndex(3), nullptr);
    // An index past the end falls back to the last top-level row, so 7 gives C, whereas
    // itemAtIndex gives null for 3.
    EXPECT_EQ(presenter.findItemPosibleToSelectNearAtIndex(7), c);
    EXPECT_EQ(presenter.findItemPosibleToSelectNearAtIndex(1), b);
    EXPECT_TRUE(presenter.visibleAppsListTreeContains(m2));
    EXPECT_FALSE(presenter.visibleAppsListTreeContains(nullptr));

    // No name holds "none", so there is nothing to fall back to, and even index 0 gives null.
    presenter.representList(apps(), 0, QStringLiteral("none"));
    EXPECT_EQ(presenter.findItemPosibleToSelectNearAtIndex(0), nullptr);
    EXPECT_EQ(presenter.firstFilteredAppItem(), nullptr);
}

} // namespace
} // namespace purgo
