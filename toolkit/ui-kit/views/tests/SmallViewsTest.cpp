/*
 * Tests the small view helpers one by one: resizing masks, same-size subviews, the arrow, named
 * bundle images, paths, bordered views, scrollers, click and popover handling, and the split view.
 * Drawing is mostly checked through a RecordingPaintDevice, whose records keep shape, colour, pen,
 * clip and transform, so no pixels need comparing. The image tests build a small app bundle in a
 * temporary folder and make it the main bundle while they run. Painters sit in inner blocks so
 * that they have ended before the records are read.
 */
#include "toolkit/ui-kit/views/SmallViews.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Bundle.h"

#include "platform/animation/Animation.h"
#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace purgo;
using namespace purgo::test;

TEST(ViewMasks, ShortcutsSetAndClearTheirBits)
{
    QWidget view;
    applyAllMasks(&view);
    // The table below gives the bits: width 2 and height 16 make 18, and the margins 1, 4, 8 and
    // 32 make 45.
    EXPECT_EQ(autoresizingMask(&view), 18u) << "width and height sizable";
    removeAllMasks(&view);
    EXPECT_EQ(autoresizingMask(&view), 45u) << "the four margins";

    struct Row
    {
        const char *name;
        void (*fix)(QWidget *, bool);
        unsigned bit;
    };
    const Row rows[] = {
        {"left", fixLeftEdge, 1}, {"width", fixWidth, 2},   {"right", fixRightEdge, 4},
        {"bottom", fixBottomEdge, 8}, {"height", fixHeight, 16}, {"top", fixTopEdge, 32},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget v;
        // The bits mean "may change", so the sense is reversed: fixing with false sets the bit and
        // fixing with true clears it.
        row.fix(&v, false);
        EXPECT_EQ(autoresizingMask(&v), row.bit);
        row.fix(&v, true);
        EXPECT_EQ(autoresizingMask(&v), 0u);
    }
    // The argument is a mask and not a bit index. 45 already holds 1, so adding 3 (1 and 2) gives
    // 47; bit number 3 would be 8, which is set already, and nothing would change.
    setAutoresizingBit(&view, 3, true);
    EXPECT_EQ(autoresizingMask(&view), 47u);
}

TEST(ViewMasks, SameSizeSubviewFollowsItsSuperview)
{
    QWidget container;
    container.resize(120, 80);
    container.show();
    auto *view = new QWidget;
    addSameSizeSubview(&container, view);
    QList<LayoutAttribute> made;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(&container))
        made.append(c->firstAttribute());
    // Lists are compared in order, so the order in which the constraints are made counts too.
    EXPECT_EQ(made, (QList<LayoutAttribute>{LayoutAttribute::leading, LayoutAttribute::trailing, LayoutAttribute::top,
                                            LayoutAttribute::bottom}));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 120, 80));
    // No events are processed before the check, so the subview has to follow within the resize
    // itself.
    container.resize(200, 50);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 200, 50));
}

TEST(ArrowDrawing, ImageStandsOnTheStartAndStretchesToTheEnd)
{
    QTemporaryDir folder;
    const QString app = folder.path() + QStringLiteral("/Main.app");
    writeFile(app + QStringLiteral("/Contents/Info.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    QImage arrow(10, 20, QImage::Format_ARGB32);
    arrow.fill(Qt::red);
    // QImage::save() doesn't create folders, so the path must exist first.
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    ASSERT_TRUE(arrow.save(app + QStringLiteral("/Contents/Resources/hint_arrow.png")));
    // The main bundle is shared state, looked up by the image name later on. It is reset at the
    // end because the folder is deleted with this test.
    platform::Bundle::setMainBundlePath(app);

    struct Row
    {
        const char *name;
        QPointF start;
        QPointF end;
        bool drawn;
        double angle;
        double length;
    };
    // The picture points down the y axis, so its angle is that of the line less 90 degrees. From
    // (10, 10) to (40, 50) the line goes 30 across and 40 down: length 50, and 53.13 - 90 = -36.87
    // degrees.
    const Row rows[] = {
        {"down the y axis: unrotated", QPointF(0, 0), QPointF(0, 100), true, 0, 100},
        {"along the x axis: a quarter turn back", QPointF(0, 0), QPointF(100, 0), true, -90, 100},
        {"from an offset start", QPointF(10, 10), QPointF(40, 50), true, std::atan2(40.0, 30.0) * 180 / M_PI - 90, 50},
        {"equal points draw nothing", QPointF(5, 5), QPointF(5, 5), false, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingPaintDevice device(QSize(200, 200));
        QTransform after;
        {
            QPainter painter(&device);
            drawArrowWithStratchableImageName(painter, QStringLiteral("hint_arrow"), row.start, row.end);
            // Read while the painter is still active, as its transform is what the helper must
            // have put back.
            after = painter.transform();
        }
        EXPECT_TRUE(after.isIdentity()) << "the transform is undone";
        const QList<PaintRecord> images = device.records(PaintRecord::Kind::Image);
        ASSERT_EQ(images.size(), row.drawn ? 1 : 0);
        if (!row.drawn)
            continue;
        const PaintRecord &image = images.first();
        // In the arrow's own coordinates, before the transform: 10 wide and centred on the axis,
        // hence -5, with its height of 20 stretched to the distance between the points.
        EXPECT_TRUE(nearlyEqual(image.rect(), QRectF(-5, 0, 10, row.length), 0.001));
        EXPECT_NEAR(image.transform.dx(), row.start.x(), 1e-9);
        EXPECT_NEAR(image.transform.dy(), row.start.y(), 1e-9);
        // For a plain rotation m11 is the cosine and m12 the sine, so atan2 gives back the angle
        // with its sign.
        const double rotation = std::atan2(image.transform.m12(), image.transform.m11()) * 180 / M_PI;
        EXPECT_NEAR(rotation, row.angle, 0.001);
    }
    platform::Bundle::setMainBundlePath(QString());
}

TEST(NamedImage, ABundleImageIsReadOnceUntilItsFileChanges)
{
    // The screens ask for the same images again and again: a PNG or an SVG (drawn at twice its
    // size) read once is given again, and a rewritten file is read anew.
    QTemporaryDir folder;
    const QString app = folder.path() + QStringLiteral("/Main.app");
    const QString resources = app + QStringLiteral("/Contents/Resources");
    writeFile(app + QStringLiteral("/Contents/Info.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    QDir().mkpath(resources);
    // ASSERT_TRUE returns from the function it stands in, which must return void; here that is the
    // lambda and not the test.
    const auto paint = [&](const QColor &colour, const QSize &size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(resources + QStringLiteral("/dot.png")));
    };
    const auto svg = [&](const char *colour) {
        writeFile(resources + QStringLiteral("/mark.svg"),
                  QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\"><rect width=\"8\" height=\"6\" fill=\"")
                      + colour + "\"/></svg>");
    };
    paint(Qt::red, QSize(4, 4));
    svg("#0000ff");
    platform::Bundle::setMainBundlePath(app);

    const QImage dot = namedImage(QStringLiteral("dot"));
    EXPECT_EQ(QColor(dot.pixel(1, 1)), QColor(Qt::red));
    // Copies of a QImage share one cacheKey, while an image decoded anew gets another. Equal keys
    // therefore show that the file was not read a second time, which equal pixels could not.
    EXPECT_EQ(namedImage(QStringLiteral("dot")).cacheKey(), dot.cacheKey()) << "the same picture, not read again";
    const QImage mark = namedImage(QStringLiteral("mark"));
    // The file says 8 by 6; drawn at twice that it has 16 by 12 pixels, and the ratio of 2 keeps
    // its logical size at 8 by 6.
    EXPECT_EQ(mark.size(), QSize(16, 12));
    EXPECT_EQ(mark.devicePixelRatio(), 2.0);
    EXPECT_EQ(QColor(mark.pixel(8, 6)), QColor(Qt::blue));
    EXPECT_EQ(namedImage(QStringLiteral("mark")).cacheKey(), mark.cacheKey());

    // Rewritten with another size, so that the file's facts change whatever the clock's grain.
    const qint64 before = QFileInfo(resources + QStringLiteral("/dot.png")).size();
    paint(Qt::green, QSize(64, 48));
    // Makes sure the file's size really differs before the cache is asked to notice the change.
    ASSERT_NE(QFileInfo(resources + QStringLiteral("/dot.png")).size(), before);
    EXPECT_EQ(QColor(namedImage(QStringLiteral("dot")).pixel(1, 1)), QColor(Qt::green));
    // "lime" is the SVG name for the pure green of Qt::green. It is three characters shorter than
    // "#0000ff", so this file changes its size as well.
    svg("lime");
    EXPECT_EQ(QColor(namedImage(QStringLiteral("mark")).pixel(8, 6)), QColor(Qt::green));
    EXPECT_TRUE(namedImage(QStringLiteral("missing")).isNull());
    platform::Bundle::setMainBundlePath(QString());
}

TEST(QuartzPath, ClosesAnOpenLastSubpathOnce)
{
    // No elements give no path at all, instead of an empty one.
    EXPECT_FALSE(quartzPath({}).has_value());

    const auto triangle = quartzPath({PathElement::moveTo({0, 0}), PathElement::lineTo({10, 0}), PathElement::lineTo({0, 10})});
    ASSERT_TRUE(triangle);
    ASSERT_EQ(triangle->elementCount(), 4) << "move, two lines and the closing line";
    EXPECT_EQ(QPointF(triangle->elementAt(3)), QPointF(0, 0));

    // The three elements are the move, the line to (10, 0) and the line back that closing adds.
    const auto closed = quartzPath({PathElement::moveTo({0, 0}), PathElement::lineTo({10, 0}), PathElement::closePath()});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->elementCount(), 3) << "closed once, by its own close";

    // None of the three points given to the curve is the start, so a last element at (0, 0) can
    // only come from the closing line.
    const auto curve = quartzPath({PathElement::moveTo({0, 0}), PathElement::curveTo({10, 10}, {0, 5}, {5, 10})});
    ASSERT_TRUE(curve);
    EXPECT_EQ(QPointF(curve->elementAt(curve->elementCount() - 1)), QPointF(0, 0));
}

TEST(DashedBorderedView, FormValuesGiveWayToTheDefaultsAndTheRectIsDashed)
{
    DashedBorderedView view;
    view.resize(80, 40);
    // Set as a form might set them. awakeFromNib() must overwrite them, so each differs from the
    // default expected below.
    view.dashWidth = 5;
    view.dashLength = 1;
    view.borderColor = Qt::red;
    view.awakeFromNib();
    EXPECT_EQ(view.dashWidth, 2.0);
    EXPECT_EQ(view.dashLength, 8.0);
    EXPECT_EQ(view.spaceBetweenDashes, 4.0);
    EXPECT_EQ(view.borderColor, QColor(Qt::white));

    RecordingPaintDevice device(QSize(80, 40));
    {
        QPainter painter(&device);
        view.drawRect(painter, QRectF(view.rect()));
    }
    ASSERT_EQ(device.records().size(), 1);
    const PaintRecord &stroke = device.records().first();
    EXPECT_EQ(stroke.kind, PaintRecord::Kind::Stroke);
    EXPECT_EQ(stroke.rect(), QRectF(0, 0, 80, 40));
    EXPECT_EQ(stroke.lineWidth(), 2.0);
    // Qt counts dash lengths in pen widths: with a line of 2, 8 / 2 = 4 and 4 / 2 = 2.
    EXPECT_EQ(stroke.pen.dashPattern(), (QList<qreal>{4.0, 2.0})) << "8 and 4 points in units of the 2-point line";
}

TEST(TextContainerView, RoundedFillAndHalfPointInsetOutline)
{
    TextContainerView view;
    view.resize(100, 30);
    view.setBackgroundColor(Qt::yellow);
    view.awakeFromNib();
    EXPECT_EQ(view.backgroundColor(), TextContainerView::defaultColor());
    // Set again because awakeFromNib() has just replaced the first yellow with the default; a
    // colour set after waking is the one drawn.
    view.setBackgroundColor(Qt::yellow);
    RecordingPaintDevice device(QSize(100, 30));
    {
        QPainter painter(&device);
        view.drawRect(painter, QRectF(view.rect()));
    }
    ASSERT_EQ(device.records().size(), 2);
    EXPECT_EQ(device.records()[0].colour(), QColor(Qt::yellow));
    EXPECT_EQ(device.records()[0].rect(), QRectF(0, 0, 100, 30));
    // Half a point inside on each side, which takes one point off both width and height: 99 by 29.
    EXPECT_EQ(device.records()[1].rect(), QRectF(0.5, 0.5, 99, 29));
    // rgb() leaves out the alpha of the colour, so only red, green and blue are compared here.
    EXPECT_EQ(device.records()[1].colour().rgb(), qRgb(177, 191, 212));
}

TEST(ScrollViewWithBorder, OutlineIsAOnePointRingInsideTheBounds)
{
    ScrollViewWithBorder scroll;
    scroll.resize(60, 40);
    RecordingPaintDevice device(QSize(60, 40));
    {
        QPainter painter(&device);
        scroll.drawBorder(painter);
    }
    ASSERT_EQ(device.records().size(), 1);
    // The outline is a fill seen through a clip, so its shape has to be looked for in the clip
    // path and not in the filled rectangle.
    const PaintRecord &fill = device.records().first();
    EXPECT_EQ(fill.colour(), AppColors::selectedFilesSeparatorColor());
    ASSERT_TRUE(fill.clipped);
    // Half a point in from the left and right edges lies within the ring, and the middle of the
    // view lies in its hole.
    EXPECT_TRUE(fill.clipPath.contains(QPointF(0.5, 20)));
    EXPECT_TRUE(fill.clipPath.contains(QPointF(59.5, 20)));
    EXPECT_FALSE(fill.clipPath.contains(QPointF(30, 20)));
}

TEST(SmallViews, ScrollerClickAndPopoverKeys)
{
    MyScroller scroller;
    EXPECT_TRUE(scroller.isCompatibleWithOverlayScrollers());
    EXPECT_EQ(MyScroller::scrollerWidth(), 5.0);
    EXPECT_EQ(MyScroller::scrollerWidthForControlSize(2), 11.0);

    // Keeps the sender of each click, so that both the number of calls and the view passed along
    // can be checked.
    struct Clicks final : ViewWithClickHandlerProtocol
    {
        QList<ViewWithClickHandler *> views;
        void viewClicked(ViewWithClickHandler *view) override { views.append(view); }
    };
    auto clicks = std::make_shared<Clicks>();
    ViewWithClickHandler view;
    view.resize(20, 20);
    view.setDelegate(clicks);
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(clicks->views, QList<ViewWithClickHandler *>{&view});
    // From here on clicks is null, so its list must no longer be read.
    clicks.reset();
    QTest::mouseClick(&view, Qt::LeftButton); // the delegate is gone: nothing happens

    QWidget popover(nullptr, Qt::Popup);
    auto *message = new PopoverWithMessageView(&popover);
    message->popover = &popover;
    popover.show();
    EXPECT_TRUE(message->focusPolicy() & Qt::TabFocus);
    // Sent straight to the view, so the test doesn't depend on keyboard focus. Return is tried
    // before Escape because Escape hides the popover.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(message, &enter);
    EXPECT_TRUE(popover.isVisible()) << "Return does nothing";
    // A key event that a widget ignores goes on to its parent; staying accepted is what stops it
    // here.
    EXPECT_TRUE(enter.isAccepted()) << "and is not passed on";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(message, &escape);
    EXPECT_FALSE(popover.isVisible());
}

namespace {

// Q_OBJECT gives the subclass a meta-object of its own, so it can be told from MyScroller at run
// time. As the class is declared in a .cpp file, the moc output has to be included at the end.
class SubScrollerForCheck final : public MyScroller
{
    Q_OBJECT
};

} // namespace

TEST(SmallViews, SubclassedScrollersAreNotOverlayCompatible)
{
    SubScrollerForCheck sub;
    EXPECT_FALSE(sub.isCompatibleWithOverlayScrollers());
}

TEST(SplitViewWithDivider, PositionAndDividerDrawing)
{
    SplitViewWithDivider split(Qt::Horizontal);
    // The position must be readable with no panes, and setting it with one pane must do nothing,
    // so both are tried before the second pane is added.
    EXPECT_EQ(split.splitPosition(), 0) << "no panes";
    split.resize(600, 300);
    auto *first = new QWidget;
    split.addWidget(first);
    split.setSplitPosition(100);
    EXPECT_EQ(split.sizes().size(), 1) << "one pane: nothing moves";
    split.addWidget(new QWidget);
    split.show();
    split.setSplitPosition(200);
    // Lets pending layout work finish before the geometry is read.
    processEvents();
    EXPECT_EQ(first->geometry().x(), 0);
    EXPECT_EQ(split.splitPosition(), 200);
    EXPECT_EQ(split.handleWidth(), 1);
    EXPECT_TRUE(split.property("mouseDownCanMoveWindow").toBool());

    const auto animation = SplitViewWithDivider::defaultAnimationForKey(QStringLiteral("splitPosition"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 0.3);
    EXPECT_EQ(SplitViewWithDivider::defaultAnimationForKey(QStringLiteral("frame")), nullptr);
    // Each of the four numbers is rounded down by itself, so the right edge moves from 5.6 to 1 +
    // 3 = 4; the result need not cover the original rectangle.
    EXPECT_EQ(SplitViewWithDivider::getFloorRect(QRectF(1.7, 2.2, 3.9, 4.5)), QRectF(1, 2, 3, 4));

    struct Row
    {
        const char *name;
        const char *version;
        // Empty stands for the default look, which is two records: the bg_10 fill and the
        // gradient. An own colour replaces both with one fill.
        std::optional<QColor> separator;
        double width;
        int records;
    };
    // The rectangle passed in is 3 wide. From version 16 on just 1 point is filled, starting at
    // the same left edge, x = 2.
    const Row rows[] = {
        {"default before 16: rect width, bg_10 and the gradient", "15.1", std::nullopt, 3, 2},
        {"from 16: one point", "16.0", std::nullopt, 1, 2},
        {"own colour", "15.1", QColor(Qt::red), 3, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One split view serves all the rows, so version and colour are both set each time.
        // Otherwise the last row would keep 16.0 from the row before it and be 1 wide instead of
        // 3.
        split.setSystemVersion(systemVersion(QString::fromLatin1(row.version)));
        split.setSeparatorColor(row.separator ? std::optional<DynamicColor>(*row.separator) : std::nullopt);
        RecordingPaintDevice device(QSize(10, 300));
        {
            QPainter painter(&device);
            split.drawDividerInRect(painter, QRectF(2, 0, 3, 300));
        }
        ASSERT_EQ(device.records().size(), row.records);
        EXPECT_EQ(device.records().first().rect(), QRectF(2, 0, row.width, 300));
        EXPECT_EQ(device.records().first().colour(), row.separator ? *row.separator : color(FigmaColor::bg_10).resolved());
    }
}

#include "SmallViewsTest.moc"
