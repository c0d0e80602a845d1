/*
 * Gives screen tests a recording main window and a fixture that isolates them from shared program
 * state. RecordingHost stores the calls it receives in public members for later checks.
 * ScreenFixture replaces the shared item actions with lambdas that append to its own lists, and
 * puts the saved actions back in TearDown along with clearing the active items and the appearance.
 * Its picture helpers let pending events run, grab widgets and write PNG files, and
 * inBothAppearances repeats such work under a light and a dark set-up.
 */
#pragma once

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/DarkPictureColors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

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
    // Required by the interface but not recorded, so tests cannot observe this request through the
    // host.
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
        // The copy must be taken before the first replacement below. The lambdas capture this
        // fixture, so they must not stay in the shared object once the test is over.
        m_actions = ExtensionItemActions::shared();
        ExtensionItemActions::shared().revealUrl = [this](const QUrl &url) { revealed.append(url.toLocalFile()); };
        ExtensionItemActions::shared().showInfo = [this](const QString &path) { infos.append(path); };
        ExtensionItemActions::shared().quickLook = [this](const QStringList &paths) { looked.append(paths); };
        ExtensionItemActions::shared().webSearch = [this](const QString &name) { searched.append(name); };
        ExtensionItemActions::shared().addToSkipList = [this](const extensions::GenericExtItemPtr &item) { skipped.push_back(item); };
        setSystemVersion(QStringLiteral("14.2"));
    }
    // Undoes the shared state first and calls the base class last, the reverse of SetUp.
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
        // The path starts with m_root, so the file is written below the fixture's root. A failed
        // write ends only this helper; the calling test carries on, marked as failed.
        ASSERT_TRUE(platform::PropertyList::writeFile(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                                                      QVariantMap{{QStringLiteral("ProductVersion"), version}},
                                                      platform::PropertyList::Format::Xml));
    }
    /// A file under the tree (made when missing).
    QString existingFile(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("items/") + name);
        // A file that is already there keeps its content, so a test may write its own data first
        // and then ask for the path.
        if (!QFileInfo::exists(path))
            purgo::test::writeFile(path, QByteArray("x"));
        return path;
    }
    static void processEvents()
    {
        // Handling one event can post others, for instance for layout and repainting, so several
        // rounds are run. They do not wait, so a timer that is not yet due will not fire.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    /// Saves `view` as build/artefacts/<name>.png.
    static void grab(QWidget *view, const QString &name)
    {
        const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
        // The folder must exist first, because QImage::save does not create directories.
        QDir().mkpath(folder);
        processEvents();
        const QImage image = view->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    /// `window`'s picture with the shown popup `overlay` (a menu, a popover) painted where it is.
    static QImage withPopup(QWidget *window, QWidget *overlay)
    {
        // A popup is a top-level window of its own, so grabbing the window alone would leave it
        // out. Its corner is converted through global coordinates: a popup at (300, 200) over a
        // window at (100, 50) is painted at (200, 150). With a null or hidden overlay the plain
        // window picture is returned.
        processEvents();
        QImage image = window->grab().toImage();
        if (overlay && overlay->isVisible()) {
            // The painter lives only in this block, so it has finished with the image before the
            // image is returned.
            QPainter painter(&image);
            painter.drawImage(window->mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0))), overlay->grab().toImage());
        }
        return image;
    }
    /// Saves `image` as build/artefacts/<name>.png.
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    /// Runs `pictures` once in light and once in dark ("-light", "-dark" as its argument): each
    /// time the views are to be made anew, in the appearance, with palette colours for both and
    /// the program's images.
    static void inBothAppearances(const std::function<void(const QString &suffix)> &pictures)
    {
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        // Kept from before the loop, since both rounds replace the application's palette; it is
        // put back at the end.
        const QPalette original = QApplication::palette();
        for (const bool dark : {false, true}) {
            // As the appearance choice applies it: the application's palette, then the colours.
            QApplication::setPalette(dark ? PaletteAppearanceApplier::darkPalette() : PaletteAppearanceApplier::lightPalette());
            // Light is expressed as no forced appearance, the same state that TearDown restores,
            // and it goes with a null shared colour catalog. Palette, appearance and catalog are
            // all set before the callback runs, so views built inside it pick up matching colours.
            AppAppearance::setCurrent(dark ? std::optional(Appearance::Dark) : std::nullopt);
            ColorCatalog::setShared(dark ? darkPictureCatalog() : nullptr);
            pictures(dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        }
        // The dark round runs last, so without these resets its catalog and appearance would carry
        // over into whatever runs next.
        ColorCatalog::setShared(nullptr);
        AppAppearance::setCurrent(std::nullopt);
        QApplication::setPalette(original);
        platform::Bundle::setMainBundlePath({});
    }

    // The shared actions as they were before SetUp replaced them; TearDown copies them back.
    ExtensionItemActions m_actions;
    // This list and the ones below are filled by the replaced actions, one entry per call; looked
    // keeps the whole list of paths from each call as a single entry.
    QStringList revealed;
    QStringList infos;
    QList<QStringList> looked;
    QStringList searched;
    std::vector<extensions::GenericExtItemPtr> skipped;
};

} // namespace purgo::test
