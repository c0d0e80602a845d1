// The preferences window: build once, centring, reopening after a close, tab values, each tab by
// its item, the toolbar's items and colours, and pictures of all seven tabs in light and dark.

#include "PreferencesFixture.h"

#include "platform/UserDefaults.h"
#include "screens/preferences/PreferencesAdvancedView.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesHelperTabView.h"
#include "screens/preferences/PreferencesLocationsView.h"
#include "screens/preferences/PreferencesShellPanes.h"
#include "screens/preferences/PreferencesSkipListView.h"
#include "screens/preferences/PreferencesToolBarGenerator.h"
#include "screens/preferences/TQPreferencesPresenter.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/cocoa/AppKitExtensions.h"
#include "tests/common/DarkPictureColors.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "engine/updates-discovery/UpdatesSkipList.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtTest/QTest>

namespace purgo {
namespace {

/// A Disk Access tab that stands for the package's one.
class StubDiskAccessTab final : public ViewController, public PreferencesViewProtocol
{
public:
    // A bare View is set at construction, so the toolbar item has something to show without any
    // real Disk Access code. The two protocol calls stay empty because the stub has nothing to
    // load or refresh.
    StubDiskAccessTab() { setView(new View); }
    void loadDefaultInformation() override {}
    void updateData() override {}
};

// The presenter and the tab registry are shared by the whole process, so this fixture puts both
// into a known state before each test and clears them after it. A test that changes another shared
// object has to put it back itself.
class PreferencesWindowTest : public test::PreferencesFixture
{
protected:
    // The base fixture comes first. The registry is emptied before the program's views are
    // registered, so nothing an earlier test registered can stay in the form.
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        PreferencesWCNib::unregisterAll();
        PreferencesWCNib::registerProgramTabViews();
        // The maker returns a new stub on each call, so a window built later in the same test does
        // not share its tab with one that is already closed.
        TQPreferencesPresenter::shared().setDiskAccessTabMaker([] { return std::make_shared<StubDiskAccessTab>(); });
    }
    // Undoes SetUp in reverse. The presenter lets go of its window while the maker and the
    // registry are still in place, and the base fixture goes last, after the widgets.
    void TearDown() override
    {
        TQPreferencesPresenter::shared().reset();
        TQPreferencesPresenter::shared().setDiskAccessTabMaker({});
        PreferencesWCNib::unregisterAll();
        // Objects given to deleteLater die only when their event is delivered, and a test body
        // runs outside the event loop. Delivering those events here destroys them before the base
        // fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PreferencesFixture::TearDown();
    }

    static TQPreferencesPresenter &presenter() { return TQPreferencesPresenter::shared(); }
    // Null while no window controller exists, which is the state before the first showPreferences
    // and after a close. Tests can therefore assert on it before they use the window.
    static QWidget *window() { return presenter().preferencesWC() ? presenter().preferencesWC()->window() : nullptr; }
    // Needs an open window, since the controller is used without a null check. An empty optional
    // means that no item is selected, which is not the same as item 0.
    static std::optional<int> selectedIndex()
    {
        return presenter().preferencesWC()->mainView->toolBar()->selectedIndex();
    }
    /// The shown tab view, or null.
    template<typename T>
    static T *shownTab()
    {
        // No selection becomes -1 and ends as null. Otherwise the index picks the toolbar item
        // whose view is to be cast.
        const auto toolBar = presenter().preferencesWC()->mainView->toolBar();
        const int index = toolBar->selectedIndex().value_or(-1);
        if (index < 0)
            return nullptr;
        // The cast also gives null when another kind of tab is selected, so a null result tells a
        // test that T is not the one shown. An item whose content is a controller has a null
        // tabView and gives null too.
        return qobject_cast<T *>(toolBar->items().at(index).tabView.data());
    }
};

TEST_F(PreferencesWindowTest, OpeningTwiceBuildsOnceAndCentresOnlyANewWindow)
{
    // The counter belongs to the shared presenter, so the test compares with its value at the
    // start and not with fixed numbers that would depend on which tests ran before.
    const int builds = presenter().buildCount();
    presenter().showPreferences(0);
    ASSERT_TRUE(window());
    EXPECT_EQ(presenter().buildCount(), builds + 1);
    EXPECT_TRUE(window()->isVisible());
    const QRect frame = window()->frameGeometry();
    // One pixel of tolerance covers whole-number centres: QRect::center halves the sum of the
    // first and last pixel, so a frame of width 884 at x 0 has its centre at (0 + 883) / 2 = 441,
    // not 442.
    EXPECT_NEAR(frame.center().x(), m_screen->center().x(), 1);
    EXPECT_NEAR(frame.center().y(), m_screen->center().y(), 1);
    EXPECT_EQ(window()->width(), 884);

    // Visible on the main screen: not moved; on a second screen: back to the main one.
    window()->move(10, 40);
    // Another tab is asked for on purpose: a request for a different tab must reuse the window and
    // must leave it where the user put it.
    presenter().showPreferences(2);
    EXPECT_EQ(presenter().buildCount(), builds + 1);
    EXPECT_EQ(window()->pos(), QPoint(10, 40));
    // The fixture's flag plays the part of the screen check, so no second display is needed. The
    // window still stands at x 10, and only a new centring can bring its middle back to the
    // screen's.
    m_onMainScreen = false;
    presenter().showPreferences(2);
    EXPECT_NEAR(window()->frameGeometry().center().x(), m_screen->center().x(), 1);

    // Closed: the next request builds a new window, centred again.
    m_onMainScreen = true;
    // Moved off centre again before the close, so the centred position checked below cannot be one
    // left over from the step before.
    window()->move(10, 40);
    window()->close();
    // The presenter must drop its controller during the close itself, before any event is
    // processed. Otherwise a request made right after it would find the closed window.
    EXPECT_EQ(presenter().preferencesWC(), nullptr);
    // Delivers whatever deletion the close has posted, so the old widgets are gone before the next
    // window is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    presenter().showPreferences(0);
    EXPECT_EQ(presenter().buildCount(), builds + 2);
    EXPECT_NEAR(window()->frameGeometry().center().x(), m_screen->center().x(), 1);
}

TEST_F(PreferencesWindowTest, EachTabOpensItsOwnItemAndBadValuesOpenTheFirst)
{
    presenter().showPreferences(0);
    // The order on screen, from left to right. It differs from the order of the raw values below:
    // Advanced stands last here but is opened by raw value 4.
    const QList<PreferencesMainViewTab> expectedOrder{PreferencesMainViewTab::general,  PreferencesMainViewTab::locations,
                                                      PreferencesMainViewTab::skipList, PreferencesMainViewTab::remove,
                                                      PreferencesMainViewTab::helper,   PreferencesMainViewTab::diskAccess,
                                                      PreferencesMainViewTab::advanced};
    EXPECT_EQ(presenter().toolbarTabs(), expectedOrder);
    // Maps the raw value a caller passes to the position of the item that must be selected.
    // Because 4 is Advanced at position 6, the values 5 and 6 land one place lower, at 4 and 5.
    // The last two rows lie just outside the range on either side and must fall back to position 0
    // with an error line.
    const struct
    {
        qint64 raw;
        int item;
        bool error;
    } rows[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 6, false},
                {5, 4, false}, {6, 5, false}, {7, 0, true},  {-1, 0, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.raw);
        // Row 0 starts from raw value 3 and the other rows from 0, so a good value has to change
        // the selection to pass.
        presenter().showPreferences(row.raw == 0 ? 3 : 0); // move away first
        // Capturing starts after the move away, so only what the tested call prints is compared.
        // The good rows must print nothing at all.
        testing::internal::CaptureStdout();
        presenter().showPreferences(row.raw);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(selectedIndex(), std::optional<int>(row.item));
        if (row.error)
            EXPECT_EQ(printed, "Error: Could not find index for openTab: " + std::to_string(row.raw) + ". Selecting first tab.\n");
        else
            EXPECT_EQ(printed, "");
    }
    // The last row passed -1, so the fallback has left the first item selected at this point.
    EXPECT_TRUE(shownTab<PreferencesAdvancedView>() == nullptr); // the first item is General
    presenter().showPreferences(4);
    EXPECT_TRUE(shownTab<PreferencesAdvancedView>() != nullptr);
    // Raw value 5 is Helper, at position 4. The check of the view's type shows that the right
    // content is opened, not merely the right position.
    presenter().showPreferences(5);
    EXPECT_TRUE(shownTab<PreferencesHelperTabView>() != nullptr);
}

TEST_F(PreferencesWindowTest, MissingViewsLeaveTheirItemsOut)
{
    // The form without the General view: the toolbar starts with Locations.
    PreferencesWCNib::unregisterAll();
    // The program's views are registered first and one name is then registered again with a maker
    // that returns null. The later registration has to win, and a null view has to drop the item
    // instead of leaving an empty one.
    PreferencesWCNib::registerProgramTabViews();
    PreferencesWCNib::registerTabView(QStringLiteral("PreferencesGeneralView"), [] { return nullptr; });
    presenter().showPreferences(0);
    ASSERT_FALSE(presenter().toolbarTabs().isEmpty());
    EXPECT_EQ(presenter().toolbarTabs().first(), PreferencesMainViewTab::locations);
    // Raw value 0 is a good tab value here, yet it has no item to select. It takes the same path
    // as a value out of range: an error line, then the first item, which is now Locations.
    testing::internal::CaptureStdout();
    presenter().showPreferences(0); // General has no item: the first item, with the error line
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(selectedIndex(), std::optional<int>(0));
    // The toolbar is made when the window is built and an open window is reused. Without this
    // reset the emptied registry below would have no effect.
    presenter().reset();

    // An empty form leaves only the Disk Access item.
    PreferencesWCNib::unregisterAll();
    // Disk Access comes from the maker and not from the registry, so it is still there after
    // unregisterAll.
    presenter().showPreferences(6);
    EXPECT_EQ(presenter().toolbarTabs(), QList<PreferencesMainViewTab>{PreferencesMainViewTab::diskAccess});
}

TEST_F(PreferencesWindowTest, ToolbarItemsFollowTheMap)
{
    // The generator is tested directly here, without the presenter or a window: it needs only a
    // map of views and a maker for the Disk Access tab.
    const auto disk = [] { return std::make_shared<StubDiskAccessTab>(); };
    auto views = [](std::initializer_list<PreferencesMainViewTab> tabs) {
        PreferencesTabViews map;
        for (const auto tab : tabs)
            map[tab] = new View;
        return map;
    };
    const PreferencesToolBarGenerator empty(PreferencesTabViews{}, disk);
    const auto onlyDisk = empty.items();
    ASSERT_EQ(onlyDisk.size(), 1);
    EXPECT_EQ(onlyDisk.first().title, QStringLiteral("Disk Access"));
    EXPECT_TRUE(onlyDisk.first().tabVC);
    EXPECT_FALSE(onlyDisk.first().templateIcon.isNull());
    // A missing icon is an empty 32 × 32 picture, not a missing item.
    const QImage missing = PreferencesToolBarGenerator::templateIcon(QStringLiteral("no_such_icon"));
    EXPECT_EQ(missing.size(), QSize(32, 32));
    EXPECT_EQ(missing.pixelColor(16, 16).alpha(), 0);

    // Helper is left out of the map, so its item must be missing from the titles below. Disk
    // Access is not in the map either, but still has to appear between Remove and Advanced.
    const auto map = views({PreferencesMainViewTab::general, PreferencesMainViewTab::locations, PreferencesMainViewTab::skipList,
                            PreferencesMainViewTab::remove, PreferencesMainViewTab::advanced});
    const PreferencesToolBarGenerator withoutHelper(map, disk);
    QStringList titles;
    for (const auto &item : withoutHelper.items()) {
        titles.append(item.title);
        // The two tests must give different answers: an item with a controller has no view, and an
        // item with a view has no controller. Both set or both empty fails.
        EXPECT_NE(item.tabVC == nullptr, item.tabView.isNull()); // exactly one content
        EXPECT_TRUE(isTemplateImage(item.templateIcon)) << "drawn in the item's colour: " << item.title.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("General"), QStringLiteral("Locations"), QStringLiteral("Skip List"),
                                   QStringLiteral("Remove"), QStringLiteral("Disk Access"), QStringLiteral("Advanced")}));
    const auto toolBar = withoutHelper.generateToolBar();
    EXPECT_EQ(toolBar->minItemWidth(), 100);
    EXPECT_EQ(toolBar->spacing(), 4);
    EXPECT_EQ(toolBar->cornerRadius(), 8);
    EXPECT_EQ(toolBar->distribution(), SignedIconsToolBarDistribution::center);
    // The views were created with new and have no parent, and the map does not delete them, so the
    // test does. The map keeps its keys throughout, so the loop stays valid.
    for (const auto &entry : map)
        delete entry.second.data();
}

TEST_F(PreferencesWindowTest, ItemColoursForEveryState)
{
    using C = FigmaColor;
    // All sixteen combinations of the four flags, each with one colour for title and icon and one
    // for the background. No background means that nothing is painted. For example, a selected
    // item in a key window has the select background when neither hovered nor pressed, and the
    // focus background once it is hovered.
    const struct
    {
        bool key, hovered, pressed, selected;
        C title;
        std::optional<C> background;
    } rows[] = {
        {true, true, true, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_click},
        {true, true, true, false, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_focus},
        {true, true, false, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_focus},
        {true, true, false, false, C::preferencestoolbar_icon_state, C::preferencestoolbar_bg_unfocus},
        {true, false, true, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_select},
        {true, false, true, false, C::preferencestoolbar_icon_grey, C::preferencestoolbar_bg_unfocus},
        {true, false, false, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_select},
        {true, false, false, false, C::preferencestoolbar_icon_state, std::nullopt},
        {false, true, true, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_click},
        {false, true, true, false, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_focus},
        {false, true, false, true, C::preferencestoolbar_icon_grey, C::preferencestoolbar_bg_select},
        {false, true, false, false, C::preferencestoolbar_icon_state, C::preferencestoolbar_bg_unfocus},
        {false, false, true, true, C::preferencestoolbar_icon_light, C::preferencestoolbar_bg_click},
        {false, false, true, false, C::preferencestoolbar_icon_grey, C::preferencestoolbar_bg_unfocus},
        {false, false, false, true, C::preferencestoolbar_icon_state, C::preferencestoolbar_bg_unfocus},
        {false, false, false, false, C::preferencestoolbar_icon_unfocus, std::nullopt},
    };
    const PreferencesToolBarGenerator::Configurator configurator;
    for (const auto &row : rows) {
        // Each row runs twice against the same expected colours, so the disabled flag must not
        // change any of them.
        for (const bool disabled : {false, true}) {
            // State takes selected first and then key, hovered, pressed and disabled, while the
            // table's columns begin with key and end with selected. The values are plain bools, so
            // a swapped pair would compile without a word.
            const SignedIconsToolBarItem::State state{row.selected, row.key, row.hovered, row.pressed, disabled};
            SCOPED_TRACE(testing::Message() << row.key << row.hovered << row.pressed << row.selected << disabled);
            EXPECT_EQ(configurator.titleColorForState(state).resolved(), color(row.title).resolved());
            EXPECT_EQ(configurator.iconColorForState(state).resolved(), color(row.title).resolved());
            EXPECT_EQ(configurator.backgroundColorForState(state).resolved(),
                      row.background ? color(*row.background).resolved() : QColor(Qt::transparent));
            EXPECT_EQ(configurator.borderColorForState(state).resolved(), QColor(Qt::transparent));
        }
    }
    EXPECT_EQ(configurator.itemInsets(), (EdgeInsets{4, 11, 6, 11}));
    EXPECT_EQ(configurator.iconFrameSize(), QSizeF(32, 32));
}

TEST_F(PreferencesWindowTest, EveryTabInLightAndDark)
{
    // Something in every store, so the Skip List shows its sections.
    makeFolder(QStringLiteral("/Users/ann/Projects"));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(p("/Users/ann/Projects"), true, false));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(makeFile(QStringLiteral("/Users/ann/notes.txt")), false, true));
    SkipListManager::shared()->addSkipListItem(SkipListItem::make(makeApp(QStringLiteral("/Applications/Editor.app")), false, false));
    // Replaces the shared manager with one that holds a single item. Its save callback does
    // nothing, so no change made through it is written anywhere.
    SkipLeftoversManager::setShared(std::make_shared<SkipLeftoversManager>(
        QVariantList{SkipLeftoverItem(QStringLiteral("Old Game"), QStringLiteral("com.example.game")).jsonString().value_or(QString())},
        [](const QVariantList &) {}));
    m_updates->add(makeApp(QStringLiteral("/Applications/Player.app")));

    presenter().setDiskAccessTabMaker({}); // the program's own Disk Access tab in the pictures
    // The running program's icon, which the Disk Access tab offers to drag.
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is turned into a pixmap.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x2D, 0x8F, 0xFF));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    }
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The test keeps its own pointer to the applier, as it calls it directly for each appearance
    // and once more at the end.
    auto applier = std::make_shared<PaletteAppearanceApplier>();
    AppAppearanceManager::shared().setApplier(applier);
    AppAppearanceManager::shared().setAnnouncer([](const QString &) {});
    const QStringList names{QStringLiteral("general"), QStringLiteral("locations"), QStringLiteral("skip-list"),
                            QStringLiteral("remove"),  QStringLiteral("helper"),    QStringLiteral("disk-access"),
                            QStringLiteral("advanced")};
    // The way back through the table of raw values, indexed by toolbar position: positions 4, 5
    // and 6 are Helper, Disk Access and Advanced, opened by 5, 6 and 4.
    const qint64 rawOfItem[] = {0, 1, 2, 3, 5, 6, 4};
    for (const bool dark : {false, true}) {
        // The appearance and the colour catalogue are set before the reset, and the window is
        // built after it, so that no widget from the light pass is carried into the dark one.
        applier->applyAppearance(dark ? AppAppearanceType::dark : AppAppearanceType::light);
        // The window is built afresh in the appearance, with palette colours for both.
        ColorCatalog::setShared(dark ? test::darkPictureCatalog() : nullptr);
        presenter().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        presenter().showPreferences(0);
        for (int item = 0; item < 7; ++item) {
            presenter().showPreferences(rawOfItem[item]);
            ASSERT_EQ(selectedIndex(), std::optional<int>(item));
            // Lets posted layout and show events run before the window is grabbed. A tab that was
            // only just selected may not have its final geometry yet.
            QCoreApplication::processEvents();
            const QImage picture = window()->grab().toImage();
            EXPECT_FALSE(picture.isNull()) << window()->width() << "x" << window()->height();
            saveArtefact(picture, names[item] + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
            // Every title is whole, within the window.
            for (const auto &entry : presenter().preferencesWC()->mainView->toolBar()->controllers()) {
                const TQTextField *title = entry.controller->titleLabel;
                ASSERT_TRUE(title);
                SCOPED_TRACE(title->attributedStringValue().string.toStdString());
                // A label narrower than its size hint would cut its text off.
                EXPECT_GE(title->width(), title->sizeHint().width());
                // The title sits several levels deep, so its corner is translated into window
                // coordinates before it is compared with the window's rectangle.
                const QRect inWindow(title->mapTo(window(), QPoint(0, 0)), title->size());
                EXPECT_TRUE(window()->rect().contains(inWindow));
            }
            // The selected item is drawn on the selected background.
            QWidget *itemView = presenter().preferencesWC()->mainView->toolBar()->itemView(item);
            ASSERT_TRUE(itemView);
            const QImage itemPicture = itemView->grab().toImage();
            saveArtefact(itemPicture, QStringLiteral("item-") + names[item] + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
            // One pixel is taken in the middle column, two rows below the top edge, to sample the
            // item's background.
            const QColor middle = itemPicture.pixelColor(itemPicture.width() / 2, 2);
            const QColor selected = color(FigmaColor::preferencestoolbar_bg_select).resolved();
            const QColor unfocused = color(FigmaColor::preferencestoolbar_bg_unfocus).resolved();
            // Whether the grabbed window is key decides the colour: by the state table a selected
            // item that is not hovered or pressed has the select background in a key window and
            // the unfocus one otherwise. A pixel that is not fully opaque is accepted as well.
            EXPECT_TRUE(middle.rgb() == selected.rgb() || middle.alpha() < 255 || middle.rgb() == unfocused.rgb())
                << middle.name(QColor::HexArgb).toStdString();
        }
        // Each tab's controls.
        presenter().showPreferences(0);
        // Each cast goes by the tab opened on the line before it, so every showPreferences call
        // here has to stay next to its shownTab.
        auto *general = shownTab<PreferencesGeneralView>();
        ASSERT_TRUE(general);
        EXPECT_FALSE(general->m_pUnsafeUninstallMode->isHidden());
        EXPECT_EQ(general->m_pMonitorTrashFolder->title(), QStringLiteral("Detect apps moved to Trash and offer full removal"));
        presenter().showPreferences(2);
        auto *skip = shownTab<PreferencesSkipListView>();
        ASSERT_TRUE(skip);
        EXPECT_EQ(skip->rows().size(), 10); // four sections of the general, remains and update lists
        presenter().showPreferences(1);
        auto *locations = shownTab<PreferencesLocationsView>();
        ASSERT_TRUE(locations);
        EXPECT_FALSE(locations->items().isEmpty());
    }
    // The catalogue, window icon, appearance manager and announcer are shared by the process, so
    // they are put back here and later tests do not inherit the dark colours or this test's
    // applier.
    ColorCatalog::setShared(nullptr);
    QGuiApplication::setWindowIcon(QIcon());
    applier->applyAppearance(AppAppearanceType::light);
    AppAppearanceManager::shared().setApplier(nullptr);
    AppAppearanceManager::shared().setAnnouncer({});
}

TEST_F(PreferencesWindowTest, HelpersCentreOverTheMainWindow)
{
    // The main window is given a geometry but never shown, so its frame is the same as its
    // geometry and the expected position can be worked out from these numbers.
    auto main = std::make_unique<QWidget>();
    main->setGeometry(100, 100, 1000, 700);
    m_mainWindow = main.get();
    PreferencesWC::ShowPreferences();
    QWidget *own = PreferencesWC::shared().window();
    ASSERT_TRUE(own);
    EXPECT_TRUE(PreferencesWC::isVisible());
    const QRect m = main->frameGeometry();
    const QRect o = own->frameGeometry();
    // Centred over the main window and not on the screen, with the fraction cut off. With a main
    // window at x 100 and 1000 wide and a borderless one 884 wide, this is 100 + (1000 - 884) *
    // 0.5 = 158.
    EXPECT_EQ(o.x(), static_cast<int>(m.x() + (m.width() - o.width()) * 0.5));
    EXPECT_EQ(o.y(), static_cast<int>(m.y() + (m.height() - o.height()) * 0.5));
    // On macOS Qt reports the Command key as ControlModifier by default, so this is a key press
    // with Command held. One without a modifier must go on to the window.
    EXPECT_TRUE(PreferencesWC::keyDownSwallowed(Qt::ControlModifier));
    EXPECT_FALSE(PreferencesWC::keyDownSwallowed(Qt::NoModifier));
    // The sheet's y must be the window's height, whatever the rectangle passed in says: its own y
    // is 6.
    EXPECT_EQ(PreferencesWC::shared().willPositionSheet(QRect(5, 6, 7, 8)).y(), o.height());
    own->hide();
}

} // namespace
} // namespace purgo
