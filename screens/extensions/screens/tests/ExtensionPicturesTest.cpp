// The extension groups' pictures: every name of the groups' table is a file in the program's
// bundle that draws, and the groups list and the empty group view show it instead of the grey
// square they draw for a picture they cannot find.
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"
#include "screens/extensions/screens/StartupItemCells.h"

#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtGroupTypes.h"
#include "screens/extensions/screens/tests/ScreenTestSupport.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo::extensions::test {
namespace {

using purgo::test::RecordingHost;
using purgo::test::ScreenFixture;

/// How many pixels of `image` are not transparent, and how many distinct colours they have.
struct Ink
{
    // Counts each pixel with alpha above zero, so a half-transparent edge pixel counts in full.
    int opaque = 0;
    int colours = 0;
};

// Colours are compared as whole ARGB values: the same red at two alpha levels counts as two, so
// smoothed edges add to the count.
Ink inkOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0) {
                ++ink.opaque;
                colours.insert(pixel);
            }
        }
    ink.colours = int(colours.size());
    return ink;
}

/// True when `pixmap` is the grey square drawn for a picture that cannot be found.
bool isPlaceholder(const QPixmap &pixmap, int size)
{
    // `size` has to be the size `pixmap` was drawn at. Images of different dimensions never
    // compare equal, so with another size even the grey square would be reported as a real
    // picture. Both sides are brought to one format so that only the pixels decide.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32)
           == startupIconPixmap(QString(), size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Runs the real group manager against the bundle directory given at build time. `makeScreen()` is
// a separate step because only the tests that look at widgets need the window.
class ExtensionPicturesTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The main bundle path is static state that outlives the fixture, so `TearDown()` resets
        // it for the tests that follow.
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        m_manager = ExtManager::make();
        // Goes through the hidden groups too, so that each one is made visible and starts with a
        // fresh default filter.
        for (const auto &g : m_manager->groups()->allGroupsIncludeHidden()) {
            g->setHidden(false);
            g->setSearchQuery(std::make_shared<ExtensionDefaultFilterCondition>());
        }
    }
    void TearDown() override
    {
        // The controllers are released before the window, because their views are its children and
        // are deleted with it. In a test that never called `makeScreen()` these resets do nothing.
        m_pane.reset();
        m_list.reset();
        m_window.reset();
        platform::Bundle::setMainBundlePath({});
        ScreenFixture::TearDown();
    }
    // Callers use the result without a null check, so `type` must be one the manager has a group
    // for.
    GenericExtGroupPtr group(ExtGroupType type) const { return m_manager->groups()->findGroupWithType(type, true); }
    void makeScreen()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(980, 640);
        // The list asks for the groups through `this`, so it must not outlive the fixture or
        // `m_manager`.
        m_list = AppListExtensionsVC::make(m_host, [this] { return m_manager->groups(); }, [] { return qint64(0); });
        m_list->columnView()->setParent(m_window.get());
        m_list->columnView()->setGeometry(0, 0, 400, 640);
        m_pane = AppDepExtensionsVC::make(m_host, [] { return true; });
        m_pane->view()->setParent(m_window.get());
        m_pane->view()->setGeometry(400, 0, 580, 640);
        // Labels are later picked by visibility and exact size, so the window is shown and pending
        // events are handled before a test looks at them.
        m_window->show();
        processEvents();
    }
    /// The shown picture labels of `view` of `size` points square.
    static QList<QLabel *> pictureLabels(QWidget *view, int size)
    {
        QList<QLabel *> out;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisibleTo(view) && label->size() == QSize(size, size) && !label->pixmap().isNull())
                out.append(label);
        return out;
    }

    ExtManagerPtr m_manager;
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<AppListExtensionsVC> m_list;
    std::shared_ptr<AppDepExtensionsVC> m_pane;
};

TEST_F(ExtensionPicturesTest, EveryPictureOfTheGroupsTableShipsAndDraws)
{
    struct Row
    {
        ExtGroupType type;
        const char *icon;
        const char *largeIcon;
    };
    const Row rows[] = {
        {ExtGroupStartupItems, "ext_launchagent_icon", "ext_launchagent_icon"},
        {ExtGroupInternetPlugins, "ext_plugin_icon", "no_ext_plugins"},
        {ExtGroupWidgets, "ext_widget_icon", "no_ext_widgets"},
        {ExtGroupScreenSavers, "ext_screensaver_icon", "no_ext_screensaver"},
        {ExtGroupBrowserPlugins, "ext_browser_plugins_icon", "no_ext_browsers"},
        {ExtGroupPreferencePanes, "ext_prefs_icon", "no_ext_panes"},
        {ExtGroupInstallations, "ext_installations_icon", "no_ext_instalations"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.icon);
        // The lookup returns an optional, and an empty one never equals a string, so a type
        // without a name fails here.
        ASSERT_EQ(ExtGroupConstData::iconNameForType(row.type), QString::fromLatin1(row.icon));
        ASSERT_EQ(ExtGroupConstData::largeIconNameForType(row.type), QString::fromLatin1(row.largeIcon));
        // The startup row has one name for both uses, so that file is drawn at 32 and again at 80.
        for (const auto &[name, size] : {std::pair{QString::fromLatin1(row.icon), 32}, std::pair{QString::fromLatin1(row.largeIcon), 80}}) {
            SCOPED_TRACE(name.toStdString());
            const QString path = ExtGroupConstData::imagePath(name);
            ASSERT_FALSE(path.isEmpty()) << "no picture of that name in the bundle";
            // Both paths are canonical, so symbolic links cannot upset the prefix comparison. A
            // file that does not exist has an empty canonical path and fails too.
            EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(QDir(QStringLiteral(PURGO_BUNDLE_DIR)).canonicalPath()));
            if (path.endsWith(QStringLiteral(".svg")))
                EXPECT_TRUE(QSvgRenderer(path).isValid());
            const QPixmap drawn = startupIconPixmap(path, size);
            EXPECT_EQ(drawn.size(), QSize(size, size));
            EXPECT_FALSE(isPlaceholder(drawn, size));
            const Ink ink = inkOf(drawn.toImage());
            // With integer division the limit is 341 of 1024 pixels at size 32, and 2133 of 6400
            // at size 80.
            EXPECT_GT(ink.opaque, size * size / 3) << "a picture, not a speck";
            EXPECT_GT(ink.colours, 8) << "a drawing, not a flat square";
        }
        // The group reports the resolved file path, not the bare name from the table.
        EXPECT_EQ(group(row.type)->icon(), ExtGroupConstData::imagePath(QString::fromLatin1(row.icon)));
    }
    EXPECT_FALSE(ExtGroupConstData::iconNameForType(ExtGroupAllExtensions).has_value());

    // The other names these screens ask the main bundle for: a startup program's own picture
    // when it has none, and the details' "Show Application" button.
    for (const char *name : {"startup_item_default_icon", "startup_item_default_icon_large", "startup_programs_open_app",
                             "startup_programs_open_app_hovered", "startup_programs_open_app_clicked"}) {
        SCOPED_TRACE(name);
        const QString path = ExtGroupConstData::imagePath(QString::fromLatin1(name));
        ASSERT_FALSE(path.isEmpty()) << "no picture of that name in the bundle";
        // Fails only when neither reader accepts the file: an SVG that `QImage` cannot load still
        // passes if the SVG renderer can parse it.
        EXPECT_FALSE(QImage(path).isNull() && !QSvgRenderer(path).isValid());
    }
}

TEST_F(ExtensionPicturesTest, TheGroupsListAndTheEmptyGroupShowTheirPictures)
{
    makeScreen();
    // The groups list: one picture per row, each its group's own.
    const QList<QLabel *> rows = pictureLabels(m_list->columnView(), 32);
    // Equal counts rule out both a row without a picture and a stray extra label of that size.
    ASSERT_EQ(rows.size(), m_list->listStructure()->count());
    QList<QImage> seen;
    for (QLabel *label : rows) {
        EXPECT_FALSE(isPlaceholder(label->pixmap(), 32)) << label->toolTip().toStdString();
        const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(seen.contains(image)) << "every group has a picture of its own: " << label->toolTip().toStdString();
        seen.append(image);
    }
    grab(m_window.get(), QStringLiteral("extensions-groups-pictures"));

    // Each group without items: its empty view's larger picture.
    for (const ExtGroupType type : {ExtGroupInternetPlugins, ExtGroupWidgets, ExtGroupScreenSavers, ExtGroupBrowserPlugins,
                                    ExtGroupPreferencePanes, ExtGroupInstallations}) {
        SCOPED_TRACE(int(type));
        // The same pane is reused for each group, so every pass also checks that the previous
        // group's picture is gone.
        m_pane->updateWithGroup(group(type));
        processEvents();
        ASSERT_TRUE(m_pane->noExtensionsView()->isVisible());
        const QList<QLabel *> pictures = pictureLabels(m_pane->noExtensionsView(), 80);
        // Exactly one label also makes the `front()` calls below valid.
        ASSERT_EQ(pictures.size(), 1);
        // The pixels alone do not say which file was drawn, so the path is read from the label's
        // `iconPath` property.
        EXPECT_EQ(pictures.front()->property("iconPath").toString(),
                  ExtGroupConstData::imagePath(*ExtGroupConstData::largeIconNameForType(type)));
        EXPECT_FALSE(isPlaceholder(pictures.front()->pixmap(), 80));
        grab(m_window.get(), QStringLiteral("extensions-empty-group-%1").arg(int(type)));
    }
}

} // namespace
} // namespace purgo::extensions::test
