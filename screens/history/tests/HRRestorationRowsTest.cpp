// The session and file rows of the files list: titles, check boxes, columns, statuses with their
// colours, action buttons and tool tips per status, hover and activity, and the row separators.
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/history/model/HRDateGroups.h"
#include "engine/history/model/HRSelectionCounter.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationRows.h"
#include "screens/history/tests/HistoryUiTestSupport.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/OutlineView.h"
#include "toolkit/cocoa/StyledText.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

namespace purgo {
namespace {

using namespace purgo::test;
using S = HRRemovalLogStatus;

/// A session view model whose selection state is whatever the test says.
class StateSession final : public HRRemovalLogSessionViewModel
{
public:
    [[nodiscard]] std::optional<qint64> uniqueID() const override { return 7; }
    [[nodiscard]] std::optional<qint64> groupID() const override { return 0; }
    [[nodiscard]] QDateTime removalDate() const override { return fixedMoment(); }
    [[nodiscard]] const QList<HRLogViewModelPtr> &logs() const override { return m_logs; }
    [[nodiscard]] HRRemovalLogSessionPtr session() const override { return nullptr; }
    [[nodiscard]] std::shared_ptr<HRRemovalLogSessionViewModelListener> listener() const override { return nullptr; }
    void setListener(const std::weak_ptr<HRRemovalLogSessionViewModelListener> &) override {}
    [[nodiscard]] std::shared_ptr<HRSessionViewModelSelectionCounterListener> selectionCounter() const override
    {
        return nullptr;
    }
    void setSelectionCounter(const std::weak_ptr<HRSessionViewModelSelectionCounterListener> &) override {}
    [[nodiscard]] bool hasRestorableItems() const override { return restorable; }
    [[nodiscard]] int selectionState() const override { return state; }

    bool restorable = true;
    int state = 0;

private:
    QList<HRLogViewModelPtr> m_logs;
};

class HRRestorationRows : public HistoryUiFixture
{
};

TEST_F(HRRestorationRows, SessionTitleCheckBoxAndToolTips)
{
    // 09:26:53 in Berlin.
    // View models hold their sessions weakly: the test keeps them.
    const QList<HRRemovalLogSessionPtr> sessions{makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}}),
                                                 makeSession(1, fixedMoment(), {{"/b", 1, S::restored()}}, false, true)};
    const auto removalOnly = viewModels(sessions).at(0);
    const auto withStartup = viewModels(sessions).at(1);
    HRSessionCellView cell;
    cell.resize(600, 37);

    cell.configure(removalOnly);
    EXPECT_EQ(cell.titleLabel()->stringValue(), QStringLiteral("Removed at 09:26:53"));
    EXPECT_FALSE(cell.checkbox()->isHidden());
    EXPECT_EQ(cell.titleLeftConstraint(), 41);
    EXPECT_EQ(cell.toolTip(), HRStringsLocalizable::checkboxTooltipSelectToRestoreAll());

    // A session that switched a startup program: its time alone; nothing restorable: no box.
    cell.configure(withStartup);
    EXPECT_EQ(cell.titleLabel()->stringValue(), QStringLiteral("09:26:53"));
    EXPECT_TRUE(cell.checkbox()->isHidden());
    EXPECT_EQ(cell.titleLeftConstraint(), 17);
    EXPECT_EQ(cell.toolTip(), HRStringsLocalizable::cellTooltipCannotSelect());

    struct Row
    {
        const char *name;
        int state;
        QString tip;
    };
    const Row rows[] = {
        {"some", -1, HRStringsLocalizable::checkboxTooltipClickToSelectAll()},
        {"none", 0, HRStringsLocalizable::checkboxTooltipSelectToRestoreAll()},
        {"all", 1, HRStringsLocalizable::checkboxTooltipAllSelected()},
        {"other", 5, QString()},
    };
    auto session = std::make_shared<StateSession>();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->state = row.state;
        cell.configure(session);
        EXPECT_EQ(cell.toolTip(), row.tip);
        EXPECT_EQ(cell.titleLabel()->toolTip(), row.tip);
        EXPECT_EQ(cell.checkbox()->toolTip(), row.tip);
    }
}

TEST_F(HRRestorationRows, SessionSelectionReportsAndDisclosure)
{
    const auto removal = makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}, {"/b", 1, S::canBeRestored()}});
    const auto session = viewModels({removal}).first();
    const auto counter = HRSessionViewModelSelectionCounterImpl::create({session});
    const auto groups = HRDateGroupComposer().composeGroups({session}); // gives the session its day
    HRSessionCellView cell;
    cell.configure(session);
    session->setListener(cell.sessionListener());
    session->logs().first()->setSelected(true);
    EXPECT_EQ(cell.checkbox()->savedState(), -1);
    EXPECT_EQ(cell.toolTip(), HRStringsLocalizable::checkboxTooltipClickToSelectAll());

    // The session's expansion reaches the cell on the main queue.
    session->setExpanded(true);
    EXPECT_FALSE(cell.isExpanded());
    spin(20);
    EXPECT_TRUE(cell.isExpanded());
    EXPECT_TRUE(cell.expandBtn()->isExpanded());
}

struct FileRow
{
    const char *name;
    S status;
    bool checkbox;
    QString statusText; // empty: hidden
    FigmaColor statusColour;
    FigmaColor sizeColour;
    QString imageName; // of the action button, empty: none set
    bool buttonWhenHovered;
    QString buttonTip;
    QString rowTipFormat; // %1: the path
};

TEST_F(HRRestorationRows, FileRowsPerStatusHoverAndActivity)
{
    const QString path = QStringLiteral("/Users/ann/Library/Caches/com.example.notely");
    const FileRow rows[] = {
        {"restorable", S::canBeRestored(), true, {}, FigmaColor::text_7, FigmaColor::text_5,
         QStringLiteral("history_restore_base"), true, HRStringsLocalizable::tooltipRestoreForActionButton(),
         HRStringsLocalizable::tooltipCellRestorableWithPath(QStringLiteral("%1"))},
        {"restored", S::restored(), false, HRStringsLocalizable::restoredStatus(), FigmaColor::text_5,
         FigmaColor::text_5, QStringLiteral("history_reveal_base"), true,
         HRStringsLocalizable::tooltipShowInFinderForActionButton(),
         HRStringsLocalizable::tooltipCellCannotSelectRestoredWithPath(QStringLiteral("%1"))},
        {"not restorable", S::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed), false,
         HRStringsLocalizable::notRestorableStatus(), FigmaColor::text_7, FigmaColor::text_7, {}, false, {},
         HRStringsLocalizable::tooltipCellCannotSelectNotRestorableWithPath(QStringLiteral("%1"))},
        {"failed restore", S::restorationCompletedWithError(HRRemovalLogStatusError::permissionDenied), true, {},
         FigmaColor::text_7, FigmaColor::text_5, QStringLiteral("history_restore_base"), true, {}, QStringLiteral("%1")},
        {"undefined", S::undefined(), false, {}, FigmaColor::text_7, FigmaColor::text_5, {}, false, {},
         QStringLiteral("%1")},
    };
    for (const FileRow &row : rows) {
        SCOPED_TRACE(row.name);
        const auto session = makeSession(0, fixedMoment(), {{path, 38'912'000, row.status}});
        const auto model = viewModels({session}).first();
        HRRestorationFileCellView cell;
        cell.resize(700, 33);
        cell.configure(model->logs().first());
        EXPECT_EQ(!cell.checkbox()->isHidden(), row.checkbox);
        EXPECT_EQ(cell.statusLabel()->isHidden(), row.statusText.isEmpty());
        if (!row.statusText.isEmpty())
            EXPECT_EQ(cell.statusLabel()->stringValue(), row.statusText);
        if (!row.statusText.isEmpty())
            EXPECT_EQ(attributeAt(cell.statusLabel()->attributedStringValue(), 0, TextAttribute::foregroundColor)
                          .value<QColor>(),
                      color(row.statusColour).resolved());
        EXPECT_EQ(attributeAt(cell.sizeLabel()->attributedStringValue(), 0, TextAttribute::foregroundColor).value<QColor>(),
                  color(row.sizeColour).resolved());
        EXPECT_FALSE(cell.sizeLabel()->isHidden());
        EXPECT_EQ(cell.sizeLabel()->stringValue(), QStringLiteral("38.9 MB"));
        if (row.imageName.isEmpty())
            EXPECT_TRUE(cell.fileActionButton()->image().isNull());
        else
            EXPECT_EQ(cell.fileActionButton()->image(), namedImage(row.imageName));
        EXPECT_EQ(cell.fileActionButton()->toolTip(), row.buttonTip);
        EXPECT_EQ(cell.toolTip(), row.rowTipFormat.arg(path));
        // Filling leaves the button hidden; the pointer over the row shows it for its statuses.
        EXPECT_TRUE(cell.fileActionButton()->isHidden());
        cell.updateActionButtonVisibility(true);
        EXPECT_EQ(!cell.fileActionButton()->isHidden(), row.buttonWhenHovered);
        cell.updateActionButtonVisibility(false);
        EXPECT_TRUE(cell.fileActionButton()->isHidden());
    }
}

TEST_F(HRRestorationRows, APathTakesTheStatusColumnOfARowWithoutStatus)
{
    // Rows of files of one folder differ at their ends: a row with nothing in its status
    // column gives that width to its path (the restored row's short path keeps the column the
    // rows line up to).
    const auto session = makeSession(0, fixedMoment(),
                                     {{"/Users/ann/Library/Containers/com.example.notely", 1, S::canBeRestored()},
                                      {"/Users/ann/notely", 1, S::restored()}});
    const auto logs = viewModels({session}).first()->logs();
    HRRestorationFileCellView plain;
    plain.resize(700, 33);
    plain.configure(logs.at(0));
    HRRestorationFileCellView restored;
    restored.resize(700, 33);
    restored.configure(logs.at(1));
    ASSERT_TRUE(plain.statusLabel()->isHidden());
    ASSERT_FALSE(restored.statusLabel()->isHidden());
    EXPECT_GE(plain.pathLabel()->width(), restored.pathLabel()->width() + int(HRRestorationFileCellView::maxStatusWidth()))
        << "the path stops short of an empty status column";
    EXPECT_LE(plain.pathLabel()->geometry().right(), plain.sizeLabel()->geometry().left()) << "the path runs over the size";
}

/// Whether `label` paints its text as a label wide enough for all of it does: no "…" in place
/// of part of it, nothing cut at its right edge.
bool paintsItsTextWhole(HRStyledLabel &label)
{
    HRStyledLabel whole;
    whole.setAttributedStringValue(label.attributedStringValue());
    whole.resize(label.sizeHint().width() + 100, label.height());
    const auto picture = [](QWidget &widget, int width) {
        QImage image(width, widget.height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(0, 0, width, widget.height()), QWidget::DrawChildren);
        return image;
    };
    return picture(label, label.width()) == picture(whole, label.width());
}

TEST_F(HRRestorationRows, ANameIsCutOnlyWhereItsRowHasNoRoomForIt)
{
    // A row that shows no check box, or a status narrower than the widest, has that room for
    // its path: a path short of the aligned column by less than that room is drawn whole. A
    // path longer than everything the row has is shortened in its middle.
    struct Case
    {
        const char *name;
        S status;
        int shortBy; // what the path lacks in the column the rows line up to
        bool whole;
    };
    const Case cases[] = {
        {"restored, no check box", S::restored(), 20, true},
        {"not restorable, no check box", S::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed), 20, true},
        {"restorable, its check box shown and no status", S::canBeRestored(), 10, false},
        {"restored, longer than the row", S::restored(), 400, false},
    };
    const QString folder = QStringLiteral("/Users/ann/Library/Application Support/com.example.notely/Backups/2026");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = makeSession(0, fixedMoment(), {{folder, 1, c.status}, {QStringLiteral("/a"), 1, c.status}});
        const auto logs = viewModels({session}).first()->logs();
        // The room a short path gets in a row of this status is the row's width less a fixed part.
        HRRestorationFileCellView shortRow;
        shortRow.resize(900, 33);
        shortRow.configure(logs.at(1));
        const int fixedPart = 900 - shortRow.pathLabel()->width();
        HRRestorationFileCellView cell;
        cell.resize(2000, 33);
        cell.configure(logs.at(0));
        const int needs = cell.pathLabel()->sizeHint().width();
        cell.resize(fixedPart + needs - c.shortBy, 33);
        cell.show();
        spin(10); // its resize reaches it before it is drawn
        EXPECT_EQ(paintsItsTextWhole(*cell.pathLabel()), c.whole)
            << "a path of " << needs << " px in a label of " << cell.pathLabel()->width() << " px";
        EXPECT_EQ(cell.pathLabel()->isTruncated(), !c.whole);
        // Whatever the path took, the size and the status stay whole and apart from it.
        EXPECT_LE(cell.pathLabel()->geometry().right(), cell.sizeLabel()->geometry().left());
        EXPECT_LE(cell.sizeLabel()->geometry().right(), cell.statusLabel()->geometry().left());
        if (!cell.statusLabel()->isHidden())
            EXPECT_GE(cell.statusLabel()->width(), cell.statusLabel()->sizeHint().width() - 1);
    }
}

TEST_F(HRRestorationRows, RowsWhosePathsFitKeepTheirColumnsInLine)
{
    // Short paths: the sizes of rows with different statuses stand in one column, and the paths
    // of rows with and without a check box start at one place.
    const auto session = makeSession(0, fixedMoment(),
                                     {{QStringLiteral("/a"), 1, S::restored()},
                                      {QStringLiteral("/b"), 1, S::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed)},
                                      {QStringLiteral("/c"), 1, S::canBeRestored()}});
    const auto logs = viewModels({session}).first()->logs();
    HRRestorationFileCellView restored, notRestorable, restorable;
    for (auto [cell, log] : {std::pair{&restored, logs.at(0)}, {&notRestorable, logs.at(1)}, {&restorable, logs.at(2)}}) {
        cell->resize(700, 33);
        cell->configure(log);
    }
    EXPECT_EQ(restored.sizeLabel()->geometry().left(), notRestorable.sizeLabel()->geometry().left());
    EXPECT_EQ(restored.statusLabel()->geometry().left(), notRestorable.statusLabel()->geometry().left());
    EXPECT_EQ(restored.pathLabel()->geometry().left(), restorable.pathLabel()->geometry().left());
}

TEST_F(HRRestorationRows, CustomActionRowHasStatusTextButNeverAButton)
{
    const auto session = makeSession(0, fixedMoment(), {}, true);
    const auto model = viewModels({session}).first();
    HRRestorationFileCellView cell;
    cell.configure(model->logs().first());
    EXPECT_TRUE(cell.checkbox()->isHidden());
    EXPECT_TRUE(cell.sizeLabel()->isHidden());
    EXPECT_EQ(cell.pathLabel()->stringValue(), HRStringsLocalizable::dockBarLogName());
    cell.updateActionButtonVisibility(true);
    EXPECT_TRUE(cell.fileActionButton()->isHidden());
    // Inactive: the status column runs to the size column.
    EXPECT_EQ(cell.statusTrailingConstraint(), cell.sizeLeadingConstraint());
}

TEST_F(HRRestorationRows, ASwitchedStartupProgramReadsWholeWithTheStateItSet)
{
    // A startup program's row has no size: its title takes the size column's room, and its
    // status says what the switch did, as the title does.
    const auto session = makeSession(0, fixedMoment(), {{"/Users/ann/Library/Caches/com.example.notely", 1, S::canBeRestored()}},
                                     false, true);
    const auto logs = viewModels({session}).first()->logs();
    ASSERT_EQ(logs.size(), 2);
    HRRestorationFileCellView startup;
    startup.resize(960, 33);
    startup.configure(logs.at(1));
    EXPECT_EQ(startup.pathLabel()->stringValue(),
              QStringLiteral("Disabled startup program: /Library/LaunchAgents/com.notely.helper.plist"));
    EXPECT_EQ(startup.statusLabel()->stringValue(), HRStringsLocalizable::disabledStatus());
    EXPECT_FALSE(startup.statusLabel()->isHidden());
    EXPECT_TRUE(startup.sizeLabel()->isHidden());
    EXPECT_GT(startup.pathLabel()->geometry().right(), startup.sizeLabel()->geometry().left()) << "the size column stays empty";
    EXPECT_LT(startup.pathLabel()->geometry().right(), startup.statusLabel()->geometry().left()) << "over the status";
    EXPECT_GE(startup.pathLabel()->width(), startup.pathLabel()->sizeHint().width()) << "shortened in a row that has room";
}

TEST_F(HRRestorationRows, ColumnsHaveTheirMinimumWidths)
{
    EXPECT_GE(HRRestorationFileCellView::computeMaxWidthOfSize(), 59);
    EXPECT_GE(HRRestorationFileCellView::maxStatusWidth(), 100);
    const auto session = makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}});
    const auto model = viewModels({session}).first();
    HRRestorationFileCellView cell;
    cell.configure(model->logs().first());
    EXPECT_EQ(cell.pathLeftConstraint(), 47);
    EXPECT_EQ(cell.sizeLeadingConstraint(), cell.maxWidthOfSize() + 1);
    EXPECT_EQ(cell.statusLeadingConstraint(), cell.sizeLeadingConstraint() + HRRestorationFileCellView::maxStatusWidth() + 20);
    EXPECT_LT(cell.statusTrailingConstraint(), cell.statusLeadingConstraint()); // active: room for the button
}

TEST_F(HRRestorationRows, GoneItemAndMissingListenerDropEverything)
{
    const auto session = makeSession(0, fixedMoment(), {{"/a", 1, S::canBeRestored()}});
    auto model = viewModels({session}).first();
    HRRestorationFileCellView cell;
    cell.configure(model->logs().first());
    cell.fileActionButtonWasPressed(); // no listener: nothing
    cell.checkboxWasPressed();
    model.reset();
    cell.refresh();
    EXPECT_TRUE(cell.toolTip().isEmpty());
    EXPECT_TRUE(cell.statusLabel()->isHidden());
    cell.updateActionButtonVisibility(true);
    EXPECT_TRUE(cell.fileActionButton()->isHidden());
    EXPECT_EQ(cell.menu(), nullptr);
}

/// A two-level outline of plain rows: "s" rows with their "f" rows.
class SeparatorSource final : public OutlineViewDataSource
{
public:
    QList<OutlineItem> sessions{std::make_shared<int>(0), std::make_shared<int>(1)};
    QHash<const void *, QList<OutlineItem>> files{
        {sessions[0].get(), {std::make_shared<int>(2), std::make_shared<int>(3)}},
        {sessions[1].get(), {std::make_shared<int>(4)}}};
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return item ? int(files.value(item.get()).size()) : int(sessions.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        return item ? files.value(item.get()).value(index) : sessions.value(index);
    }
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override
    {
        return files.contains(item.get());
    }
    [[nodiscard]] QWidget *viewForItem(OutlineView &, int, const OutlineItem &) override { return nullptr; }
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override
    {
        if (files.contains(item.get()))
            return new HRFilesTableSessionRowView;
        auto *row = new HRFilesTableFileRowView;
        const int next = outline.rowForItem(item) + 1;
        row->setLastInSection(next >= outline.numberOfRows() || files.contains(outline.itemAtRow(next).get()));
        return row;
    }
};

TEST_F(HRRestorationRows, SeparatorsSkipTheLastRowAndTheRowAboveTheSelection)
{
    SeparatorSource source;
    OutlineView outline;
    outline.resize(500, 400);
    outline.setDataSource(&source);
    for (const OutlineItem &session : source.sessions)
        outline.expandItem(session);
    // rows: 0 s, 1 f, 2 f (last), 3 s, 4 f (last)
    const auto fileRow = [&](int row) { return qobject_cast<HRFilesTableFileRowView *>(outline.rowViewAtRow(row, true)); };
    ASSERT_NE(fileRow(1), nullptr);
    EXPECT_TRUE(fileRow(1)->drawsSeparator());
    EXPECT_FALSE(fileRow(2)->drawsSeparator());
    EXPECT_TRUE(fileRow(2)->isLastInSection());
    EXPECT_FALSE(fileRow(4)->drawsSeparator());
    outline.selectRow(2);
    EXPECT_FALSE(fileRow(1)->drawsSeparator()); // above the selected row
    outline.selectRow(1);
    EXPECT_FALSE(fileRow(1)->drawsSeparator()); // itself selected
    EXPECT_FALSE(qobject_cast<HRFilesTableSessionRowView *>(outline.rowViewAtRow(0, true))->isOpaque());
}

} // namespace
} // namespace purgo
