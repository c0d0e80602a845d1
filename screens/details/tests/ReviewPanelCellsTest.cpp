// The review panel's remaining views: the sub-tree cells that line their open buttons up with
// the widest size, the cancel button's look and the check box cell's paddings, on screen in one
// framed group.
#include "screens/details/ReviewPanelCells.h"
#include "screens/details/ReviewPanelViews.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"

#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/files/SimpleFileTree.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/Bundle.h"

#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Drives the review panel's sub-tree cells, cancel button and check box cell as live widgets and
// checks the geometry, style and pixels they end up with. The sub-tree cells share one width
// tracker: a test offers it a width, calls settle() to let the event loop run, then measures
// trailingGap() on the cells. The tracker outlives a single test, so the fixture resets it on both
// sides. The last test puts rows, buttons and check box into one panel and samples colours from
// its picture.
void settle()
{
    test::spin(50);
}

// The distance between the open button's right edge and the cell's: a button that ends at 372 in a
// cell 420 wide gives 48. x() + width() is the true edge, whereas QRect::right() lies one pixel
// before it and would make each gap one too large.
int trailingGap(const TreeItemCellView &cell)
{
    return cell.width() - (cell.openButton()->x() + cell.openButton()->width());
}

// The row views ask a row object whether it opens the group's frame: true starts a new frame,
// false continues the one above.
class OpensFrame final : public ReviewRowObject
{
public:
    explicit OpensFrame(bool opens) : m_opens(opens) {}
    bool opensGroupFrame() const override { return m_opens; }

private:
    bool m_opens;
};

class ReviewPanelCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first image lookup, because the cancel button's images are read
        // from this bundle.
        platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
        // The tracker keeps the widest value it was offered, so a width left by another test would
        // win over the smaller ones used here: after a 90, offering 48 would still place the
        // buttons at 90.
        sizeLabelWidthCellTracker()->resetTracker();
    }
    void TearDown() override
    {
        sizeLabelWidthCellTracker()->resetTracker();
        platform::Bundle::setMainBundlePath({});
    }
};

TEST_F(ReviewPanelCellsTest, SubTreeOpenButtonsLineUpLeftOfTheWidestSize)
{
    const std::shared_ptr<ValueTracker> tracker = sizeLabelWidthCellTracker();
    // Offered before a cell exists, so the 48 expected of the first cell can only come from the
    // width the tracker remembers, not from an update sent while the cell was listening.
    tracker->updateValue(48);
    settle();

    SelectedFilesItemSubTreeElement first;
    EXPECT_EQ(first.objectName(), QStringLiteral("TreeItemCell"));
    EXPECT_EQ(SelectedFilesItemSubTreeElement::NibName, QStringLiteral("SelectedFilesItemSubTreeElement"));
    first.resize(420, 24);
    first.show();
    // An assertion that stops the test, as the next line dereferences the optional.
    ASSERT_TRUE(first.openButtonTrailingToSuperView().has_value()) << "told the current width at once";
    EXPECT_EQ(*first.openButtonTrailingToSuperView(), 48);
    // The stored distance and the button's real position are checked separately: the value could
    // be right while the layout had not yet followed it.
    EXPECT_EQ(trailingGap(first), 48);

    // Held by pointer so that it can be destroyed midway while the first cell lives on. Its width
    // differs on purpose: at a gap of 48 the buttons end at 252 here and at 372 in the first cell,
    // so they line up by distance from the right edge, not by x.
    auto second = std::make_unique<SelectedFilesItemSubTreeElement>();
    second->resize(300, 24);
    second->show();
    struct Step
    {
        double offered;
        int gap; // the widest size so far
    };
    // The steps build on each other and on the 48 offered above, so their order matters. 30 is
    // below 48 and changes nothing, 72 moves both cells, and 60 leaves them at 72 because the gap
    // never shrinks.
    for (const Step step : {Step{30, 48}, Step{72, 72}, Step{60, 72}}) {
        SCOPED_TRACE(step.offered);
        tracker->updateValue(step.offered);
        settle();
        EXPECT_EQ(trailingGap(first), step.gap);
        EXPECT_EQ(trailingGap(*second), step.gap);
    }

    // A reused cell keeps its place when it shows another file.
    first.removeLisConfigureWithDisplayItem(TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(
        SimpleFileTreeItem(false, false, QStringLiteral("prefs.plist"), QUrl::fromLocalFile(QStringLiteral("/tmp")))));
    EXPECT_EQ(trailingGap(first), 72);
    // Going from 420 to 500 has to move the button's right edge from 348 to 428 to keep the gap at
    // 72.
    first.resize(500, 24);
    EXPECT_EQ(trailingGap(first), 72) << "a wider row keeps the distance";

    // Destroyed before the next offer, and 90 is above the current 72, so the tracker has news to
    // pass on when one of the cells it told before is gone.
    second.reset();
    tracker->updateValue(90);
    settle(); // a freed cell is dropped by the tracker
    EXPECT_EQ(trailingGap(first), 90);
}

TEST_F(ReviewPanelCellsTest, CancelButtonAndCheckBoxCell)
{
    RemoveListCancelButton cancel;
    // Called by hand because the button is built in code and not loaded from a nib.
    cancel.awakeFromNib();
    cancel.setTitle(QStringLiteral("Cancel"));
    // Good for the checks of the normal look only. The hover check below asks for the style again,
    // so it holds even if hovering replaces the style object.
    const CustomButtonStyle &style = *cancel.buttonStyle();
    EXPECT_EQ(style.textColor, color(FigmaColor::button_text_2));
    ASSERT_TRUE(style.font.has_value());
    EXPECT_EQ(style.font->pointSizeF(), 18);
    EXPECT_EQ(style.font->weight(), QFont::Bold);
    EXPECT_EQ(style.headIndent, 10);
    EXPECT_EQ(style.tailIndent, 10);
    EXPECT_EQ(style.fontBaselineOffset, 0);
    const QImage normal = namedImage(RemoveListCancelButton::ImageName);
    // Two null images compare equal, so without this stop a missing bundle would let the image
    // comparison below pass.
    ASSERT_FALSE(normal.isNull()) << "the images ship in the main bundle";
    EXPECT_EQ(style.image, normal);
    EXPECT_EQ(style.alternateImage, namedImage(RemoveListCancelButton::ClickImageName));
    cancel.setIsHovered(true);
    EXPECT_EQ(cancel.buttonStyle()->image, namedImage(RemoveListCancelButton::HoverImageName));
    cancel.setIsHovered(false);

    // Made as the review panel makes it, at the size it asks for: its face lies under the whole
    // title, from one end of the button to the other.
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    // A ground colour to compare with: wherever the button paints nothing, this green shows
    // through.
    palette.setColor(QPalette::Window, QColor(0x20, 0xA0, 0x20));
    ground.setPalette(palette);
    RemoveListCancelButton quit(&ground);
    quit.awakeFromNib();
    quit.setTitle(QStringLiteral("Quit"));
    // Asked for after the title is set, so that the size takes the title into account.
    const QSize size = quit.sizeHint();
    ground.resize(size + QSize(20, 20));
    quit.setGeometry(QRect(QPoint(10, 10), size));
    ground.show();
    settle();
    const QImage face = ground.grab().toImage();
    // Probes the face 6 pixels inside each end and in the middle. The height is a quarter of the
    // button above its centre, for example 10 pixels for a button 40 high, to keep off the title's
    // middle line, where a letter could pass for the face.
    for (const int x : {quit.geometry().left() + 6, quit.geometry().center().x(), quit.geometry().right() - 6})
        EXPECT_NE(face.pixelColor(x, quit.geometry().center().y() - size.height() / 4).rgb(), QColor(0x20, 0xA0, 0x20).rgb())
            << "the face reaches x " << x << " of the button " << quit.geometry().left() << "–" << quit.geometry().right();

    DontShowSuccessRemoveButtonCell cell;
    EXPECT_EQ(cell.textPaddingLeft, 0.0) << "set when loaded";
    cell.awakeFromNib();
    EXPECT_EQ(cell.textPaddingLeft, 13.0);
    EXPECT_EQ(cell.textPaddingTop, -0.5);
    EXPECT_EQ(cell.imagePaddingLeft, 0.0);
    // The returned rectangle is the given one moved by the paddings with its size kept: x 0 + 13,
    // y 0 - 0.5, still 200 by 20. The null painter shows that the result does not depend on
    // drawing.
    EXPECT_EQ(cell.drawTitle(nullptr, {}, QRectF(0, 0, 200, 20), nullptr), QRectF(13, -0.5, 200, 20));
}

// One group of the review list with two files of the application's sub-tree, the cancel button
// in its three looks and the check box under the result.
TEST_F(ReviewPanelCellsTest, OneGroupWithSubTreeRowsOnScreen)
{
    sizeLabelWidthCellTracker()->updateValue(64);
    settle();
    QWidget panel;
    panel.resize(420, 330);
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, color(FigmaColor::bg_3).resolved());
    panel.setPalette(palette);

    auto *container = new SelectedFilesContainerView(&panel);
    container->setGeometry(10, 10, 400, 200);
    auto *layout = new QVBoxLayout(container);
    // The margin of 1 keeps the rows off the container's border, and with no spacing between them
    // the rows' separate backgrounds join into one frame.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    const SelectedFilesRowViewsProvider provider(container);
    const QString folder = test::binaryDir();
    // The item's type picks the row: the text is a group title, the first object opens the frame,
    // the next two continue it and the number is a spacer that closes it. The heights below go
    // with these entries by index.
    const ReviewRowItem rows[] = {QStringLiteral("Applications"), std::make_shared<OpensFrame>(true),
                                  std::make_shared<OpensFrame>(false), std::make_shared<OpensFrame>(false), 12.0};
    const int heights[] = {27, 52, 38, 38, 12};
    QList<SelectedFilesItemSubTreeElement *> cells;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        RemoveListRowView *row = provider.rowViewForItem(rows[i]);
        row->setFixedHeight(heights[i]);
        layout->addWidget(row);
        // Only the two file rows at indexes 2 and 3 carry a cell. Its width of 398 is the
        // container's 400 less the two margins of 1.
        if (i == 2 || i == 3) {
            auto *cell = new SelectedFilesItemSubTreeElement(row);
            cell->setGeometry(0, 0, 398, heights[i]);
            cell->removeLisConfigureWithDisplayItem(TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(SimpleFileTreeItem(
                i == 3, false, i == 2 ? QStringLiteral("com.example.notes.plist") : QStringLiteral("Notes"),
                QUrl::fromLocalFile(folder))));
            cells.append(cell);
        }
    }
    layout->addStretch();

    QList<RemoveListCancelButton *> buttons;
    for (int i = 0; i < 3; ++i) {
        auto *button = new RemoveListCancelButton(&panel);
        button->setGeometry(10 + i * 135, 222, 120, 40);
        button->setImagePosition(ImagePosition::imageOverlaps); // the images are the button's face
        button->awakeFromNib();
        button->setTitle(QStringLiteral("Cancel"));
        buttons.append(button);
    }
    // The first button stays normal, the second is hovered through its setter and the third
    // through the mouse handler, which gets no event and so must work without one.
    buttons[1]->setIsHovered(true);
    buttons[2]->mouseEntered(nullptr);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No release follows, so the button is still pressed when the picture is taken.
    buttons[2]->mouseDown(&down);

    auto *checkbox = new TQCheckboxButton(&panel);
    auto cell = std::make_unique<DontShowSuccessRemoveButtonCell>();
    cell->awakeFromNib();
    // Ownership of the cell passes to the check box; the local pointer must not be used
    // afterwards.
    checkbox->setCell(std::move(cell));
    checkbox->setTitle(QStringLiteral("Don't show this again"));
    checkbox->setGeometry(14, 282, 300, 22);
    panel.show();
    settle();

    for (const SelectedFilesItemSubTreeElement *element : cells) {
        EXPECT_EQ(trailingGap(*element), 64);
        EXPECT_LT(element->pathLabel()->geometry().right(), element->openButton()->x()) << "the path ends before the button";
        element->openButton()->setHidden(false); // as under the pointer
    }
    // The positions below are widget coordinates used directly as pixel positions, which needs a
    // device pixel ratio of 1.
    const QImage picture = panel.grab().toImage();
    test::grabToArtefacts(&panel, QStringLiteral("review_panel_subtree_cancel_checkbox"));
    const QColor frameFill = color(FigmaColor::bg_6).resolved();
    // The row's geometry is relative to the container, so it is moved by the container's position,
    // 10 and 10, to match the picture of the whole panel.
    const QRect fileRow = cells[0]->parentWidget()->geometry().translated(container->pos());
    EXPECT_EQ(picture.pixelColor(fileRow.left() + 14, fileRow.center().y()).rgb(), frameFill.rgb()) << "the file rows continue the frame";
    // Probed 4 pixels inside the left edge, where the button's face shows and not the centred
    // title.
    EXPECT_NE(picture.pixelColor(buttons[0]->geometry().left() + 4, buttons[0]->geometry().center().y()).rgb(),
              picture.pixelColor(buttons[2]->geometry().left() + 4, buttons[2]->geometry().center().y()).rgb())
        << "the pressed look differs from the normal one";
}

} // namespace
} // namespace purgo
