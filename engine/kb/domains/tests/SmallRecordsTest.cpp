/*
 * Checks a record collector that renders to JSON, an item that ties a bundle to an identifier, a
 * path list with whole and prefix matching, and a sub ID lookup that remembers an earlier answer.
 * The four tests do not depend on one another. For the collector, Record supplies the key and the
 * JSON of one entry, and Wrapper receives the finished array and decides the shape of the
 * document. The sub ID test builds its bundles and its defaults file in a temporary directory.
 */
#include "engine/kb/domains/BundleSubIDManager.h"
#include "engine/kb/domains/JSONDataCollector.h"
#include "engine/kb/domains/MutableSystemSkipList.h"
#include "engine/kb/domains/SeparatedBundleItem.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// A record needs no base class: the collector is a template that uses sourceKey() to recognise a
// repeat and toJSON() for the output.
struct Record
{
    QString key;
    int value;
    QString sourceKey() const { return key; }
    QJsonObject toJSON() const { return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}; }
};

struct Wrapper final : JSONDataBuildDelegate
{
    bool emptyGivesNothing = true;
    // std::nullopt means "no document", and the collector passes that on as an empty optional.
    // With emptyGivesNothing off, no records still give a document, {"apps":[]}.
    std::optional<QJsonValue> buildJSON(const QJsonArray &records) override
    {
        if (records.isEmpty() && emptyGivesNothing)
            return std::nullopt;
        return QJsonObject{{QStringLiteral("apps"), records}};
    }
};

} // namespace

TEST(JSONDataCollectorTest, OneRecordPerSourceKey)
{
    JSONDataCollector<Record> collector;
    Wrapper wrapper;
    EXPECT_FALSE(collector.hasData());
    EXPECT_FALSE(collector.buildJSON(wrapper).has_value()) << "the delegate gives nothing for no records";

    collector.addData({QStringLiteral("a"), 1});
    collector.addData({QStringLiteral("a"), 2});
    collector.addData({QStringLiteral("b"), 3});
    const auto json = collector.buildJSON(wrapper);
    ASSERT_TRUE(json.has_value());
    EXPECT_FALSE(json->contains('\n')) << "compact";
    const QJsonArray apps = QJsonDocument::fromJson(*json).object().value(QStringLiteral("apps")).toArray();
    ASSERT_EQ(apps.size(), 2);
    // The entry is looked up by its key, so the test does not depend on the order in which the
    // collector returns its records.
    for (const auto &app : apps) {
        if (app.toObject().value(QStringLiteral("key")).toString() == QLatin1String("a")) {
            EXPECT_EQ(app.toObject().value(QStringLiteral("value")).toInt(), 2) << "the second record replaced the first";
        }
    }
    collector.clearData();
    EXPECT_FALSE(collector.hasData());
    wrapper.emptyGivesNothing = false;
    EXPECT_EQ(collector.buildJSON(wrapper), QByteArray(R"({"apps":[]})"));
}

TEST(SeparatedBundleItemTest, HoldsItsBundleAndIdentifier)
{
    const auto id = DomainBundleIdentifier::make(QStringLiteral("com.example.editor"));
    // Both items are built without a bundle, so the constructor has to accept a null one and still
    // hand back the identifier.
    const SeparatedBundleItem first(nullptr, id);
    const SeparatedBundleItem second(nullptr, id);
    EXPECT_EQ(first.domainIdentifier(), id);
    EXPECT_NE(&first, &second);
}

TEST(MutableSystemSkipListTest, CompleteAndPrefixMatches)
{
    // A list made for a home folder is already filled with paths below it, before addPath() is
    // called.
    MutableSystemSkipList list(QStringLiteral("/Users/me"));
    EXPECT_TRUE(list.contains(QStringLiteral("/Users/me/Library/Calendars/x.ics"), false));
    EXPECT_TRUE(list.contains(QStringLiteral("/Users/me/Library/Daemon Containers"), true));

    list.addPath(QStringLiteral("/Library/Data"));
    // With true only the entry itself matches; with false paths below it match as well. Matching
    // ends at a path separator, so "/Library/Data" covers "/Library/Data/sub" but not
    // "/Library/DataMore".
    EXPECT_TRUE(list.contains(QStringLiteral("/Library/Data"), true));
    EXPECT_FALSE(list.contains(QStringLiteral("/Library/Data/sub"), true));
    EXPECT_TRUE(list.contains(QStringLiteral("/Library/Data/sub"), false));
    EXPECT_FALSE(list.contains(QStringLiteral("/Library/DataMore"), false));

    // Clears the entries that came with the constructor as well as the added one.
    list.clearContent();
    EXPECT_FALSE(list.contains(QStringLiteral("/Users/me/Library/Calendars/x.ics"), false));
    EXPECT_FALSE(list.contains(QStringLiteral("/Library/Data"), true));
}

TEST(BundleSubIDManagerTest, ReadOrRemember)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UserDefaultsPlistStorage storage(platform::UserDefaults::atPath(dir.path() + QStringLiteral("/defaults.plist")));
    // Writes the smallest bundle the lookup can read; Info.plist must be in place before atPath()
    // opens the bundle. EXPECT is used because the ASSERT macros return without a value and cannot
    // stand in a lambda that returns one.
    const auto makeBundle = [&](const QString &name, const QVariantMap &info) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return platform::Bundle::atPath(path);
    };
    const auto nonEmpty = [](const QString &value) { return !value.isEmpty(); };
    const QString key = BundleSubIDManager::key;

    // The order of the lookups matters. None.app is asked first, while storage is empty, and gives
    // nothing; With.app then leaves "mas" in storage; the same None.app now gives "mas", which can
    // only be the remembered value.
    const auto none = makeBundle(QStringLiteral("None.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("x")}});
    EXPECT_FALSE(BundleSubIDManager::readOrRemember(none.get(), key, storage, key, nonEmpty).has_value());

    const auto with = makeBundle(QStringLiteral("With.app"), {{key, QStringLiteral("mas")}});
    EXPECT_EQ(BundleSubIDManager::readOrRemember(with.get(), key, storage, key, nonEmpty), QStringLiteral("mas"));
    EXPECT_EQ(BundleSubIDManager::readOrRemember(none.get(), key, storage, key, nonEmpty), QStringLiteral("mas"))
        << "a later build without the key still knows it";
    // The key is present here but its value fails nonEmpty, so the lookup treats it like a missing
    // key and falls back to the remembered "mas".
    const auto empty = makeBundle(QStringLiteral("Empty.app"), {{key, QString()}});
    EXPECT_EQ(BundleSubIDManager::readOrRemember(empty.get(), key, storage, key, nonEmpty), QStringLiteral("mas"))
        << "an empty bundle value is ignored";

    // Set through a static call, so the value belongs to no object and outlives this test within
    // the process; both getters return it.
    BundleSubIDManager::setSubId(QStringLiteral("test"));
    EXPECT_EQ(BundleSubIDManager::subIdForNewsUsage(), QStringLiteral("test"));
    EXPECT_EQ(BundleSubIDManager::subIdForUserDisplay(), QStringLiteral("test"));
}
