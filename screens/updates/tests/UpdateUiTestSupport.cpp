/*
 * Points process-wide settings (preferred languages, the link workspace, the https handler) at the
 * fixture in SetUp and releases the last two in TearDown. Application bundles are small folder
 * trees with a property list under m_root, and makeUpdate describes the same bundle in an update,
 * so disk and update agree on path, identifier and version. Launch Services is invalidated at both
 * ends of a test and again once the App Store bundle is written.
 */
#include "screens/extensions/UnremovedInfo.h"
#include "screens/updates/tests/UpdateUiTestSupport.h"

#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"

#include "foundation/base/LocalizationManager.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QDesktopServices>

namespace purgo::test {

namespace {

// Writes only the folders and the property list; no executable called "run" is created. Version
// 1.0 here must stay equal to currentVersion in makeUpdate.
QString writeApp(const QString &path, const QString &identifier)
{
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    EXPECT_TRUE(platform::PropertyList::writeFile(
        path + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                    {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")},
                    {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}},
        platform::PropertyList::Format::Xml));
    return path;
}

} // namespace

void UpdateUiFixture::SetUp()
{
    TextsFixture::SetUp();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en")});
    // The row's marks as the build ships them.
    for (const QString &name : {QStringLiteral("remove_status_ok"), QStringLiteral("remove_status_error")}) {
        const QString file = QStringLiteral("/") + name + QStringLiteral(".svg");
        // QFile::copy neither creates folders nor overwrites. A failed assertion leaves SetUp
        // here, before the hooks are set, yet gtest still runs TearDown.
        ASSERT_TRUE(QFile::copy(binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources") + file,
                                m_bundle + QStringLiteral("/Contents/Resources") + file))
            << name.toStdString();
    }
    // The hook captures this fixture, so it must be replaced before the fixture is destroyed.
    // Returning true reports each launch as done.
    NotUpdatedApplicationInfoBuilder::setLinkWorkspace({.launchApplication = [this](const QUrl &url) {
        m_launched.append(url);
        return true;
    }});
    // Qt calls the receiver by method name, so "handle" must stay invokable. Only https addresses
    // are caught.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "handle");
    platform::LaunchServices::invalidate();
}

void UpdateUiFixture::TearDown()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    NotUpdatedApplicationInfoBuilder::setLinkWorkspace({});
    platform::LaunchServices::invalidate();
    TextsFixture::TearDown();
}

std::shared_ptr<ApplicationUpdate> UpdateUiFixture::makeUpdate(const QString &name, UpdaterItemType type,
                                                               const std::optional<QUrl> &page)
{
    // Hashing turns a name with spaces or other characters into plain digits. The same name gives
    // the same identifier and bundle path, so a second call rewrites that bundle.
    const QString identifier = QStringLiteral("com.example.") + QString::number(qHash(name));
    const QString path = writeApp(m_root + QStringLiteral("/Applications/") + name + QStringLiteral(".app"), identifier);
    auto update = ApplicationUpdate::make({.path = path,
                                           .bundleID = identifier,
                                           .type = type,
                                           .currentVersion = QStringLiteral("1.0"),
                                           .updateVersion = QStringLiteral("2.0"),
                                           .updateSize = 42'000'000,
                                           .trackViewUrl = page});
    update->setName(name);
    return update;
}

std::shared_ptr<UpdateAppDisplayItem> UpdateUiFixture::rowOf(const std::shared_ptr<ApplicationUpdate> &update,
                                                             const UpdateAppDisplayProgress &state)
{
    auto row = UpdateAppDisplayItem::initWithUpdateItem(update);
    row->setState(state);
    return row;
}

QUrl UpdateUiFixture::installAppStore()
{
    const QString path = writeApp(m_root + QStringLiteral("/System/Applications/App Store.app"),
                                  NotUpdatedApplicationInfoBuilder::appStoreBundleIdentifier);
    platform::LaunchServices::invalidate();
    return QUrl::fromLocalFile(path);
}

} // namespace purgo::test
