/*
 * Checks that FakeAppsList turns bundle paths, or bundles already read by a light scanner, into
 * list items, and that it shares its sort settings with the real list it is made from. The bundles
 * are folders with an Info.plist, written below a temporary folder that each test gets anew. The
 * last test points the process-wide system root at such a folder, runs the scanner, and compares
 * the list made from it, item by item, with one read again from its paths. It also follows when a
 * list is handed out again and when a new one is made, then resets the root.
 */
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/main-window-core/FakeAppsList.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

class FakeAppsListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The name may hold folders, as in "root/Applications/Zed.app", since mkpath makes the missing
    // parents; the scanner test builds its tree that way. The path comes back even when writing
    // failed, which is reported as a test failure.
    QString bundle(const QString &name, const QVariantMap &info,
                   platform::PropertyList::Format format = platform::PropertyList::Format::Xml)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path + QStringLiteral("/Contents"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, format).ok());
        return path;
    }
    static QVariantMap info(const QString &identifier, const QString &name = {})
    {
        QVariantMap map{{QStringLiteral("CFBundleIdentifier"), identifier}};
        // Without a name the key is left out rather than stored empty, so that the fallback to the
        // folder's name can be tested.
        if (!name.isEmpty())
            map.insert(QStringLiteral("CFBundleName"), name);
        return map;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FakeAppsListTest, AnItemsURLAndDragTextCarryItsPathExactly)
{
    // Characters a URL treats apart, spaces and letters beyond ASCII in the bundle's name.
    const QStringList names{QStringLiteral("Plain.app"), QStringLiteral("Hash #1.app"), QStringLiteral("100% Sure?.app"),
                            QStringLiteral("Caf\u00e9 \u65e5\u672c.app"), QStringLiteral("a;b=c&d.app")};
    QStringList paths;
    for (qsizetype index = 0; index < names.size(); ++index)
        paths.append(bundle(names[index], info(QStringLiteral("com.acme.url%1").arg(index))));
    const auto fake = FakeAppsList::make(AppsList::make(1), paths);
    ASSERT_NE(fake, nullptr);
    // Must hold before the loop, which indexes the applications by the positions of the paths.
    ASSERT_EQ(fake->countOfApps(), paths.size());
    for (qsizetype index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(paths[index].toStdString());
        const auto item = std::dynamic_pointer_cast<FakeAppItem>(fake->applications().at(index));
        ASSERT_TRUE(item);
        // In a local file URL '#', '?' and '%' have to be encoded, as in "Hash %231.app". Taken as
        // plain URL text, "#1.app" would become a fragment and drop out of the path.
        EXPECT_EQ(item->url(), QUrl::fromLocalFile(paths[index]));
        EXPECT_TRUE(item->url().isLocalFile());
        EXPECT_EQ(item->url().toLocalFile(), paths[index]);
        // The drag text carries the path itself, not its encoded URL form, after the identifier
        // and a bar.
        EXPECT_EQ(item->dndParametersString(), item->domainIdentifier()->uniqueIdentifier() + QLatin1Char('|') + paths[index]);
    }
}

TEST_F(FakeAppsListTest, MakesOneItemPerReadableBundleInScannerOrder)
{
    const QString zed = bundle(QStringLiteral("Zed.app"), info(QStringLiteral("com.acme.zed"), QStringLiteral("Zed Editor")));
    const QString noId = bundle(QStringLiteral("NoId.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("NoId")}});
    // The identifier is present but is a number, not a string, and such a bundle gives no item.
    const QString numberId = bundle(QStringLiteral("Number.app"), {{QStringLiteral("CFBundleIdentifier"), 42}});
    const QString file = m_dir.path() + QStringLiteral("/file.app");
    test::writeFile(file, "not a folder");
    const QString alpha = bundle(QStringLiteral("Alpha.app"), info(QStringLiteral("com.acme.alpha")),
                                 platform::PropertyList::Format::Binary);

    const AppsListPtr real = AppsList::make(1);
    // Four of the six paths are passed over without failing the call: no identifier, a numeric
    // identifier, a plain file and a missing path. The two left keep the order given, so Zed stays
    // before Alpha.
    const auto fake = FakeAppsList::make(real, {zed, noId, numberId, file, m_dir.path() + QStringLiteral("/Missing.app"), alpha});
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(fake->countOfApps(), 2);
    const auto first = std::dynamic_pointer_cast<FakeAppItem>(fake->applications().at(0));
    const auto second = std::dynamic_pointer_cast<FakeAppItem>(fake->applications().at(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->url().toLocalFile(), zed);
    EXPECT_EQ(first->displayInfo()->displayName(), QStringLiteral("Zed Editor"));
    // The icon path is the bundle itself, not an image file inside it.
    EXPECT_EQ(first->displayInfo()->pathToIcon(), zed);
    EXPECT_FALSE(first->isLeftover());
    // The date reported as last access is the modification time of the bundle's folder, in UTC.
    EXPECT_EQ(first->getLastAccessDate(), QFileInfo(zed).lastModified().toUTC());
    EXPECT_EQ(second->displayInfo()->displayName(), QStringLiteral("Alpha")) << "the folder's display name";
    EXPECT_EQ(first->dndParametersString(), first->domainIdentifier()->uniqueIdentifier() + QLatin1Char('|') + zed);
    EXPECT_TRUE(fake->isHasAppsThatSearchDependencies());
    EXPECT_EQ(fake->type(), real->type());
    // Compares addresses: the list uses the very sorter of the real one, not an equal copy.
    EXPECT_EQ(&fake->sorter(), &real->sorter());

    // Whatever sort is asked for, also the out-of-place -1, the items come back in the order they
    // were made.
    for (const SORT_TYPE sort : {SORT_TYPE(-1), SORT_TYPE(0), SORT_TYPE(1), SORT_TYPE(2), SORT_TYPE(5)})
        EXPECT_EQ(fake->getAppsWithSort(sort), fake->applications()) << "sort " << int(sort);
}

TEST_F(FakeAppsListTest, SharesTheSortSettingsOfTheRealList)
{
    const AppsListPtr real = AppsList::make(1);
    // An empty list of paths still gives a list, with no items; only the null real list at the end
    // of this test gives null.
    const auto fake = FakeAppsList::make(real, {});
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->countOfApps(), 0);
    // Settings are written on one side and read on the other, in both directions, and each new
    // value differs from the current one so that the write changes something.
    fake->setSortByUnused(!real->sortByUnused());
    EXPECT_EQ(real->sortByUnused(), fake->sortByUnused());
    const bool selected = !real->sortBySelected();
    real->setSortBySelected(selected);
    EXPECT_EQ(fake->sortBySelected(), selected);
    // Picks a type other than the current one: 1 becomes 2, and anything else becomes 1.
    fake->setDisplaySortType(real->displaySortType() == 1 ? 2 : 1);
    EXPECT_EQ(fake->displaySortType(), real->displaySortType());
    EXPECT_EQ(FakeAppsList::make(nullptr, {}), nullptr);
}

TEST_F(FakeAppsListTest, ItemsFromTheBundlesTheLightScannerReadAreThoseReadAgainFromThePaths)
{
    const QString root = m_dir.path() + QStringLiteral("/root");
    const QString home = root + QStringLiteral("/Users/tester");
    QDir().mkpath(home + QStringLiteral("/Applications"));
    // Set before the scanner is made, so that it looks through this tree and not through the real
    // application folders.
    platform::SystemRoot::set(root, home);
    const auto inFolder = [&](const QString &folder, const QString &name, const QVariantMap &values,
                              platform::PropertyList::Format format = platform::PropertyList::Format::Xml) {
        return bundle(QStringLiteral("root") + folder + QLatin1Char('/') + name, values, format);
    };
    const QString zed = inFolder(QStringLiteral("/Applications"), QStringLiteral("Zed.app"),
                                 info(QStringLiteral("com.acme.zed"), QStringLiteral("Zed Editor")));
    inFolder(QStringLiteral("/Applications"), QStringLiteral("Alpha.app"), info(QStringLiteral("com.acme.alpha")),
             platform::PropertyList::Format::Binary);
    inFolder(QStringLiteral("/Applications"), QStringLiteral("NoId.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("NoId")}});
    inFolder(QStringLiteral("/Applications"), QStringLiteral("Safari.app"), info(QStringLiteral("com.apple.Safari")));
    inFolder(QStringLiteral("/Users/tester/Applications"), QStringLiteral("Mine.app"),
             info(QStringLiteral("com.acme.mine"), QStringLiteral("Mine")));

    const auto scanner = ApplicationsDirectoryLightScanner::make();
    scanner->rescanWithCompletion({});
    // Waits by running the event loop and goes on as soon as the data is loaded; 10000 ms is only
    // the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->isDataLoaded(); }, 10000));
    // Five bundles were written and three are listed: Zed, Alpha and Mine. The one without an
    // identifier and Safari are left out.
    ASSERT_EQ(scanner->getApplicationsPaths().size(), 3);
    EXPECT_EQ(scanner->bundleAtPath(QStringLiteral("/elsewhere/Other.app")), nullptr);

    // Compares by position, so the order has to agree as well. A failed ASSERT leaves only this
    // lambda, and the test goes on after the call.
    const auto same = [](const std::shared_ptr<FakeAppsList> &made, const std::shared_ptr<FakeAppsList> &read) {
        ASSERT_TRUE(made && read);
        ASSERT_EQ(made->countOfApps(), read->countOfApps());
        for (qsizetype i = 0; i < made->applications().size(); ++i) {
            const auto a = std::dynamic_pointer_cast<FakeAppItem>(made->applications().at(i));
            const auto b = std::dynamic_pointer_cast<FakeAppItem>(read->applications().at(i));
            ASSERT_TRUE(a && b);
            SCOPED_TRACE(b->url().toLocalFile().toStdString());
            EXPECT_EQ(a->url(), b->url());
            EXPECT_EQ(a->domainIdentifier()->uniqueIdentifier(), b->domainIdentifier()->uniqueIdentifier());
            EXPECT_EQ(a->displayInfo()->displayName(), b->displayInfo()->displayName());
            EXPECT_EQ(a->displayInfo()->pathToIcon(), b->displayInfo()->pathToIcon());
            EXPECT_EQ(a->getLastAccessDate(), b->getLastAccessDate());
            EXPECT_EQ(a->isLeftover(), b->isLeftover());
        }
    };
    const AppsListPtr real = AppsList::make(1);
    const auto made = FakeAppsList::make(real, *scanner);
    // One list comes from the bundles the scanner holds, the other reads each Info.plist again;
    // they have to agree in every field compared.
    same(made, FakeAppsList::make(real, scanner->getApplicationsPaths()));
    EXPECT_EQ(made->countOfApps(), 3);
    EXPECT_EQ(FakeAppsList::make(real, *scanner), made) << "the collection has not changed: made once";
    EXPECT_NE(FakeAppsList::make(AppsList::make(1), *scanner), made) << "another real list";
    // A random pick holds its path back from the list: a new one is made, without it.
    const std::optional<QString> picked = scanner->getRandomPath();
    ASSERT_TRUE(picked);
    const auto afterPick = FakeAppsList::make(real, *scanner);
    // These compare pointers. The older list is still held here, so a new one can't turn up at its
    // address and pass for it.
    EXPECT_NE(afterPick, made);
    EXPECT_EQ(afterPick->countOfApps(), 2);
    same(afterPick, FakeAppsList::make(real, scanner->getApplicationsPaths()));
    // A rescan makes a new one as well.
    scanner->rescanWithCompletion({});
    // The loaded flag was already true once after the first scan, so the wait also asks for a list
    // other than the one made after the pick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->isDataLoaded() && FakeAppsList::make(real, *scanner) != afterPick; }, 10000));

    // A bundle gone since the scan is left out of a list made anew (for another real list: for
    // this one the list made from the unchanged collection is handed again), as when read again.
    ASSERT_TRUE(QDir(zed).removeRecursively());
    same(FakeAppsList::make(AppsList::make(1), *scanner), FakeAppsList::make(real, scanner->getApplicationsPaths()));
    // Three bundles less the removed Zed: the rescan has also brought back the path that the
    // random pick held back.
    EXPECT_EQ(FakeAppsList::make(AppsList::make(1), *scanner)->countOfApps(), 2);
    // The root is process-wide and points into a folder that is deleted with the fixture.
    platform::SystemRoot::reset();
}
