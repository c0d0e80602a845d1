#include "platform/SessionLoginItemsFile.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace purgo::platform;

namespace {

class SessionLoginItemsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/root";
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        SystemRoot::set(m_root, m_home);
    }
    void TearDown() override { SystemRoot::reset(); }

    QString listPath() const { return m_home + "/Library/Preferences/com.apple.loginitems.plist"; }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace

TEST_F(SessionLoginItemsFileTest, AppendedItemsReadBackInOrderWithLogicalPathsOnDisk)
{
    const SessionLoginItemsFile list;
    EXPECT_EQ(list.path(), listPath());
    ASSERT_TRUE(list.read().ok()) << "a missing list is an empty list";
    EXPECT_TRUE(list.read()->isEmpty());

    QStringList names = purgo::test::hostileNames();
    for (const QString &name : names)
        ASSERT_TRUE(list.append(m_root + "/Applications/" + name + ".app", name).ok()) << name.toStdString();

    const auto items = list.read();
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(items->at(i).name, std::optional<QString>(names.at(i)));
        EXPECT_EQ(items->at(i).path, std::optional<QString>(m_root + "/Applications/" + names.at(i) + ".app"));
    }
    // The file holds the paths as the system writes them, without our root.
    const auto onDisk = PropertyList::readDictionaryFile(listPath());
    ASSERT_TRUE(onDisk.ok());
    const QVariantList stored = onDisk->value("SessionItems").toMap().value("CustomListItems").toList();
    ASSERT_EQ(stored.size(), names.size());
    EXPECT_EQ(stored.first().toMap().value("Path").toString(), "/Applications/" + names.first() + ".app");
}

TEST_F(SessionLoginItemsFileTest, RemovingKeepsTheOtherItemsAndTheirUnknownKeys)
{
    const QByteArray alias("\x00\x01alias record\xff", 15);
    const QVariantMap root{
        {"SessionItems",
         QVariantMap{{"Controller", "CustomListItems"},
                     {"CustomListItems",
                      QVariantList{QVariantMap{{"Name", "Flux"}, {"Alias", alias}},
                                   QVariantMap{{"Name", "Mail"}, {"Path", "/Applications/Mail.app"}},
                                   QVariantMap{{"Name", "Mail"}, {"Path", "/Applications/Other/Mail.app"}},
                                   QVariant("not an item")}}}},
        {"Other", 7}};
    ASSERT_TRUE(PropertyList::writeFile(listPath(), root, PropertyList::Format::Binary).ok());

    const SessionLoginItemsFile list;
    const auto removed = list.removeFirst([](const SessionLoginItemEntry &e) { return e.name == "Mail"; });
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    const auto none = list.removeFirst([](const SessionLoginItemEntry &e) { return e.name == "Absent"; });
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);

    const QVariantMap after = PropertyList::readDictionaryFile(listPath()).value();
    EXPECT_EQ(after.value("Other"), QVariant(qint64(7)));
    const QVariantMap session = after.value("SessionItems").toMap();
    EXPECT_EQ(session.value("Controller"), "CustomListItems");
    const QVariantList items = session.value("CustomListItems").toList();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).toMap().value("Alias").toByteArray(), alias);
    EXPECT_EQ(items.at(1).toMap().value("Path"), "/Applications/Other/Mail.app") << "only the first match goes";
    EXPECT_EQ(items.at(2), QVariant("not an item"));

    const auto read = list.read();
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->size(), 2) << "entries that are no dictionary are not items";
    EXPECT_EQ(read->at(0).path, std::nullopt) << "an alias-only item has no path";
}

TEST_F(SessionLoginItemsFileTest, AListThatCannotBeReadIsNeverOverwritten)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    const QByteArray wrongShape = PropertyList::write(QVariantMap{{"SessionItems", "text"}}, PropertyList::Format::Xml).value();
    const QByteArray wrongItems =
        PropertyList::write(QVariantMap{{"SessionItems", QVariantMap{{"CustomListItems", 3}}}}, PropertyList::Format::Xml).value();
    const Row rows[] = {{"not a property list", "garbage \x01\x02"},
                        {"truncated binary", QByteArray("bplist00\xd1\x01\x02", 11)},
                        {"an array at the top", "<plist version=\"1.0\"><array/></plist>"},
                        {"session items not a dictionary", wrongShape},
                        {"items not an array", wrongItems}};
    const SessionLoginItemsFile list;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        purgo::test::writeFile(listPath(), row.bytes);
        EXPECT_FALSE(list.read().ok());
        EXPECT_FALSE(list.append(m_root + "/Applications/A.app", "A").ok());
        EXPECT_FALSE(list.removeFirst([](const SessionLoginItemEntry &) { return true; }).ok());
        EXPECT_EQ(purgo::test::readFile(listPath()), row.bytes);
    }
}

TEST_F(SessionLoginItemsFileTest, TwoProcessesAppendingAtOnceLoseNothing)
{
    const SessionLoginItemsFile list;
    constexpr int itemsEach = 30;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < itemsEach; ++i)
            ok = list.append(m_root + QStringLiteral("/Applications/child-%1.app").arg(i), QStringLiteral("child-%1").arg(i)).ok() && ok;
        ::_exit(ok ? 0 : 1);
    }
    for (int i = 0; i < itemsEach; ++i)
        EXPECT_TRUE(list.append(m_root + QStringLiteral("/Applications/parent-%1.app").arg(i), QStringLiteral("parent-%1").arg(i)).ok());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto items = list.read();
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items->size(), 2 * itemsEach);
    QStringList names;
    for (const auto &item : *items)
        names.append(item.name.value_or(QString()));
    for (int i = 0; i < itemsEach; ++i) {
        EXPECT_TRUE(names.contains(QStringLiteral("child-%1").arg(i)));
        EXPECT_TRUE(names.contains(QStringLiteral("parent-%1").arg(i)));
    }
}

TEST_F(SessionLoginItemsFileTest, ReadsTheRealSampleInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    const SessionLoginItemsFile list(purgo::test::samplesDir() + "/login-items/osquery-test_binary.com.apple.loginitems.plist");
    const auto items = list.read();
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->at(0).name, std::optional<QString>("Flux"));
    EXPECT_EQ(items->at(1).name, std::optional<QString>("iTunesHelper"));
    EXPECT_EQ(items->at(0).path, std::nullopt) << "alias records cannot be resolved here";
    EXPECT_EQ(items->at(1).path, std::nullopt);
}
