// The browser table and the browser-extension items: their presentation and selection, their
// skip identity, Safari's extension list, Safari extensions inside applications, and a removal
// that ends in the browser's own files.
#include "engine/extensions/browsers/BrowserItems.h"

#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/model/ExtensionsFilterCondition.h"
#include "engine/extensions/browsers/tests/BrowserTestSupport.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/RemoveAccumulator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>

namespace purgo::extensions::test {
namespace {

using BrowserItemsTest = BrowserFixture;

std::shared_ptr<BrowserPluginsExtGroup> browserGroup()
{
    return GenericExtGroup::create<BrowserPluginsExtGroup>();
}

// Both sync states share every other field, so a difference between two records made with the same
// id comes from syncState alone: 1 blocks selection and 2 allows it.
V8ScanResultExtras chromeRecord(const QString &id, qint64 syncState)
{
    V8ScanResultExtras record;
    record.name = QStringLiteral("Tab Tamer");
    record.extensionId = id;
    record.version = QStringLiteral("1.2");
    record.syncState = syncState;
    record.chromeProfileName = QStringLiteral("Default");
    return record;
}

TEST_F(BrowserItemsTest, TheTableListsFourBrowsersAndFollowsTheirInstallation)
{
    // The table is shared by the whole process. Dropping it first makes shared() supply one that
    // no earlier test has touched.
    BrowsersInfo::setShared(nullptr);
    const auto table = BrowsersInfo::shared();
    QStringList names;
    for (const auto &info : table->infos())
        names.append(info->name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Google Chrome"), QStringLiteral("Safari"), QStringLiteral("Opera"),
                                  QStringLiteral("Firefox")}));
    EXPECT_EQ(table->infoForType(BrowserPluginExtItemTypeFirefox)->groupName(), QStringLiteral("Firefox Extensions"));
    // A type outside the table gives null, not a default entry, so callers with an unchecked
    // number have to test the result.
    EXPECT_EQ(table->infoForType(7), nullptr);
    EXPECT_EQ(BrowserPluginExtItem::allBrowserTypes(), (QList<unsigned>{0, 1, 2, 3}));

    // No Chrome bundle has been written under the test root yet, so this check must leave Chrome
    // as not installed, with the removed icon as its icon.
    table->checkIsBrowsersInstalled();
    EXPECT_FALSE(table->infoForType(BrowserPluginExtItemTypeChrome)->installed());
    EXPECT_EQ(table->infoForType(BrowserPluginExtItemTypeChrome)->icon(),
              table->infoForType(BrowserPluginExtItemTypeChrome)->removedIcon());

    // A bundle needs only an Info.plist with its identifier and package type to count as installed
    // here; there is no executable inside it.
    const QString chrome = m_root + QStringLiteral("/Applications/Google Chrome.app");
    purgo::test::writeFile(chrome + QStringLiteral("/Contents/Info.plist"),
                           platform::PropertyList::write(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.google.Chrome")},
                                                                     {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")}},
                                                         platform::PropertyList::Format::Xml)
                               .valueOr(QByteArray()));
    // The bundle appeared after the first check, so LaunchServices has to be invalidated before
    // the table asks about Chrome a second time.
    platform::LaunchServices::invalidate();
    table->checkIsBrowsersInstalled();
    EXPECT_TRUE(table->infoForType(BrowserPluginExtItemTypeChrome)->installed());
    // A fresh table is used for the icon: defaultIcon gives the path of the bundle even though
    // checkIsBrowsersInstalled has not been called on this one.
    BrowsersInfo::setShared(nullptr);
    EXPECT_EQ(BrowsersInfo::shared()->infoForType(BrowserPluginExtItemTypeChrome)->defaultIcon(), chrome);
    // Both the table and LaunchServices now know a Chrome that belongs to this test's root, so
    // both are reset for the tests that follow.
    BrowsersInfo::setShared(nullptr);
    platform::LaunchServices::invalidate();
}

TEST_F(BrowserItemsTest, ItemsShowTheirBrowserWhenSortedTogetherAndChromeSyncBlocksSelection)
{
    const auto group = browserGroup();
    // The two Chrome items have the same extension id and name and differ only in sync state,
    // which shows that neither id nor name decides whether a row can be selected.
    const auto synced = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, chromeRecord(kExtA, 1));
    const auto unsynced = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, chromeRecord(kExtA, 2));
    const auto firefox = BrowserPluginExtItem::makeItem<FirefoxPluginExtItem>(group, QString(), QStringLiteral("tamer@example.org"),
                                                                              QStringLiteral("3"), QStringLiteral("Tab Tamer"));
    EXPECT_FALSE(synced->isCanBeSelected());
    EXPECT_TRUE(synced->shouldShowInformationButton());
    EXPECT_TRUE(synced->messageInfo().contains(QStringLiteral("synchronization is turned on in Google Chrome")));
    EXPECT_TRUE(unsynced->isCanBeSelected());
    EXPECT_TRUE(firefox->isCanBeSelected());
    // Being selectable for removal and being able to be disabled are separate answers: this item
    // gives true for the first and false for the second.
    EXPECT_FALSE(firefox->canBeDisabled());

    EXPECT_EQ(firefox->displayName(), QStringLiteral("Tab Tamer"));
    // The flag belongs to the group, and items that already exist follow it at once: the same
    // Firefox item changes from "Tab Tamer" to "Firefox - Tab Tamer" without being rebuilt.
    group->setSortMixesKinds(true);
    EXPECT_EQ(firefox->displayName(), QStringLiteral("Firefox - Tab Tamer"));
    EXPECT_EQ(unsynced->displayName(), QStringLiteral("Google Chrome - Tab Tamer"));
    // The skip list name keeps the plain extension name even while the rows carry the browser
    // prefix, so it does not depend on how the list is sorted at the moment.
    EXPECT_EQ(firefox->skipItemDisplayName(), QStringLiteral("Tab Tamer"));
    EXPECT_EQ(firefox->kbextBrowserExtensionID(), QStringLiteral("tamer@example.org"));
    EXPECT_EQ(unsynced->associatedBrowserName(), QStringLiteral("Google Chrome"));
}

TEST_F(BrowserItemsTest, TheNameSortsFollowTheNamesTheRowsShow)
{
    const auto group = browserGroup();
    auto query = std::make_shared<ExtensionDefaultFilterCondition>();
    query->setSearchQuery(QString());
    group->setSearchQuery(query);
    // The two names are chosen so that the browser prefix reverses the order: Alpha comes before
    // Zebra, but "Firefox - Zebra Tabs" comes before "Google Chrome - Alpha Notes".
    V8ScanResultExtras alpha = chromeRecord(kExtA, 2);
    alpha.name = QStringLiteral("Alpha Notes");
    const auto chrome = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, alpha);
    const auto firefox = BrowserPluginExtItem::makeItem<FirefoxPluginExtItem>(group, QString(), QStringLiteral("zebra@example.org"),
                                                                              QStringLiteral("3"), QStringLiteral("Zebra Tabs"));
    // Each has its files on disk (an extension without any is gone).
    for (const auto &[item, path] : {std::pair<BrowserPluginExtItem *, QString>{chrome.get(), QStringLiteral("/chrome/alpha")},
                                     std::pair<BrowserPluginExtItem *, QString>{firefox.get(), QStringLiteral("/firefox/zebra.xpi")}}) {
        purgo::test::writeFile(m_root + path, "x");
        ASSERT_TRUE(item->addDepItem(DepFileItem::make(FileItem::createTreeForPath(m_root + path, 0, nullptr), 8)));
    }
    // Zebra goes in first, so the ascending result below cannot be mere insertion order.
    group->addItem(firefox);
    group->addItem(chrome);
    // The sort gives an optional list. When it has no value the loop runs over an empty vector,
    // and the comparison fails with an empty list of names instead of reading a missing value.
    const auto shown = [&](ExtGroupSortType sort) {
        QStringList names;
        for (const auto &item : group->sortedItemsUsingSort(sort).value_or(std::vector<GenericExtItemPtr>{}))
            names.append(item->displayName());
        return names;
    };
    // Each browser's own list: the extensions' names.
    EXPECT_EQ(shown(ExtSortNameAscending), (QStringList{QStringLiteral("Alpha Notes"), QStringLiteral("Zebra Tabs")}));
    EXPECT_EQ(shown(ExtSortNameDescending), (QStringList{QStringLiteral("Zebra Tabs"), QStringLiteral("Alpha Notes")}));
    // All browsers in one list: the rows start with the browser's name, and sort by it.
    group->setSortMixesKinds(true);
    // Sorting by the bare names would put Alpha first here and disagree with the text in the rows;
    // F before G shows that the prefixed name is the sort key.
    EXPECT_EQ(shown(ExtSortNameAscending),
              (QStringList{QStringLiteral("Firefox - Zebra Tabs"), QStringLiteral("Google Chrome - Alpha Notes")}));
    EXPECT_EQ(shown(ExtSortNameDescending),
              (QStringList{QStringLiteral("Google Chrome - Alpha Notes"), QStringLiteral("Firefox - Zebra Tabs")}));
}

TEST_F(BrowserItemsTest, FilesDecidePathsSkipIdentityAndRemovedState)
{
    const auto group = browserGroup();
    const auto item = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, chromeRecord(kExtA, 2));
    // One extension can own several folders in a profile. The order in which they are added
    // matters, since the first one stands for the item below.
    const QString first = m_root + QStringLiteral("/profile/Extensions/") + kExtA;
    const QString second = m_root + QStringLiteral("/profile/Local Extension Settings/") + kExtA;
    purgo::test::writeFile(first + QStringLiteral("/1.2_0/manifest.json"), "{}");
    purgo::test::writeFile(second + QStringLiteral("/LOG"), "x");
    for (const QString &path : {first, second})
        ASSERT_TRUE(item->addDepItem(DepFileItem::make(FileItem::createTreeForPath(path, 0, nullptr), 8)));

    // The path shown and the path revealed in Finder are both that of the first dependency, as the
    // item has no path of its own.
    EXPECT_EQ(item->displayPath(), first);
    EXPECT_EQ(item->pathToRevealInFinder(), first);
    // The identity is a fixed prefix followed by the first dependency's path. The extension id
    // enters it only through that path, so another first folder would give the same extension
    // another identity.
    EXPECT_EQ(item->skipItemUniqueIdentifier(), QStringLiteral("9bp:") + first);
    EXPECT_TRUE(item->canBeAddedToSkipList());
    EXPECT_TRUE(item->hasDependencies());
    EXPECT_EQ(item->deepCount(), 2);
    EXPECT_FALSE(item->isRemoved());
    EXPECT_EQ(item->depItemsCopy().size(), 2);

    // The folders disappear without the item taking part, so checkRemovedItems is called before
    // its state is read again.
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
    item->checkRemovedItems();
    EXPECT_TRUE(item->isRemoved());
    // With its files gone the item has no path to build an identity from: the identifier becomes
    // nullopt, and the item can no longer be put on the skip list.
    EXPECT_FALSE(item->canBeAddedToSkipList());
    EXPECT_EQ(item->skipItemUniqueIdentifier(), std::nullopt);
}

TEST_F(BrowserItemsTest, AnExtensionsSizeIsThatOfItsFilesAndCompleteOnceTheyAreMeasured)
{
    // A browser extension has no file of its own: its total is its files', complete once each of
    // them is measured, and one without files is complete at once with nothing (shown as "-").
    const auto group = browserGroup();
    const auto chrome = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, chromeRecord(kExtA, 2));
    const QString folder = m_root + QStringLiteral("/profile/Extensions/") + kExtA;
    purgo::test::writeFile(folder + QStringLiteral("/1.2_0/manifest.json"), "{}");
    ASSERT_TRUE(chrome->addDepItem(DepFileItem::make(FileItem::createTreeForPath(folder, 0, nullptr), 8)));
    EXPECT_FALSE(chrome->totalSizeCalculated()) << "its file is still being measured";
    // Supplies the measured size for the folder, 4096 bytes, in place of a real measurement; the
    // one small file in it would not give that number.
    ASSERT_TRUE(deliverSize(folder, 4096));
    // Queued work has to run before the total is read, because the item may learn of the delivered
    // size only through the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chrome->totalSizeCalculated());
    EXPECT_EQ(chrome->totalSize(), 4096);

    const QString app = m_root + QStringLiteral("/Applications/Clipper.app");
    // Neither the application nor the appex is written to disk. The item gets no dependency, so
    // there is nothing to wait for and its size is complete from the start.
    const auto inside = BrowserPluginExtItem::makeItem<SafariAppPluginExtItem>(
        group, app + QStringLiteral("/Contents/PlugIns/Clipper.appex"), app, app, QStringLiteral("Clipper"));
    EXPECT_TRUE(inside->totalSizeCalculated());
    EXPECT_EQ(inside->totalSize(), 0);
    EXPECT_FALSE(inside->displaySize());
    group->addItem(chrome);
    group->addItem(inside);
    // The group is complete only if each member is. The item without files must count as finished,
    // or the group would wait for a size that never comes; the sum is 4096 + 0.
    EXPECT_TRUE(group->totalSizeCalculated()) << "the group's spinner stops";
    EXPECT_EQ(group->totalSize(), 4096);
}

TEST_F(BrowserItemsTest, SafarisExtensionListLosesOnlyTheRemovedEntry)
{
    const QString plist = safariFolder() + QStringLiteral("/Extensions.plist");
    const auto entry = [](const QString &id) {
        return QVariantMap{{QStringLiteral("Bundle Identifier"), id}, {QStringLiteral("Archive File Name"), id + QStringLiteral(".safariextz")}};
    };
    // The list holds a plain string among the dictionaries and com.b twice. The string stands
    // before com.b, so the search has to step over it and still keep it in the result.
    const QVariantMap original{{QStringLiteral("Installed Extensions"),
                                QVariantList{entry(QStringLiteral("com.a")), QStringLiteral("odd"), entry(QStringLiteral("com.b")),
                                             entry(QStringLiteral("com.b"))}},
                               {QStringLiteral("Version"), 1}};
    const struct
    {
        const char *label;
        QString bundleId;
        QVariantList expected;
    } rows[] = {
        {"first match only", QStringLiteral("com.b"),
         {entry(QStringLiteral("com.a")), QStringLiteral("odd"), entry(QStringLiteral("com.b"))}},
        {"no match: the same entries", QStringLiteral("com.z"),
         {entry(QStringLiteral("com.a")), QStringLiteral("odd"), entry(QStringLiteral("com.b")), entry(QStringLiteral("com.b"))}},
    };
    // With com.b the four entries become com.a, "odd" and one com.b: the first match goes and the
    // later one stays. With com.z all four stay, and the call still returns true, so true does not
    // mean that something was removed.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // The original is written again for each row, since the call edits the file in place and
        // the second row would otherwise start from three entries.
        ASSERT_TRUE(platform::PropertyList::writeFile(plist, original, platform::PropertyList::Format::Binary).ok());
        EXPECT_TRUE(SafariPluginExtItem::removeExtensionFromExtensionsPlist(plist, row.bundleId));
        const auto after = platform::PropertyList::readDictionaryFile(plist);
        ASSERT_TRUE(after.ok());
        EXPECT_EQ(after->value(QStringLiteral("Installed Extensions")).toList(), row.expected);
        // Keys beside the extension list have to survive the rewrite.
        EXPECT_EQ(after->value(QStringLiteral("Version")), 1);
    }
    // Two ways to be unusable: bytes that do not parse at all, and a property list that parses but
    // holds the number 3 where the array belongs. Both must give false.
    for (const QByteArray &content : {QByteArray("not a plist"), platform::PropertyList::write(QVariantMap{{QStringLiteral("Installed Extensions"), 3}},
                                                                                               platform::PropertyList::Format::Xml)
                                                                     .valueOr(QByteArray())}) {
        purgo::test::writeFile(plist, content);
        EXPECT_FALSE(SafariPluginExtItem::removeExtensionFromExtensionsPlist(plist, QStringLiteral("com.a")));
        // The comparison is byte for byte: a file that could not be understood is left as it was,
        // not replaced by an empty or newly formatted list.
        EXPECT_EQ(purgo::test::readFile(plist), content);
    }
}

TEST_F(BrowserItemsTest, ASafariExtensionInsideAnApplicationNeedsItsDisplayNameAndIsNeverSelected)
{
    const auto group = browserGroup();
    const QString app = m_root + QStringLiteral("/Applications/Clipper.app");
    const QString named = app + QStringLiteral("/Contents/PlugIns/Clipper Safari.appex");
    const QString unnamed = app + QStringLiteral("/Contents/PlugIns/Bare.appex");
    purgo::test::writeFile(named + QStringLiteral("/Contents/Info.plist"),
                           platform::PropertyList::write(QVariantMap{{QStringLiteral("CFBundleDisplayName"), QStringLiteral("Clipper for Safari")}},
                                                         platform::PropertyList::Format::Xml)
                               .valueOr(QByteArray()));
    // This bundle has only CFBundleName, which is no substitute for CFBundleDisplayName, so adding
    // it creates no item.
    purgo::test::writeFile(unnamed + QStringLiteral("/Contents/Info.plist"),
                           platform::PropertyList::write(QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Bare")}},
                                                         platform::PropertyList::Format::Xml)
                               .valueOr(QByteArray()));
    // The unnamed bundle is tried first, so being left out must not hinder the named one after it.
    // Exactly one item is expected from the two calls.
    addSafariAppExtensionAtPath(group, unnamed, app);
    addSafariAppExtensionAtPath(group, named, app);
    const auto items = group->allItems();
    ASSERT_EQ(items.size(), 1u);
    const auto item = std::dynamic_pointer_cast<SafariAppPluginExtItem>(items.front());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), QStringLiteral("Clipper for Safari"));
    // The row shows the application, yet the skip identity further down uses the appex path, which
    // keeps two extensions of one application apart.
    EXPECT_EQ(item->displayPath(), app);
    EXPECT_FALSE(item->isCanBeSelected());
    EXPECT_EQ(item->messageInfo(), QStringLiteral("This Extension cannot be deleted separately because it is a part of the application."));
    EXPECT_EQ(item->skipItemUniqueIdentifier(), QStringLiteral("9bp:") + named);
    EXPECT_FALSE(item->isRemoved());
    QDir(named).removeRecursively();
    // No checkRemovedItems call is needed here: this item looks at its appex on disk when asked,
    // unlike an item whose state comes from its dependency files. The application folder itself
    // still exists at this point.
    EXPECT_TRUE(item->isRemoved());
}

TEST_F(BrowserItemsTest, AFirefoxAddOnIsForgottenInItsOwnProfileOnly)
{
    // "profiles.ini" names the other profile first: the add-on's own profile must be edited.
    purgo::test::writeFile(firefoxFolder() + QStringLiteral("/profiles.ini"), "[Profile1]\nPath=Profiles/work\n[Profile0]\nPath=Profiles/home\n");
    // Both profiles get the same content, so an edit made in the wrong one would show up as a
    // difference.
    const QJsonObject both{{QStringLiteral("addons"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("owl@x")}},
                                                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("keep@x")}}}}};
    for (const char *profile : {"work", "home"})
        writeJson(firefoxFolder() + QStringLiteral("/Profiles/") + QString::fromLatin1(profile) + QStringLiteral("/addons.json"), both);
    const QString home = firefoxFolder() + QStringLiteral("/Profiles/home");
    // The last argument ties the item to the profile "home". The version is absent, which must not
    // keep the add-on from being found by its id.
    const auto item = BrowserPluginExtItem::makeItem<FirefoxPluginExtItem>(browserGroup(), QString(), QStringLiteral("owl@x"),
                                                                           std::nullopt, QStringLiteral("Owl"), home);
    item->removeConnectionWithBrowser();
    EXPECT_EQ(readJson(home + QStringLiteral("/addons.json")).value(QStringLiteral("addons")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("keep@x")}}}));
    EXPECT_EQ(readJson(firefoxFolder() + QStringLiteral("/Profiles/work/addons.json")), both);
}

/// Records the outcome of a removal and deletes files permanently.
class RecordingListener final : public UnifiedRemoveItemListener
{
public:
    // Takes the same lock as result(), so the report may arrive on another thread while the test
    // is polling. Outcome and item are stored under one lock: once result() has a value, reported
    // is set too.
    void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool removeCompleted, const std::optional<platform::Error> &) override
    {
        std::lock_guard guard(lock);
        outcome = removeCompleted;
        reported = item;
    }
    [[nodiscard]] bool isNeedRemoveToTrash() const override { return false; }
    std::optional<bool> result()
    {
        std::lock_guard guard(lock);
        return outcome;
    }
    std::mutex lock;
    // Empty until the removal has reported, which lets the test tell "not finished" from "finished
    // and failed".
    std::optional<bool> outcome;
    UnifiedRemoveItemPtr reported;
};

class RecordingAlerts final : public PreremovalAlertRegistry
{
public:
    void addApplicationToRemove(const std::shared_ptr<BundleDepFileItem> &) override {}
    void addPath(const QString &) override {}
    void addInfoAboutExtension(const BrowserPluginExtItemInterfacePtr &extension) override { extensions.append(extension); }
    QList<BrowserPluginExtItemInterfacePtr> extensions;
};

// Offers the item only the alert registry. Preparing a browser extension is not expected to ask
// for locked files or volumes, and a request for either ends the test process at once.
class Accumulator final : public RemoveAccumulator
{
public:
    PreremovalAlertRegistry &preremoveAlertManager() override { return alerts; }
    LockedFilesRegistry &lockedFilesManager() override { std::abort(); }
    VolumesRegistry &volumesCollector() override { std::abort(); }
    RecordingAlerts alerts;
};

TEST_F(BrowserItemsTest, ACompletedRemovalTakesTheFilesThenForgetsTheExtensionInTheBrowser)
{
    UnifiedFileRemover::setShared(UnifiedFileRemoverWorker::shared());
    const auto cleaner = std::make_shared<ChromiumPreferencesCleaner>();
    V8Cleaner::setShared(cleaner);
    const QString profile = chromeFolder() + QStringLiteral("/Default");
    // Two extensions are known to the profile, and only kExtA is removed. The kExtB entry shows
    // that the cleaner edits the settings instead of emptying them.
    const QJsonObject settings{{kExtA, 1}, {kExtB, 2}};
    writeJson(profile + QStringLiteral("/Preferences"), {{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), settings}}}});
    const QString folder = addChromiumExtension(profile, kExtA, {{QStringLiteral("name"), QStringLiteral("Alpha")}});

    const auto group = browserGroup();
    const auto item = BrowserPluginExtItem::makeItem<ChromePluginExtItem>(group, chromeRecord(kExtA, 2));
    // The dependency is the folder named after the extension id, so versions lying below it go
    // with it.
    ASSERT_TRUE(item->addDepItem(DepFileItem::make(FileItem::createTreeForPath(profile + QStringLiteral("/Extensions/") + kExtA, 0, nullptr), 8)));
    group->addItem(item);

    Accumulator accumulator;
    // Preparation is where the item registers itself for the alert about running browsers; the
    // browser name read next is what such an alert needs.
    item->asRemoveItem()->onUnifiedRemoverPrepareForRemove(accumulator);
    ASSERT_EQ(accumulator.alerts.extensions.size(), 1);
    EXPECT_EQ(accumulator.alerts.extensions.first()->associatedBrowserName(), QStringLiteral("Google Chrome"));

    // A failed removal changes no browser file.
    item->asRemoveItem()->onUnifiedRemoveItemRemoveCompleted(false, std::nullopt);
    EXPECT_EQ(readJson(profile + QStringLiteral("/Preferences")).value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject(),
              settings);

    const auto listener = std::make_shared<RecordingListener>();
    item->asRemoveItem()->removeItemWithListener(listener);
    // qWaitFor keeps the event loop running while it polls, for up to ten seconds. A plain
    // blocking wait could hold up a report delivered through that loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->result().has_value(); }, 10000));
    EXPECT_TRUE(*listener->result());
    EXPECT_EQ(listener->reported, item->asRemoveItem());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The recording listener passes nothing on, so the test hands the successful outcome to the
    // item itself. Only this step edits Preferences; the files were already gone before it.
    item->asRemoveItem()->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
    EXPECT_EQ(readJson(profile + QStringLiteral("/Preferences")).value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject(),
              (QJsonObject{{kExtB, 2}}));
    // The group lets go of the item some time after completion, so its absence is waited for, for
    // up to five seconds, and not tested at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !group->hasItem(item); }, 5000)) << "the group drops the removed item";

    // Both services are process-wide. They are cleared so that later tests do not run with this
    // cleaner or with a worker that really deletes.
    V8Cleaner::setShared(nullptr);
    UnifiedFileRemover::setShared(nullptr);
}

} // namespace
} // namespace purgo::extensions::test
