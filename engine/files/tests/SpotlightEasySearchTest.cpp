/*
 * Exercises metadata searches over a tree written to disk, from parsing predicates and matching
 * names to walks on several threads. The fixture's helpers run a query or a search through the Qt
 * event loop until it reports, while serialWalk works out the expected paths separately with
 * readdir. Tests of shared walks also compare counts of opened folders, which tells reading the
 * disk apart from waiting or reusing listings. KeptFolders is a shared object, so a test that
 * begins a keeping walk by hand must end it, and tests clear kept listings where a later count or
 * query depends on it.
 */
#include "engine/files/SpotlightEasySearch.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"
#include "engine/files/tests/WalkerTestSupport.h"

#include <QtTest/QTest>

#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

using namespace purgo;

namespace {

class SpotlightTest : public purgo::test::WalkerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the calls below write into its tree.
        WalkerFixture::SetUp();
        app(QStringLiteral("Applications/Notes.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.notes")}});
        file(QStringLiteral("Applications/Notes.app/Contents/MacOS/notes"), QByteArray(64 * 1024, 'x'));
        // A bundle inside a bundle: searches are expected to go on into a folder that has itself
        // matched.
        app(QStringLiteral("Applications/Notes.app/Contents/Helpers/Helper.app"),
            {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.notes.helper")}});
        // The capitals in the extension separate case-sensitive predicates from those marked [c],
        // and the name has letters outside ASCII.
        app(QStringLiteral("Applications/Games/Ünïcode Game.APP"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.game")}});
        // This hidden bundle and the link below it both end in ".app" but must stay out of the
        // results. Following the link would report Notes.app and its helper a second time.
        app(QStringLiteral("Applications/.Hidden.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.hidden")}});
        link(QStringLiteral("Applications/Linked.app"), path(QStringLiteral("Applications/Notes.app")));
        file(QStringLiteral("Downloads/setup.DMG"));
        file(QStringLiteral("Downloads/tool.pkg"));
        file(QStringLiteral("Downloads/readme.txt"));
    }

    /// Starts a query and waits for its end; false when it did not start or end in time.
    [[nodiscard]] static bool gather(MetadataQuery &query)
    {
        bool finished = false;
        // The observer is added before the start so that the end cannot be missed. If the query
        // does not start, the && returns false at once without waiting the 20 seconds.
        query.addFinishedGatheringObserver([&](MetadataQuery &) { finished = true; });
        return query.startQuery() && QTest::qWaitFor([&] { return finished; }, 20000);
    }
    /// The paths of a query's results, in their order.
    [[nodiscard]] static QStringList pathsOf(const MetadataQuery &query)
    {
        QStringList paths;
        for (const MetadataItemPtr &item : query.results())
            paths.append(item->path());
        return paths;
    }

    /// A wide and deep tree under "Tree": matches (names starting with "m", bundles) at every
    /// level, inside folders that match themselves, behind hidden folders and links (never
    /// entered).
    void writeWideTree()
    {
        // Each t folder gives one m-file, three folders starting with "m-", 36 files named m*.txt
        // and nine bundles, which is 49 matches. Twelve of them give 588, well above the 400 that
        // the order test demands.
        for (int a = 0; a < 12; ++a) {
            const QString top = QStringLiteral("Tree/t%1").arg(a);
            file(top + QStringLiteral("/m-file-%1").arg(a));
            for (int b = 0; b < 9; ++b) {
                // For b of 0, 3 and 6 the folder's own name matches, so the walk has to report it
                // and then enter it as well. The other six are entered without being reported.
                const QString mid = top + QStringLiteral("/%1-%2").arg(b % 3 == 0 ? QStringLiteral("m") : QStringLiteral("f")).arg(b);
                for (int c = 0; c < 4; ++c) {
                    file(mid + QStringLiteral("/deep/x%1/m%2.txt").arg(c).arg(b));
                    file(mid + QStringLiteral("/n%1").arg(c));
                }
                app(mid + QStringLiteral("/Tool %1.app").arg(b), {});
            }
            file(top + QStringLiteral("/.hidden/m-hidden"));
            // In t0 this link points back to the folder that holds it, so a walk that followed
            // links would meet t0 again inside itself.
            link(top + QStringLiteral("/m-link"), path(QStringLiteral("Tree/t0")));
        }
    }

    /// Runs a search to its report and returns the sorted paths of the results.
    QStringList search(const QString &predicate, const QStringList &folders, int *reports = nullptr)
    {
        auto search = SpotlightEasySearch::make();
        QStringList paths;
        int calls = 0;
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            // Goes through resultCount, resultAtIndex and the Path attribute rather than
            // results(), so that this way of reading a query is covered too.
            for (int i = 0; i < query.resultCount(); ++i)
                paths.append(query.resultAtIndex(i)->valueForAttribute(MetadataAttribute::Path).toString());
        });
        search->startQuery(predicate, folders);
        // Gives up the test's own reference while the search runs. The report below still has to
        // arrive.
        search.reset(); // the search keeps itself alive
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        if (reports)
            *reports = calls;
        // Sorting lets callers write their expected lists without knowing the order in which the
        // file system lists a folder.
        paths.sort();
        return paths;
    }
};

TEST_F(SpotlightTest, FindsApplicationsByNameInTheScopes)
{
    const QString apps = path(QStringLiteral("Applications"));
    // Without [c] the game's ".APP" does not match, which leaves the outer bundle and the helper
    // inside it.
    EXPECT_EQ(search(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {apps}),
              (QStringList{apps + QStringLiteral("/Notes.app"), apps + QStringLiteral("/Notes.app/Contents/Helpers/Helper.app")}));
    // The third result is the game in capitals. The scope is given as a file URL here, which must
    // work like a plain path.
    EXPECT_EQ(search(QStringLiteral("kMDItemFSName ENDSWITH[c] '.app'"), {QUrl::fromLocalFile(apps).toString()}).size(), 3);
    EXPECT_EQ(search(QStringLiteral("(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')"),
                     {path(QStringLiteral("Downloads")), apps}),
              (QStringList{path(QStringLiteral("Downloads/setup.DMG")), path(QStringLiteral("Downloads/tool.pkg"))}));
    // A skip list leaves out what it holds and everything below it.
    {
        // The list holds Contents, not the bundle: Notes.app is still reported, while the helper
        // below Contents is gone.
        auto skipping = SpotlightEasySearch::make();
        skipping->setSkipList(std::make_shared<purgo::test::FakeSkipList>(
            std::initializer_list<QString>{apps + QStringLiteral("/Notes.app/Contents")}));
        QStringList paths;
        bool done = false;
        skipping->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            for (const auto &item : query.results())
                paths.append(item->path());
            done = true;
        });
        skipping->startQuery(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {apps});
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        EXPECT_EQ(paths, QStringList{apps + QStringLiteral("/Notes.app")});
    }
    // Without scopes the whole system root is searched.
    EXPECT_EQ(search(QStringLiteral("kMDItemCFBundleIdentifier == 'com.acme.game' AND kMDItemPath LIKE '?*'"), {}),
              QStringList{apps + QStringLiteral("/Games/Ünïcode Game.APP")});
    // Searches that have reported must no longer be counted as running, even though the test
    // dropped its references early.
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0);
}

TEST_F(SpotlightTest, ResultsCarrySizesAndDates)
{
    const QString notes = path(QStringLiteral("Applications/Notes.app"));
    auto search = SpotlightEasySearch::make();
    MetadataItemPtr item;
    bool reported = false;
    search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
        reported = true;
        // The item is kept beyond the callback and read further down, after the search has
        // reported.
        item = query.resultAtIndex(0);
        // One bundle has this identifier, so index 1 is past the end. An index out of range on
        // either side gives an empty pointer.
        EXPECT_FALSE(query.resultAtIndex(1));
        EXPECT_FALSE(query.resultAtIndex(-1));
    });
    search->startQuery(QStringLiteral("kMDItemCFBundleIdentifier == \"com.acme.notes\""), {path(QStringLiteral("Applications"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 10000));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path(), notes);
    // The executable alone has 64 * 1024 = 65536 bytes, which sets the lower bound. The size of
    // the folder entry itself would not reach it.
    EXPECT_GE(item->valueForAttribute(MetadataAttribute::FSSize).toLongLong(), 64 * 1024) << "a bundle counts its contents";
    EXPECT_TRUE(item->valueForAttribute(MetadataAttribute::LastUsedDate).toDateTime().isValid());
    EXPECT_EQ(item->valueForAttribute(MetadataAttribute::ContentType).toString(), QStringLiteral("com.apple.application-bundle"));
    // The display name comes without the ".app" extension, unlike the name in the path.
    EXPECT_EQ(item->valueForAttribute(MetadataAttribute::DisplayName).toString(), QStringLiteral("Notes"));
    // An attribute that is not known gives an invalid QVariant rather than an empty string or
    // zero.
    EXPECT_FALSE(item->valueForAttribute(QStringLiteral("kMDItemNoSuchThing")).isValid());
}

TEST_F(SpotlightTest, ReportsOnceAlsoWhenTheTimeLimitFiresLater)
{
    // The limits cover one that is over at once, a very short one and one far longer than the
    // search, so either the limit or the end of the walk may come first.
    for (const double wait : {0.0, 0.05, 30.0}) {
        SCOPED_TRACE(wait);
        auto search = SpotlightEasySearch::make();
        int calls = 0;
        search->setMaxWaitTime(wait);
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            // Whichever ends the search, the query is already stopped when the block runs.
            EXPECT_TRUE(query.isStopped());
        });
        search->startQuery(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {path(QStringLiteral("Applications"))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        // Keeps the event loop running after the report, so that a timer or a late end of the walk
        // has the chance to report a second time.
        QTest::qWait(150);
        EXPECT_EQ(calls, 1);
        // Stopping a search that has already reported must not call the block again.
        search->stopQuery();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(SpotlightTest, AQueryThatCannotStartReportsAtOnce)
{
    // The texts fail in different ways: a quote left open, an unknown operator, an empty text, a
    // parenthesis left open and an AND with nothing after it.
    for (const char *predicate : {"kMDItemFSName ENDSWITH '.app", "kMDItemFSName SOUNDSLIKE 'x'", "", "(a == 'b'",
                                  "kMDItemFSName == 'a' AND"}) {
        SCOPED_TRACE(predicate);
        auto search = SpotlightEasySearch::make();
        int calls = 0;
        // Starts at -1 so that a report with 0 results can be told from no report.
        int results = -1;
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            results = query.resultCount();
        });
        search->startQuery(QString::fromUtf8(predicate), {path(QStringLiteral("Applications"))});
        // There is no wait before this check: the block has to run inside startQuery itself. A
        // caller must therefore be ready for the report before it makes that call.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(results, 0);
    }
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0);
}

/// The paths a walk of one folder at a time meets, depth first in listing order: hidden entries
/// and links left out, each folder entered once.
void serialWalk(const QByteArray &folder, const std::function<bool(const QString &name)> &matches, QSet<QByteArray> &entered,
                QStringList &out)
{
    struct stat st {};
    // The inode number identifies a folder, which is enough within one temporary tree. The size of
    // this set also serves as the number of folders a walk has to open, so tests compare it with
    // the count of opened folders.
    if (::stat(folder.constData(), &st) != 0 || entered.contains(QByteArray::number(quint64(st.st_ino))))
        return;
    entered.insert(QByteArray::number(quint64(st.st_ino)));
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The test for a leading dot also drops the entries "." and "..". Without it the recursion
        // would climb out of the folder.
        if (name.startsWith('.') || entry->d_type == DT_LNK)
            continue;
        const QByteArray child = folder + '/' + name;
        // A folder is added before its contents are read, so a matching parent comes ahead of what
        // lies below it. This is the order the threaded walk must reproduce.
        if (matches(QFile::decodeName(name)))
            out.append(QFile::decodeName(child));
        if (entry->d_type == DT_DIR)
            serialWalk(child, matches, entered, out);
    }
    ::closedir(dir);
}

TEST_F(SpotlightTest, AWalkOnSeveralThreadsGivesTheSerialWalksResultsInItsOrder)
{
    // A second scope inside the first is read once.
    writeWideTree();
    const QString tree = path(QStringLiteral("Tree"));
    const auto matches = [](const QString &name) { return name.startsWith(QLatin1Char('m')) || name.endsWith(QLatin1String(".app")); };
    QStringList expected;
    QSet<QByteArray> entered;
    serialWalk(QFile::encodeName(tree), matches, entered, expected);
    // Guards the comparison: a tree that came out nearly empty would make equal lists prove
    // little.
    ASSERT_GT(expected.size(), 400);

    // How the threads share the work may change from run to run, so the same comparison is made
    // five times.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(QStringLiteral("kMDItemFSName BEGINSWITH 'm' OR kMDItemFSName ENDSWITH '.app'")));
        // The scope t3 lies inside the tree. Reading it a second time would add its matches twice
        // and break the equality.
        query->setSearchScopes({tree, tree + QStringLiteral("/t3")});
        ASSERT_TRUE(gather(*query));
        // Compared without sorting, because the order is part of what is promised.
        EXPECT_EQ(pathsOf(*query), expected);
    }
}

TEST_F(SpotlightTest, AWalkThatKeepsNothingWaitsForTheScansWalkAndReadsWhatItKeptFromMemory)
{
    // The scan's walk keeps "Tree"; a second query over the whole root (another predicate)
    // started while a keeping walk is under way waits, then reads only the folders outside it.
    writeWideTree();
    file(QStringLiteral("Other/m-outside/m-deeper"));
    const QString tree = path(QStringLiteral("Tree"));
    // The cleaned path has no trailing slash, so the child paths that serialWalk joins with '/'
    // are written like those of the query.
    const QString top = QDir::cleanPath(path(QString()));
    const auto matches = [](const QString &name) { return name.startsWith(QLatin1Char('m')) || name.endsWith(QLatin1String(".pkg")); };
    QStringList expected;
    QSet<QByteArray> entered;
    serialWalk(QFile::encodeName(top), matches, entered, expected);
    // The tree gets a set of its own. The difference between the two sets is what the second query
    // still has to read from disk.
    QSet<QByteArray> enteredInTree;
    QStringList unused;
    serialWalk(QFile::encodeName(tree), matches, enteredInTree, unused);
    ASSERT_GT(enteredInTree.size(), 300);

    internal::KeptFolders &kept = internal::KeptFolders::shared();
    // Begins a keeping walk by hand, so the test decides when it ends and no timing is involved in
    // holding the other query back.
    kept.beginKeepingWalk(); // a keeping walk of another part is under way
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    auto other = MetadataQuery::make();
    ASSERT_TRUE(other->setPredicateFormat(QStringLiteral("kMDItemFSName BEGINSWITH 'm' OR kMDItemFSName ENDSWITH '.pkg'")));
    other->setSearchScopes({top});
    bool otherFinished = false;
    other->addFinishedGatheringObserver([&](MetadataQuery &) { otherFinished = true; });
    // Started directly rather than through gather, which would wait for an end that must not come
    // yet.
    ASSERT_TRUE(other->startQuery());
    QTest::qWait(150);
    EXPECT_FALSE(otherFinished);
    // Comparing the count of opened folders proves that the query has not begun to read, and not
    // merely that it has not finished.
    EXPECT_EQ(internal::Directory::openedFolders(), opensBefore) << "nothing is read while a keeping walk runs";

    auto scans = MetadataQuery::make();
    // This predicate looks for ".app" while the waiting query wants names starting with "m". Kept
    // listings must therefore hold what is in the folders, not just what this query matched.
    ASSERT_TRUE(scans->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH '.app'")));
    scans->setSearchScopes({tree});
    scans->setKeepsFolderListings(true);
    ASSERT_TRUE(gather(*scans));
    // A query that keeps listings does not wait for the other keeping walk. It opens each folder
    // of the tree once.
    EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, std::uint64_t(enteredInTree.size()));
    EXPECT_FALSE(otherFinished) << "the first keeping walk is still under way";

    const std::uint64_t opensAfterScan = internal::Directory::openedFolders();
    // Two keeping walks were under way, the scan's and the one begun by hand. The waiting query
    // may go on when the last of them ends.
    kept.endKeepingWalk();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherFinished; }, 20000));
    // Results put together from memory and from disk must still come in the order of one serial
    // walk.
    EXPECT_EQ(pathsOf(*other), expected);
    // Every folder outside the tree, and the tree's own top, which its parent's listing named.
    EXPECT_EQ(internal::Directory::openedFolders() - opensAfterScan, std::uint64_t(entered.size() - enteredInTree.size() + 1));
    // Drops the listings so that the query below has nothing to draw on but the disk.
    kept.clear();

    // Without kept listings the same query reads the disk and finds the same.
    auto again = MetadataQuery::make();
    ASSERT_TRUE(again->setPredicateFormat(QStringLiteral("kMDItemFSName BEGINSWITH 'm' OR kMDItemFSName ENDSWITH '.pkg'")));
    again->setSearchScopes({top});
    ASSERT_TRUE(gather(*again));
    EXPECT_EQ(pathsOf(*again), expected);
}

TEST_F(SpotlightTest, TheQueryAWalkWasStartedAheadForTakesItsResultsAndOthersWalkThemselves)
{
    writeWideTree();
    const QString tree = path(QStringLiteral("Tree"));
    const QString apps = QStringLiteral("kMDItemFSName ENDSWITH '.app'");
    const auto matches = [](const QString &name) { return name.endsWith(QLatin1String(".app")); };
    QStringList expected;
    QSet<QByteArray> entered;
    serialWalk(QFile::encodeName(tree), matches, entered, expected);
    ASSERT_FALSE(expected.isEmpty());
    // The number of folders opened by one full walk of the tree, used below as the unit for
    // telling how often it was read.
    const std::uint64_t oneWalk = std::uint64_t(entered.size());

    struct Row
    {
        const char *name;
        // Chooses between taking over a walk that is still running and one whose results are
        // ready.
        bool startsWhileAheadWalks; // or once it has ended
        QString predicate;
        QStringList scopes;
        bool skipList;
        // True when the query should use the walk started ahead, false when it has to walk by
        // itself.
        bool takes;
    };
    // All the rows expect the same paths: t3 lies inside the tree, no bundle there has its
    // extension in capitals, and the skip list holds nothing. The rows therefore differ in who
    // reads the tree, and that shows in the counts alone.
    const Row rows[] = {
        {"same query, the walk under way", true, apps, {tree}, false, true},
        {"same query, the walk ended", false, apps, {tree}, false, true},
        {"other scopes", false, apps, {tree, tree + QStringLiteral("/t3")}, false, false},
        {"other predicate text", false, QStringLiteral("kMDItemFSName ENDSWITH[c] '.app'"), {tree}, false, false},
        {"with a skip list", false, apps, {tree}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t opensBefore = internal::Directory::openedFolders();
        ASSERT_TRUE(MetadataQuery::walkAhead(apps, {tree}));
        // There is no signal for the end of a walk started ahead, so its progress is read from the
        // count of opened folders reaching one full walk.
        if (!row.startsWhileAheadWalks)
            ASSERT_TRUE(QTest::qWaitFor([&] { return internal::Directory::openedFolders() - opensBefore == oneWalk; }, 20000));
        // Taken after the possible wait, so that for the rows that do not take the walk its opens
        // are already behind this mark.
        const std::uint64_t opensAtStart = internal::Directory::openedFolders();
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(row.predicate));
        query->setSearchScopes(row.scopes);
        query->setKeepsFolderListings(true);
        if (row.skipList)
            query->setSkipList(std::make_shared<purgo::test::FakeSkipList>());
        ASSERT_TRUE(gather(*query));
        EXPECT_EQ(pathsOf(*query), expected);
        // Counted from before walkAhead, so the walk ahead and the query together may open each
        // folder once. A second read would double the number.
        if (row.takes)
            EXPECT_EQ(internal::Directory::openedFolders() - opensBefore, oneWalk) << "the tree is read once";
        else
            EXPECT_GE(internal::Directory::openedFolders() - opensAtStart, oneWalk) << "the query reads the tree itself";
        // Listings kept in this row could otherwise serve the next one and lower its count of
        // opened folders.
        internal::KeptFolders::shared().clear();
    }

    // A query that keeps nothing leaves the walk to the scan's query; a walk is taken once.
    const std::uint64_t opensBefore = internal::Directory::openedFolders();
    ASSERT_TRUE(MetadataQuery::walkAhead(apps, {tree}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return internal::Directory::openedFolders() - opensBefore == oneWalk; }, 20000));
    // Predicate and scope equal those of the walk ahead, but setKeepsFolderListings is not called,
    // and that alone must stop this query from taking the walk.
    auto other = MetadataQuery::make();
    ASSERT_TRUE(other->setPredicateFormat(apps));
    other->setSearchScopes({tree});
    ASSERT_TRUE(gather(*other));
    EXPECT_EQ(pathsOf(*other), expected);
    // The first keeping query takes the waiting results and opens nothing. By the second the walk
    // has been used up, so the query opens the whole tree again.
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "first keeping query" : "second keeping query");
        const std::uint64_t opensAtStart = internal::Directory::openedFolders();
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(apps));
        query->setSearchScopes({tree});
        query->setKeepsFolderListings(true);
        ASSERT_TRUE(gather(*query));
        EXPECT_EQ(pathsOf(*query), expected);
        EXPECT_EQ(internal::Directory::openedFolders() - opensAtStart, takes ? 0 : oneWalk);
    }
    internal::KeptFolders::shared().clear();
    // The operator has no value after it, so there is nothing to walk for and the call returns
    // false.
    EXPECT_FALSE(MetadataQuery::walkAhead(QStringLiteral("kMDItemFSName ENDSWITH"), {tree})) << "no predicate";
}

TEST_F(SpotlightTest, AQueryThatTookAWalkStartedAheadAndIsStoppedNeverReportsTheEnd)
{
    writeWideTree();
    const QString tree = path(QStringLiteral("Tree"));
    const QString apps = QStringLiteral("kMDItemFSName ENDSWITH '.app'");
    ASSERT_TRUE(MetadataQuery::walkAhead(apps, {tree}));
    auto query = MetadataQuery::make();
    ASSERT_TRUE(query->setPredicateFormat(apps));
    query->setSearchScopes({tree});
    query->setKeepsFolderListings(true);
    bool finished = false;
    query->addFinishedGatheringObserver([&](MetadataQuery &) { finished = true; });
    // The walk ahead was started just before and may still be running, so this query attaches to
    // work that it did not begin itself.
    ASSERT_TRUE(query->startQuery());
    query->stopQuery();
    // The state changes within stopQuery, without waiting for the walk behind it to end.
    EXPECT_FALSE(query->isGathering());
    // Gives the walk time to end and to deliver its results. A stopped query must not pass that on
    // to its observers.
    QTest::qWait(300);
    EXPECT_FALSE(finished);
    internal::KeptFolders::shared().clear();
}

TEST_F(SpotlightTest, AWaitingWalkEndsWhenStopped)
{
    file(QStringLiteral("Other/m-file"));
    const QString top = QDir::cleanPath(path(QString()));
    internal::KeptFolders &kept = internal::KeptFolders::shared();
    kept.beginKeepingWalk();
    // Watches the query's lifetime without prolonging it.
    std::weak_ptr<MetadataQuery> weak;
    bool finished = false;
    {
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(QStringLiteral("kMDItemFSName BEGINSWITH 'm'")));
        query->setSearchScopes({top});
        query->addFinishedGatheringObserver([&](MetadataQuery &) { finished = true; });
        ASSERT_TRUE(query->startQuery());
        weak = query;
        // Gives the walk time to reach the point where it waits for the keeping walk, so that the
        // stop has to wake it there.
        QTest::qWait(100);
        query->stopQuery();
    }
    // The walk lets go of its query once it has ended, while the keeping walk still runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return weak.expired(); }, 5000));
    EXPECT_FALSE(finished);
    // Comes after the checks on purpose: ending the keeping walk sooner would let the waiting walk
    // finish for that reason and not because of the stop.
    kept.endKeepingWalk();
}

TEST_F(SpotlightTest, SizesTheWalkAddsUpEqualAMeasurementOfTheBundle)
{
    // Both equal the measure of every list and review (folders' own allocations and folders'
    // ".DS_Store" count nothing), so that one bundle has one size wherever it is shown.
    // Found bundles with files of several sizes, nested bundles, links and hidden entries (a
    // hidden folder is not walked: its bundle is measured on request), and a second scope that
    // lies inside a bundle of the first one.
    file(QStringLiteral("Applications/Notes.app/Contents/Resources/big.bin"), QByteArray(300 * 1024, 'b'));
    // These 5000 bytes must not show up in the bundle's size, by whichever way it is measured.
    file(QStringLiteral("Applications/Notes.app/Contents/.DS_Store"), QByteArray(5000, 'd'));
    file(QStringLiteral("Applications/Hidden Inside.app/Contents/.cache/blob"), QByteArray(200 * 1024, 'h'));
    file(QStringLiteral("Applications/Hidden Inside.app/Contents/Info.plist"), QByteArray(10, 'i'));
    // The link leads to Notes.app, more than 300 KB in size. Following it would add another
    // bundle's contents to this one.
    link(QStringLiteral("Applications/Linking.app/Contents/Frameworks"), path(QStringLiteral("Applications/Notes.app")));
    file(QStringLiteral("Applications/Linking.app/Contents/MacOS/run"), QByteArray(40 * 1024, 'r'));
    // Inner.app is a result of its own and also part of Outer.app, so its 90 KB have to count
    // towards both.
    file(QStringLiteral("Applications/Outer.app/Contents/Inner.app/Contents/MacOS/inner"), QByteArray(90 * 1024, 'n'));
    file(QStringLiteral("Applications/Scoped.app/Contents/MacOS/scoped"), QByteArray(20 * 1024, 's'));
    const QString apps = path(QStringLiteral("Applications"));

    // Sizes must not depend on whether the walk keeps its listings, so both ways are measured.
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH[c] '.app'")));
        // The scope inside Scoped.app comes first, so its Contents folder has been read by the
        // time the walk meets the bundle through the second scope. The bundle's size must still
        // include it.
        query->setSearchScopes({apps + QStringLiteral("/Scoped.app/Contents"), apps});
        query->setKeepsFolderListings(keeps);
        ASSERT_TRUE(gather(*query));
        // The eight are Notes, its Helper, the game, Hidden Inside, Linking, Outer, Inner and
        // Scoped. The hidden bundle and the linked one are left out.
        ASSERT_GE(query->resultCount(), 8);
        for (const MetadataItemPtr &item : query->results()) {
            SCOPED_TRACE(item->path().toStdString());
            // Built from the path alone, this item knows nothing of the walk and has to measure
            // the bundle itself.
            const MetadataItem fresh(item->path(), true);
            EXPECT_EQ(item->valueForAttribute(MetadataAttribute::FSSize).toLongLong(),
                      fresh.valueForAttribute(MetadataAttribute::FSSize).toLongLong());
            // A third measurement by FolderSizeWalk ties the other two to the size that the rest
            // of the program shows.
            EXPECT_EQ(qulonglong(fresh.valueForAttribute(MetadataAttribute::FSSize).toLongLong()),
                      qulonglong(FolderSizeWalk::sizeOfFolder(item->path(), nullptr, true, {})));
        }
        internal::KeptFolders::shared().clear();
    }
}

TEST_F(SpotlightTest, NameComparisonsOnTheListedBytesAgreeWithTheDecodedName)
{
    // Names with letters outside ASCII, bytes that are no UTF-8, and cases that differ only in
    // letter case.
    const QString folder = path(QStringLiteral("Names"));
    const QList<QByteArray> names{"Tool.app", "tool.APP", "Caf\xc3\xa9.app", "bad\xff.app", "\xff\xfe", "app", ".app.txt",
                                  "x.appx", "Tool.app.zip", "Caf\xc3\xa9", "Cafe"};
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QByteArray &name : names) {
        const QByteArray full = QFile::encodeName(folder) + '/' + name;
        // Created with open() on the raw bytes, because a name that is no UTF-8 would be changed
        // on its way through a QString.
        const int fd = ::open(full.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ::close(fd);
    }
    for (const char *predicate : {"kMDItemFSName ENDSWITH '.app'", "kMDItemFSName BEGINSWITH 'Caf'", "kMDItemFSName == 'app'",
                                  "kMDItemFSName CONTAINS 'app'", "kMDItemFSName ENDSWITH 'é.app'", "kMDItemFSName ENDSWITH[c] '.app'"}) {
        SCOPED_TRACE(predicate);
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(QString::fromUtf8(predicate)));
        QStringList expected;
        for (const QByteArray &name : names) {
            const QString full = folder + QLatin1Char('/') + QFile::decodeName(name);
            // Here the query judges an item made from the decoded name, while the walk below works
            // from the name as listed. Any difference between the two ways appears as a missing or
            // extra path.
            if (!name.startsWith('.') && query->matches(MetadataItem(full, false))) // hidden entries are left out
                expected.append(full);
        }
        query->setSearchScopes({folder});
        ASSERT_TRUE(gather(*query));
        QStringList found = pathsOf(*query);
        // The folder lists its entries in an order of its own, so both lists are sorted before
        // they are compared.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected);
    }
    // Names that are no UTF-8 do not survive decoding: removed by their bytes.
    for (const QByteArray &name : names)
        ::unlink((QFile::encodeName(folder) + '/' + name).constData());
}

TEST(MetadataPredicateTest, Comparisons)
{
    // Nothing exists at this path, so the item has a name and a path but no bundle identifier.
    // Comparing that missing value with == gives false and with != gives true.
    const MetadataItem item(QStringLiteral("/nowhere/Café Tool.app"), false);
    struct Row
    {
        const char *predicate;
        bool matches;
    };
    for (const Row &row : {Row{"kMDItemFSName == 'Café Tool.app'", true}, Row{"kMDItemFSName == 'cafe tool.app'", false},
                           Row{"kMDItemFSName ==[cd] 'cafe tool.app'", true}, Row{"kMDItemFSName BEGINSWITH 'Caf'", true},
                           Row{"kMDItemFSName CONTAINS[c] 'TOOL'", true}, Row{"kMDItemFSName LIKE '*T??l.app'", true},
                           Row{"kMDItemFSName LIKE 'T*'", false}, Row{"NOT kMDItemFSName ENDSWITH '.app'", false},
                           Row{"kMDItemFSName != 'x' && kMDItemPath BEGINSWITH '/nowhere/'", true},
                           Row{"kMDItemFSName == 'x' || (kMDItemFSName ENDSWITH 'app' AND NOT kMDItemPath == '')", true},
                           Row{"kMDItemCFBundleIdentifier == 'x'", false}, Row{"kMDItemCFBundleIdentifier != 'x'", true},
                           Row{"kMDItemFSName == 'it\\'s'", false}}) {
        SCOPED_TRACE(row.predicate);
        auto query = MetadataQuery::make();
        ASSERT_TRUE(query->setPredicateFormat(QString::fromUtf8(row.predicate)));
        EXPECT_EQ(query->matches(item), row.matches);
    }
}

TEST(MetadataPredicateTest, LikePatternsGivenAsValuesTakeTheirLiteralPartAsItStands)
{
    struct Row
    {
        const char *name;
        QString fileName;
        QString literal;
        bool matches;
    };
    const Row rows[] = {
        {"case ignored", QStringLiteral("a.PDF"), QStringLiteral("pdf"), true},
        {"no dot, no match", QStringLiteral("pdf"), QStringLiteral("pdf"), false},
        {"a star in the literal part", QStringLiteral("x.*"), QStringLiteral("*"), true},
        {"a star matches no other text", QStringLiteral("x.doc"), QStringLiteral("*"), false},
        {"a question mark", QStringLiteral("x.ab"), QStringLiteral("a?"), false},
        {"quotes, percent and a backslash", QStringLiteral("x.'\"%\\"), QStringLiteral("'\"%\\"), true},
        {"predicate text stays text", QStringLiteral("x.zip"), QStringLiteral("zip' OR kMDItemFSName LIKE '*"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto query = MetadataQuery::make();
        // Each pair is a pattern part followed by a literal part, and the last argument ignores
        // letter case. "*." with "pdf" fits "a.PDF" but not "pdf", which has no dot. "*." with
        // "a?" does not fit "x.ab", because the question mark stands for itself there. In the last
        // row, text that looks like a further condition is compared as part of the name.
        ASSERT_TRUE(query->setPredicateLikeAny(MetadataAttribute::FSName, {{QStringLiteral("*."), row.literal}}, true));
        EXPECT_EQ(query->matches(MetadataItem(QStringLiteral("/nowhere/") + row.fileName, false)), row.matches);
    }
    auto query = MetadataQuery::make();
    // An empty list of patterns is refused instead of giving a query that matches nothing or
    // everything.
    EXPECT_FALSE(query->setPredicateLikeAny(MetadataAttribute::FSName, {}, true));
    ASSERT_TRUE(query->setPredicateLikeAny(MetadataAttribute::FSName,
                                           {{QStringLiteral("*."), QStringLiteral("pdf")}, {QStringLiteral("*."), QStringLiteral("txt")}},
                                           false));
    EXPECT_TRUE(query->matches(MetadataItem(QStringLiteral("/nowhere/b.txt"), false))) << "either pattern";
    // With the last argument false, "PDF" no longer fits the literal "pdf".
    EXPECT_FALSE(query->matches(MetadataItem(QStringLiteral("/nowhere/a.PDF"), false))) << "letter case counts when asked";
}

} // namespace
