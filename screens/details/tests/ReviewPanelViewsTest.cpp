// The review list's row views: row kinds, the group frame they draw together, the context-menu
// highlight and the container's border across appearances.
#include "screens/details/ReviewPanelViews.h"

#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = SelectedFilesRowViewType::Kind;

// Checks how the items of the review list become row views and what those views paint together. An
// item's type, and for row objects the answer of opensGroupFrame(), decides the kind of row; the
// provider then makes or reuses a view of that kind inside its list. The last test stacks such
// views and samples colours from pictures in light and dark. It replaces the shared colour
// catalogue and the current appearance, and puts both back at its end.
class FakeReviewRow final : public ReviewRowObject
{
public:
    explicit FakeReviewRow(bool opens) : m_opens(opens) {}
    bool opensGroupFrame() const override { return m_opens; }

private:
    bool m_opens;
};

ReviewRowItem reviewRow(bool opens)
{
    return std::make_shared<FakeReviewRow>(opens);
}

TEST(ReviewPanelViewsTest, RowKinds)
{
    struct KindCase
    {
        const char *what;
        ReviewRowItem item;
        SelectedFilesRowViewType type;
    };
    // Text gives a marker or a section, a number the frame's bottom, an object its top or middle.
    // The edge cases matter most: an empty name is still a section and not the marker, a spacer of
    // height 0 still closes the frame, and a null object counts as a middle row, so it must not be
    // asked whether it opens a frame.
    const KindCase cases[] = {
        {"the marker", QStringLiteral("emptyRow"), {Kind::empty, CellBackgroundType::single}},
        {"a group name", QStringLiteral("Applications"), {Kind::section, CellBackgroundType::single}},
        {"an empty name", QString(), {Kind::section, CellBackgroundType::single}},
        {"a spacer", 12.0, {Kind::cellBackgroudType, CellBackgroundType::bottom}},
        {"a spacer of no height", 0.0, {Kind::cellBackgroudType, CellBackgroundType::bottom}},
        {"an application", reviewRow(true), {Kind::cellBackgroudType, CellBackgroundType::top}},
        {"a file", reviewRow(false), {Kind::cellBackgroudType, CellBackgroundType::middle}},
        {"nothing", std::shared_ptr<ReviewRowObject>(), {Kind::cellBackgroudType, CellBackgroundType::middle}},
    };
    for (const KindCase &c : cases)
        EXPECT_EQ(rowViewTypeForItem(c.item), c.type) << c.what;

    // Without its list the provider gives no row view; a reused view takes the new type.
    auto list = std::make_unique<QWidget>();
    const SelectedFilesRowViewsProvider provider(list.get());
    RemoveListRowView *view = provider.rowViewForItem(reviewRow(true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), list.get());
    // Handing in an existing view returns the same pointer with its type changed, here from top to
    // bottom, instead of making a second one.
    EXPECT_EQ(provider.rowViewForItem(12.0, view), view);
    EXPECT_EQ(view->type().cellBackgroundType, CellBackgroundType::bottom);
    // This also deletes the row view, a child of the list, so view must not be used from here on.
    // The provider has to notice that its list is gone.
    list.reset();
    EXPECT_EQ(provider.rowViewForItem(reviewRow(true)), nullptr);
    EXPECT_TRUE(sizeLabelWidthCellTracker());
    // Each call has to give the same tracker, since cells can only line up when they report to and
    // listen to one object.
    EXPECT_EQ(sizeLabelWidthCellTracker(), sizeLabelWidthCellTracker());
}

TEST(ReviewPanelViewsTest, ContextMenuHighlight)
{
    // The highlight is inset by 16 on each side, so 400 becomes 368, and is 8 lower than the row,
    // so 48 becomes 40. With 0 as the second argument it starts 14 below the row's top; with 2 it
    // starts 4 below, as the next line checks.
    EXPECT_EQ(contextMenuHighlightRect(QRectF(0, 100, 400, 48), 0), QRectF(16, 114, 368, 40));
    EXPECT_EQ(contextMenuHighlightRect(QRectF(0, 100, 400, 48), 2), QRectF(16, 104, 368, 40));
}

TEST(ReviewPanelViewsTest, OneFramedGroupAndTheBorderAcrossAppearances)
{
    // A colour catalogue whose border colour has a dark variant.
    auto catalog = std::make_shared<ColorCatalog>();
    catalog->insert(QStringLiteral("tq_figma_stroke_1"), DynamicColor(QColor(0xCC, 0xE6, 0xFF), QColor(0x2A, 0x36, 0x48)));
    ColorCatalog::setShared(catalog);
    // Set explicitly, so that the first picture does not depend on the appearance of the machine
    // running the test.
    AppAppearance::setCurrent(Appearance::Light);
    SelectedFilesContainerView container;
    container.resize(360, 240);
    container.setAutoFillBackground(true);
    QPalette palette = container.palette();
    palette.setColor(QPalette::Window, color(FigmaColor::bg_3).resolved());
    container.setPalette(palette);
    auto *layout = new QVBoxLayout(&container);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    const SelectedFilesRowViewsProvider provider(&container);
    const ReviewRowItem rows[] = {QStringLiteral("Applications"), reviewRow(true), reviewRow(false), reviewRow(false), 12.0,
                                  QStringLiteral("emptyRow"), QStringLiteral("Remaining Files")};
    // Matched to the items by index. They add up to 220, which with the two margins of 1 fits into
    // the container's 240; the stretch takes the rest, so no row is squeezed.
    const int heights[] = {30, 48, 40, 40, 12, 20, 30};
    QList<RemoveListRowView *> views;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        RemoveListRowView *view = provider.rowViewForItem(rows[i]);
        view->setFixedHeight(heights[i]);
        layout->addWidget(view);
        views.append(view);
    }
    layout->addStretch();
    container.show();

    const QImage light = container.grab().toImage();
    test::grabToArtefacts(&container, QStringLiteral("review_rows_one_group"));
    const QColor frameFill = color(FigmaColor::bg_6).resolved();
    // Inside the frame (the application row's middle) the card's fill; in a section row none.
    const QPoint insideTop = views[1]->geometry().center();
    // Two pixels under the top of the 12 pixel spacer, where the frame is still filled, instead of
    // at its centre.
    const QPoint insideBottom(views[4]->geometry().center().x(), views[4]->geometry().top() + 2);
    EXPECT_EQ(light.pixelColor(insideTop).rgb(), frameFill.rgb());
    EXPECT_EQ(light.pixelColor(insideBottom).rgb(), frameFill.rgb()) << "the spacer closes the frame";
    EXPECT_NE(light.pixelColor(views[0]->geometry().center()).rgb(), frameFill.rgb());
    EXPECT_NE(light.pixelColor(views[6]->geometry().center()).rgb(), frameFill.rgb());

    // Halfway along the top edge, clear of the corners. Row y 0 lies in the layout's margin of 1,
    // so no row view covers the border there.
    const QColor lightBorder = light.pixelColor(180, 0);
    // Stops the test if the catalogue did not supply two different colours, because comparing the
    // borders would then prove nothing.
    ASSERT_NE(color(FigmaColor::stroke_1).resolved(Appearance::Dark).rgb(), color(FigmaColor::stroke_1).resolved(Appearance::Light).rgb());
    // The container is not rebuilt or told of the change: the second picture comes from the same
    // widgets, so the border colour has to be worked out anew when painting.
    AppAppearance::setCurrent(Appearance::Dark);
    const QImage dark = container.grab().toImage();
    test::grabToArtefacts(&container, QStringLiteral("review_rows_one_group_dark"));
    EXPECT_NE(dark.pixelColor(180, 0).rgb(), lightBorder.rgb()) << "the border follows the appearance";
    EXPECT_EQ(SelectedFilesContainerView::borderColor(), color(FigmaColor::stroke_1).resolved());
    // Both settings are shared by the whole process and are given back for the tests that follow.
    AppAppearance::setCurrent(std::nullopt);
    ColorCatalog::setShared(nullptr);
}

} // namespace
} // namespace purgo
