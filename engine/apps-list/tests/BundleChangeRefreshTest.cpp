/*
 * Checks what happens to a cached bundle and its application after the bundle has changed on disk.
 * Each case passes in two lookup functions, one for the cached item of a path and one for the
 * application that owns it, and records which of them were asked. The bundle is cached first and
 * rewritten afterwards, so its version tells whether it was read again.
 */
#include "engine/apps-list/BundleChangeRefresh.h"

#include "engine/apps-model/tests/AppModelTestItems.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class BundleChangeRefreshTest : public ::testing::Test
{
protected:
    // Calling it again with the same folder name overwrites the property list in place, like an
    // update of an installed application. The identifier is built from the display name, so a new
    // display name changes it too.
    QString writeApp(const QString &name, const QString &displayName, const QString &version)
    {
        const QString path = m_dir.path() + QStringLiteral("/Applications/") + name;
        QDir().mkpath(path + QStringLiteral("/Contents"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.") + displayName},
                                                                  {QStringLiteral("CFBundleName"), displayName},
                                                                  {QStringLiteral("CFBundleShortVersionString"), version}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path;
    }
    AppDependencyItemPtr cachedItemFor(const QString &path)
    {
        // Reads the bundle as it is on disk now; the returned item goes on holding these values
        // until it is refreshed.
        const auto bundle = BundleDepFileItem::CreateFromFileItem(FileItem::createTreeForPath(path, 0, nullptr), -1);
        EXPECT_TRUE(bundle);
        return AppDependencyItem::make(bundle);
    }

    QTemporaryDir m_dir;
};

TEST_F(BundleChangeRefreshTest, RefreshesTheBundleAndItsApplicationOnlyWhenTheModelKnowsThem)
{
    const QString path = writeApp(QStringLiteral("Editor.app"), QStringLiteral("Editor"), QStringLiteral("1.0"));
    const auto item = cachedItemFor(path);
    const auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(item->getDepFileItem());
    const auto app = test::TestSingleApp::make(QStringLiteral("com.example.Editor"));
    writeApp(QStringLiteral("Editor.app"), QStringLiteral("Editor Pro"), QStringLiteral("2.0"));

    // The rows share one bundle and one application, so their order matters. The first must still
    // see "1.0"; the second brings the version to "2.0", and the third keeps it there and raises
    // the count of path updates from 0 to 1.
    struct Row { const char *name; bool cached; bool owned; QString version; int pathUpdates; };
    const Row rows[] = {
        {"nothing cached", false, true, QStringLiteral("1.0"), 0},
        {"bundle no application owns", true, false, QStringLiteral("2.0"), 0},
        {"application in the list", true, true, QStringLiteral("2.0"), 1},
    };
    for (const Row &row : rows) {
        QStringList asked;
        refreshApplicationAfterBundleChange(
            path, {.cachedDependencyItem = [&](const QString &p) { asked << QStringLiteral("item ") + p; return row.cached ? item : nullptr; },
                   .appItemForPath = [&](const QString &p) -> AppsContainerPtr { asked << QStringLiteral("app ") + p; return row.owned ? app : nullptr; }});
        EXPECT_EQ(bundle->getVersion(), row.version) << row.name;
        EXPECT_EQ(app->pathUpdates, row.pathUpdates) << row.name;
        // The application is looked up only after a cached item was found: two questions with an
        // item, one without.
        EXPECT_EQ(asked.size(), row.cached ? 2 : 1) << row.name;
    }

    // A cached item that is a plain file, not a bundle, changes nothing and asks for no application.
    const QString plain = m_dir.path() + QStringLiteral("/notes.txt");
    QFile(plain).open(QIODevice::WriteOnly);
    const auto fileItem = AppDependencyItem::make(DepFileItem::make(FileItem::createTreeForPath(plain, 0, nullptr), -1));
    bool askedForApp = false;
    refreshApplicationAfterBundleChange(plain, {.cachedDependencyItem = [&](const QString &) { return fileItem; },
                                                .appItemForPath = [&](const QString &) -> AppsContainerPtr { askedForApp = true; return app; }});
    EXPECT_FALSE(askedForApp);
    // Still the 1 from the last row of the table, so the plain file added no update.
    EXPECT_EQ(app->pathUpdates, 1);

    // Unknown everywhere with the shared model: nothing happens.
    refreshApplicationAfterBundleChange(m_dir.path() + QStringLiteral("/Missing.app"));
}

} // namespace
} // namespace purgo
