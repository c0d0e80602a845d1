#include "leftovers/files/SpotlightEasySearch.h"
#include "leftovers/files/tests/WalkerTestSupport.h"

#include <QtTest/QTest>

using namespace purgo;

namespace {

class SpotlightTest : public purgo::test::WalkerFixture
{
protected:
    void SetUp() override
    {
        WalkerFixture::SetUp();
        app(QStringLiteral("Applications/Notes.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.notes")}});
        file(QStringLiteral("Applications/Notes.app/Contents/MacOS/notes"), QByteArray(64 * 1024, 'x'));
        app(QStringLiteral("Applications/Notes.app/Contents/Helpers/Helper.app"),
            {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.notes.helper")}});
        app(QStringLiteral("Applications/Games/Ünïcode Game.APP"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.game")}});
        app(QStringLiteral("Applications/.Hidden.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.hidden")}});
        link(QStringLiteral("Applications/Linked.app"), path(QStringLiteral("Applications/Notes.app")));
        file(QStringLiteral("Downloads/setup.DMG"));
        file(QStringLiteral("Downloads/tool.pkg"));
        file(QStringLiteral("Downloads/readme.txt"));
    }

    /// Runs a search to its report and returns the sorted paths of the results.
    QStringList search(const QString &predicate, const QStringList &folders, int *reports = nullptr)
    {
        auto search = SpotlightEasySearch::make();
        QStringList paths;
        int calls = 0;
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            for (int i = 0; i < query.resultCount(); ++i)
                paths.append(query.resultAtIndex(i)->valueForAttribute(MetadataAttribute::Path).toString());
        });
        search->startQuery(predicate, folders);
        search.reset(); // the search keeps itself alive
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        if (reports)
            *reports = calls;
        paths.sort();
        return paths;
    }
};

TEST_F(SpotlightTest, FindsApplicationsByNameInTheScopes)
{
    const QString apps = path(QStringLiteral("Applications"));
    EXPECT_EQ(search(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {apps}),
              (QStringList{apps + QStringLiteral("/Notes.app"), apps + QStringLiteral("/Notes.app/Contents/Helpers/Helper.app")}));
    EXPECT_EQ(search(QStringLiteral("kMDItemFSName ENDSWITH[c] '.app'"), {QUrl::fromLocalFile(apps).toString()}).size(), 3);
    EXPECT_EQ(search(QStringLiteral("(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')"),
                     {path(QStringLiteral("Downloads")), apps}),
              (QStringList{path(QStringLiteral("Downloads/setup.DMG")), path(QStringLiteral("Downloads/tool.pkg"))}));
    // A skip list leaves out what it holds and everything below it.
    {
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
        item = query.resultAtIndex(0);
        EXPECT_FALSE(query.resultAtIndex(1));
        EXPECT_FALSE(query.resultAtIndex(-1));
    });
    search->startQuery(QStringLiteral("kMDItemCFBundleIdentifier == \"com.acme.notes\""), {path(QStringLiteral("Applications"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 10000));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path(), notes);
    EXPECT_GE(item->valueForAttribute(MetadataAttribute::FSSize).toLongLong(), 64 * 1024) << "a bundle counts its contents";
    EXPECT_TRUE(item->valueForAttribute(MetadataAttribute::LastUsedDate).toDateTime().isValid());
    EXPECT_EQ(item->valueForAttribute(MetadataAttribute::ContentType).toString(), QStringLiteral("com.apple.application-bundle"));
    EXPECT_EQ(item->valueForAttribute(MetadataAttribute::DisplayName).toString(), QStringLiteral("Notes"));
    EXPECT_FALSE(item->valueForAttribute(QStringLiteral("kMDItemNoSuchThing")).isValid());
}

TEST_F(SpotlightTest, ReportsOnceAlsoWhenTheTimeLimitFiresLater)
{
    for (const double wait : {0.0, 0.05, 30.0}) {
        SCOPED_TRACE(wait);
        auto search = SpotlightEasySearch::make();
        int calls = 0;
        search->setMaxWaitTime(wait);
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            EXPECT_TRUE(query.isStopped());
        });
        search->startQuery(QStringLiteral("kMDItemFSName ENDSWITH '.app'"), {path(QStringLiteral("Applications"))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        QTest::qWait(150);
        EXPECT_EQ(calls, 1);
        search->stopQuery();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(SpotlightTest, AQueryThatCannotStartReportsAtOnce)
{
    for (const char *predicate : {"kMDItemFSName ENDSWITH '.app", "kMDItemFSName SOUNDSLIKE 'x'", "", "(a == 'b'",
                                  "kMDItemFSName == 'a' AND"}) {
        SCOPED_TRACE(predicate);
        auto search = SpotlightEasySearch::make();
        int calls = 0;
        int results = -1;
        search->setResultBlock([&](SpotlightEasySearch &, MetadataQuery &query) {
            ++calls;
            results = query.resultCount();
        });
        search->startQuery(QString::fromUtf8(predicate), {path(QStringLiteral("Applications"))});
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(results, 0);
    }
    EXPECT_EQ(SpotlightEasySearch::runningSearchCount(), 0);
}

TEST(MetadataPredicateTest, Comparisons)
{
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

} // namespace
