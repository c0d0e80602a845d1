/*
 * Runs the list controller with its actual cells and checks what rows look like and how they
 * react: heights, texts, icons, check boxes, slides, clicks and accessibility children. Entries go
 * into the fixture's lists, the controller lays them out in the outline, and rowOf() and cellOf()
 * lead from an entry to its cell. Cells are handed out again between reloads, so several tests
 * compare a used cell with a newly made one or with its own earlier state. Appearance, colours,
 * remove mode and the size column's width are shared beyond a single cell, which makes the order
 * of steps matter.
 */
#include "screens/main-window-list/AppsListVC.h"

#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-search/SearchBarViewController.h"

#include "screens/main-window-list/tests/ListControllerFixture.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/tests/AnimationTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ShippedAppearance.h"
#include "tests/common/TextContrast.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/ValueTracker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace purgo {
namespace {

using namespace test;

/// Answers the "next click deselects" question as the test says.
class ScriptedAlerts final : public ConcurrentSelectionAlertManager
{
public:
    // The tests change this answer after cells have been shown, so a cell shows the new one when
    // it next updates its check box.
    bool nextDeselects = false;
    bool nextActionIsDeselectForContainer(const AppsContainerPtr &) const override { return nextDeselects; }
};

/// A cell delegate that refuses every click.
class RefusingDelegate final : public ApplicationCellViewDelegate
{
public:
    int presses = 0;
    // The counter starts at 0 and is raised before it is compared, so the first click evaluates 1
    // < 0. The one expression both counts the click and refuses it.
    bool applicationCellViewPerformSelectAction(ApplicationCellView &) override { return ++presses < 0; }
    void onApplicationCellViewShowHideButtonPressed(ApplicationCellView &) override {}
    void applicationCellViewHoverInAppItem(ApplicationCellView &, const AppsContainerPtr &) override {}
    void applicationCellViewHoverOutAppItem(ApplicationCellView &, const AppsContainerPtr &) override {}
};

// Keeps a group and its two members in fields, because the tests ask for these rows by role: the
// group itself, a member with another below it, and the last member, which is taller. They stay
// null until fillApplications() has run.
class AppsListViewsTest : public ListControllerFixture
{
protected:
    void SetUp() override
    {
        ListControllerFixture::SetUp();
        alerts = std::make_shared<ScriptedAlerts>();
        // The host gets the scripted alerts before start() makes the controller, so the cells ask
        // this object. The fixture keeps its own reference in order to change the answer during a
        // test.
        host->alerts = alerts;
    }
    void TearDown() override
    {
        // Several tests end in the dark appearance. The setting is not part of the fixture, so
        // without this the next test would begin in dark.
        AppAppearance::setCurrent(std::nullopt);
        ListControllerFixture::TearDown();
    }
    // After this start the tests below find a SearchBarViewController behind searchBarPresenter()
    // and type their queries into its text field.
    void start() { ListControllerFixture::start(false); }
    AppsListOutlineView &outline() const { return *controller->viewWithAppsList(); }
    int rowOf(const AppsListItemPtr &item) const { return controller->dataDisplayController()->rowForItem(item); }
    // Gives null when the row's view is of another class, as a section header's is. A reload can
    // put a different cell in the row, so callers ask again after one unless keeping the same cell
    // is the very thing they check.
    ApplicationCellView *cellOf(const AppsListItemPtr &item) const
    {
        return qobject_cast<ApplicationCellView *>(outline().viewAtColumn(0, rowOf(item), true));
    }
    /// A typical applications screen: sizes in three ranges, a group of two, a new entry, an
    /// unverified one and one with permissions.
    void fillApplications()
    {
        const auto mail = entry(QStringLiteral("Mail & <b>Post</b>"), 350'000'000);
        mail->lastUse = QDateTime(QDate(2026, 11, 3), QTime(10, 0));
        auto info = std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::microphone}, AppPermissionTypeSet{});
        mail->setPermissionsItem(std::make_shared<AppPermissionsItem>());
        mail->permissionsItem()->setPermissions(info);
        const auto fresh = entry(QStringLiteral("Fresh Tool"), 4'200'000);
        fresh->setIsNewest(true);
        const auto shady = entry(QStringLiteral("Shady Helper"), 2'500'000);
        // An empty developer name is what makes this entry the unverified one; an entry on the
        // remains screen with the same empty name shows no warning.
        shady->displayInfo()->setDeveloperName(QString());
        const auto slow = entry(QStringLiteral("Still Counting"), 0);
        // A size of 0 does not say by itself that counting goes on; this flag does, and while it
        // is false the row shows no size.
        slow->container->sizeCalculated = false;
        editor = entry(QStringLiteral("Suite Editor"), 120'000'000);
        viewer = entry(QStringLiteral("Suite Viewer"), 80'000'000);
        suite = group(QStringLiteral("Office Suite"), {editor, viewer});
        add({mail, fresh, shady, slow, suite});
        // Sorting by size brings the sections. Index 0 of the ordered array is then a section and
        // index 1 is Mail with its 350 MB, and tests take rows from these two places. An entry
        // larger than Mail added here would shift them.
        apps()->setDisplaySortType(DisplaySort::sizeLargeToSmall);
    }

    std::shared_ptr<ScriptedAlerts> alerts;
    AppsContainerPtr editor;
    AppsContainerPtr viewer;
    AppsGroupItemPtr suite;
};

TEST_F(AppsListViewsTest, ApplicationsWithSectionsAndAGroupInBothAppearances)
{
    fillApplications();
    start();
    controller->updateContentWithSelectItem(editor);
    ASSERT_TRUE(controller->contentPresenter().hasSections());

    // Heights: sections 35, entries 66, group members 48 and the last one 60.
    const auto &display = *controller->dataDisplayController();
    const AppsListItemPtr firstSection = controller->contentPresenter().orderedArray().first();
    EXPECT_EQ(display.heightOfRowByItem(outline(), firstSection), 35.0);
    EXPECT_EQ(display.heightOfRowByItem(outline(), suite), 66.0);
    EXPECT_EQ(display.heightOfRowByItem(outline(), editor), 48.0);
    EXPECT_EQ(display.heightOfRowByItem(outline(), viewer), 60.0);
    EXPECT_FALSE(display.shouldSelectItem(outline(), firstSection));
    EXPECT_TRUE(display.isGroupItem(outline(), firstSection));
    // The last member's row is 60 high where the other's is 48. Its middle lies at 30 instead of
    // 24, so the content moves up by 6 to keep the same distance from the top, and the extra 12
    // remain as space below the group.
    EXPECT_EQ(cellOf(viewer)->itemsYCenterOffset(), -6.0);

    // A name holding markup shows as typed.
    const AppsListItemPtr mailRow = controller->contentPresenter().orderedArray().at(1);
    EXPECT_EQ(cellOf(mailRow)->nameLabel()->stringValue(), QStringLiteral("Mail & <b>Post</b>"));
    // Every text of a row gets the height its font needs, so no descender is cut.
    for (const TQTextField *label : {cellOf(mailRow)->nameLabel(), cellOf(mailRow)->dateLabel(), cellOf(mailRow)->sizeLabel()})
        EXPECT_GE(label->height(), label->sizeHint().height()) << label->stringValue().toStdString();

    // The sort button shows its whole title with the arrow after it, whichever sort it names.
    auto *sort = qobject_cast<SortByButton *>(controller->sortButtonForOverlay());
    ASSERT_TRUE(sort);
    // Each change of sort gives the button another title, and it has to lay itself out again for
    // it. A width kept from the title before could cut the new one or leave the arrow on top of
    // it.
    for (const auto &[type, title] : {std::pair{DisplaySort::nameAZ, "Name"}, std::pair{DisplaySort::sizeLargeToSmall, "Size"}}) {
        controller->onSortMenuControllerChangedSortType(type);
        SCOPED_TRACE(title);
        EXPECT_EQ(sort->titleLabel()->stringValue(), QString::fromLatin1(title));
        EXPECT_GE(sort->titleLabel()->width(), sort->titleLabel()->sizeHint().width()) << "the title is cut";
        EXPECT_LT(sort->titleLabel()->geometry().right(), sort->imageView()->x());
        // The search bar's left edge is mapped to the view's coordinates, so the comparison does
        // not depend on how deep the bar is nested.
        EXPECT_LE(sort->geometry().right(), controller->searchBarForOverlay()->mapTo(controller->view(), QPoint(0, 0)).x());
    }

    saveArtefact(QStringLiteral("apps-list-applications-light.png"));
    AppAppearance::setCurrent(Appearance::Dark);
    // The labels keep texts made with the colours of the appearance they were filled in, so the
    // rows are filled again before the dark picture is saved.
    controller->reloadAppsTable(false);
    saveArtefact(QStringLiteral("apps-list-applications-dark.png"));
}

TEST_F(AppsListViewsTest, ARowShowsItsSizeAsSoonAsItIsKnownNotWithTheNextRefresh)
{
    const auto counting = entry(QStringLiteral("Counting"), 3'000'000);
    // The entry holds its 3,000,000 bytes from the start and only this flag keeps them off the
    // row. The test is thus about when the label appears, not about where the number comes from.
    counting->container->sizeCalculated = false;
    const auto known = entry(QStringLiteral("Known"), 2'000'000);
    add({counting, known});
    start();
    ApplicationCellView *cell = cellOf(counting);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->sizeLabel()->isHidden());
    EXPECT_FALSE(controller->everyRowOnScreenShowsItsSize());

    // The table was just rebuilt: a report now is coalesced into a refresh a second later.
    controller->onAppsListChanged(apps());
    drainMainQueue();
    counting->container->sizeCalculated = true;
    // The clock stands still, so the delayed refresh cannot be what brings the size; the report
    // itself has to update the rows on screen. The cell fetched at the start is read again on
    // purpose, to show that it was updated in place. 3,000,000 bytes read as 3 MB, counted in
    // millions.
    controller->onAppsListChanged(apps());
    drainMainQueue(); // no time passes on the test's clock
    EXPECT_FALSE(cell->sizeLabel()->isHidden()) << "the size waits for the list's next refresh";
    EXPECT_EQ(cell->sizeLabel()->stringValue(), QStringLiteral("3 MB"));
    EXPECT_GT(cell->sizeLabel()->width(), 0) << "shown but not laid out";
    EXPECT_TRUE(controller->everyRowOnScreenShowsItsSize());
}

TEST_F(AppsListViewsTest, AGroupRowShowsItsCountWholeOnTheLineBelowWhenNarrow)
{
    fillApplications();
    start();
    ApplicationCellView *cell = cellOf(suite);
    ASSERT_TRUE(cell);
    const TQTextField *name = cell->nameLabel();
    const TQTextField *count = cell->extraInfoLabel();
    ASSERT_FALSE(count->isHidden());
    ASSERT_EQ(count->stringValue(), QStringLiteral("2 Applications"));
    bool below = false;
    // Resizes the cell itself through 46 widths, from 600 down to 150 in steps of 10. The layout
    // must hold at each of them, and at one or more the count has to move below the name, which
    // the flag remembers for the check after the loop.
    for (int width = 600; width >= 150; width -= 10) {
        SCOPED_TRACE(width);
        cell->resize(width, cell->height());
        // A label may be wider than its text, and that empty part may reach under the count
        // without harm. The rectangle therefore takes the text's own width, or the label's when
        // the text is cut.
        const QRect nameShown(name->geometry().topLeft(), QSize(std::min(name->width(), name->sizeHint().width()), name->height()));
        EXPECT_FALSE(nameShown.intersects(count->geometry())) << "the two texts overlap";
        // A row of the list's width at the window's default size (and wider) holds it whole.
        if (width >= 360)
            EXPECT_EQ(count->width(), count->sizeHint().width()) << "the count is cut although the row holds it whole";
        if (count->geometry().top() > name->geometry().bottom())
            below = true;
        if (width == 600) {
            EXPECT_EQ(std::min(name->width(), name->sizeHint().width()), name->sizeHint().width());
            // The count starting above the name's lower edge means that the two share a line. With
            // 600 to spend, the name has to be whole as well.
            EXPECT_LT(count->geometry().top(), name->geometry().bottom()) << "beside the name where there is room";
        }
    }
    EXPECT_TRUE(below) << "a narrow row keeps the count on the name's line";
}

TEST_F(AppsListViewsTest, SectionTriangleCollapsesAndTheStateSurvivesARebuild)
{
    fillApplications();
    start();
    const auto section = std::dynamic_pointer_cast<AppsListSection>(controller->contentPresenter().orderedArray().first());
    ASSERT_TRUE(section);
    auto *header = qobject_cast<ApplicationGroupCellView *>(outline().viewAtColumn(0, rowOf(section), true));
    ASSERT_TRUE(header);
    const int rowsBefore = outline().numberOfRows();
    header->triangleButtonPressed();
    EXPECT_FALSE(section->isExpanded());
    EXPECT_LT(outline().numberOfRows(), rowsBefore);
    // Sorting again rebuilds the rows. The count staying below its first value shows that the
    // collapsed state was carried over and not reset to expanded.
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_LT(outline().numberOfRows(), rowsBefore);

    // A click on a header row selects nothing; a click below the rows reports the empty area.
    const int headerRow = rowOf(controller->contentPresenter().orderedArray().first());
    // The header is looked up again for this click because the collapse and the rebuild have
    // changed the rows since the section above was fetched.
    const QPoint onHeader = outline().rectOfRow(headerRow).center().toPoint();
    QTest::mouseClick(&outline(), Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(outline().selectedRow(), -1);
    EXPECT_EQ(delegate->filterChanges, 0);
    outline().setMinimumHeight(2000);
    outline().resize(outline().width(), 2000);
    // Stretched to 2000, the outline has free space under its last row, so y = 1990 hits none. The
    // click on the header left the counter at 0, so the 1 that follows belongs to this click.
    QTest::mouseClick(&outline(), Qt::LeftButton, {}, QPoint(100, 1990));
    EXPECT_EQ(delegate->filterChanges, 1);
}

TEST_F(AppsListViewsTest, ASectionsTitleHasTheHeightOfItsLineDescendersIncluded)
{
    // Shown before or after the cell takes its row's size: "Today" keeps the foot of its "y".
    for (const bool configuredFirst : {true, false}) {
        SCOPED_TRACE(configuredFirst ? "named, then sized" : "sized, then named");
        ApplicationGroupCellView header;
        const auto section = AppsListSection::make(QStringLiteral("Today"));
        // The title's frame depends on both the text and the cell's size, which may arrive in
        // either order. A layout done in only one of the two steps would pass one round of the
        // loop and fail the other.
        if (configuredFirst)
            header.configureWithSection(section);
        header.resize(360, int(AppsListDataDisplayController::sectionRowHeight));
        if (!configuredFirst)
            header.configureWithSection(section);
        const QRect title = header.sectionTitleField()->geometry();
        EXPECT_GE(title.height(), header.sectionTitleField()->sizeHint().height());
        EXPECT_TRUE(header.rect().contains(title)) << title.y() << "+" << title.height();
    }
}

TEST_F(AppsListViewsTest, RowBackgroundsCopiedFromTheirPicturesAreTheDrawnOnes)
{
    fillApplications();
    start();
    const auto rowViews = [&] {
        QList<ApplicationRowView *> rows;
        for (int row = 0; row < outline().numberOfRows(); ++row)
            if (auto *view = qobject_cast<ApplicationRowView *>(outline().rowViewAtRow(row, true)))
                rows.append(view);
        return rows;
    };
    // The row's own painting (no cells), through the list's drawing, against the direct drawing.
    const auto paintedRow = [](ApplicationRowView &row) {
        // The image starts out green, so pixels that the row leaves unpainted or half transparent
        // count in the comparison too. drawnRow fills its image the same way; the two pictures can
        // only be equal if the row covers the ground alike.
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        // The empty flags leave out what render() draws by default, the children and the window
        // background. What remains is the row's own paint event.
        row.render(&image, QPoint(), QRegion(), {});
        return image;
    };
    const auto drawnRow = [](const ApplicationRowView &row) {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        QPainter painter(&image);
        ApplicationRowView::drawBackground(painter, QRectF(row.rect()), CellBackgroundType(row.backgroundType()), row.isSelected(),
                                          row.isEmphasized(), row.nextRowSelected());
        return image;
    };
    const auto single = std::dynamic_pointer_cast<AppsContainer>(controller->contentPresenter().orderedArray().at(1));
    ASSERT_TRUE(single && !single->isGroupContainer());
    // Collects the combinations met on the way. Without it the comparison could pass while a
    // background type or a selected state had not come up at all.
    QSet<QPair<int, bool>> states; // (type, selected)
    // The number of copies is kept by the class and not by a row, so earlier tests may have raised
    // it. Only the growth from here on is meaningful.
    const qint64 copiesBefore = ApplicationRowView::pictureCopies();
    for (const std::optional<Appearance> appearance : {std::optional<Appearance>(), std::optional<Appearance>(Appearance::Dark)}) {
        AppAppearance::setCurrent(appearance);
        // Four selections, because the background depends on the kind of row: a single entry, a
        // member with another below it, the last member and the group. Each one also changes what
        // the row above it has to draw next to the selection.
        for (const AppsContainerPtr &selected : {single, editor, viewer, AppsContainerPtr(suite)}) {
            controller->updateContentWithSelectItem(selected);
            for (const bool emphasized : {true, false}) {
                for (ApplicationRowView *row : rowViews()) {
                    row->setEmphasized(emphasized);
                    states.insert({row->backgroundType(), row->isSelected()});
                    const QImage expected = drawnRow(*row);
                    // The first round may have to make the picture and the second can copy the one
                    // that is kept, so both ways have to match the direct drawing.
                    for (int round = 0; round < 2; ++round)
                        ASSERT_EQ(paintedRow(*row), expected) << "type " << row->backgroundType() << (row->isSelected() ? ", selected" : "")
                                                              << (emphasized ? ", emphasised" : "")
                                                              << (row->nextRowSelected() ? ", above the selection" : "")
                                                              << (appearance ? ", dark" : ", light") << ", round " << round;
                }
            }
        }
    }
    // Four types, each selected and not selected, make eight combinations, and each must have been
    // compared above.
    for (int type = 0; type < 4; ++type)
        for (const bool selected : {false, true})
            EXPECT_TRUE(states.contains({type, selected})) << "type " << type << (selected ? " selected" : "");
    // Equal pictures alone would also come from drawing directly each time. The raised count shows
    // that kept pictures were used.
    EXPECT_GT(ApplicationRowView::pictureCopies(), copiesBefore);
}

TEST_F(AppsListViewsTest, ARefreshGivesEachEntryBackTheCellThatShowedIt)
{
    fillApplications();
    start();
    const auto cellsByEntry = [&] {
        QHash<const AppsContainer *, ApplicationCellView *> cells;
        // Passing false asks only for cells the outline already has, while cellOf() passes true.
        // Creating cells here would disturb the very assignment that is being recorded.
        for (int row = 0; row < outline().numberOfRows(); ++row)
            if (auto *cell = qobject_cast<ApplicationCellView *>(outline().viewAtColumn(0, row, false)))
                cells.insert(cell->appItem().get(), cell);
        return cells;
    };
    const auto before = cellsByEntry();
    ASSERT_GE(before.size(), 6);
    controller->updateSortingWithCurrentFilters(false);
    // Compares entry and cell pointers pair by pair: after the refresh each entry must sit in the
    // same cell object, not merely in one that looks the same.
    EXPECT_EQ(cellsByEntry(), before);
    // A query that leaves some entries: those keep their cells, and each cell shows its entry.
    auto *bar = dynamic_cast<SearchBarViewController *>(controller->searchBarPresenter().get());
    ASSERT_TRUE(bar);
    bar->expand(false);
    bar->searchTextField()->setText(QStringLiteral("suite"));
    controller->onSearhQueryDidChanged();
    const auto after = cellsByEntry();
    ASSERT_FALSE(after.isEmpty());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // value() gives null for an entry that had no cell before, so such an entry fails here
        // instead of passing unnoticed.
        EXPECT_EQ(it.value(), before.value(it.key()));
        EXPECT_EQ(it.value()->nameLabel()->stringValue(), it.key()->displayName());
    }
}

TEST_F(AppsListViewsTest, KeptLabelTextsFollowTheAppearanceAndTheEntry)
{
    // A name colour of its own in each appearance.
    const auto catalog = std::make_shared<ColorCatalog>();
    // The two colours differ from each other and are set by the test, so a label that keeps its
    // light text after the switch is certain to show.
    catalog->insert(assetName(FigmaColor::text_5), DynamicColor(QColor(0x12, 0x1d, 0x29), QColor(0xf2, 0xf7, 0xfc)));
    ColorCatalog::setShared(catalog);
    // The catalogue is shared, so the guard takes it out again however the test ends, also after a
    // failed assertion.
    const auto restore = qScopeGuard([] { ColorCatalog::setShared(nullptr); });
    fillApplications();
    start();
    const auto nameColour = [&] {
        const QVariantMap attributes = attributesAt(cellOf(editor)->nameLabel()->attributedStringValue(), 0);
        return attributes.value(TextAttribute::foregroundColor).value<QColor>();
    };
    const QColor light = nameColour();
    controller->updateSortingWithCurrentFilters(false);
    EXPECT_EQ(nameColour(), light);
    AppAppearance::setCurrent(Appearance::Dark);
    controller->reloadAppsTable(false);
    EXPECT_EQ(light, QColor(0x12, 0x1d, 0x29));
    EXPECT_EQ(nameColour(), QColor(0xf2, 0xf7, 0xfc));
    // A new name and a new size show at the next reload.
    editor->displayInfo()->setDisplayName(QStringLiteral("Suite Writer"));
    // The field holds the entry under its base type. The fixture's entries are ListEntry objects,
    // so the cast is valid and reaches the container that holds the size.
    std::static_pointer_cast<ListEntry>(editor)->container->size = 7'000'000;
    controller->reloadAppsTable(false);
    EXPECT_EQ(cellOf(editor)->nameLabel()->stringValue(), QStringLiteral("Suite Writer"));
    EXPECT_EQ(cellOf(editor)->sizeLabel()->stringValue(), StringFileSize::convertToStringFromFileSize(7'000'000));
    // The size shows in the chosen row's colour while the user has it selected, and as before
    // once the choice moves on; a reload in between keeps the label's text as it is.
    const auto sizeText = [&] { return cellOf(editor)->sizeLabel()->attributedStringValue(); };
    // Taken while the dark appearance is on, as are the texts compared with it below. The only
    // thing that can make them differ is then the selection.
    const AttributedString unchosen = sizeText();
    controller->updateContentWithSelectItem(editor);
    // The cell is read after pending events have run, since the change of selection may reach the
    // labels only then.
    QCoreApplication::processEvents();
    const AttributedString chosen = sizeText();
    EXPECT_EQ(chosen.string, unchosen.string);
    // The strings are equal by the check before, so the difference lies in the attributes, which
    // is where the colour is kept.
    EXPECT_NE(chosen, unchosen) << "the chosen row's size keeps the colour of the others";
    controller->reloadAppsTable(false);
    EXPECT_EQ(sizeText(), chosen);
    controller->updateContentWithSelectItem(suite);
    QCoreApplication::processEvents();
    EXPECT_EQ(sizeText(), unchosen);
}

TEST_F(AppsListViewsTest, DragStringOnlyWithoutASelectedRow)
{
    fillApplications();
    start();
    const auto &display = *controller->dataDisplayController();
    // Nothing is selected yet, so the group gives its drag string. A section has none to give, and
    // once a member is selected the same group gives none either.
    EXPECT_EQ(display.dragStringForItems({suite}), suite->dndParametersString());
    EXPECT_EQ(display.dragStringForItems({controller->contentPresenter().orderedArray().first()}), std::nullopt);
    controller->updateContentWithSelectItem(editor);
    EXPECT_EQ(display.dragStringForItems({suite}), std::nullopt);
}

TEST_F(AppsListViewsTest, RemainsCellsAndTicks)
{
    const auto gone = entry(QStringLiteral("Gone App"), 12'000'000, true);
    gone->container->removeState = 1;
    const auto partly = entry(QStringLiteral("Partly Gone"), 900'000, true);
    partly->container->removeState = -1;
    auto info = std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera}, AppPermissionTypeSet{});
    partly->setPermissionsItem(std::make_shared<AppPermissionsItem>());
    // The permissions are set so that the hidden extra label means something: the entry has
    // information that could be shown, and the remains screen leaves it out.
    partly->permissionsItem()->setPermissions(info);
    partly->displayInfo()->setDeveloperName(QString()); // unsigned: still no warning on remains
    add({gone, partly, entry(QStringLiteral("Old Leftovers"), 45'000, true)}, true);
    start();
    controller->willHide();
    host->state = ScreenStateRemains;
    controller->didShow();

    ApplicationCellView *partlyCell = cellOf(partly);
    ASSERT_TRUE(partlyCell);
    EXPECT_TRUE(partlyCell->isCheckboxVisible());
    EXPECT_TRUE(partlyCell->insecurityImageView()->isHidden());
    EXPECT_TRUE(partlyCell->extraInfoLabel()->isHidden());
    // A removeState of -1 shows as the mixed state and 1 as on. The mixed state stays only while
    // the next click would not deselect, which is the answer the alerts give at first.
    EXPECT_EQ(partlyCell->checkbox()->savedState(), ControlStateValue::mixed);
    EXPECT_EQ(partlyCell->cachedOnCheckboxImageName(), QStringLiteral("checkbox1"));

    // The next click would deselect: the "checkbox2" picture in the on state.
    alerts->nextDeselects = true;
    // Only the answer of the alerts has changed, not the entry, so the cell has to be told to ask
    // again. The entry is still partly ticked, yet the box now shows on, with the other picture.
    partlyCell->updateCheckbox();
    EXPECT_EQ(partlyCell->checkbox()->savedState(), ControlStateValue::on);
    EXPECT_EQ(partlyCell->cachedOnCheckboxImageName(), QStringLiteral("checkbox2"));
    alerts->nextDeselects = false;

    // The remains icon follows the selection.
    EXPECT_FALSE(partlyCell->isSelected());
    const QImage before = partlyCell->iconView()->pixmap().toImage();
    controller->updateContentWithSelectItem(partly);
    partlyCell = cellOf(partly); // rows are made anew on every reload
    EXPECT_TRUE(partlyCell->isSelected());
    EXPECT_NE(partlyCell->iconView()->pixmap().toImage(), before);

    // A refused click shows the model's state again.
    RefusingDelegate refusing;
    ApplicationCellView *goneCell = cellOf(gone);
    goneCell->setDelegate(&refusing);
    // Stands in for the toggle that a click makes before the delegate is asked. The entry's
    // removeState is 1, so after the refusal the box has to return from off to on.
    goneCell->checkbox()->setNewState(ControlStateValue::off);
    goneCell->checkboxClicked();
    EXPECT_EQ(refusing.presses, 1);
    EXPECT_EQ(goneCell->checkbox()->savedState(), ControlStateValue::on);

    // The name column ends where the widest size begins, for every row, and never moves back.
    drainMainQueue();
    const double trailing = goneCell->nameLabelContainerTrailingToCell();
    // The width of the size column is shared between cells, so two rows whose sizes have different
    // lengths must still end their names at the same place.
    EXPECT_EQ(cellOf(partly)->nameLabelContainerTrailingToCell(), trailing);
    // A width of 1 is narrower than the widest size seen so far. The tracker keeps the larger
    // value, so the column stays put; if it took the latest value, names would jump as rows come
    // and go.
    ApplicationCellView::sizeLabelMaxWidthTracker()->updateValue(1);
    drainMainQueue();
    EXPECT_EQ(goneCell->nameLabelContainerTrailingToCell(), trailing);

    saveArtefact(QStringLiteral("apps-list-remains-light.png"));
    AppAppearance::setCurrent(Appearance::Dark);
    controller->reloadAppsTable(false);
    saveArtefact(QStringLiteral("apps-list-remains-dark.png"));
}

TEST_F(AppsListViewsTest, ACellShowsEachApplicationsOwnIconAsItTakesThemInTurn)
{
    // Icons read once are kept for the applications shown lately: each keeps its own.
    QTemporaryDir folder;
    const auto withIcon = [&](const QString &name, QColor colour) {
        // A plain square of one colour, so the pixel at 8, 8 in its middle tells which icon is
        // shown without edges or smoothing playing a part.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.path() + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path));
        auto made = entry(name);
        made->displayInfo()->setPathToIcon(path);
        return made;
    };
    const auto red = withIcon(QStringLiteral("Red"), Qt::red);
    const auto blue = withIcon(QStringLiteral("Blue"), Qt::blue);
    ApplicationCellView cell(false);
    // Red comes back after blue, so an icon kept from the first showing has to be found by its
    // application. A cell that kept only the latest picture would show blue in the third round.
    for (const auto &[shown, colour] : {std::pair{red, QColor(Qt::red)}, std::pair{blue, QColor(Qt::blue)}, std::pair{red, QColor(Qt::red)}}) {
        cell.displayAppsContainer(shown, false);
        EXPECT_EQ(cell.iconView()->pixmap().toImage().pixelColor(8, 8), colour) << shown->displayName().toStdString();
    }
    // The same entry again keeps the picture it has; a remains entry and back change it.
    const qint64 picture = cell.iconView()->pixmap().cacheKey();
    cell.displayAppsContainer(red, false);
    // An equal cache key means the same pixmap and not just the same pixels: showing the entry
    // again must not read or scale its icon anew.
    EXPECT_EQ(cell.iconView()->pixmap().cacheKey(), picture);
    cell.displayAppsContainer(entry(QStringLiteral("Leftovers"), 1000, true), true);
    // The remains icon is shown at its own size while an application's icon is scaled to the view.
    // The flag has to change in both directions, or the next entry would be drawn with the scaling
    // of the one before.
    EXPECT_FALSE(cell.iconView()->hasScaledContents());
    EXPECT_NE(cell.iconView()->pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
    cell.displayAppsContainer(red, false);
    EXPECT_TRUE(cell.iconView()->hasScaledContents());
    EXPECT_EQ(cell.iconView()->pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(AppsListViewsTest, ACellThatShowedAnotherEntryShowsTheNextOneAsAFreshCellDoes)
{
    // Each kind of entry after each other kind in a cell handed out again: every part in the same
    // place and state, with the same texts and pictures, as in a cell made for it.
    QTemporaryDir folder;
    const auto withIcon = [&](const std::shared_ptr<ListEntry> &made, QColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.path() + QLatin1Char('/') + made->displayName() + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path));
        made->displayInfo()->setPathToIcon(path);
        return made;
    };
    const auto plain = withIcon(entry(QStringLiteral("Plain Tool"), 4'200'000), Qt::red);
    plain->lastUse = QDateTime(QDate(2026, 11, 3), QTime(10, 0));
    const auto fresh = withIcon(entry(QStringLiteral("A Much Longer Name Of A Fresh Tool"), 12'000), Qt::blue);
    fresh->setIsNewest(true);
    fresh->container->removeState = 1;
    const auto shady = entry(QStringLiteral("Shady Helper"), 2'500'000);
    shady->displayInfo()->setDeveloperName(QString());
    shady->container->removeState = -1;
    const auto permitted = entry(QStringLiteral("Camera App"), 77'000'000);
    permitted->setPermissionsItem(std::make_shared<AppPermissionsItem>());
    permitted->permissionsItem()->setPermissions(
        std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera}, AppPermissionTypeSet{}));
    const auto first = entry(QStringLiteral("Suite Editor"), 120'000'000);
    const auto last = entry(QStringLiteral("Suite Viewer"), 80'000'000);
    const auto suite = group(QStringLiteral("Office Suite"), {first, last});
    const auto leftover = entry(QStringLiteral("Old Leftovers"), 45'000, true);
    struct Shown
    {
        const char *name;
        AppsContainerPtr item;
        bool member;
        bool remains;
    };
    const std::vector<Shown> kinds{{"plain", plain, false, false},       {"new and ticked", fresh, false, false},
                                   {"unverified, partly", shady, false, false}, {"permissions", permitted, false, false},
                                   {"group", suite, false, false},        {"leftover", leftover, false, true},
                                   {"member", first, true, false},        {"last member", last, true, false}};
    // The order is the same for both cells, so an index names the same part in each and is enough
    // to identify it in a failure message. A part may be null where a kind of cell has none.
    const auto parts = [](const ApplicationCellView &cell) {
        return QList<QWidget *>{cell.checkbox(),      cell.disclosureButton(), cell.iconView(),     cell.nameLabel(),
                                cell.dateLabel(),     cell.sizeLabel(),        cell.extraInfoLabel(), cell.progressIndicator(),
                                cell.newestItemBadge(), cell.insecurityImageView()};
    };
    // Also with the check boxes hidden while the entries were shown and brought back after.
    std::vector<std::tuple<bool, const Shown *, const Shown *>> pairs;
    // Six kinds are ordinary rows and two are members, which gives 36 + 4 = 40 pairs, a kind after
    // itself included, and 80 with both values of boxesLater. The pointers stay valid because
    // kinds is const and does not grow.
    for (const bool boxesLater : {false, true})
        for (const Shown &before : kinds)
            for (const Shown &shown : kinds)
                if (before.member == shown.member) // a member's row has cells of its own
                    pairs.emplace_back(boxesLater, &before, &shown);
    for (const auto &[boxesLater, beforePtr, shownPtr] : pairs) {
        const Shown &before = *beforePtr;
        const Shown &shown = *shownPtr;
        SCOPED_TRACE(std::string(before.name) + " then " + shown.name + (boxesLater ? ", boxes later" : ""));
        ApplicationCellView reused(shown.member);
        // The boxes are hidden before the first entry and brought back after the second, both
        // without a slide. Whatever the cell skipped for the hidden box has to be made up when it
        // returns, for the entry shown by then.
        if (boxesLater)
            reused.setIsCheckboxVisible(false, false);
        reused.displayAppsContainer(before.item, before.remains);
        reused.displayAppsContainer(shown.item, shown.remains);
        if (boxesLater)
            reused.setIsCheckboxVisible(true, false);
        ApplicationCellView made(shown.member);
        made.displayAppsContainer(shown.item, shown.remains);
        // Laid out once more from what it shows, as a resize does.
        QResizeEvent resize(made.size(), made.size());
        // The event is sent by hand, because resize() to the size a widget already has delivers
        // none.
        QCoreApplication::sendEvent(&made, &resize);
        const QList<QWidget *> reusedParts = parts(reused);
        const QList<QWidget *> madeParts = parts(made);
        for (qsizetype index = 0; index < madeParts.size(); ++index) {
            QWidget *mine = reusedParts[index];
            QWidget *theirs = madeParts[index];
            // Visibility is compared first and geometry only for visible parts, since a hidden
            // part may keep the place it had for an earlier entry.
            const bool shows = theirs && !theirs->isHidden();
            ASSERT_EQ(mine && !mine->isHidden(), shows) << "part " << index;
            if (shows)
                EXPECT_EQ(mine->geometry(), theirs->geometry()) << "part " << index;
        }
        for (const auto &[mine, theirs] : {std::pair{reused.nameLabel(), made.nameLabel()}, std::pair{reused.dateLabel(), made.dateLabel()},
                                           std::pair{reused.sizeLabel(), made.sizeLabel()},
                                           std::pair{reused.extraInfoLabel(), made.extraInfoLabel()}})
            EXPECT_EQ(mine->attributedStringValue(), theirs->attributedStringValue());
        EXPECT_EQ(reused.iconView()->pixmap().toImage(), made.iconView()->pixmap().toImage());
        EXPECT_EQ(reused.iconView()->hasScaledContents(), made.iconView()->hasScaledContents());
        EXPECT_EQ(reused.checkbox()->savedState(), made.checkbox()->savedState());
        EXPECT_EQ(reused.checkbox()->images().value(ControlStateValue::on), made.checkbox()->images().value(ControlStateValue::on));
        EXPECT_EQ(reused.cachedOnCheckboxImageName(), made.cachedOnCheckboxImageName());
        EXPECT_EQ(reused.accessibilityChildren().size(), made.accessibilityChildren().size());
        // The final comparison of pixels catches what the single checks above do not name, such as
        // a leftover effect or drawing done by the cell itself.
        EXPECT_EQ(reused.grab().toImage(), made.grab().toImage());
    }
}

TEST_F(AppsListViewsTest, AFreshCellsCheckBoxHasThePictureOfTheStateItShows)
{
    // The on state's picture a new cell starts with is the one its first ticked entry asks for,
    // the same as a cell that asked for each picture in turn has.
    fillApplications();
    start();
    const auto partly = entry(QStringLiteral("Partly Ticked"), 900'000);
    partly->container->removeState = -1;
    ApplicationCellView reference(false);
    // The cell stands outside the list, so it needs the controller's cell host to reach the
    // scripted alerts.
    reference.setHost(controller->cellHost());
    QHash<bool, QImage> pictures;
    // Each answer comes twice and the hash keeps the later picture. Both stored pictures were thus
    // set on a cell that had shown the other one before, which is what a new cell is measured
    // against.
    for (const bool deselects : {true, false, true, false}) {
        alerts->nextDeselects = deselects;
        reference.displayAppsContainer(partly, false);
        pictures.insert(deselects, reference.checkbox()->images().value(ControlStateValue::on));
    }
    for (const bool deselects : {false, true}) {
        alerts->nextDeselects = deselects;
        ApplicationCellView cell(false);
        cell.setHost(controller->cellHost());
        cell.displayAppsContainer(partly, false);
        EXPECT_EQ(cell.checkbox()->savedState(), deselects ? ControlStateValue::on : ControlStateValue::mixed);
        EXPECT_EQ(cell.cachedOnCheckboxImageName(), deselects ? QStringLiteral("checkbox2") : QStringLiteral("checkbox1"));
        // The picture for the on state is compared even when the box shows mixed, as the box must
        // hold the right one before it is first needed.
        EXPECT_EQ(cell.checkbox()->images().value(ControlStateValue::on), pictures.value(deselects));
    }
}

TEST_F(AppsListViewsTest, SizesNeedTheUserFolderAndTheBadgeGoesForGood)
{
    fillApplications();
    bool accessible = false;
    // The hook reads the variable by reference, so setting it to true later changes the answer
    // without installing another hook. It is in place before start(), which makes the first rows.
    AppsListHooks::shared().isUserFolderAccessibleCachedValue = [&accessible] { return accessible; };
    start();
    for (const AppsListItemPtr &row : controller->contentPresenter().orderedArray())
        if (auto *cell = qobject_cast<ApplicationCellView *>(outline().viewAtColumn(0, rowOf(row), true))) {
            EXPECT_TRUE(cell->sizeLabel()->isHidden());
            // A hidden size must not be replaced by a running indicator: without access to the
            // folder nothing is being counted that the user could wait for.
            EXPECT_FALSE(cell->progressIndicator()->animate());
        }
    saveArtefact(QStringLiteral("apps-list-no-folder-access.png"));

    accessible = true;
    controller->reloadAppsTable(false);
    AppsContainerPtr fresh;
    // fillApplications() keeps no pointer to this entry, so it is found by its name.
    for (const AppsContainerPtr &item : controller->contentPresenter().appsAfterFilter())
        if (item->displayName() == QStringLiteral("Fresh Tool"))
            fresh = item;
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(cellOf(fresh)->newestItemBadge()->isHidden());
    // Selecting the row is what clears the mark on the entry. The badge is then checked after
    // another reload, to show that it does not come back with the new rows.
    outline().selectRow(rowOf(fresh));
    EXPECT_FALSE(fresh->isNewest());
    controller->reloadAppsTable(false);
    EXPECT_TRUE(cellOf(fresh)->newestItemBadge()->isHidden());
}

TEST_F(AppsListViewsTest, RemainsInNewestOrderOpenAtTheTopWithTheNewOnesFirst)
{
    QList<AppsContainerPtr> entries;
    // The index is padded to two digits, 00 to 23, so that order by name and order by number
    // agree.
    for (int i = 0; i < 24; ++i)
        entries.append(entry(QStringLiteral("Remains %1").arg(i, 2, 10, QLatin1Char('0')), 1'000'000 + i, true));
    // By name this entry would come after each of the old ones, so its place at the top cannot
    // come from the alphabet.
    const auto freshA = entry(QStringLiteral("Zeta New"), 5'000'000, true);
    const auto freshB = entry(QStringLiteral("Alpha New"), 3'000'000, true);
    entries << freshA << freshB;
    add(entries, true);
    freshA->setIsNewest(true);
    freshB->setIsNewest(true);
    // Runs after the marks are set, since it takes the order from them; the next line confirms
    // that it has switched the list to newest first.
    remains()->processNewestItems();
    ASSERT_EQ(remains()->displaySortType(), DisplaySort::newestFirst);
    start();
    switchTo(ScreenStateRemains);
    drainMainQueue();
    // The new ones lead the list, and the list opens at its top.
    int firstOld = INT_MAX;
    // Finds the highest row any old entry has. If both new rows lie above it, no old entry can be
    // among or before them.
    for (const AppsContainerPtr &old : entries.mid(0, 24))
        firstOld = std::min(firstOld, rowOf(old));
    EXPECT_LT(rowOf(freshA), firstOld);
    EXPECT_LT(rowOf(freshB), firstOld);
    QScrollArea *area = nullptr;
    // Climbs from the outline to the scroll area around it, however many widgets lie between.
    for (QWidget *parent = outline().parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    ASSERT_TRUE(area);
    // A list that fits has its scroll bar at the minimum in any case, so the check after this one
    // says something only if there is room to scroll.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the list fits without scrolling";
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->minimum()) << "the list opens scrolled away from its top";
    saveArtefact(QStringLiteral("remains-newest-order.png"));
}

TEST_F(AppsListViewsTest, ClickingANewRemainsRowKeepsItUnderThePointerAndSelected)
{
    // Remains sorted with the new ones first; a click clears the "New" mark of its row.
    const auto large = entry(QStringLiteral("Large Leftovers"), 40'000'000, true);
    const auto freshA = entry(QStringLiteral("Fresh One"), 5'000'000, true);
    const auto freshB = entry(QStringLiteral("Fresh Two"), 3'000'000, true);
    const auto small = entry(QStringLiteral("Small Leftovers"), 900'000, true);
    add({large, freshA, freshB, small}, true);
    freshA->setIsNewest(true);
    freshB->setIsNewest(true);
    remains()->processNewestItems();
    ASSERT_EQ(remains()->displaySortType(), DisplaySort::newestFirst);
    start();
    switchTo(ScreenStateRemains);
    drainMainQueue();

    const auto click = [this](const AppsListItemPtr &item) {
        const int row = rowOf(item);
        EXPECT_GE(row, 0);
        const QPoint point = outline().rectOfRow(row).center().toPoint();
        // A simulated click goes straight to the widget it is given. The child under the point is
        // therefore looked up, so a badge or label gets the click as it would from a pointer, and
        // the point is mapped to that child. The outline takes it where there is no child.
        QWidget *target = outline().childAt(point);
        if (!target)
            target = &outline();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&outline(), point));
        drainMainQueue();
        return point;
    };
    const auto rowUnder = [this](const QPoint &point) {
        // A point below the last row gives a negative index, which must not be used for the
        // lookup; null then stands for no row.
        const int row = outline().rowAtPoint(point);
        return row < 0 ? AppsContainerPtr() : controller->dataDisplayController()->appItemAtRowIndex(row);
    };

    // The middle of the row, where its "New" badge sits beside the name.
    ASSERT_FALSE(cellOf(freshA)->newestItemBadge()->isHidden());
    const QPoint pointer = click(freshA);
    EXPECT_FALSE(freshA->isNewest()) << "the click clears the mark";
    EXPECT_EQ(outline().selectedRow(), rowOf(freshA)) << "a click on the badge selects its row";
    // The list is sorted and shown anew (a size that arrives, say): the row stays.
    controller->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    // The position was noted before the click and is asked again after the sorting. Although the
    // entry has lost its mark, it is still placed as a new one, because the order follows a
    // separate record that only processNewestItems() renews.
    EXPECT_EQ(rowUnder(pointer), AppsContainerPtr(freshA)) << "the clicked row is still under the pointer";
    EXPECT_EQ(outline().selectedRow(), rowOf(freshA));
    EXPECT_EQ(controller->getSelectedAppItem(), AppsContainerPtr(freshA));
    saveArtefact(QStringLiteral("remains-new-row-clicked.png"));

    // A second click on another row selects that one, under its own pointer.
    const QPoint second = click(small);
    controller->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    EXPECT_EQ(rowUnder(second), AppsContainerPtr(small));
    EXPECT_EQ(outline().selectedRow(), rowOf(small));
    EXPECT_EQ(controller->getSelectedAppItem(), AppsContainerPtr(small));

    // The next load of the list puts the rows where their marks say.
    remains()->processNewestItems();
    controller->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    // The record is now rebuilt from the marks: Fresh Two still has its own, while Fresh One lost
    // it with the click.
    EXPECT_TRUE(remains()->isShownAsNewest(freshB));
    EXPECT_FALSE(remains()->isShownAsNewest(freshA));
}

TEST_F(AppsListViewsTest, OneClickItemChangeIsToldOnce)
{
    int notices = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ApplicationCellView::OneClickUninstallAppItemChangedNotificationName(), {}, [&notices](const auto &) { ++notices; });
    // Begins from a known state. If an earlier test left an item set, this call posts a notice of
    // its own, which is why the counter is cleared after it.
    ApplicationCellView::setOneClickUninstallAppItem(nullptr);
    notices = 0;
    const auto one = entry(QStringLiteral("One"));
    ApplicationCellView::setOneClickUninstallAppItem(one);
    ApplicationCellView::setOneClickUninstallAppItem(one);
    // The second call with the same item changes nothing and must stay silent. The same holds for
    // the two null calls, so four calls give two notices.
    EXPECT_EQ(notices, 1);
    ApplicationCellView::setOneClickUninstallAppItem(nullptr);
    ApplicationCellView::setOneClickUninstallAppItem(nullptr);
    EXPECT_EQ(notices, 2);
}

TEST_F(AppsListViewsTest, ExpertModeShowsTheCheckBoxes)
{
    fillApplications();
    start();
    ApplicationCellView *cell = cellOf(suite);
    EXPECT_FALSE(cell->isCheckboxVisible());
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    // Read from the cell fetched before the switch, so the mode change has to reach cells already
    // on screen without a reload by the test.
    EXPECT_TRUE(cell->isCheckboxVisible());
    saveArtefact(QStringLiteral("apps-list-expert-mode-light.png"));

    // At the column's narrowest the group's count gives way rather than covering its icon.
    controller->view()->resize(300, 640);
    drainMainQueue();
    cell = cellOf(suite);
    ASSERT_FALSE(cell->extraInfoLabel()->isHidden());
    // The left end of the count is compared with the right edge of the icon, as a count that is
    // placed from the right would run over the icon when the row gets too narrow.
    EXPECT_GT(cell->extraInfoLabel()->geometry().left(), cell->iconView()->geometry().right());
    saveArtefact(QStringLiteral("apps-list-expert-mode-narrow.png"));
}

TEST_F(AppsListViewsTest, TheExpertModeBoxReadsInEitherAppearanceAndAfterASwitch)
{
    // The box beside "Expert Mode", off and on, stands out from the list's ground at 4.5:1 in
    // light, after a switch to dark (its outline was the palette's, 1.1:1 there) and back.
    test::ShippedAppearance appearance(QStringLiteral(PURGO_COLOR_ASSETS));
    ASSERT_TRUE(appearance.loaded());
    fillApplications();
    start();
    auto *box = controller->view()->findChild<QCheckBox *>(QStringLiteral("expertModeSwitch"));
    ASSERT_NE(box, nullptr);
    const auto standOut = [&](const QString &name) {
        drainMainQueue();
        const QImage picture = controller->view()->grab().toImage();
        picture.save(test::binaryDir() + QStringLiteral("/artefacts/apps-list-expert-box-") + name + QStringLiteral(".png"));
        const QRect rect(box->mapTo(controller->view(), QPoint(0, 0)), box->size());
        // Two pixels left of the box, at half its height, lies the plain ground of the list. It is
        // read from the same picture, so it follows the appearance by itself.
        const QColor ground = picture.pixelColor(rect.left() - 2, rect.center().y());
        // 1.0 is the ratio of a colour with itself, the lowest there is. The loop keeps the best
        // pixel, so a thin outline is enough for the box to count as visible.
        double best = 1.0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                best = std::max(best, test::contrastRatio(picture.pixelColor(x, y), ground));
        return best;
    };
    // The last round repeats light after dark. It fails if the box keeps a colour from the dark
    // palette, which a single switch would not reveal.
    for (const char *appearance : {"light", "dark", "light-again"}) {
        SCOPED_TRACE(appearance);
        const QString name = QString::fromLatin1(appearance);
        QApplication::setPalette(name == QLatin1String("dark") ? PaletteAppearanceApplier::darkPalette()
                                                               : PaletteAppearanceApplier::lightPalette());
        box->setChecked(false);
        EXPECT_GE(standOut(name + QStringLiteral("-off")), 4.5);
        box->setChecked(true);
        EXPECT_GE(standOut(name + QStringLiteral("-on")), 4.5);
    }
    box->setChecked(false);
}

TEST_F(AppsListViewsTest, CheckBoxSlidesTheContentOverAndBack)
{
    // Animations advance only when the driver is stepped, independently of the clock that the mode
    // lock uses. The test can therefore stop a slide midway and look at it.
    SteppedAnimationDriver driver;
    // The remove mode takes a new change only after its lock has run out.
    const auto setExpertMode = [this](bool on) {
        // One millisecond past the lock, so the change is taken. The assertion after it stops the
        // helper when the mode was refused, before the positions are misread as a faulty slide.
        clock->advance(AppsRemoveModeManager::ModeLockMs + 1);
        drainMainQueue();
        AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(on);
        ASSERT_EQ(AppsRemoveModeManager::shared()->isExpertModeTurnOn(), on);
    };
    fillApplications();
    start();
    controller->updateContentWithSelectItem(editor);
    drainMainQueue();
    ApplicationCellView *cell = cellOf(suite);
    ASSERT_FALSE(cell->isCheckboxVisible());
    const int iconAtRest = cell->iconView()->x();
    const int nameAtRest = cell->nameLabel()->x();
    saveArtefact(QStringLiteral("apps-list-checkbox-slide-before.png"));

    // Shown: the content starts where it stood and ends one check box further right.
    setExpertMode(true);
    // Turning the mode on must keep the cell, because a new one would have no earlier position to
    // slide from.
    ASSERT_EQ(cellOf(suite), cell);
    EXPECT_TRUE(cell->isCheckboxVisible());
    // The box is already visible, yet the content has not moved: the slide begins with an offset
    // that cancels the new layout and then lets it run out.
    EXPECT_EQ(cell->iconView()->x(), iconAtRest);
    EXPECT_EQ(cell->nameLabel()->x(), nameAtRest);
    driver.step(150);
    EXPECT_GT(cell->iconView()->x(), iconAtRest);
    EXPECT_LT(cell->iconView()->x(), iconAtRest + 26);
    EXPECT_GT(cell->checkbox()->graphicsEffect() ? 1 : 0, 0) << "the check box fades in";
    saveArtefact(QStringLiteral("apps-list-checkbox-slide-middle.png"));
    // 150 and 200 make 350, enough to finish the slide. At the end the content stands exactly 26
    // further right, and neither the offset nor the fading effect may be left behind.
    driver.step(200);
    EXPECT_EQ(cell->iconView()->x(), iconAtRest + 26);
    EXPECT_EQ(cell->nameLabel()->x(), nameAtRest + 26);
    EXPECT_EQ(cell->checkboxSlideOffset(), 0.0);
    EXPECT_EQ(cell->checkbox()->graphicsEffect(), nullptr);
    EXPECT_LT(cell->checkbox()->geometry().right(), cell->disclosureButton()->x());
    saveArtefact(QStringLiteral("apps-list-checkbox-slide-after.png"));

    // Hidden: the check box goes at once, the content slides back from where it stood.
    // (Leaving expert mode reloads the rows; a reused cell goes on with its slide.)
    setExpertMode(false);
    cell = cellOf(suite);
    EXPECT_TRUE(cell->checkbox()->isHidden());
    // Still at the shifted place although the box is gone, so the way back starts where the
    // content stood and does not jump.
    EXPECT_EQ(cell->iconView()->x(), iconAtRest + 26);
    driver.step(350);
    EXPECT_EQ(cell->iconView()->x(), iconAtRest);
    EXPECT_EQ(cell->nameLabel()->x(), nameAtRest);

    // Turned back midway, the new slide starts from the content's place of the moment.
    setExpertMode(true);
    cell = cellOf(suite);
    driver.step(150);
    clock->advance(AppsRemoveModeManager::ModeLockMs + 1);
    drainMainQueue();
    // Read after the clock has moved and the queue is drained, so nothing that the end of the lock
    // sets off can come between this value and the turn. The slide back must start from here and
    // not from either end.
    const int midway = cell->iconView()->x();
    EXPECT_GT(midway, iconAtRest);
    setExpertMode(false);
    cell = cellOf(suite);
    EXPECT_EQ(cell->iconView()->x(), midway);
    driver.step(350);
    EXPECT_EQ(cell->iconView()->x(), iconAtRest);

    // Not animated (a cell handed out again), the content is in place at once.
    cell->setIsCheckboxVisible(true, false);
    EXPECT_EQ(cell->iconView()->x(), iconAtRest + 26);
}

TEST_F(AppsListViewsTest, CellAccessibilityChildrenInTheirOrder)
{
    fillApplications();
    start();
    // The assertions inside are EXPECT ones because ASSERT needs a function that returns nothing.
    // The early return for a missing interface does the stopping instead, and the empty list then
    // fails the caller's comparison.
    const auto childrenOf = [](ApplicationCellView *cell) {
        QList<QObject *> objects;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(cell);
        EXPECT_NE(face, nullptr);
        if (!face)
            return objects;
        EXPECT_EQ(face->role(), QAccessible::Cell);
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface *child = face->child(i);
            // A missing child is noted as null rather than skipped, so the ones after it keep
            // their index and the comparison points to the gap. indexOfChild() is checked as the
            // inverse of child().
            objects.append(child ? child->object() : nullptr);
            if (child)
                EXPECT_EQ(face->indexOfChild(child), i);
        }
        return objects;
    };
    ApplicationCellView *group = cellOf(suite);
    ApplicationCellView *member = cellOf(editor);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(member, nullptr);

    // Without check boxes: a group lists its disclosure button and its count, a member neither.
    EXPECT_EQ(childrenOf(group), (QList<QObject *>{group->iconView(), group->disclosureButton(), group->nameLabel(),
                                                   group->sizeLabel(), group->dateLabel(), group->extraInfoLabel()}));
    EXPECT_EQ(childrenOf(member),
              (QList<QObject *>{member->iconView(), member->nameLabel(), member->sizeLabel(), member->dateLabel()}));

    // With check boxes, the box leads.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    drainMainQueue();
    group = cellOf(suite);
    member = cellOf(editor);
    EXPECT_EQ(childrenOf(group), (QList<QObject *>{group->checkbox(), group->iconView(), group->disclosureButton(),
                                                   group->nameLabel(), group->sizeLabel(), group->dateLabel(),
                                                   group->extraInfoLabel()}));
    // Only the first place is checked for the member; the group above has shown that the rest keep
    // their order behind the box.
    EXPECT_EQ(childrenOf(member).first(), member->checkbox());
}

TEST_F(AppsListViewsTest, SearchFieldFiltersAndTheNoResultsPageClearsIt)
{
    fillApplications();
    start();
    auto *bar = dynamic_cast<SearchBarViewController *>(controller->searchBarPresenter().get());
    ASSERT_TRUE(bar);
    bar->expand(false);
    bar->searchTextField()->setText(QStringLiteral("suite"));
    controller->onSearhQueryDidChanged();
    // The group and both members contain "suite", but the count is of top-level entries, so the
    // three rows make one.
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), 1);
    saveArtefact(QStringLiteral("apps-list-search-expanded.png"));

    bar->searchTextField()->setText(QStringLiteral("<b>nothing</b>"));
    controller->onSearhQueryDidChanged();
    EXPECT_TRUE(controller->contentPresenter().filteredAppsListIsEmpty());
    const auto info = controller->getNoAppsFoundInfo();
    EXPECT_EQ(info->noAppsFoundSource, NoAppsFoundSource::applications);
    // The query comes back as typed, tags included, so it is up to whoever shows it to treat it as
    // plain text.
    EXPECT_EQ(info->searchQueryString, QStringLiteral("<b>nothing</b>"));

    auto page = std::make_shared<NoAppsFoundForSearchQueryVC>();
    page->setDataSource(controller);
    page->view()->resize(420, 640);
    page->updateContent();
    EXPECT_EQ(page->showAllApplicationsBtn()->title(), QStringLiteral("Show All Applications"));
    saveArtefact(QStringLiteral("apps-list-no-results.png"), page->view());

    int reloads = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AppsListVC::appListReloadDataNotificationName(), {}, [&reloads](const auto &) { ++reloads; });
    // The action starts on the page, which knows the controller only as its data source. It has to
    // clear the query there and let the list rebuild once; a second reload would mean that the
    // change was announced twice.
    page->showAllApplicationAction();
    EXPECT_EQ(reloads, 1); // exactly one change notice reached the list
    EXPECT_EQ(controller->searchQuery(), QString());
    // Mail, Fresh Tool, Shady Helper, Still Counting and the group make five; the two members are
    // counted with their group.
    EXPECT_EQ(controller->contentPresenter().filteredAppsCount(), 5);
}

} // namespace
} // namespace purgo
