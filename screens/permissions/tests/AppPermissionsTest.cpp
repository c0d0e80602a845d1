// The permissions screen: the flow of cards into rows, the cards' width beside the labels, when
// sections rebuild and hide, the camera card's link by system, and the cards' looks by state.
#include "screens/permissions/AppPermissionsVC.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using K = AppPermissionType;

// Here `name` includes the file extension. The widget is resized to its size hint first, because
// these screens are never shown in a window that would size them.
void savePermissions(QWidget *widget, const QString &name)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    widget->adjustSize();
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name));
}

TEST(AppPermissionCardsContainer, FlowsCardsIntoRows)
{
    // 120, 130, 140, 150 in 300 with spacing 8: rows {120, 130} and {140, 150}.
    const CardFlow placed = AppPermissionCardsContainer::flow(
        {QSizeF(120, 28), QSizeF(130, 28), QSizeF(140, 28), QSizeF(150, 28)}, 300, 8, 50, 600);
    // Stops the test before the indexed reads below if a card is missing. The first two cards need
    // 120 + 8 + 130 = 258; adding the third would need 406, more than 300, so it opens a new row.
    ASSERT_EQ(placed.cards.size(), 4);
    EXPECT_EQ(placed.cards.at(0).row, 0);
    EXPECT_EQ(placed.cards.at(1).row, 0);
    EXPECT_EQ(placed.cards.at(2).row, 1);
    EXPECT_EQ(placed.cards.at(3).row, 1);
    // Row widths include the spacing between cards but none after the last: 140 + 8 + 150 = 298.
    EXPECT_EQ(placed.rowWidths, (QList<double>{258, 298}));

    struct Row { const char *name; double fitting; double available; double width; };
    // The width is rounded up and then held between limits. The upper one is the smaller of the
    // room and the maximum 600, the lower one is the minimum 50. The minimum wins when they
    // conflict, so a room of -10 still gives 50.
    const Row rows[] = {
        {"wider than the room", 420, 300, 300},
        {"wider than the maximum", 900, 1000, 600},
        {"narrower than the minimum", 20, 300, 50},
        {"fractional, rounded up", 80.2, 300, 81},
        {"no room at all", 80, -10, 50},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CardFlow one = AppPermissionCardsContainer::flow({QSizeF(row.fitting, 27.5)}, row.available, 8, 50, 600);
        EXPECT_EQ(one.cards.first().width, row.width);
        // Heights are rounded up as well, from 27.5 to 28.
        EXPECT_EQ(one.cards.first().height, 28);
    }
    AppPermissionCardsContainer empty;
    EXPECT_EQ(empty.sizeHint().height(), 0) << "no kinds, no rows";
    EXPECT_TRUE(empty.rootStack()->arrangedSubviews().isEmpty());
}

TEST(AppPermissionsVC, CardsWidthBesideTheLabels)
{
    // The cards get what is left after the label and a distance of 10: 574 - 60 - 10 = 504.
    EXPECT_EQ(AppPermissionsVC::cardsWidthFor(574, 60, 60), 504);
    EXPECT_EQ(AppPermissionsVC::cardsWidthFor(450, 60, 60), 380);
    // Shows that the wider label decides: 59.2 becomes 60 and the 40 is ignored, so 450 - 60 - 10
    // = 380.
    EXPECT_EQ(AppPermissionsVC::cardsWidthFor(450, 59.2, 40), 380) << "label widths rounded up first";

    AppPermissionsVC screen;
    (void)screen.view();
    screen.setFixedWidth(574);
    // The expected value comes from the labels' own size hints, since text widths vary with the
    // installed fonts. Both containers subtract the wider label, which keeps the two columns of
    // cards equally wide.
    const double labels = std::max(screen.generalAccessesLabel()->sizeHint().width(),
                                   screen.folderAccessesLabel()->sizeHint().width());
    EXPECT_EQ(screen.generalAccessCardsContainer()->fixedWidth(), 574 - labels - 10);
    EXPECT_EQ(screen.foldersAccessCardsContainer()->fixedWidth(), 574 - labels - 10);
    EXPECT_EQ(screen.generalAccessesLabel()->stringValue(), QStringLiteral("Access to"));
    EXPECT_EQ(screen.folderAccessesLabel()->stringValue(), QStringLiteral("Folder access"));
}

TEST(AppPermissionsVC, SectionsRebuildOnlyOnAChangedSetAndHideWhenEmpty)
{
    AppPermissionsVC screen;
    screen.setFixedWidth(450);
    screen.updateWithInfo(AppPermissionsInfo({K::automation, K::camera, K::microphone}, {}));
    auto *general = screen.generalAccessCardsContainer();
    auto *folders = screen.foldersAccessCardsContainer();
    // The kinds were passed with automation first, so this shows that the cards follow an order of
    // their own and not the caller's.
    EXPECT_EQ(general->accessTypes(), (QList<K>{K::camera, K::microphone, K::automation}));
    ASSERT_EQ(general->cardVCs().size(), 3);
    EXPECT_EQ(general->cardVCs().first()->cardButton()->title(), QStringLiteral("Camera"));
    EXPECT_EQ(general->cardVCs().first()->cardButton()->toolTip(), QStringLiteral("Manage Access"));
    // The screen is not shown in a window, so `isVisible` would be false for everything.
    // `isVisibleTo` tells whether the section would show along with the screen's view.
    EXPECT_FALSE(screen.folderAccessViewContainer()->isVisibleTo(screen.view()));
    EXPECT_TRUE(screen.generalAccessViewContainer()->isVisibleTo(screen.view()));
    savePermissions(screen.view(), QStringLiteral("permissions-general.png"));

    // Counts are taken after the first update, so the checks below measure only what later updates
    // add.
    const int generalBuilds = general->rebuilds();
    const int folderBuilds = folders->rebuilds();
    // The same three kinds in another order, which must count as an unchanged set.
    screen.updateWithInfo(AppPermissionsInfo({K::microphone, K::camera, K::automation}, {}));
    EXPECT_EQ(general->rebuilds(), generalBuilds) << "the same sets rebuild nothing";
    EXPECT_EQ(folders->rebuilds(), folderBuilds);
    // The general kinds stay the same while the folder kinds go from none to two, so exactly one
    // of the two counters may move.
    screen.updateWithInfo(AppPermissionsInfo({K::microphone, K::camera, K::automation}, {K::desktop, K::downloads}));
    EXPECT_EQ(general->rebuilds(), generalBuilds) << "only the folder cards";
    EXPECT_EQ(folders->rebuilds(), folderBuilds + 1);
    EXPECT_EQ(folders->accessTypes(), (QList<K>{K::downloads, K::desktop}));
    EXPECT_TRUE(screen.folderAccessViewContainer()->isVisibleTo(screen.view()));
    savePermissions(screen.view(), QStringLiteral("permissions-both.png"));

    // Emptying the general set has to remove its cards as well as hide the section, while the
    // folder section stays visible with its new kind.
    screen.updateWithInfo(AppPermissionsInfo({}, {K::fullDiskAccess}));
    EXPECT_FALSE(screen.generalAccessViewContainer()->isVisibleTo(screen.view()));
    EXPECT_EQ(general->cardVCs().size(), 0);
    EXPECT_TRUE(screen.folderAccessViewContainer()->isVisibleTo(screen.view()));

    // Many cards wrap into rows no wider than the container.
    AppPermissionsVC narrow;
    narrow.setFixedWidth(300);
    AppPermissionTypeSet many;
    // Collects the kinds with raw values 0 to 11 that are not folder access, enough to overflow a
    // width of 300.
    for (int raw = 0; raw < 12; ++raw)
        if (!AppPermissionTypes::isFolderAccess(K(raw)))
            many.insert(K(raw));
    narrow.updateWithInfo(AppPermissionsInfo(many, {}));
    auto *rows = narrow.generalAccessCardsContainer()->rootStack();
    // Makes sure that wrapping took place; with a single row the loop below would prove little.
    // The half point there allows for rounding.
    EXPECT_GT(rows->arrangedSubviews().size(), 1);
    for (QWidget *row : rows->arrangedSubviews())
        EXPECT_LE(row->sizeHint().width(), narrow.generalAccessCardsContainer()->fixedWidth() + 0.5);
    savePermissions(narrow.view(), QStringLiteral("permissions-wrapped.png"));
}

TEST(AppPermissionCardVC, OpensThePaneOfItsKindForTheSystem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Redirects system paths to the temporary folder, so the system version comes from the file
    // written below and not from the machine running the test.
    platform::SystemRoot::set(root.path(), root.path() + QStringLiteral("/Users/ann"));
    QList<QUrl> opened;
    // Records each address in place of opening it, so no settings window appears during the test.
    AppPermissionCardVC::setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return false;
    });
    struct Row { const char *version; const char *url; };
    // Version 13.0 is the boundary case: it already uses the newer settings address, as 14.2 does,
    // while 12.6 still uses the older one.
    const Row rows[] = {
        {"13.0", "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Camera"},
        {"14.2", "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Camera"},
        {"12.6", "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        // Written before the card is created and clicked, so the click sees this row's version.
        ASSERT_TRUE(platform::PropertyList::writeFile(
            root.path() + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
            QVariantMap{{QStringLiteral("ProductVersion"), QString::fromLatin1(row.version)}}, platform::PropertyList::Format::Xml));
        // Cleared for each row, because the comparison below expects exactly one address.
        opened.clear();
        AppPermissionCardVC card;
        card.setAccessType(K::camera);
        card.cardButton()->performClick();
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(row.url))});
    }
    AppPermissionCardVC blank;
    (void)blank.view();
    blank.onBtnPressed();
    // The list still holds the one address from the last table row, so a size of 1 means that the
    // blank card added nothing.
    EXPECT_EQ(opened.size(), 1) << "a card without a kind opens nothing";
    EXPECT_EQ(blank.iconLeadingConstraint(), 18.0) << "no image: the leading offset 18";
    // The opener refers to the local list `opened`, so it must be removed before the test returns
    // and the list is gone.
    AppPermissionCardVC::setUrlOpener({});
    platform::SystemRoot::reset();
}

TEST(AppPermissionCardButton, LooksByState)
{
    AppPermissionCardButton button;
    // Called by hand because the button is created directly and not loaded from a form; the
    // drawing states are read after it.
    button.awakeFromNib();
    const auto &states = button.drawStates();
    ASSERT_TRUE(states.contains(HoverCustomButton::State::normal));
    ASSERT_TRUE(states.contains(HoverCustomButton::State::hovered));
    // No separate look is registered for the disabled state.
    EXPECT_FALSE(states.contains(HoverCustomButton::State::disabled));
    // Assumes a solid drawing item. For another kind the cast gives null, and reading the colour
    // from it would crash the test.
    const auto fill = [](const StateDrawablePtr &item) {
        return std::dynamic_pointer_cast<const SolidStateDrawItem>(item)->fillColor;
    };
    EXPECT_EQ(fill(states.value(HoverCustomButton::State::normal).regular), color(FigmaColor::app_permision_label_2_bg_state));
    // The alternate item carries the click colour, and the hovered state below expects the same
    // one, so a pressed card looks alike with or without hover.
    EXPECT_EQ(fill(states.value(HoverCustomButton::State::normal).alternate), color(FigmaColor::app_permision_label_2_bg_click));
    EXPECT_EQ(fill(states.value(HoverCustomButton::State::hovered).regular), color(FigmaColor::app_permision_label_2_bg_hover));
    EXPECT_EQ(fill(states.value(HoverCustomButton::State::hovered).alternate), color(FigmaColor::app_permision_label_2_bg_click));
    // The shape is checked on the normal state's regular item alone; the other items are compared
    // by fill colour only.
    const auto item = std::dynamic_pointer_cast<const SolidStateDrawItem>(states.value(HoverCustomButton::State::normal).regular);
    EXPECT_EQ(item->cornerRadius, 11);
    EXPECT_EQ(item->borderWidth, 0.5);
    EXPECT_EQ(item->borderColor, color(FigmaColor::app_permision_label_2_stroke_state));
    button.setTitle(QStringLiteral("Camera"));
    EXPECT_EQ(button.buttonStyle()->textColor, color(FigmaColor::text_3));
}

} // namespace
} // namespace purgo
