// The drop overlays: the whole-window overlay's set-up for a 1000 × 700 frame, its animations
// at 0, 0.1 s and the end, an overlay without its image; the small-area overlay's drop rectangle
// collapsed and expanded with the rows at its edges, and disposing mid-appearance; pictures.
#include "screens/main-window-dnd/DropAppViews.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/permissions/DnDHintViewController.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/Animation.h"

#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

// Both the main bundle path and the default clock outlive a test. SetUp therefore points the
// bundle at the built Purgo.app, where the overlays find their images, and TearDown resets both so
// that a path or ManualClock set by one test does not reach the next.
class DropOverlaysTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app")); }
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath({});
        platform::Clock::setDefaultClock(nullptr);
    }
    /// The value of the animation under `key` at `t` seconds.
    static double valueAt(const platform::LayerPtr &layer, const QString &key, double t)
    {
        const auto animation = std::dynamic_pointer_cast<platform::PropertyAnimation>(layer->animationForKey(key));
        // The cast gives null both for a key with no animation and for an animation of another
        // type. NaN then fails every EXPECT_NEAR, so a missing animation cannot pass for one whose
        // value is 0.
        if (!animation)
            return std::nan("");
        return animation->valueAt(t, {}, {}).toDouble();
    }
};

TEST_F(DropOverlaysTest, WholeWindowSetUpFor1000By700)
{
    const QImage icon = namedImage(QStringLiteral("icon_drop_big"));
    ASSERT_FALSE(icon.isNull());
    DropAppToUninstallViewInner overlay(QRect(0, 0, 1000, 700));
    ASSERT_TRUE(overlay.imageView);
    const int w = int(icon.deviceIndependentSize().width()), h = int(icon.deviceIndependentSize().height());
    // The y term turns a bottom-up position into Qt's top-down one. With h = 100 the image's
    // bottom edge is 330 above the overlay's bottom, so its top is 700 - 330 - 100 = 270 and its
    // middle 320, 30 above the centre.
    EXPECT_EQ(overlay.imageView->geometry(), QRect(500 - w / 2, 700 - (350 - h / 2 + 30) - h, w, h));
    EXPECT_EQ(overlay.dashedView->geometry(), QRect(32, 32, 936, 636));
    // The width leaves 128 on each side. With h = 100 the label's top is 700 - 116 - 100 = 484,
    // below the image. An odd h makes 2.5 * h end in a half, hence the rounding through QRectF.
    EXPECT_EQ(overlay.label->geometry(), QRectF(128, 700 - (350 - 2.5 * h + 16) - 100, 744, 100).toRect());
    EXPECT_EQ(overlay.label->attributedStringValue().string, QStringLiteral("Drag and Drop the unneeded application to uninstall it"));
    EXPECT_EQ(overlay.dropRect(), QRectF(0, 0, 1000, 700));
    EXPECT_DOUBLE_EQ(overlay.animationDuration(), 0.2);

    // Only the label's size is compared after the resize; its position is left open.
    const QRect labelBefore = overlay.label->geometry();
    overlay.resize(1200, 800);
    EXPECT_EQ(overlay.label->size(), labelBefore.size()) << "the label keeps its size";
    EXPECT_EQ(overlay.dashedView->geometry(), QRect(32, 32, 936, 636)) << "the frame does not follow a resize";
}

TEST_F(DropOverlaysTest, WholeWindowAnimations)
{
    DropAppToUninstallViewInner overlay(QRect(0, 0, 1000, 700));
    overlay.show();
    const auto &layer = overlay.layer();
    struct Row
    {
        const char *key;
        double at0, at01, atEnd;
    };
    const Row shown[] = {
        {"rise", 0, 0.5, 1},
        {"scaleUp", 1.02, 1.01, 1},
        {"shifting", -10, -5, 0},
        {"shifting1", -7, -3.5, 0},
    };
    for (const Row &r : shown) {
        SCOPED_TRACE(r.key);
        EXPECT_NEAR(valueAt(layer, QString::fromLatin1(r.key), 0), r.at0, 1e-6);
        EXPECT_NEAR(valueAt(layer, QString::fromLatin1(r.key), 0.2), r.atEnd, 1e-6);
    }
    EXPECT_NEAR(valueAt(layer, QStringLiteral("rise"), 0.1), 0.5, 1e-6) << "the fade is linear";
    // The layer's own opacity takes its final value at once, while the "rise" animation still
    // starts from 0.
    EXPECT_DOUBLE_EQ(layer->opacity(), 1);

    overlay.dispose();
    // The two shifts reuse the keys of the appearance with their values reversed, so these rows
    // also show that dispose() replaced the earlier animations. The fade and the scale run under
    // keys of their own.
    const Row gone[] = {
        {"dawn", 1, 0.5, 0},
        {"scaleDown", 1, 1.01, 1.02},
        {"shifting", 0, -5, -10},
        {"shifting1", 0, -3.5, -7},
    };
    for (const Row &r : gone) {
        SCOPED_TRACE(r.key);
        EXPECT_NEAR(valueAt(layer, QString::fromLatin1(r.key), 0), r.at0, 1e-6);
        EXPECT_NEAR(valueAt(layer, QString::fromLatin1(r.key), 0.2), r.atEnd, 1e-6);
    }
    EXPECT_DOUBLE_EQ(layer->opacity(), 0);

    DropAppToUninstallViewInner fresh(QRect(0, 0, 1000, 700));
    fresh.dispose();
    // A missing animation would give NaN and fail here, so dispose() must still add the shift,
    // with no distance to travel.
    EXPECT_NEAR(valueAt(fresh.layer(), QStringLiteral("shifting"), 0.2), 0, 1e-6) << "without a show it only fades and scales";
}

TEST_F(DropOverlaysTest, WithoutItsImageTheOverlayStaysEmptyButAcceptsDrops)
{
    // The path has to change before the overlay is built, because the image view is checked
    // straight after construction.
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/no-such.app"));
    DropAppToUninstallViewInner overlay(QRect(0, 0, 1000, 700));
    EXPECT_FALSE(overlay.imageView);
    // Either no background colour or a fully transparent one passes.
    EXPECT_FALSE(overlay.layer()->value(QStringLiteral("backgroundColor")).value<QColor>().isValid()
                 && overlay.layer()->value(QStringLiteral("backgroundColor")).value<QColor>().alpha() > 0);
    // Nothing is expected of these two calls except that they run without an image view.
    overlay.show();
    overlay.dispose();
    EXPECT_EQ(overlay.dropRect(), QRectF(0, 0, 1000, 700));
}

TEST_F(DropOverlaysTest, SmallAreaDropRectCollapsedAndExpanded)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    const QRectF small(340, 500, 400, 120);
    DropAppInSmallAreaView overlay(QRect(0, 0, 1000, 700), small);
    EXPECT_DOUBLE_EQ(overlay.animationDuration(), 0.3);
    // The full area reaches from the overlay's top edge down to the small area's bottom, 500 + 120
    // = 620.
    EXPECT_EQ(overlay.areaToDrop(), QRectF(340, 0, 400, 620));
    EXPECT_DOUBLE_EQ(overlay.minSizeTopConstraint(), 500);
    EXPECT_EQ(overlay.dropRect(), small) << "collapsed: the small area";
    EXPECT_EQ(overlay.dndAreaVC()->view()->geometry(), small.toRect());
    EXPECT_FALSE(overlay.dndAreaVC()->isExpanded());

    overlay.show();
    EXPECT_TRUE(overlay.dndAreaVC()->isExpanded());
    // 25 steps of 16 ms make 400 ms, past the 0.3 s duration. Events are processed after each step
    // so that the animation can follow the clock.
    for (int i = 0; i < 25; ++i) {
        clock->advance(16);
        processEvents();
    }
    EXPECT_DOUBLE_EQ(overlay.topConstraint(), 39);
    const QRectF expanded = overlay.dropRect();
    // The bottom stays at 620 and only the top moves, from 500 to 39, which gives the height 620 -
    // 39 = 581.
    EXPECT_EQ(expanded, QRectF(340, 39, 400, 581));
    struct Point
    {
        const char *where;
        QPointF at;
        bool inside;
    };
    // QRectF::contains counts the edges as inside, so the points stand slightly off them: 339 and
    // 741 lie one point beyond the sides at 340 and 740.
    const Point points[] = {
        {"just under the top margin", {500, 39.5}, true},
        {"in the 39 points under the top edge", {500, 38}, false},
        {"below the small area", {500, 621}, false},
        {"left of it", {339, 550}, false},
        {"right of it", {741, 550}, false},
        {"in the small area", {500, 560}, true},
    };
    for (const Point &p : points)
        EXPECT_EQ(expanded.contains(p.at), p.inside) << p.where;
}

TEST_F(DropOverlaysTest, DisposingMidAppearanceGoesBackToTheSmallArea)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    DropAppInSmallAreaView overlay(QRect(0, 0, 1000, 700), QRectF(340, 500, 400, 120));
    overlay.show();
    // 80 ms of the 300 ms leave the top strictly between its two ends.
    for (int i = 0; i < 5; ++i) {
        clock->advance(16);
        processEvents();
    }
    const double midway = overlay.topConstraint();
    EXPECT_LT(midway, 500);
    EXPECT_GT(midway, 39);
    overlay.dispose();
    EXPECT_TRUE(overlay.layer()->animationForKey(QStringLiteral("dawn")));
    EXPECT_TRUE(overlay.dndAreaVC()->isExpanded()) << "collapses only once the hint is back";
    for (int i = 0; i < 25; ++i) {
        clock->advance(16);
        processEvents();
    }
    // The way back started from a midway value, yet it must end exactly on the collapsed position.
    EXPECT_DOUBLE_EQ(overlay.topConstraint(), 500);
    EXPECT_FALSE(overlay.dndAreaVC()->isExpanded());
    EXPECT_EQ(overlay.dropRect(), QRectF(340, 500, 400, 120));
}

TEST_F(DropOverlaysTest, Pictures)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    QWidget window;
    window.resize(1000, 700);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xee, 0xf2, 0xf7));
    window.setPalette(palette);
    auto *inner = new DropAppToUninstallViewInner(QRect(0, 0, 1000, 700), &window);
    window.QWidget::show();
    inner->show();
    processEvents(20);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/drop-overlay-whole-window.png")));
    // The window owns this overlay and would still show it in the second picture.
    delete inner;

    // Installed only now, so the manual clock drives the small-area overlay alone.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    auto *small = new DropAppInSmallAreaView(QRect(0, 0, 1000, 700), QRectF(440, 520, 420, 132), &window);
    small->show();
    for (int i = 0; i < 25; ++i) {
        clock->advance(16);
        processEvents();
    }
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/drop-overlay-small-area.png")));
}

} // namespace
} // namespace purgo
