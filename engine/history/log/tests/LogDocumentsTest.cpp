// Log documents, the date formatter, write providers and the log manager: the exact text of a
// removal log, entries in call order, the dates of documents in several time zones, files that
// are written whole and never replace another, and the manager's begin, end and delete.
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/log/tests/LogTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

using test::fixedMoment;
using test::MemoryLogDelegate;

// The macro and the literal join at compile time, so golden files are read from the source tree
// and the result does not depend on the working directory of the test run.
QString goldenPath(const char *name)
{
    return QStringLiteral(PURGO_SOURCE_DIR "/engine/history/log/tests/data/") + QString::fromUtf8(name);
}

class LogDocumentsTest : public test::LogFixture
{
protected:
    /// The one text the document wrote through a memory provider.
    QString writtenText(const std::shared_ptr<MemoryLogDelegate> &delegate)
    {
        // Documents write on queues of their own, so the provider may still be empty right after
        // save(); the wait has to come before texts() is read.
        flushLogs();
        const QStringList texts = delegate->provider->texts();
        EXPECT_EQ(texts.size(), 1);
        // EXPECT does not stop the function. With no text at all, value(0) gives an empty string
        // where at(0) would be out of range, and the caller's comparison then fails in the
        // ordinary way.
        return texts.value(0);
    }
};

// The last argument is an offset in seconds from the fixed moment, so entries given different
// offsets can be told apart by their dates. Members not set here keep their defaults, and callers
// add them afterwards where a case needs them.
LogConfigurator configurator(const QString &path, quint64 size, int second)
{
    LogConfigurator c;
    c.path = path;
    c.size = size;
    c.modificationDate = fixedMoment(second);
    return c;
}

TEST_F(LogDocumentsTest, RemovalLogTextIsExactlyTheGoldenFile)
{
    auto delegate = std::make_shared<MemoryLogDelegate>();
    const auto log = RemoveLog::initWithDelegate(delegate, fixedMoment());

    // Entries in an order other than the written one: the group writes "removed" before "moved
    // to trash", the entries their members in the format's order.
    log->inGroupWithId(QStringLiteral("com.example.app"), QStringLiteral("/Users/ann/.Trash/Prefs \"x\".plist"),
                       configurator(QStringLiteral("/Users/ann/Library/Preferences/Prefs \"x\".plist"), 0, 1));
    LogConfigurator removed = configurator(QStringLiteral("/Users/ann/Library/Caches/com.example.app"), 4096, 2);
    removed.context = QStringLiteral("main");
    log->inGroupWithId(QStringLiteral("com.example.app"), removed);
    // One name gathers what the writer has to escape or pass through: tab, line feed, backslash, a
    // control character and letters outside ASCII. The space after \x01 is needed: a hex escape
    // takes in every hex digit that follows it, so a digit or a letter from A to F there would
    // change the character.
    const QString odd = QStringLiteral("Tab\tNew\nLine\\ \x01 Ærø 東京.app");
    // The size is 2^64 - 1, the largest quint64. A detour through a signed integer or a double on
    // the way to the text would print another number and break the comparison.
    LogConfigurator moved = configurator(QStringLiteral("/Applications/") + odd, 18446744073709551615ULL, 3);
    moved.isDirectory = true;
    moved.bundleID = QStringLiteral("com.x");
    log->inGroupWithId(QStringLiteral("unknown"), QStringLiteral("/Users/ann/.Trash/") + odd, moved);
    CustomActionConfigurator dock;
    dock.type = QStringLiteral("dockState");
    dock.path = logFolder() + QStringLiteral("/DockBackups/2025-03-14 09.26.50 CET.plist");
    // logFolder() starts with the fixture's home, a temporary directory with a new name on each
    // run. Putting the fixed home in its place keeps the text equal to the golden file.
    dock.path->replace(home(), QStringLiteral("/Users/ann"));
    dock.bundleID = QStringLiteral("-");
    dock.modificationDate = fixedMoment(4);
    log->addCustomAction(dock);
    log->save();

    const QString text = writtenText(delegate);
    const QByteArray golden = test::readFile(goldenPath("golden-removal.log"));
    // An empty golden file would make the comparison below meaningless, so the test stops here.
    ASSERT_FALSE(golden.isEmpty());
    // The comparison is byte for byte in UTF-8, so indentation, member order and escapes all
    // count. A deliberate change of the format needs the golden file changed with it.
    EXPECT_EQ(text.toUtf8(), golden);
    // The text ends without a line feed, and so must the golden file: an editor that adds a final
    // newline on saving makes the comparison above fail.
    EXPECT_FALSE(text.endsWith(u'\n'));
}

// The delegate keeps writeEmpty false here, so the text is written only because a custom action
// counts as a change by itself. The group object stays empty but is still part of the expected
// text.
TEST_F(LogDocumentsTest, CustomActionAloneWritesAnEmptyChangesObject)
{
    auto delegate = std::make_shared<MemoryLogDelegate>();
    const auto log = RemoveLog::initWithDelegate(delegate, fixedMoment());
    CustomActionConfigurator startup;
    startup.type = QStringLiteral("startupProgram_user_login_disable");
    startup.path = QStringLiteral("/Applications/Sync Helper.app");
    startup.bundleID = QStringLiteral("-");
    startup.modificationDate = fixedMoment();
    log->addCustomAction(startup);
    log->save();
    EXPECT_EQ(writtenText(delegate).toUtf8(), test::readFile(goldenPath("golden-custom-only.log")));
}

TEST_F(LogDocumentsTest, EntriesOfOneGroupKeepTheirCallOrder)
{
    auto delegate = std::make_shared<MemoryLogDelegate>();
    const auto log = RemoveLog::initWithDelegate(delegate, fixedMoment());
    // The paths are /f0, /f1 and /f2, and size and date offset grow with them, so call order is
    // the only thing the position checks below depend on.
    for (int i = 0; i < 3; ++i)
        log->inGroupWithId(QStringLiteral("g"), configurator(QStringLiteral("/f%1").arg(i), quint64(i), i));
    // A moved entry without its place in the Trash still names its original path.
    log->inGroupWithId(QStringLiteral("g"), std::nullopt, configurator(QStringLiteral("/m"), 7, 0));
    log->save();
    const QString text = writtenText(delegate);
    // The writer escapes a slash as \/, so the search is for the quoted text \/f0 with its
    // backslash. Searching for plain /f0" would match too, but without proving that the path
    // starts there.
    const qsizetype f0 = text.indexOf(QStringLiteral("\"\\/f0\""));
    const qsizetype f1 = text.indexOf(QStringLiteral("\"\\/f1\""));
    const qsizetype f2 = text.indexOf(QStringLiteral("\"\\/f2\""));
    // indexOf gives -1 for a missing text. Because f0 must be above 0 and each later position
    // above the one before, this single condition also proves that all three were found.
    EXPECT_TRUE(f0 > 0 && f0 < f1 && f1 < f2) << text.toStdString();
    // Four calls named the group "g", yet its key appears once: later calls add to the existing
    // group and do not open a second one.
    EXPECT_EQ(text.count(QStringLiteral("\"g\": {")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("\"original path\": \"\\/m\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("path in trash")));
}

TEST_F(LogDocumentsTest, AnEntryForARootWithoutChangesIsDropped)
{
    // A plain document has no "changes": its file entries are dropped, custom actions are kept.
    auto delegate = std::make_shared<MemoryLogDelegate>();
    // With this set the delegate passes on whatever root it gets, so the text shows what the
    // document itself built and not a decision of the delegate.
    delegate->writeEmpty = true;
    // The document is made directly and not through RemoveLog::initWithDelegate, which is why its
    // root has no "changes" object to put the file entry in.
    const auto log = std::make_shared<WritableLog>(delegate);
    log->inGroupWithId(QStringLiteral("g"), configurator(QStringLiteral("/f"), 1, 0));
    CustomActionConfigurator action;
    action.type = QStringLiteral("dockState");
    log->addCustomAction(action);
    log->save();
    // Of the members left unset in the action only the date shows up, as an empty string; the path
    // and the bundle identifier are left out altogether. Nothing of "/f" or its group remains.
    EXPECT_EQ(writtenText(delegate), QStringLiteral("{\n"
                                                    "  \"custom_changes\": [\n"
                                                    "    {\n"
                                                    "      \"type\": \"dockState\",\n"
                                                    "      \"date_mod\": \"\"\n"
                                                    "    }\n"
                                                    "  ]\n"
                                                    "}"));
}

TEST_F(LogDocumentsTest, WhetherARootHasChanges)
{
    struct Row
    {
        const char *name;
        std::function<void(JObject &)> fill;
        bool expected;
    };
    // Presence of a key is not enough: empty containers and values of another kind count as no
    // change. A single group does count, even one without entries. The filled rows start from an
    // empty root and rely on objectForKey and arrayForKey to make the member that is not there
    // yet.
    const Row rows[] = {
        {"nothing", [](JObject &) {}, false},
        {"empty members",
         [](JObject &r) {
             r.setValue(std::make_shared<JObject>(), LogKeys::changes);
             r.setValue(std::make_shared<JArray>(), LogKeys::customChanges);
         },
         false},
        {"a group", [](JObject &r) { (void)r.objectForKey(LogKeys::changes)->objectForKey(QStringLiteral("g")); }, true},
        {"a custom change",
         [](JObject &r) { r.arrayForKey(LogKeys::customChanges)->addValue(std::make_shared<JObject>()); }, true},
        {"members of the wrong kind",
         [](JObject &r) {
             r.setValue(JTextValue::withText(QStringLiteral("x")), LogKeys::changes);
             r.setValue(JTextValue::withText(QStringLiteral("y")), LogKeys::customChanges);
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a root of its own, so members set by one row cannot influence the next.
        auto root = std::make_shared<JObject>();
        row.fill(*root);
        EXPECT_EQ(RemoveLog::isHasChangesRootObject(root), row.expected);
    }
    EXPECT_FALSE(RemoveLog::isHasChangesRootObject(nullptr));
}

TEST_F(LogDocumentsTest, ApplicationNameCarriesVersionAndBuild)
{
    struct Row
    {
        const char *name;
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        QString expected;
    };
    // The build is shown in brackets only when it says something new: 8.6 with 840 gives "Purgo
    // v8.6 (840)", while 8.6 with 8.6 gives just "Purgo v8.6". Without a version the name stands
    // alone.
    const Row rows[] = {
        {"build differs", QStringLiteral("8.6"), QStringLiteral("840"), QStringLiteral("Purgo v8.6 (840)")},
        {"build equals the version", QStringLiteral("8.6"), QStringLiteral("8.6"), QStringLiteral("Purgo v8.6")},
        {"no build", QStringLiteral("8.6"), std::nullopt, QStringLiteral("Purgo v8.6")},
        {"no version", std::nullopt, std::nullopt, QStringLiteral("Purgo")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // This also installs the main bundle anew. Rewriting the file alone would leave appName()
        // with the values of the row before.
        writeMainBundle(QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("Purgo"), row.shortVersion, row.build);
        EXPECT_EQ(RemoveLog::appName(), row.expected);
    }
}

TEST(LogDateFormatterTest, WritesTheZoneAsAGmtOffsetAndReadsTheSameMoment)
{
    struct Row
    {
        const char *zone;
        QDateTime moment;
        const char *text;
    };
    const QDateTime winter = fixedMoment();                                        // 14 March 2025
    const QDateTime summer = QDateTime(QDate(2025, 7, 1), QTime(23, 30, 5), Qt::UTC); // 1 July 2025
    // The offset is the one in force on that date: New York is already at -4 in mid March, so
    // 08:26:53 UTC becomes 04:26:53. Minutes appear only when they are not zero, as in Kolkata,
    // where adding 5:30 gives 13:56:53, and a zero offset is plain "GMT". Berlin in summer also
    // crosses midnight: 23:30:05 on 1 July becomes 01:30:05 on 2 July.
    const Row rows[] = {
        {"Europe/Berlin", winter, "2025-03-14 09:26:53 GMT+1"},
        {"Europe/Berlin", summer, "2025-07-02 01:30:05 GMT+2"},
        {"America/New_York", winter, "2025-03-14 04:26:53 GMT-4"},
        {"Asia/Kolkata", winter, "2025-03-14 13:56:53 GMT+5:30"},
        {"UTC", winter, "2025-03-14 08:26:53 GMT"},
        {"America/St_Johns", summer, "2025-07-01 21:00:05 GMT-2:30"},
        {"Pacific/Chatham", winter, "2025-03-14 22:11:53 GMT+13:45"},
    };
    // One formatter serves all rows and is made before any zone is set, so it must look up the
    // zone at the time of the call; one remembered from construction would fail here.
    const LogDateFormatter formatter;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.zone);
        // Scoped zones must end in reverse order. The inner one made below puts this row's zone
        // back, and then this one restores what the process had before the row.
        const test::ScopedTimeZone zone(row.zone);
        const QString text = formatter.stringFromDate(row.moment);
        EXPECT_EQ(text, QString::fromUtf8(row.text));
        EXPECT_EQ(formatter.dateFromString(text), row.moment);
        // The text reads back as the same moment in any other zone too.
        const test::ScopedTimeZone elsewhere("Asia/Tokyo");
        EXPECT_EQ(formatter.dateFromString(text), row.moment);
    }
}

TEST(LogDateFormatterTest, RefusesTextsOfAnotherForm)
{
    const LogDateFormatter formatter;
    // Each text breaks the form in one place: no zone, a zone abbreviation, dots in the time, a
    // day or hour that does not exist, an offset with no digits, three digits, one minute digit or
    // too many hours, and a stray character at the start or end. Refusal is an invalid date, not a
    // guess at the nearest one.
    for (const char *text : {"", "2025-03-14 09:26:53", "2025-03-14 09:26:53 CET", "2025-03-14 09:26:53 EDT",
                             "2025-03-14 09.26.53 GMT+1", "2025-02-30 09:26:53 GMT", "2025-03-14 24:00:00 GMT",
                             "2025-03-14 09:26:53 GMT+", "2025-03-14 09:26:53 GMT+123", "2025-03-14 09:26:53 GMT+1:5",
                             "2025-03-14 09:26:53 GMT+19", "x025-03-14 09:26:53 GMT", "2025-03-14 09:26:53 GMT+1 "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(formatter.dateFromString(QString::fromUtf8(text)).isValid());
    }
    // Reading accepts more than writing produces: a padded hour, and minutes with or without the
    // colon. Both texts give 14:56:53 - 6:30 = 08:26:53 UTC.
    EXPECT_EQ(formatter.dateFromString(u"2025-03-14 14:56:53 GMT+06:30"), fixedMoment());
    EXPECT_EQ(formatter.dateFromString(u"2025-03-14 14:56:53 GMT+0630"), fixedMoment());
    // An invalid date has no text. The formatter returns an empty string for it, while
    // Log::stringWithDate returns no value, so callers can leave the member out.
    EXPECT_TRUE(formatter.stringFromDate(QDateTime()).isEmpty());
    EXPECT_EQ(Log::stringWithDate(QDateTime()), std::nullopt);
}

TEST_F(LogDocumentsTest, FileNamesUseDotsAndTheDateMemberColonsForTheSameMoment)
{
    // The shared factory writes real files, and they land in the fixture's log folder because
    // SetUp points home into the temporary tree.
    const auto factory = QOLog::shared()->factory();
    const auto log = RemoveLog::initWithDelegate(factory, fixedMoment());
    // The members are filled by position, so a change of their order in the struct has to be
    // repeated here and in the other tests that do this.
    log->addCustomAction(CustomActionConfigurator{std::nullopt, QStringLiteral("dockState"), std::nullopt,
                                                  QStringLiteral("-"), fixedMoment(), std::nullopt});
    log->save();
    flushLogs();
    const QStringList files = logFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("2025-03-14 09.26.53 "))) << files.first().toStdString();
    EXPECT_EQ(files.first(), QOLogFactory::fileNameOfLogCreatedOnDate(fixedMoment()));
    EXPECT_TRUE(readLog(files.first()).contains("\"date\": \"2025-03-14 09:26:53 GMT+1\""));
}

TEST_F(LogDocumentsTest, TwoLogsOfOneSecondGetTwoFiles)
{
    const auto factory = QOLog::shared()->factory();
    for (const char *type : {"first", "second", "third"}) {
        const auto log = RemoveLog::initWithDelegate(factory, fixedMoment());
        log->addCustomAction(CustomActionConfigurator{std::nullopt, QString::fromUtf8(type), std::nullopt,
                                                      QStringLiteral("-"), fixedMoment(), std::nullopt});
        log->save();
    }
    flushLogs();
    // Each document writes on its own queue, so which one takes which name is open; none is lost.
    const QString name = QOLogFactory::fileNameOfLogCreatedOnDate(fixedMoment());
    // The four characters of ".log" come off so that the number goes before the extension, giving
    // "name 2.log" and not "name.log 2".
    const QString stem = name.chopped(4);
    QStringList expected{name, stem + QStringLiteral(" 2.log"), stem + QStringLiteral(" 3.log")};
    // logFiles() is sorted, so this list has to be as well. A space sorts before a dot, which puts
    // the two numbered files ahead of the plain one.
    expected.sort();
    ASSERT_EQ(logFiles(), expected);
    QStringList types;
    for (const QString &file : expected) {
        const QByteArray text = readLog(file);
        for (const char *type : {"first", "second", "third"}) {
            if (text.contains(QByteArray("\"type\": \"") + type + '"'))
                types << QString::fromUtf8(type);
        }
    }
    types.sort();
    // Sorting removes the open order between queues. A lost document would leave its type out, and
    // one written twice would list it twice.
    EXPECT_EQ(types, (QStringList{"first", "second", "third"}));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(logFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(LogDocumentsTest, AtomicWritesNeverShowAPartialOrReplacedFile)
{
    const QString path = logFolder() + QStringLiteral("/watched.log");
    // writeNewFile does not make folders, as the last check of this test shows, so the log folder
    // has to exist first.
    QDir().mkpath(logFolder());
    // 4 MiB takes long enough to write that a file filled in place would give the reader a chance
    // to see it half done.
    const QByteArray big(4 * 1024 * 1024, 'x');
    std::atomic<bool> stop = false;
    std::atomic<int> partial = 0;
    std::thread reader([&] {
        while (!stop) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const qint64 size = f.size();
                // Any size but the full one counts. That covers a half-written file and also a
                // replaced one, since the second content has only five bytes.
                if (size != big.size())
                    ++partial;
            }
        }
    });
    const auto first = AtomicWriteToFileProvider::writeNewFile(path, big);
    const auto second = AtomicWriteToFileProvider::writeNewFile(path, "other");
    // The reader is stopped and joined before the first ASSERT. A failed ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the whole process.
    stop = true;
    reader.join();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, path);
    EXPECT_EQ(*second, logFolder() + QStringLiteral("/watched 2.log"));
    EXPECT_EQ(partial.load(), 0);
    EXPECT_EQ(test::readFile(path), big);

    // An unwritable destination is reported, not thrown.
    EXPECT_FALSE(AtomicWriteToFileProvider::writeNewFile(m_dir.path() + QStringLiteral("/missing/x.log"), "x"));
}

TEST_F(LogDocumentsTest, NoFolderOrNameMeansNothingIsWritten)
{
    // Folder and name can be changed between calls, so one provider goes through no folder, folder
    // without name, and both.
    class Delegate final : public WriteToFileProviderDelegate
    {
    public:
        std::optional<QString> logFolderPathForWriteProvider(const WriteToFileProvider &) override { return folder; }
        std::optional<QString> logFileNameForObject(const JValuePtr &, const Log &, const WriteToFileProvider &) override
        {
            return name;
        }
        std::optional<QString> folder;
        std::optional<QString> name;
    };
    auto delegate = std::make_shared<Delegate>();
    AtomicWriteToFileProvider provider(delegate);
    const Log log;
    int calls = 0;
    const auto count = [&calls](const WriteCommand &) { ++calls; };
    provider.provideWriteCommandForObject(nullptr, log, count);
    // Neither of these two nested folders exists. The file read at the end shows that the provider
    // makes them once it has both folder and name.
    delegate->folder = logFolder() + QStringLiteral("/deep/er");
    provider.provideWriteCommandForObject(nullptr, log, count);
    // The completion is not called at all when either part is missing, so a document is never
    // handed a command that leads nowhere.
    EXPECT_EQ(calls, 0);
    delegate->name = QStringLiteral("a.log");
    // The file is read without flushing any queue: a provider called directly has written by the
    // time the call returns.
    provider.provideWriteCommandForObject(nullptr, log, [](const WriteCommand &write) { write(u"{}"); });
    EXPECT_EQ(test::readFile(logFolder() + QStringLiteral("/deep/er/a.log")), QByteArray("{}"));
}

TEST_F(LogDocumentsTest, ManagerSavesTheCurrentLogAtEndAndAtTheNextBegin)
{
    class CountingFactory final : public WritableLogFactory
    {
    public:
        WritableLogPtr createEmptyLog() override
        {
            // All logs share one delegate and so one memory provider, which gathers the texts of
            // every log this factory made. The custom action is needed too, since the delegate
            // writes nothing for a root without changes.
            auto log = RemoveLog::initWithDelegate(delegate, fixedMoment());
            log->addCustomAction(CustomActionConfigurator{std::nullopt, QStringLiteral("n%1").arg(++made), std::nullopt,
                                                          std::nullopt, fixedMoment(), std::nullopt});
            return log;
        }
        std::shared_ptr<MemoryLogDelegate> delegate = std::make_shared<MemoryLogDelegate>();
        int made = 0;
    };
    LogManager &manager = LogManager::shared();
    // The manager is shared by the whole process, so its factory is kept here and put back at the
    // end for the tests that follow.
    const WritableLogFactoryPtr previous = manager.factory();
    auto factory = std::make_shared<CountingFactory>();
    manager.setLogFactory(factory);

    manager.endLog(); // nothing current: nothing happens
    manager.beginLog();
    ASSERT_NE(manager.currentLog(), nullptr);
    manager.beginLog(); // saves the first, starts the second
    manager.deleteLog(); // the second is dropped unsaved
    EXPECT_EQ(manager.currentLog(), nullptr);
    manager.beginLog();
    manager.endLog(); // saves the third
    EXPECT_EQ(manager.currentLog(), nullptr);
    flushLogs();
    // Each document writes on its own queue: the two texts may come in either order.
    QStringList texts = factory->delegate->provider->texts();
    ASSERT_EQ(texts.size(), 2);
    // The texts differ first in the number of their action, so sorting puts n1 before n3. Two
    // texts holding n1 and n3 also prove that the deleted n2 was not written.
    texts.sort();
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("\"n1\"")));
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("\"n3\"")));

    // Without a factory beginLog() leaves no current log, which callers of currentLog() have to
    // expect.
    manager.setLogFactory(nullptr);
    manager.beginLog();
    EXPECT_EQ(manager.currentLog(), nullptr);
    manager.setLogFactory(previous);
}

} // namespace
} // namespace purgo
