// The installed-applications search: which Spotlight results are taken, the sizing of the
// application folders' bundles Spotlight missed, the 20-level listing and the order of its
// tests, the occurrence count, and the real walk over a fixture tree.
#include "engine/files/SimpleSizeCalculation.h"
#include "engine/helper/applications/HelperSpotlightAppsSearcher.h"
#include "engine/helper/model/tests/HelperTestSupport.h"

#include "engine/files/MetadataQuery.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

using Results = HelperSpotlightAppsSearcher::SpotlightResults;

// The closure holds its own copy of the map, so it does not depend on the row it was made from. A
// name absent from the map gives an invalid QVariant, which is how the rows below express a
// missing attribute.
HelperSpotlightAppsSearcher::SpotlightResult result(const QVariantMap &attributes)
{
    return [attributes](const QString &name) { return attributes.value(name); };
}

// Keeps the latest list and counts the calls, so a test can tell a second delivery from a single
// one. The members need no lock: deliveries are expected on the main thread, which is also the
// thread that waits for them.
class Receiver final : public HelperSpotlightAppsSearcherDelegate
{
public:
    void onSpotlightAppsSearcherDoneWithItems(const std::vector<SpotlightAppItemPtr> &found) override
    {
        EXPECT_TRUE(platform::isMainThread());
        items = found;
        ++deliveries;
    }
    std::vector<SpotlightAppItemPtr> items;
    int deliveries = 0;
};

// Replaces Spotlight with canned results, while the sizing and the listing of the application
// folders still run against the fixture's tree. A bundle that a test creates there can therefore
// turn up even when `results` does not name it.
class HelperSpotlightAppsSearcherTest : public test::HelperFixture
{
protected:
    /// Runs one search whose Spotlight gives `results`; returns what the delegate got.
    std::vector<SpotlightAppItemPtr> search(Results results)
    {
        HelperSpotlightAppsSearcher::Environment environment;
        environment.spotlight = [this, results](const QString &predicate, const QStringList &scopes,
                                                std::function<void(Results)> block) {
            EXPECT_TRUE(platform::isMainThread());
            m_predicate = predicate;
            m_scopes = scopes;
            block(results);
        };
        environment.sizeCalculator = m_sizes;
        const auto searcher = HelperSpotlightAppsSearcher::make(environment);
        const auto receiver = std::make_shared<Receiver>();
        searcher->findAppsWithDelegate(receiver, platform::SerialQueue(QStringLiteral("Helper.Spotlight.Apps")));
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(test::waitUntil([&] { return receiver->deliveries == 1; }));
        // Gives a wrong second delivery time to arrive; the wait above ends at the first one and
        // would miss it.
        test::processEventsFor(20);
        EXPECT_EQ(receiver->deliveries, 1);
        return receiver->items;
    }
    // `logical` is a path below the fixture's root, such as /Applications/Top.app; the real path
    // is returned. The payload sets a lower bound for the bundle's size on disk: 8192 bytes by
    // default, and 0 where a test only looks at paths.
    QString app(const QString &logical, const QString &identifier, int payloadBytes = 8192)
    {
        const QString path = makeBundle(m_root + logical, {{QStringLiteral("CFBundleIdentifier"), identifier}});
        purgo::test::writeFile(path + QStringLiteral("/Contents/MacOS/payload"), QByteArray(payloadBytes, 'x'));
        return path;
    }
    static QStringList paths(const std::vector<SpotlightAppItemPtr> &items)
    {
        QStringList out;
        for (const auto &item : items)
            out.append(item->path());
        return out;
    }

    std::shared_ptr<SimpleSizeCalculation> m_sizes = SimpleSizeCalculation::make();
    QString m_predicate;
    QStringList m_scopes;
};

// The accepted paths must come back in the order Spotlight gave them. The test puts no bundles
// into the application folders, so nothing from the disk is added to the list.
TEST_F(HelperSpotlightAppsSearcherTest, SpotlightResultsNestedOrSmallOrWithoutSizeAreLeftOut)
{
    const QDateTime used = QDateTime(QDate(2020, 5, 1), QTime(12, 0), Qt::UTC);
    const QString downloads = m_home + QStringLiteral("/Downloads/Tool.app");
    struct Row
    {
        const char *name;
        QVariantMap attributes;
        bool taken;
    };
    // A size must be above 2000: 2000.0 is dropped and 2001.5 is taken. The nested row has a size
    // of 90000, so only the second .app in its path can rule it out; likewise the row with a
    // numeric path has a size that would pass.
    const std::vector<Row> rows = {
        {"a plain result", {{MetadataAttribute::Path, downloads}, {MetadataAttribute::FSSize, qint64(5000)},
                            {MetadataAttribute::CFBundleIdentifier, QStringLiteral("com.example.tool")},
                            {MetadataAttribute::LastUsedDate, used}}, true},
        {"nested in a bundle", {{MetadataAttribute::Path, QStringLiteral("/Applications/Foo.app/Contents/Helpers/Bar.app")},
                                {MetadataAttribute::FSSize, qint64(90000)}}, false},
        {"2000 bytes", {{MetadataAttribute::Path, QStringLiteral("/x/Exactly.app")}, {MetadataAttribute::FSSize, 2000.0}}, false},
        {"2001 bytes", {{MetadataAttribute::Path, QStringLiteral("/x/Above.app")}, {MetadataAttribute::FSSize, 2001.5}}, true},
        {"no size", {{MetadataAttribute::Path, QStringLiteral("/x/NoSize.app")}}, false},
        // Past what an unsigned 64-bit size holds: converting it would be undefined.
        {"a size of 1e300", {{MetadataAttribute::Path, QStringLiteral("/x/Huge.app")}, {MetadataAttribute::FSSize, 1e300}}, false},
        {"a size that is text", {{MetadataAttribute::Path, QStringLiteral("/x/Text.app")}, {MetadataAttribute::FSSize, QStringLiteral("9000")}}, false},
        {"a path that is no text", {{MetadataAttribute::Path, 12}, {MetadataAttribute::FSSize, qint64(9000)}}, false},
    };
    Results results;
    QStringList expected;
    for (const Row &row : rows) {
        results.push_back(result(row.attributes));
        if (row.taken)
            expected.append(row.attributes.value(MetadataAttribute::Path).toString());
    }
    results.push_back({}); // a result that answers nothing
    const auto items = search(results);
    EXPECT_EQ(paths(items), expected);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->size(), 5000u);
    EXPECT_EQ(items[0]->bundleID(), QStringLiteral("com.example.tool"));
    // The item's modificationDate holds the date of last use, taken here from LastUsedDate.
    EXPECT_EQ(items[0]->modificationDate(), used);
    EXPECT_EQ(items[1]->size(), 2001u) << "the fraction is dropped";
    EXPECT_FALSE(items[1]->bundleID()) << "no bundle at the path";

    EXPECT_EQ(m_predicate, QStringLiteral("kMDItemFSName ENDSWITH '.app'"));
    EXPECT_EQ(m_scopes, (QStringList{m_root + QStringLiteral("/Applications"), m_root + QStringLiteral("/System/Applications"),
                                     m_home + QStringLiteral("/Applications"), m_home + QStringLiteral("/Downloads")}));
}

// Four bundles are on disk and Spotlight reports two. Reported.app keeps its reported size of
// 777777; Small.app is reported with 2000, which is not above the limit, so it is treated as
// missed and measured like the two that were never reported.
TEST_F(HelperSpotlightAppsSearcherTest, BundlesOfTheApplicationFoldersThatSpotlightMissedAreSizedFromDisk)
{
    const QString reported = app(QStringLiteral("/Applications/Reported.app"), QStringLiteral("com.example.reported"));
    const QString small = app(QStringLiteral("/Applications/Small.app"), QStringLiteral("com.example.small"));
    const QString missed = app(QStringLiteral("/Applications/Utilities/Missed.app"), QStringLiteral("com.example.missed"));
    const QString system = app(QStringLiteral("/System/Applications/Clock.app"), QStringLiteral("com.example.clock"));
    const QDateTime lastUse = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // Set after the bundle is written, so that only the search itself can upset the equality check
    // at the end.
    setAccessTime(missed, lastUse);

    const auto items = search({
        result({{MetadataAttribute::Path, reported}, {MetadataAttribute::FSSize, qint64(777777)}}),
        result({{MetadataAttribute::Path, small}, {MetadataAttribute::FSSize, qint64(2000)}}),
    });
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->path(), reported);
    EXPECT_EQ(items[0]->size(), 777777u) << "Spotlight's size is used as it is";
    EXPECT_EQ(items[0]->bundleID(), QStringLiteral("com.example.reported")) << "completed from the bundle";
    // Only the reported item has a fixed place, at the front; the measured ones are compared
    // sorted, so their order is left open.
    QStringList measured = paths({items.begin() + 1, items.end()});
    measured.sort();
    QStringList expected{missed, small, system};
    expected.sort();
    EXPECT_EQ(measured, expected);
    for (auto it = items.begin() + 1; it != items.end(); ++it) {
        SCOPED_TRACE((*it)->path().toStdString());
        // A lower bound, because the bundle holds more than its 8192-byte payload.
        EXPECT_GE((*it)->size(), 8192u) << "measured on disk";
        EXPECT_TRUE((*it)->bundleID());
        EXPECT_TRUE((*it)->modificationDate());
        if ((*it)->path() == missed) {
            EXPECT_EQ((*it)->bundleID(), QStringLiteral("com.example.missed"));
            EXPECT_EQ((*it)->modificationDate(), lastUse) << "the measurement leaves the access time alone";
        }
    }
}

TEST_F(HelperSpotlightAppsSearcherTest, WithNothingAnywhereTheDelegateGetsAnEmptyList)
{
    // `search` also checks that the delegate is called exactly once, so an empty outcome still has
    // to be delivered and not just dropped.
    EXPECT_TRUE(search({}).empty());
}

// The starting folder counts as level 1, so the call passes 1 and the loop below adds L2 to L20.
// Deepest.app lies in the level 20 folder and is found; TooDeep.app lies in L21, which is not
// listed.
TEST_F(HelperSpotlightAppsSearcherTest, TheListingStopsAtTwentyLevelsAndEntersOnlyPlainFolders)
{
    const QString applications = m_root + QStringLiteral("/Applications");
    const QString top = app(QStringLiteral("/Applications/Top.app"), QStringLiteral("t"), 0);
    const QString utility = app(QStringLiteral("/Applications/Utilities/Util.app"), QStringLiteral("u"), 0);
    QString folder = QStringLiteral("/Applications");
    for (int level = 2; level <= 20; ++level)
        folder += QStringLiteral("/L%1").arg(level);
    const QString deepest = app(folder + QStringLiteral("/Deepest.app"), QStringLiteral("d20"), 0);
    const QString tooDeep = app(folder + QStringLiteral("/L21/TooDeep.app"), QStringLiteral("d21"), 0);
    // From here to Plain.app come entries that must stay out: an application in a hidden folder,
    // one inside another package, a link to a bundle, a link to a folder with a bundle, and a
    // regular file with the right ending.
    app(QStringLiteral("/Applications/.Hidden/Hidden.app"), QStringLiteral("h"), 0);
    app(QStringLiteral("/Applications/Kit.bundle/Inner.app"), QStringLiteral("p"), 0);
    app(QStringLiteral("/Elsewhere/Linked.app"), QStringLiteral("l"), 0);
    app(QStringLiteral("/Elsewhere/Folder/InFolder.app"), QStringLiteral("f"), 0);
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/Elsewhere/Linked.app"), applications + QStringLiteral("/Link.app")));
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/Elsewhere/Folder"), applications + QStringLiteral("/LinkedFolder")));
    purgo::test::writeFile(applications + QStringLiteral("/Plain.app"), "not a folder");

    QStringList found = FileManagerUtils::applicationsPathsArrayFromFolder(applications, 1);
    found.sort();
    QStringList expected{deepest, top, utility};
    expected.sort();
    EXPECT_EQ(found, expected) << "not " << tooDeep.toStdString();
    // Starting at level 21 gives nothing even though the folder has bundles, and a folder that
    // does not exist gives an empty list, not a failure.
    EXPECT_TRUE(FileManagerUtils::applicationsPathsArrayFromFolder(applications, 21).isEmpty());
    EXPECT_TRUE(FileManagerUtils::applicationsPathsArrayFromFolder(m_root + QStringLiteral("/missing"), 1).isEmpty());

    const QString clock = app(QStringLiteral("/System/Applications/Clock.app"), QStringLiteral("c"), 0);
    const QStringList both = FileManagerUtils::applicationsPathsArrayFromApplicationFolder();
    ASSERT_FALSE(both.isEmpty());
    EXPECT_EQ(both.first(), clock) << "the system's folder is listed first";
    // Clock.app plus the three bundles found above.
    EXPECT_EQ(both.size(), 4);
}

TEST(NumberOccurencesSubstringTest, CountsLiteralCaseSensitiveNonOverlappingHits)
{
    struct Row
    {
        const char *text;
        const char *substring;
        qsizetype count;
    };
    // After a hit the count goes on behind it: in aaa the hit at 0 leaves a single a, so 1; in
    // aaaa the hits are at 0 and 2, so 2. An empty substring counts 0, and * is an ordinary
    // character.
    const Row rows[] = {{"A.app", ".app", 1},   {"a.App", ".app", 0},          {"aaa", "aa", 1}, {"aaaa", "aa", 2},
                        {"x.app", "", 0},       {"/A.app/B.app", ".app", 2},  {"", ".app", 0}, {"a*b", "*", 1}};
    for (const Row &row : rows)
        EXPECT_EQ(numberOccurencesSubstring(QString::fromUtf8(row.text), QString::fromUtf8(row.substring)), row.count)
            << row.text << " / " << row.substring;
}

TEST_F(HelperSpotlightAppsSearcherTest, TheRealSearchWalksTheFourFoldersAndKeepsTheLastUse)
{
    const QString inApplications = app(QStringLiteral("/Applications/Editor.app"), QStringLiteral("com.example.editor"));
    const QString inDownloads = app(QStringLiteral("/Users/ann/Downloads/Fresh.app"), QStringLiteral("com.example.fresh"));
    // Nested in Editor.app, so it must be missing from the result although its own ending and size
    // would pass.
    app(QStringLiteral("/Applications/Editor.app/Contents/Helpers/Helper.app"), QStringLiteral("com.example.editor.helper"));
    const QDateTime lastUse = QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5), Qt::UTC);
    setAccessTime(inApplications, lastUse);

    const auto searcher = HelperSpotlightAppsSearcher::make();
    const auto receiver = std::make_shared<Receiver>();
    searcher->findAppsWithDelegate(receiver, platform::SerialQueue(QStringLiteral("Helper.Spotlight.Apps")));
    ASSERT_TRUE(test::waitUntil([&] { return receiver->deliveries == 1; }, 40000));
    QStringList found = paths(receiver->items);
    found.sort();
    // The expected list is already in sorted order: below the same root, /Applications comes
    // before /Users.
    EXPECT_EQ(found, (QStringList{inApplications, inDownloads}));
    for (const auto &item : receiver->items) {
        if (item->path() == inApplications) {
            EXPECT_EQ(item->bundleID(), QStringLiteral("com.example.editor"));
            EXPECT_EQ(item->modificationDate(), lastUse) << "the walk leaves the access time alone";
            EXPECT_GE(item->size(), 8192u);
        }
    }
}

} // namespace
} // namespace purgo::helper
