#pragma once

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/main-window/core/CategoryActiveItemManager.h"
#include "extensions/model/tests/ExtModelFixture.h"
#include "extensions/ui/screens/ExtensionItemMenu.h"
#include "packages/cocoa/Appearance.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace purgo::test {

/// Records what the screens ask of the main window.
class RecordingHost final : public StartupItemsViewControllerDelegate,
                            public StartupItemDetailsViewControllerDelegate,
                            public ExtensionsScreenHost,
                            public BottomBarRefreshProtocol
{
public:
    void startupItemsViewControllerDidSelect(const ExtItemPtr &item) override { selected.push_back(item); }
    void startupItemsViewControllerWantsToRemove(const ExtItemPtr &item) override { removals.push_back(item); }
    void startupItemDetailsViewControllerWantsToSelectApp(const AppsContainerPtr &app) override { apps.push_back(app); }
    void updateAppDepExtensionsVCWithCategory(const ExtGroupPtr &group) override { groups.push_back(group); }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemPtr &) override {}
    void update() override { ++barUpdates; }

    std::vector<ExtItemPtr> selected;
    std::vector<ExtItemPtr> removals;
    std::vector<AppsContainerPtr> apps;
    std::vector<ExtGroupPtr> groups;
    int barUpdates = 0;
};

/// A model fixture whose file actions, active items and appearance are put back after each test,
/// with helpers to write the system version and to grab views.
class ScreenFixture : public extensions::test::ExtModelFixture
{
protected:
    void SetUp() override
    {
        ExtModelFixture::SetUp();
        m_actions = ExtensionItemActions::shared();
        ExtensionItemActions::shared().revealUrl = [this](const QUrl &url) { revealed.append(url.toLocalFile()); };
        ExtensionItemActions::shared().showInfo = [this](const QString &path) { infos.append(path); };
        ExtensionItemActions::shared().quickLook = [this](const QStringList &paths) { looked.append(paths); };
        ExtensionItemActions::shared().webSearch = [this](const QString &name) { searched.append(name); };
        ExtensionItemActions::shared().addToSkipList = [this](const extensions::GenericExtItemPtr &item) { skipped.push_back(item); };
        setSystemVersion(QStringLiteral("14.2"));
    }
    void TearDown() override
    {
        ExtensionItemActions::shared() = m_actions;
        CategoryActiveItemManager::shared().setStartupItem(nullptr);
        CategoryActiveItemManager::shared().setExtensionsGroup(nullptr);
        AppAppearance::setCurrent(std::nullopt);
        ExtModelFixture::TearDown();
    }
    void setSystemVersion(const QString &version)
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                                                      QVariantMap{{QStringLiteral("ProductVersion"), version}},
                                                      platform::PropertyList::Format::Xml));
    }
    /// A file under the tree (made when missing).
    QString existingFile(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("items/") + name);
        if (!QFileInfo::exists(path))
            purgo::test::writeFile(path, QByteArray("x"));
        return path;
    }
    static void processEvents()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    /// Saves `view` as build/artefacts/<name>.png.
    static void grab(QWidget *view, const QString &name)
    {
        const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        processEvents();
        const QImage image = view->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    ExtensionItemActions m_actions;
    QStringList revealed;
    QStringList infos;
    QList<QStringList> looked;
    QStringList searched;
    std::vector<extensions::GenericExtItemPtr> skipped;
};

} // namespace purgo::test
