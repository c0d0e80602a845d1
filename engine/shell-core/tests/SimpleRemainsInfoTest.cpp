/*
 * Checks which leftovers of an application are found, how their sizes add up and when a notice
 * about them may be shown. The tests lay files under a temporary home, build a bundle with an
 * Info.plist and ask SimpleRemainsInfo for its paths, in which the bundle itself comes first. Size
 * tasks go to a callback: find() merely collects them, while two tests pass them to a real
 * calculator and run the event loop until the totals arrive. The last test leaves the paths aside
 * and asks whether another copy of an application is still installed.
 */
#include "engine/shell-core/SimpleRemainsInfo.h"

#include "engine/kb/core/KBXMLDocument.h"

#include "engine/shell-core/tests/MessagesTestSupport.h"

#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "platform/LaunchServices.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace purgo {
namespace {

// Notes the total at each call. The length of the list tells how many size reports have come,
// which is what the tests with a real calculator wait for.
class RecordingListener final : public SimpleRemainsInfoListener
{
public:
    void onSimpleRemainsInfoChanged(SimpleRemainsInfo &info) override { totals << info.getTotalSize(); }
    QList<quint64> totals;
};

class SimpleRemainsInfoTest : public test::MessagesFixture
{
protected:
    // A null executable leaves CFBundleExecutable out of the Info.plist, which is how a test gets
    // a bundle without one. An empty string that is not null would still be written.
    platform::BundlePtr makeBundle(const QString &folder, const QString &identifier, const QString &executable)
    {
        const QString path = m_dir.filePath(folder);
        QVariantMap info{{"CFBundleIdentifier", identifier}};
        if (!executable.isNull())
            info.insert(QStringLiteral("CFBundleExecutable"), executable);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml).ok());
        // The bundle has only just appeared on disk, so what LaunchServices knew before is dropped
        // before the bundle is opened.
        platform::LaunchServices::invalidate();
        return platform::Bundle::atPath(path);
    }
    // The path is relative to the home. A failed ASSERT in here leaves just this helper, so the
    // test goes on and fails later on the missing file.
    void touch(const QString &relative) { ASSERT_TRUE(writeFile(m_home + QLatin1Char('/') + relative, "x")); }

    // The tasks are collected and not run, so no size is known until a test completes a task by
    // hand.
    std::shared_ptr<SimpleRemainsInfo> find(const platform::BundlePtr &bundle, const std::shared_ptr<RecordingListener> &listener = {})
    {
        return SimpleRemainsInfo::make(bundle, listener, [this](const SimpleSizeCalculationTaskPtr &task) { m_tasks << task; });
    }
    // Gives entries such as "Library/Caches/com.foo=8", the path below the home and its type; the
    // + 1 skips the slash after the home. The bundle need not lie under the home, so its entry may
    // be cut anywhere and callers drop it or subtract it from the count.
    QStringList remainsOf(const SimpleRemainsInfo &info) const
    {
        QList<PathForRemovePtr> all;
        info.addRemoveObjectPathsToArray(all);
        QStringList paths;
        for (const auto &path : all)
            paths << path->path().mid(m_home.size() + 1) + QLatin1Char('=') + QString::number(path->type());
        return paths;
    }

    QList<SimpleSizeCalculationTaskPtr> m_tasks;
};

TEST_F(SimpleRemainsInfoTest, FindsTheFixedPlacesAndOnlyTheApplicationsOwnEntries)
{
    // Near misses stand among the application's own files. com.foobar.agent.plist merely begins
    // with the same letters, com.foo.agent lacks the .plist ending, com.foo.cookies has another
    // ending than the one taken, and Foobar_1.plist belongs to a longer name. The folder in Group
    // Containers is not expected either. That leaves 16 of the 21 entries.
    for (const char *relative : {"Library/Caches/com.foo", "Library/Saved Application State/com.foo.savedState",
                                 "Library/Preferences/com.foo.plist", "Library/Preferences/Foo", "Library/Logs/Foo.log",
                                 "Library/Containers/com.foo/x", "Library/Application Support/Foo/data",
                                 "Library/Cookies/com.foo.binarycookies", "Library/Cookies/com.foo.cookies",
                                 "Library/HTTPStorages/com.foo/httpstorages.sqlite", "Library/WebKit/com.foo/WebsiteData/x",
                                 "Library/Application Scripts/com.foo/x", "Library/Logs/Foo/run.log", "Library/Group Containers/com.foo/x",
                                 "Library/LaunchAgents/com.foo.plist", "Library/LaunchAgents/com.foo.agent.plist",
                                 "Library/LaunchAgents/com.foobar.agent.plist", "Library/LaunchAgents/com.foo.agent",
                                 "Library/Application Support/CrashReporter/Foo_2024.plist",
                                 "Library/Application Support/CrashReporter/Foo.crash.plist",
                                 "Library/Application Support/CrashReporter/Foobar_1.plist"})
        touch(QString::fromLatin1(relative));
    const auto bundle = makeBundle(QStringLiteral("Applications/Foo.app"), QStringLiteral("com.foo"), QStringLiteral("Foo"));
    const auto info = find(bundle);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->appName(), QStringLiteral("Foo"));
    QList<PathForRemovePtr> all;
    info->addRemoveObjectPathsToArray(all);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first()->path(), bundle->bundlePath()); // the bundle first, as type 0
    EXPECT_EQ(all.first()->type(), 0);
    QStringList found = remainsOf(*info);
    // The bundle is taken out by position, so this has to happen before the sort moves it.
    found.removeFirst();
    found.sort();
    // A folder comes back whole: the file WebsiteData/x below Library/WebKit/com.foo gives the
    // entry for com.foo. Places can share a type, as Application Support and LaunchAgents do with
    // 3. The list must stand in sorted order, in which "Foo.log=11" comes before "Foo=11" because
    // the dot sorts before the equals sign.
    EXPECT_EQ(found, (QStringList{QStringLiteral("Library/Application Scripts/com.foo=9"),
                                  QStringLiteral("Library/Application Support/CrashReporter/Foo.crash.plist=13"),
                                  QStringLiteral("Library/Application Support/CrashReporter/Foo_2024.plist=13"),
                                  QStringLiteral("Library/Application Support/Foo=3"),
                                  QStringLiteral("Library/Caches/com.foo=8"),
                                  QStringLiteral("Library/Containers/com.foo=9"),
                                  QStringLiteral("Library/Cookies/com.foo.binarycookies=12"),
                                  QStringLiteral("Library/HTTPStorages/com.foo=8"),
                                  QStringLiteral("Library/LaunchAgents/com.foo.agent.plist=3"),
                                  QStringLiteral("Library/LaunchAgents/com.foo.plist=3"),
                                  QStringLiteral("Library/Logs/Foo.log=11"),
                                  QStringLiteral("Library/Logs/Foo=11"),
                                  QStringLiteral("Library/Preferences/Foo=10"),
                                  QStringLiteral("Library/Preferences/com.foo.plist=10"),
                                  QStringLiteral("Library/Saved Application State/com.foo.savedState=8"),
                                  QStringLiteral("Library/WebKit/com.foo=8")}));
    // The bundle was removed from the list above, hence the + 1: 16 leftovers make 17 tasks.
    EXPECT_EQ(m_tasks.size(), found.size() + 1); // one size task per path, the bundle's too
}

TEST_F(SimpleRemainsInfoTest, APlaceOfTheLibraryTheRuleDocumentAddsIsLookedInByTheNamesItKeeps)
{
    for (const char *relative : {"Library/Quills/com.foo.quill", "Library/Quills/Foo", "Library/Caches/com.foo"})
        touch(QString::fromLatin1(relative));
    // The record suffix makes com.foo.quill a match for com.foo, while the entry named plain Foo
    // lacks the suffix and is passed over. The group "logs" gives type 11, the type that entries
    // of Library/Logs have in the test above.
    const auto document = KBXMLDocument::make(R"(<base><places>
        <place path="~/Library/Quills" holds="process-records" group="logs"><record suffix=".quill"/></place>
      </places></base>)");
    ASSERT_NE(document, nullptr);
    const auto bundle = makeBundle(QStringLiteral("Applications/Foo.app"), QStringLiteral("com.foo"), QStringLiteral("Foo"));
    // The places read from the document are passed in here and stand in for the usual ones. The
    // callback drops the size tasks, as no size matters in this test.
    const auto info = SimpleRemainsInfo::make(bundle, {}, [](const SimpleSizeCalculationTaskPtr &) {}, LibraryPlaces::read(*document));
    ASSERT_NE(info, nullptr);
    QStringList found = remainsOf(*info);
    found.removeFirst();
    // Only the places the document names: its Caches are none of them.
    EXPECT_EQ(found, QStringList{QStringLiteral("Library/Quills/com.foo.quill=11")});
}

TEST_F(SimpleRemainsInfoTest, ASystemApplicationsFilesAreNeverOfferedWhateverTheSetting)
{
    // The monitor's offer and the helper's block are made from these remains: with "Show system
    // applications" on, a system application moved to the Trash is offered alone.
    struct Marks final : SystemDomainsSource
    {
        // Answers yes for the domain com.apple alone. The application is com.apple.Chess, so it
        // counts as a system application only if its shorter domain is asked about too.
        bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
        {
            return identifier.uniqueIdentifier() == QLatin1String("bi:com.apple");
        }
    };
    // The source is shared by the process, so it is set back to null at the end, as is the setting
    // the loop changes.
    BundleExcludeList::setSharedSource(std::make_shared<Marks>());
    for (const char *relative : {"Library/Preferences/com.apple.Chess.plist", "Library/Containers/com.apple.Chess/x",
                                 "Library/Caches/com.apple.Chess/x", "Library/LaunchAgents/com.apple.Chess.agent.plist"})
        touch(QString::fromLatin1(relative));
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        UserDefaultsSettings::setUnsafeUninstallMode(shown);
        const auto info = find(makeBundle(QStringLiteral("Applications/Chess.app"), QStringLiteral("com.apple.Chess"), QStringLiteral("Chess")));
        ASSERT_NE(info, nullptr);
        QList<PathForRemovePtr> all;
        info->addRemoveObjectPathsToArray(all);
        // Four leftovers lie on disk under the application's identifier, yet the bundle is the one
        // path that comes back, with the setting off and with it on.
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all.first()->type(), 0);
    }
    UserDefaultsSettings::setUnsafeUninstallMode(false);
    BundleExcludeList::setSharedSource(nullptr);
}

TEST_F(SimpleRemainsInfoTest, NamesFromTheBundleAndNoneOutsideTheFolders)
{
    struct Row
    {
        const char *name;
        QString executable; // null: none in the Info dictionary
        QStringList files;
        QString expectedName;
        int expectedRemains;
    };
    // In the second row the executable is called com.bar.plist, so one file fits both as
    // identifier plus ".plist" and as the application's name, and must be listed once. In the
    // third row the name ".." joined to Library/Preferences would lead to Library itself, so
    // nothing may be found.
    const std::vector<Row> rows = {
        {"no executable: the file name", QString(), {QStringLiteral("Library/Logs/Bar.log")}, QStringLiteral("Bar"), 1},
        {"one file under both name rules", QStringLiteral("com.bar.plist"), {QStringLiteral("Library/Preferences/com.bar.plist")},
         QStringLiteral("com.bar.plist"), 1},
        {"an application name of ..", QStringLiteral(".."), {QStringLiteral("Library/Preferences/x")}, QStringLiteral(".."), 0},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &file : row.files)
            touch(file);
        // Each row gets a folder of its own, b0 to b2, so no row meets the Info.plist of another.
        const auto bundle = makeBundle(QStringLiteral("b%1/Bar.app").arg(index++), QStringLiteral("com.bar"), row.executable);
        const auto info = find(bundle);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->appName(), row.expectedName);
        EXPECT_EQ(remainsOf(*info).size() - 1, row.expectedRemains) << remainsOf(*info).join(QLatin1Char(' ')).toStdString();
        // The home and the identifier com.bar are the same for all rows. The preferences file of
        // the second row would otherwise be found again in the third, which expects none.
        for (const QString &file : row.files)
            QFile::remove(m_home + QLatin1Char('/') + file);
    }
    // Without a bundle there is nothing to look for, and make() gives null instead of an empty
    // object.
    EXPECT_EQ(SimpleRemainsInfo::make(nullptr, {}), nullptr);
}

TEST_F(SimpleRemainsInfoTest, SizesAddUpAndAReleasedListenerIsNotCalled)
{
    touch(QStringLiteral("Library/Caches/com.foo"));
    const auto bundle = makeBundle(QStringLiteral("Foo.app"), QStringLiteral("com.foo"), QStringLiteral("Foo"));
    auto listener = std::make_shared<RecordingListener>();
    const auto info = find(bundle, listener);
    // One task is for the bundle and one for the file in Caches.
    ASSERT_EQ(m_tasks.size(), 2);
    // Plays the part of the calculator: the size is put into the task first, then the task's
    // listener is told, which adds it to the total.
    m_tasks[0]->setItemSize(100);
    m_tasks[0]->listener->onSimpleSizeCalculationTaskComplete(m_tasks[0]);
    EXPECT_EQ(listener->totals, QList<quint64>{100});
    // Gives up the test's hold on the listener. The second size must still be counted, 100 + 5 =
    // 105, although nobody is left to be told.
    listener.reset();
    m_tasks[1]->setItemSize(5);
    m_tasks[1]->listener->onSimpleSizeCalculationTaskComplete(m_tasks[1]);
    EXPECT_EQ(info->getTotalSize(), 105u);
}

TEST_F(SimpleRemainsInfoTest, TheRemainsMeasureAsTheListMeasuresThemAndLeaveTheBundleOut)
{
    // A leftover folder with a ".DS_Store" and a trashed bundle, measured by a real calculator:
    // the leftovers' size is the one the list gives for the same folder (".DS_Store" counts
    // nothing there), and the bundle counts only in the total.
    const QString support = m_home + QStringLiteral("/Library/Application Support/Foo");
    ASSERT_TRUE(writeFile(support + QStringLiteral("/data"), QByteArray(9000, 'd')));
    ASSERT_TRUE(writeFile(support + QStringLiteral("/.DS_Store"), QByteArray(6000, 's')));
    const auto bundle = makeBundle(QStringLiteral("Users/tester/.Trash/Foo.app"), QStringLiteral("com.foo"), QStringLiteral("Foo"));
    ASSERT_TRUE(writeFile(bundle->bundlePath() + QStringLiteral("/Contents/MacOS/Foo"), QByteArray(20000, 'x')));
    const auto calculation = SimpleSizeCalculation::make();
    auto listener = std::make_shared<RecordingListener>();
    const auto info = SimpleRemainsInfo::make(bundle, listener, [calculation](const SimpleSizeCalculationTaskPtr &task) { calculation->addTask(task); });
    ASSERT_NE(info, nullptr);
    QDeadlineTimer deadline(5000);
    // Reports arrive through the event loop, so it has to run while the test waits. Two are due,
    // one for the leftover folder and one for the bundle. The deadline keeps a report that never
    // comes from hanging the test; the count below then fails.
    while (listener->totals.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(listener->totals.size(), 2);

    // The two walks differ in the third argument alone: with true the .DS_Store counts nothing,
    // with false it is added. Requiring the second to be larger shows that there was something to
    // leave out, so the comparison of the remains' size means something.
    const std::uint64_t asTheList = FolderSizeWalk::sizeOfFolder(support, nullptr, true, {});
    const std::uint64_t withTheLog = FolderSizeWalk::sizeOfFolder(support, nullptr, false, {});
    ASSERT_GT(withTheLog, asTheList);
    EXPECT_EQ(info->getRemainsSize(), asTheList);
    const std::uint64_t bundleSize = FolderSizeWalk::sizeOfFolder(bundle->bundlePath(), nullptr, true, {});
    EXPECT_EQ(info->getTotalSize(), asTheList + bundleSize);
}

TEST_F(SimpleRemainsInfoTest, TheReviewOfTheHandedPathsShowsTheOffersSize)
{
    // A trashed bundle and a leftover folder, each with a ".DS_Store": the review of what the
    // offer hands over adds up the offer's figure, whether the paths arrive with their measured
    // sizes (as the monitor hands them) or bare (as a request that measured nothing does).
    const QString support = m_home + QStringLiteral("/Library/Application Support/Foo");
    ASSERT_TRUE(writeFile(support + QStringLiteral("/data"), QByteArray(9000, 'd')));
    ASSERT_TRUE(writeFile(support + QStringLiteral("/.DS_Store"), QByteArray(6000, 's')));
    touch(QStringLiteral("Library/Preferences/com.foo.plist"));
    const auto bundle = makeBundle(QStringLiteral("Users/tester/.Trash/Foo.app"), QStringLiteral("com.foo"), QStringLiteral("Foo"));
    ASSERT_TRUE(writeFile(bundle->bundlePath() + QStringLiteral("/Contents/MacOS/Foo"), QByteArray(20000, 'x')));
    ASSERT_TRUE(writeFile(bundle->bundlePath() + QStringLiteral("/Contents/.DS_Store"), QByteArray(5000, 's')));
    const auto calculation = SimpleSizeCalculation::make();
    auto listener = std::make_shared<RecordingListener>();
    const auto info = SimpleRemainsInfo::make(bundle, listener, [calculation](const SimpleSizeCalculationTaskPtr &task) { calculation->addTask(task); });
    ASSERT_NE(info, nullptr);
    QDeadlineTimer deadline(5000);
    // Three reports are due: the bundle, the folder in Application Support and the preferences
    // file.
    while (listener->totals.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(listener->totals.size(), 3);
    // Taken after all reports are in, as the total grows with each one and an earlier reading
    // would be too small.
    const quint64 offered = info->getTotalSize();
    QList<PathForRemovePtr> handed;
    info->addRemoveObjectPathsToArray(handed);
    ASSERT_EQ(handed.size(), 3);

    for (const bool withSizes : {true, false}) {
        SCOPED_TRACE(withSizes ? "handed with the offer's sizes" : "handed bare");
        QList<FastRemoveItemPtr> rows;
        for (const PathForRemovePtr &path : std::as_const(handed)) {
            // The way through the dictionary keeps the measured size. The bare path carries path,
            // type and bundle identifier alone, so its row has to measure for itself, and must
            // come to the same figure.
            const PathForRemovePtr received = withSizes ? PathForRemove::initFromDictionary(path->toDictionary())
                                                        : PathForRemove::make(path->path(), path->type(), path->bundleId());
            ASSERT_NE(received, nullptr);
            EXPECT_EQ(received->isSizeCalculated(), withSizes);
            rows << FastRemoveItem::makeWithPathForRemove(received);
        }
        // This would hold at once for an empty list, but the check for three handed paths rules
        // that out.
        const auto measured = [&rows] {
            return std::all_of(rows.cbegin(), rows.cend(), [](const FastRemoveItemPtr &row) { return row->isRemoveDisplayFileSizeCalculated(); });
        };
        QDeadlineTimer rowsDeadline(5000);
        while (!measured() && !rowsDeadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(measured());
        quint64 reviewed = 0;
        for (const FastRemoveItemPtr &row : std::as_const(rows))
            reviewed += quint64(row->removeDisplayFileSize());
        EXPECT_EQ(reviewed, offered);
    }
}

TEST_F(SimpleRemainsInfoTest, TheNoticeWaitsForNoOtherInstalledCopy)
{
    // Tells whether the callback came within three seconds. A refusal shows only as silence, so
    // each question expected to give false waits out the full time.
    const auto ask = [](const QString &bundleId) {
        bool called = false;
        SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithID(bundleId, [&] { called = true; });
        QDeadlineTimer deadline(3000);
        while (!called && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return called;
    };
    QDir().mkpath(m_dir.filePath(QStringLiteral("Applications")));
    // The double quote would end a string in a query, and the text after it would then match
    // anything that has a path. A bundle really carries this identifier, so the question about it
    // has one right answer: installed.
    const QString quoted = QStringLiteral("com.o'dd\" OR kMDItemPath != ''");
    (void)makeBundle(QStringLiteral("Volumes/Disk/Dmg.app"), QStringLiteral("com.dmg"), QStringLiteral("Dmg"));
    // The disk image's copy is registered by hand so that LaunchServices knows it. The notice must
    // come although the copy is known, not because it was missed.
    ASSERT_TRUE(platform::LaunchServices::registerApplication(m_dir.filePath(QStringLiteral("Volumes/Disk/Dmg.app"))));
    (void)makeBundle(QStringLiteral("Users/tester/.Trash/Gone.app"), QStringLiteral("com.gone"), QStringLiteral("Gone"));
    (void)makeBundle(QStringLiteral("Applications/Kept.app"), QStringLiteral("com.kept"), QStringLiteral("Kept"));
    (void)makeBundle(QStringLiteral("Users/tester/Applications/Odd.app"), quoted, QStringLiteral("Odd"));
    // Called once more after the last bundle and the registration, so the questions below are
    // answered from the folders as they now stand.
    platform::LaunchServices::invalidate();

    EXPECT_TRUE(ask(QStringLiteral("com.dmg")));   // only a disk image's copy
    EXPECT_TRUE(ask(QStringLiteral("com.gone")));  // only a copy in the Trash
    EXPECT_FALSE(ask(QStringLiteral("com.kept"))); // installed
    EXPECT_FALSE(ask(quoted));                     // the quotes are a value, not query text
    // No bundle has this identifier; it is just the beginning of the quoted one. The notice comes,
    // so a match needs the whole identifier.
    EXPECT_TRUE(ask(QStringLiteral("com.o'dd")));
    EXPECT_FALSE(ask(QString()));
}

} // namespace
} // namespace purgo
