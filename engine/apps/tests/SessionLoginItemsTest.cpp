/*
 * Tests reading, adding and removing session login items in a property list below a temporary home
 * folder. SessionLoginItems keeps records in memory that change when they are refreshed from the
 * file, so many checks look at both the records and the file. Tests write the list directly or
 * through addRecord, then compare records by URL and name. The last test removes and adds items in
 * generated lists and expects each item back at its old place with its keys.
 */
#include "engine/apps/SessionLoginItems.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

using namespace purgo;

namespace {

class SessionLoginItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/root";
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_root, m_home);
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    // The list's place under the temporary home folder. Objects made without a path use it once
    // SetUp has set the root.
    QString listPath() const { return m_home + "/Library/Preferences/com.apple.loginitems.plist"; }

    /// An application with an icon in its resources.
    QString makeApp(const QString &name)
    {
        const QString app = m_root + "/Applications/" + name + ".app";
        test::writeFile(app + "/Contents/Info.plist",
                        platform::PropertyList::write(QVariantMap{{"CFBundleIconFile", "AppIcon"}}, platform::PropertyList::Format::Xml).value());
        QDir().mkpath(app + "/Contents/Resources");
        // The picture is 64 pixels wide while a record is expected to carry 32, so the size check
        // in the reading test shows that the icon was scaled.
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        EXPECT_TRUE(icon.save(app + "/Contents/Resources/AppIcon.png"));
        return app;
    }

    // Wraps the entries in the two dictionary levels of the real list: SessionItems, then
    // CustomListItems.
    void writeList(const QVariantList &items)
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(listPath(), QVariantMap{{"SessionItems", QVariantMap{{"CustomListItems", items}}}},
                                                      platform::PropertyList::Format::Binary)
                        .ok());
    }

    // An empty path gives an empty URL, as in a record whose file cannot be found. The icon stays
    // empty because comparison ignores it.
    static SessionLoginItemRecord record(const QString &path, const std::optional<QString> &name)
    {
        return SessionLoginItemRecord{path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path), name, QImage()};
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace

TEST_F(SessionLoginItemsTest, RecordsEqualByUrlAndNameOnly)
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    struct Row
    {
        const char *name;
        SessionLoginItemRecord a;
        SessionLoginItemRecord b;
        bool equal;
    };
    // A missing name and an empty name differ, as the last row shows. Likewise a missing URL
    // matches just another missing URL.
    const Row rows[] = {
        {"same url and name", record("/A.app", "A"), record("/A.app", "A"), true},
        {"icons do not count", record("/A.app", "A"), SessionLoginItemRecord{QUrl::fromLocalFile("/A.app"), "A", icon}, true},
        {"both without url", record("", "Gone"), record("", "Gone"), true},
        {"one without url", record("", "A"), record("/A.app", "A"), false},
        {"other name", record("/A.app", "A"), record("/A.app", "B"), false},
        {"both without name", record("/A.app", std::nullopt), record("/A.app", std::nullopt), true},
        {"one without name", record("/A.app", std::nullopt), record("/A.app", ""), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.isEqualToRecord(row.b), row.equal);
        // Asked the other way round too, since a comparison that looks at one side's missing URL
        // or name could answer differently.
        EXPECT_EQ(row.b.isEqualToRecord(row.a), row.equal);
    }
}

TEST_F(SessionLoginItemsTest, ReadsRecordsWithResolvedUrlsAndIcons)
{
    const QString mail = makeApp("Mail Sorter");
    // Three kinds of entry: a path that exists under the temporary root, a path without a file,
    // and an entry with no path. Each must still give a record, so a missing file does not hide
    // the item from the list.
    writeList({QVariantMap{{"Name", "Mail Sorter"}, {"Path", "/Applications/Mail Sorter.app"}},
               QVariantMap{{"Name", "Gone"}, {"Path", "/Applications/Gone.app"}},
               QVariantMap{{"Name", "Alias only"}, {"Alias", QByteArray("\x01\x02", 2)}}});
    SessionLoginItems items;
    QList<SessionLoginItemRecord> seen;
    items.enumerateItems([&](const SessionLoginItemRecord &r) { seen.append(r); });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(0).url, QUrl::fromLocalFile(mail));
    EXPECT_EQ(seen.at(0).icon.size(), QSize(32, 32));
    EXPECT_EQ(seen.at(1).url, QUrl()) << "a deleted file cannot be resolved";
    EXPECT_EQ(seen.at(1).displayName, std::optional<QString>("Gone"));
    EXPECT_TRUE(seen.at(2).url.isEmpty());
    EXPECT_EQ(items.items().size(), 3);

    // The deleted item is found by its name alone against a record without URL.
    EXPECT_TRUE(items.hasRecord(record("", "Gone")));
    // The stored record has no URL, so a record that gives one differs even though the name and
    // the original path agree.
    EXPECT_FALSE(items.hasRecord(record(m_root + "/Applications/Gone.app", "Gone")));

    // Visiting stops at the first false.
    int visited = 0;
    // The first visit gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so the third
    // entry is not reached.
    items.enumerateSessionLoginItems([&](const platform::SessionLoginItemsFile &, const platform::SessionLoginItemEntry &) {
        return ++visited < 2;
    });
    EXPECT_EQ(visited, 2);
}

TEST_F(SessionLoginItemsTest, AddRemoveAndRefresh)
{
    const QString notes = makeApp("Notes");
    SessionLoginItems items;
    items.updateLoginItemRecords();
    EXPECT_TRUE(items.items().isEmpty());

    const SessionLoginItemRecord added = record(notes, "Notes");
    ASSERT_TRUE(items.addRecord(added));
    EXPECT_FALSE(items.hasRecord(added, false)) << "adding does not refresh the stored records";
    EXPECT_TRUE(items.hasRecord(added)) << "asking with a refresh finds it";
    EXPECT_FALSE(items.addRecord(record("", "Nothing"))) << "no file to add";

    // Starts with a value other than the expected result, so the later check shows that
    // removeRecord wrote the status.
    int status = 99;
    EXPECT_TRUE(items.removeRecord(record(m_root + "/Applications/Other.app", "Other"), &status))
        << "nothing left to remove";
    EXPECT_EQ(items.items().size(), 1) << "refreshed";

    EXPECT_TRUE(items.removeRecord(added, &status));
    EXPECT_EQ(status, SessionLoginItems::NoError);
    EXPECT_TRUE(items.items().isEmpty());
    // Reads the file itself, because empty records alone would not prove that the entry left the
    // list.
    EXPECT_TRUE(platform::SessionLoginItemsFile().read()->isEmpty());
}

TEST_F(SessionLoginItemsTest, AListThatCannotBeChangedAnswersFalseWithAStatus)
{
    const QString notes = makeApp("Notes");
    SessionLoginItems items;
    ASSERT_TRUE(items.addRecord(record(notes, "Notes")));
    items.updateLoginItemRecords();

    // The lock beside the list cannot be taken: nothing can be written.
    const QString lock = m_home + "/Library/Preferences/.com.apple.loginitems.plist.lock";
    // A file at this path would keep mkpath from creating a folder there. The folder then stands
    // where the lock file has to be opened.
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock));
    int status = 0;
    EXPECT_FALSE(items.removeRecord(record(notes, "Notes"), &status));
    // The list was readable here but could not be changed, which has a different status from a
    // list that cannot be read at all, tested below.
    EXPECT_EQ(status, SessionLoginItems::RemoveFailedError);
    EXPECT_EQ(items.items().size(), 1) << "the records keep their state";
    EXPECT_FALSE(items.addRecord(record(notes, "Notes")));
    // The folder has to go first, or the next failure could come from the lock instead of the
    // damaged list.
    QDir(lock).removeRecursively();

    // The list cannot be read.
    test::writeFile(listPath(), "damaged");
    status = 0;
    EXPECT_FALSE(items.removeRecord(record(notes, "Notes"), &status));
    EXPECT_EQ(status, SessionLoginItems::ListUnavailableError);
    // A list that cannot be understood is left byte for byte as it was, not replaced by a new one.
    EXPECT_EQ(test::readFile(listPath()), "damaged");
    // A refresh from an unreadable list empties the records instead of keeping the old ones.
    items.updateLoginItemRecords();
    EXPECT_TRUE(items.items().isEmpty());
}

TEST_F(SessionLoginItemsTest, RealListInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    // With a path given to the constructor, the list is read where it lies and the one in the home
    // folder plays no part.
    SessionLoginItems items(test::samplesDir() + "/login-items/osquery-test_binary.com.apple.loginitems.plist");
    QStringList names;
    items.updateLoginItemsAndEnumerate([&](const SessionLoginItemRecord &r) {
        EXPECT_TRUE(r.url.isEmpty());
        names.append(r.displayName.value_or(QString()));
    });
    EXPECT_EQ(names, (QStringList{"Flux", "iTunesHelper"}));
    // No item of this list has a URL, so the name decides. False leaves out the refresh and uses
    // the records loaded by the enumeration above.
    EXPECT_TRUE(items.hasRecord(record("", "Flux"), false));
}

TEST_F(SessionLoginItemsTest, OffAndOnAgainPutsAnItemBackAtItsPlace)
{
    // Lists of several sizes, each item with keys of its own, in a file another program wrote
    // (here: as XML, which this program never writes): switching one item off and on again gives
    // the very same file; a change made meanwhile stays, and the item still goes back at its place.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        // Seeding with the loop number makes each list repeatable, and the trace names the seed of
        // a failing one.
        QRandomGenerator random(seed);
        // Gives 1 to 7 items, so the list with a single item, which is empty after the removal,
        // can occur too.
        const int count = 1 + int(random.bounded(7));
        QVariantList entries;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString app = makeApp(QStringLiteral("App %1-%2").arg(seed).arg(i));
            paths.append(app);
            QVariantMap entry{{"Name", QStringLiteral("App %1-%2").arg(seed).arg(i)}, {"Path", app}};
            // The optional keys vary from item to item. The alias has 0 to 39 bytes of a letter
            // chosen by index, so non-empty aliases of two items differ.
            if (random.bounded(2))
                entry.insert("Alias", QByteArray(int(random.bounded(40)), char('a' + i)));
            if (random.bounded(2))
                entry.insert("CustomItemProperties", QVariantMap{{"com.apple.LSSharedFileList.Hidden", bool(random.bounded(2))}});
            entries.append(entry);
        }
        QFile::remove(listPath());
        ASSERT_TRUE(platform::PropertyList::writeFile(listPath(), QVariantMap{{"SessionItems", QVariantMap{{"CustomListItems", entries}}}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        const QByteArray original = test::readFile(listPath());
        // Picks an index from 0 to count - 1, so first and last places are possible. About one
        // list in three is also changed in between.
        const int switched = int(random.bounded(count));
        const bool changedMeanwhile = random.bounded(3) == 0;

        SessionLoginItems items;
        items.updateLoginItemRecords();
        // A copy, because the removal refreshes the records and the item is no longer among them
        // when it is added again.
        SessionLoginItemRecord target;
        for (const SessionLoginItemRecord &candidate : items.items())
            if (candidate.url.toLocalFile() == paths.at(switched))
                target = candidate;
        ASSERT_TRUE(target.url.isValid());
        int status = 99;
        ASSERT_TRUE(items.removeRecord(target, &status));
        ASSERT_EQ(status, SessionLoginItems::NoError);
        // Written through a separate file object, so the change reaches the list without going
        // through items, between the removal and the adding.
        if (changedMeanwhile)
            ASSERT_TRUE(platform::SessionLoginItemsFile().append(makeApp(QStringLiteral("Late %1").arg(seed)), QStringLiteral("Late")).ok());
        ASSERT_TRUE(items.addRecord(target));

        const auto now = platform::SessionLoginItemsFile().read();
        ASSERT_TRUE(now.ok());
        ASSERT_EQ(now->size(), count + (changedMeanwhile ? 1 : 0));
        // The late item was appended at the end and must not shift the place. With one item, the
        // list holds just Late after the change; the returning item goes to index 0 and Late moves
        // to index 1.
        EXPECT_EQ(now->at(switched).path, std::optional<QString>(paths.at(switched))) << "back at its place";
        // The raw dictionaries are compared, since the optional keys such as Alias must survive as
        // well as name and path.
        const QVariantList back = platform::PropertyList::readDictionaryFile(listPath())->value("SessionItems").toMap().value("CustomListItems").toList();
        EXPECT_EQ(back.at(switched).toMap(), entries.at(switched).toMap()) << "with every key it had";
        if (!changedMeanwhile)
            EXPECT_EQ(test::readFile(listPath()), original) << "the very same file";
        else
            EXPECT_EQ(now->last().name, std::optional<QString>(QStringLiteral("Late")));
    }
}
