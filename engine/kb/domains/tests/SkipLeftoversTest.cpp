/*
 * Exercises the leftovers skip list from stored JSON texts to lookups and back: which entries can
 * be read, when changes reach storage, and which identifiers turn into domains again. The managers
 * are built either from a list of texts plus a save callback, or from a defaults file in a
 * temporary directory. In both forms edits stay in memory until synchronize() hands over the whole
 * list, while reset() empties the list and writes at once.
 */
#include "engine/kb/domains/SkipLeftovers.h"

#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Sorting makes the comparisons independent of the order in which the manager returns its
// identifiers, so the tests fix the set and not a sequence.
QStringList sortedIds(const SkipLeftoversManager &manager)
{
    QStringList ids = manager.buildListOfSkipUniqueIdentifiers();
    ids.sort();
    return ids;
}

} // namespace

TEST(SkipLeftoversTest, LoadsReadableEntriesOnly)
{
    // Two of the six texts' identifiers survive. The two Editor texts share one and collapse into
    // a single entry; the missing id, the numeric id and the text that is no JSON cost only their
    // own entry; the unknown key "extra" does no harm.
    const QVariantList stored{
        QStringLiteral(R"({"name":"Editor","id":"bi:com.example.editor"})"),
        QStringLiteral(R"({"name":"Editor 2","id":"bi:com.example.editor"})"),
        QStringLiteral(R"({"name":"No id"})"),
        QStringLiteral(R"({"name":"Num","id":5})"),
        QStringLiteral("not json"),
        QStringLiteral(R"({"name":"Tool","id":"c:abc","extra":"x"})"),
    };
    SkipLeftoversManager manager(stored, {});
    EXPECT_EQ(sortedIds(manager), (QStringList{"bi:com.example.editor", "c:abc"}));
    for (const auto &item : manager.skipItems()) {
        if (item->identifier() == QLatin1String("bi:com.example.editor")) {
            EXPECT_EQ(item->name(), QStringLiteral("Editor 2")) << "the later text wins";
        }
    }

    // A single element that is not a text (the 3) rejects the whole list, although the entry
    // before it is well formed. An unreadable text, as above, loses only itself.
    EXPECT_TRUE(SkipLeftoversManager(QVariantList{QStringLiteral(R"({"name":"a","id":"b"})"), 3}, {}).skipItems().isEmpty())
        << "data that is not a list of texts gives an empty manager";
    EXPECT_TRUE(SkipLeftoversManager(QVariant(), {}).skipItems().isEmpty());
}

TEST(SkipLeftoversTest, ChangesReachStorageOnlyOnSynchronize)
{
    QList<QVariantList> saves;
    SkipLeftoversManager manager(QVariantList{}, [&](const QVariantList &texts) { saves << texts; });
    manager.addDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.Example.Editor")), QStringLiteral("Editor"));
    // The spelling differs from the line above only in case, and both land on
    // bi:com.example.editor, so three adds give two identifiers.
    manager.addDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.example.editor")), QStringLiteral("Renamed"));
    manager.addDomainIdentifier(DomainCustomIdentifier::make(QStringLiteral("gone")), QStringLiteral("Gone"));
    EXPECT_EQ(sortedIds(manager), (QStringList{"bi:com.example.editor", "c:gone"}));
    EXPECT_TRUE(saves.isEmpty());

    manager.synchronize();
    ASSERT_EQ(saves.size(), 1);
    ASSERT_EQ(saves.front().size(), 2);
    // Loading the saved texts into a fresh manager shows that the form written is also the form
    // read.
    SkipLeftoversManager reread(saves.front(), {});
    EXPECT_EQ(sortedIds(reread), sortedIds(manager));

    manager.removeItem(SkipLeftoverItem(QStringLiteral("any name"), QStringLiteral("c:gone")));
    EXPECT_EQ(sortedIds(manager), QStringList{"bi:com.example.editor"}) << "removed by identifier, not object";
    manager.reset();
    // The count goes from 1 to 2 across a removal and a reset: the removal saved nothing, and
    // reset() wrote its empty list without a synchronize() call.
    EXPECT_EQ(saves.size(), 2);
    EXPECT_TRUE(saves.back().isEmpty());
}

TEST(SkipLeftoversTest, OnlyRestorableIdentifiersBecomeDomains)
{
    // An entry whose identifier cannot be turned back into a domain is not discarded. It still
    // counts as an item and as an identifier, and only the list of domains leaves it out: 2 items,
    // 2 identifiers, 1 domain.
    SkipLeftoversManager manager(QVariantList{QStringLiteral(R"({"name":"Old","id":"zz:legacy"})"),
                                              QStringLiteral(R"({"name":"Suite","id":"g:Office"})")},
                                 {});
    EXPECT_EQ(manager.skipItems().size(), 2);
    EXPECT_EQ(manager.buildListOfSkipUniqueIdentifiers().size(), 2);
    const auto domains = manager.buildListOfSkipDomainIdenfiers();
    ASSERT_EQ(domains.size(), 1);
    EXPECT_EQ(domains.front()->uniqueIdentifier(), QStringLiteral("g:Office"));
}

TEST(SkipLeftoversTest, ProcessWideFormStoresAndAnnounces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plist = dir.path() + QStringLiteral("/defaults.plist");
    auto defaults = platform::UserDefaults::atPath(plist);
    defaults->set(SkipLeftoversManager::storedListKey, QVariantList{QStringLiteral(R"({"name":"A","id":"bi:a"})")});
    int announced = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("SkipListChangedNotification"), {}, [&](const platform::Notification &) { ++announced; });

    auto manager = SkipLeftoversManager::makeWithDefaults(defaults);
    EXPECT_EQ(manager->buildListOfSkipUniqueIdentifiers(), QStringList{"bi:a"});
    manager->addDomainIdentifier(DomainGroupIdentifier::make(QStringLiteral("g1")), QStringLiteral("Group"));
    EXPECT_EQ(defaults->array(SkipLeftoversManager::storedListKey).size(), 1) << "not stored before synchronize";
    manager->synchronize();
    EXPECT_EQ(announced, 1);
    // Reading the file itself, and not the defaults object, shows that synchronize() has brought
    // the list as far as the disk: "A" from before plus the new group makes 2.
    const auto file = platform::PropertyList::readDictionaryFile(plist);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->value(SkipLeftoversManager::storedListKey).toList().size(), 2);

    manager->reset();
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(platform::PropertyList::readDictionaryFile(plist)->value(SkipLeftoversManager::storedListKey).toList().isEmpty());
}
