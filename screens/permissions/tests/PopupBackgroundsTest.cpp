// The popup and About window backgrounds: the header shape and its clamped corners, the
// separator and redraw rules, the header callback's clip, the controller's radius and the About
// panel's 1-point border.
#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/AboutWindowBackgroundVC.h"
#include "screens/permissions/PopupWindowBackgroundVC.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ColoredViews.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Leaves out DrawWindowBackground, so the image holds just what the widget and its children paint.
// Pixels nobody painted keep alpha 0, which the corner and "bare" expectations depend on. Image
// rows count downwards, while the main view's rectangles have y growing upwards.
QImage renderBackground(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Goes through renderBackground() instead of grab(), so the saved picture keeps its transparent
// corners.
void saveArtefact(QWidget *widget, const QString &name)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(renderBackground(widget).save(folder + QLatin1Char('/') + name));
}

// QColor::rgb() carries full alpha, so comparing a pixel with it also requires the pixel to be
// opaque.
QRgb rgb(FigmaColor colour)
{
    return color(colour).resolved().rgb();
}

TEST(PopupBackgroundWindowMainView, HeaderShapeRoundsOnlyTheUpperCornersAndClampsItsRadius)
{
    PopupBackgroundWindowMainView view;
    view.resize(200, 300);
    // y grows upwards: the header is the band from 193 to 300.
    QPainterPath path = view.headerPath();
    // The height is the view's default of 107: 300 - 107 = 193 is the lower edge of the band.
    EXPECT_EQ(path.boundingRect(), QRectF(0, 193, 200, 107));
    EXPECT_TRUE(path.contains(QPointF(100, 250)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 193.5))) << "the lower corners are square";
    EXPECT_FALSE(path.contains(QPointF(1, 299))) << "the upper corners are rounded";

    struct Row { const char *name; double header; double radius; double width; };
    const Row rows[] = {
        {"radius above the header height", 10, 24, 200},
        {"radius above half the width", 107, 80, 100},
        {"no header", 0, 24, 200},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One view serves all rows; each row sets width, header and radius, so nothing carries
        // over from the row before.
        view.resize(int(row.width), 300);
        view.setHeaderHeight(row.header);
        view.setCornerRadius(row.radius);
        path = view.headerPath();
        const QRectF box = path.boundingRect();
        // With y upwards, top() is the smaller y and so the lower edge of the band. In the first
        // row the band starts at 290, while an arc of the full radius 24 would reach down to 276.
        // The 0.01 allows for rounding in the curves.
        EXPECT_GE(box.top(), 300 - row.header - 0.01) << "the arcs stay inside the band";
        EXPECT_LE(box.bottom(), 300.01);
        EXPECT_GE(box.left(), -0.01);
        EXPECT_LE(box.right(), row.width + 0.01);
    }
}

TEST(PopupBackgroundWindowMainView, SeparatorAndRedrawRules)
{
    PopupBackgroundWindowMainView view;
    view.resize(300, 200);
    EXPECT_FALSE(view.separatorRect()) << "hidden by default";
    view.setIsHeaderSeparatorVisible(true);
    view.setHeaderSeparatorLeadingPadding(10);
    view.setHeaderSeparatorTrailingPadding(20);
    // The header's lower edge is at 200 - 107 = 93, and the width is 300 - 10 - 20 = 270. The line
    // fills 93 to 94, so it takes its point from the header and not from the panel.
    EXPECT_EQ(view.separatorRect(), QRectF(10, 93, 270, 1)) << "on the header's lower edge, inside the header";
    view.setHeaderSeparatorHeight(0);
    EXPECT_FALSE(view.separatorRect());
    view.setHeaderSeparatorHeight(1);
    view.setHeaderHeight(0);
    EXPECT_FALSE(view.separatorRect()) << "no header, no separator";

    using Setter = std::function<void(PopupBackgroundWindowMainView &)>;
    // The separator's setters ask for a redraw just when the value changes. Fill colour and border
    // width ask even for the same value, and the corner radius doesn't raise the counter although
    // it is a new value.
    const struct { const char *name; Setter set; bool redraws; } rows[] = {
        {"same separator colour", [](auto &v) { v.setHeaderSeparatorColor(v.headerSeparatorColor()); }, false},
        {"other separator colour", [](auto &v) { v.setHeaderSeparatorColor(QColor(Qt::red)); }, true},
        {"same visibility", [](auto &v) { v.setIsHeaderSeparatorVisible(v.isHeaderSeparatorVisible()); }, false},
        {"same separator height", [](auto &v) { v.setHeaderSeparatorHeight(v.headerSeparatorHeight()); }, false},
        {"same fill colour", [](auto &v) { v.setFillColor(v.fillColor()); }, true},
        {"same border width", [](auto &v) { v.setBorderWidth(v.borderWidth()); }, true},
        {"corner radius", [](auto &v) { v.setCornerRadius(10); }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The counter runs on from row to row, so its growth is what counts, not its value.
        const int before = view.redrawRequests();
        row.set(view);
        EXPECT_EQ(view.redrawRequests() > before, row.redraws);
    }
}

TEST(PopupBackgroundWindowMainView, DrawsFillHeaderThroughItsCallbackAndBorder)
{
    PopupBackgroundWindowMainView view;
    view.awakeFromNib();
    // Waking the view a second time has to leave it configured and masked as before.
    view.awakeFromNib();
    EXPECT_TRUE(view.isConfigured());
    EXPECT_TRUE(view.layerMasksToBounds());
    view.resize(240, 200);
    view.setHeaderHeight(60);
    view.setIsHeaderSeparatorVisible(true);
    QRectF given;
    // The callback records the rectangle it is given and then paints as the default does, so both
    // the geometry and the pixels can be tested.
    view.setHeaderFill(PopupBackgroundWindowMainView::DrawBlock([&](QPainter &painter, const QRectF &rect) {
        given = rect;
        PopupBackgroundWindowMainView::defaultHeaderPainter(painter, rect);
    }));
    const QImage image = renderBackground(&view);
    // Header 60 in a height of 200 starts at 200 - 60 = 140. In the image that same band is rows 0
    // to 59, which is why row 20 below is header and row 150 is panel.
    EXPECT_EQ(given, QRectF(0, 140, 240, 60)) << "the header rectangle, y up";
    EXPECT_EQ(image.pixel(120, 20), rgb(FigmaColor::pop_up_bg4)) << "header at the top";
    EXPECT_EQ(image.pixel(120, 150), rgb(FigmaColor::bg_10)) << "panel below";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "the rounded corner lies outside";
    saveArtefact(&view, QStringLiteral("popup-background-header-callback.png"));

    // Taking away both header and fill leaves the separator as the thing to find, since it was
    // switched on above.
    view.setHeaderFill(PopupBackgroundWindowMainView::HeaderNone{});
    view.setFillColor(std::nullopt);
    const QImage bare = renderBackground(&view);
    EXPECT_EQ(qAlpha(bare.pixel(120, 150)), 0) << "without a fill what lies behind shows";
    EXPECT_EQ(qAlpha(bare.pixel(120, 20)), 0);
    // The separator covers y 140 to 141 upwards, which is image row 200 - 141 = 59. Alpha 0x33
    // shows that it lies on nothing: over an opaque header the pixel would be opaque.
    EXPECT_EQ(qAlpha(bare.pixel(120, 59)), 0x33) << "the separator (007AFF33) is drawn";
    saveArtefact(&view, QStringLiteral("popup-background-bare.png"));
}

TEST(PopupWindowBackgroundVC, HandsHeaderAndRadiusToItsMainView)
{
    auto controller = PopupWindowBackgroundVC::create(QStringLiteral("PopupWindowBackgroundVC"), {}, 80);
    EXPECT_FALSE(controller->isViewLoaded());
    // Setting the radius loads the view as a side effect. The header height of 80 is copied to the
    // main view at that moment, so a height meant for the view has to be set earlier.
    controller->setCornerRadius(16);
    ASSERT_TRUE(controller->isViewLoaded()) << "the radius reaches for the view";
    ASSERT_NE(controller->mainView(), nullptr);
    EXPECT_EQ(controller->mainView()->headerHeight(), 80);
    EXPECT_EQ(controller->mainView()->cornerRadius(), 16);
    EXPECT_EQ(controller->mainView()->layerCornerRadius(), 16);
    EXPECT_TRUE(controller->mainView()->isConfigured());
    // The radius goes to the root view as well as to the main view, and the root clips its
    // children to it.
    auto *root = qobject_cast<LayerBackedView *>(controller->view());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layerCornerRadius(), 16);
    EXPECT_TRUE(root->layerMasksToBounds());
    controller->setHeaderHeight(30);
    EXPECT_EQ(controller->mainView()->headerHeight(), 80) << "reaches the main view only at loading";
    // Without a height the controller falls back to 107, the same default as the main view's.
    EXPECT_EQ(PopupWindowBackgroundVC::create(QStringLiteral("PopupWindowBackgroundVC"), {}, std::nullopt)->headerHeight(), 107);

    controller->mainView()->setIsHeaderSeparatorVisible(true);
    controller->view()->resize(420, 300);
    saveArtefact(controller->view(), QStringLiteral("popup-background-preferences.png"));
}

TEST(AboutWindowBackgroundVC, PanelHasAOnePointBorderAtRadius24)
{
    AboutWindowBackgroundVC controller;
    QWidget *view = controller.view();
    ASSERT_NE(controller.cornerFixer(), nullptr);
    ASSERT_NE(controller.toolBarCutter(), nullptr);
    EXPECT_EQ(controller.cornerFixer()->cornerRadius(), 24);
    EXPECT_EQ(controller.cornerFixer()->backgroundColor(), color(FigmaColor::pop_up_bg1));
    EXPECT_EQ(controller.toolBarCutter()->backgroundColor(), color(FigmaColor::bg_10));
    // Compared with a filled optional, so an unset answer fails as well as false.
    EXPECT_EQ(qobject_cast<View *>(view)->mouseDownCanMoveWindow(), std::optional<bool>(true)) << "dragging moves the window";

    // Measured on a panel of its own with a known size, so the pixel positions don't depend on the
    // controller's layout.
    AboutMainView panel;
    panel.resize(200, 120);
    const QImage image = renderBackground(&panel);
    EXPECT_EQ(image.pixel(100, 0), rgb(FigmaColor::stroke_1)) << "border on the top edge";
    EXPECT_EQ(image.pixel(100, 1), rgb(FigmaColor::bg_10)) << "fill starts one point inside";
    EXPECT_EQ(image.pixel(0, 60), rgb(FigmaColor::stroke_1));
    EXPECT_EQ(image.pixel(1, 60), rgb(FigmaColor::bg_10));
    // The last column is 200 - 1 = 199 and the last row 120 - 1 = 119, so the border lies wholly
    // inside the panel on these sides too.
    EXPECT_EQ(image.pixel(199, 60), rgb(FigmaColor::stroke_1));
    EXPECT_EQ(image.pixel(100, 119), rgb(FigmaColor::stroke_1));
    // The arc's centre is at (24, 24). The middle of pixel (2, 2) is 21.5 away in both directions,
    // about 30.4 in all, and so outside the radius.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "the 24-point corner leaves the corner empty";
    saveArtefact(view, QStringLiteral("about-background.png"));
}

} // namespace
} // namespace purgo
