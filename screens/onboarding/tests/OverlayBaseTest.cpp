// The base of the onboarding pages: where the shortcut hint goes for the applications list, that
// the list is recorded but stays dimmed, which highlight boxes are cut out, a view that hides the
// hint, the hint following a resize, and how a page finds its form.
#include "screens/onboarding/PurgoBaseOverlay.h"
#include "screens/onboarding/OverlayForms.h"
#include "screens/onboarding/tests/OnboardingTestSupport.h"

#include "toolkit/cocoa/Nib.h"
#include "platform/Bundle.h"

#include <QtWidgets/QGridLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// A page whose form holds two boxes, one cut out and one not; the list is the host's.
class TwoBoxPage final : public PurgoBaseOverlayVC
{
public:
    // One name serves registering, loading and unregistering. The registry is shared by the
    // process, so two of these pages should not live at once: the first one destroyed would take
    // the name away from the other.
    static QString formName() { return QStringLiteral("OverlayBaseTestTwoBoxes"); }

    explicit TwoBoxPage(bool hidesHint = false)
    {
        // The form must be registered before `loadNib` asks for it. The builder fills in this
        // object's members, so it is tied to this one page.
        NibRegistry::registerNib(formName(), [this, hidesHint](QObject *owner) {
            // Answering false tells the registry that nothing was built for a foreign owner.
            if (owner != this)
                return false;
            overlay = hidesHint ? new HintlessView : new PurgoBaseOverlayView;
            overlay->resize(600, 400);
            // Both frames are bottom-up; in a view 400 high this box covers top-down y 90 to 150,
            // and the next one 290 to 350.
            shown = overlay_forms::addBox<HightlightRectangleOverlayView>(overlay, QRectF(400, 250, 80, 60));
            hidden = overlay_forms::addBox<HightlightRectangleOverlayView>(overlay, QRectF(400, 50, 80, 60));
            hidden->highlight = false;
            // Comes after the boxes are added, in the order of a real form, where views wake once
            // their children exist.
            overlay->awakeFromNib();
            return true;
        });
        loadNib(formName());
    }
    // The registered builder holds `this`, which would dangle if the form outlived the page.
    ~TwoBoxPage() override { NibRegistry::unregisterNib(formName()); }

    // Filled in by the form while the constructor runs.
    PurgoBaseOverlayView *overlay = nullptr;
    HightlightRectangleOverlayView *shown = nullptr;
    HightlightRectangleOverlayView *hidden = nullptr;

protected:
    // Hands out the view the form has already made, so the form has to be loaded before the view
    // is first asked for.
    OverlayView *viewFactoryMethod() override { return overlay; }

private:
    class HintlessView final : public PurgoBaseOverlayView
    {
    public:
        bool hidesShortcutLabel() const override { return true; }
    };
};

/// A 600 × 400 window whose list fills the left column from `top` down.
struct Host
{
    QWidget window;
    // A child of the window, which must be declared first because this initialiser takes its
    // address.
    QWidget *list = new QWidget(&window);

    // `top` counts from the window's upper edge, as Qt does, while the overlay records its
    // rectangles from the bottom.
    Host(int x, int top, int width, int height)
    {
        window.resize(600, 400);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        list->setGeometry(x, top, width, height);
        list->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
        window.show();
    }
};

TEST(PurgoBaseOverlayTest, TheShortcutHintSitsRightOfTheListAndAboveItsTop)
{
    struct Row
    {
        const char *what;
        QRect list; // top-down, in a 600 × 400 window
        int leading;
        int top;
    };
    // The hint starts 45 right of the list's right edge and 3 above its top: 0 + 300 + 45 = 345
    // and 40 − 3 = 37. It isn't clamped, so a list at the very top puts it at −3.
    const Row rows[] = {
        {"a list 300 wide at x 0, its top 40 down", {0, 40, 300, 300}, 345, 37},
        {"a list at x 20 reaching the top", {20, 0, 200, 400}, 265, -3},
        {"a list lower down", {0, 100, 150, 120}, 195, 97},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Host host(row.list.x(), row.list.y(), row.list.width(), row.list.height());
        TwoBoxPage page;
        page.setAppsListView(host.list);
        page.showOverlayOnView(&host.window, false);
        TQTextField *hint = page.overlay->shortcutTextField();
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->isVisibleTo(page.overlay));
        EXPECT_EQ(hint->x(), row.leading);
        EXPECT_EQ(hint->y(), row.top);
        EXPECT_EQ(hint->x() + hint->width(), 600 - 100) << "the hint ends 100 points before the right edge";
        // For the first row the bottom edge is 400 − 40 − 300 = 60, giving (0, 60, 300, 300).
        EXPECT_EQ(page.overlay->rectForKey(PurgoBaseOverlayView::appsListViewKey()),
                  QRectF(row.list.x(), 400 - row.list.y() - row.list.height(), row.list.width(), row.list.height()))
            << "recorded bottom-up under the list's key";
        EXPECT_EQ(hint->attributedStringValue().string, QStringLiteral("Use CMD+/ shortcut to view the panel"))
            << "the markup became styles";
        page.removeOverlayViewFromSuperview();
    }
}

TEST(PurgoBaseOverlayTest, OnlyHighlightedBoxesAreCutOutAndTheListStaysDimmed)
{
    Host host(0, 40, 300, 300);
    TwoBoxPage page;
    page.setAppsListView(host.list);
    page.showOverlayOnView(&host.window, false);
    EXPECT_FALSE(page.overlay->shouldHighlightRectForKey(PurgoBaseOverlayView::appsListViewKey()));
    EXPECT_TRUE(page.overlay->shouldHighlightRectForKey(QStringLiteral("other")));
    // The highlight boxes are cut out by their own flag and take no entry in the stored
    // rectangles.
    EXPECT_EQ(page.overlay->rectsToHighlight().size(), 1) << "the list is the only stored rectangle";

    // Grabs the overlay alone, so alpha tells a hole from the dim; the saved picture grabs the
    // whole window and would be opaque.
    const QImage picture = page.overlay->grab().toImage();
    test::saveArtefact(host.window.grab().toImage(), QStringLiteral("onboarding-base-two-boxes"));
    EXPECT_GT(qAlpha(picture.pixel(150, 200)), 100) << "the list stays dimmed";
    // The shown box lies at (400, 250) bottom-up: top-down y 400 − 250 − 60 = 90.
    EXPECT_EQ(qAlpha(picture.pixel(440, 120)), 0) << "a highlighted box is cut out without a key";
    // The second box lies at top-down y 400 − 50 − 60 = 290, so y 320 is well inside it.
    EXPECT_GT(qAlpha(picture.pixel(440, 320)), 100) << "a box with highlight off is not";

    // A plain field that triggers no repaint by itself, hence the explicit `update`.
    page.shown->highlight = false;
    page.overlay->update();
    EXPECT_GT(qAlpha(page.overlay->grab().toImage().pixel(440, 120)), 100) << "switched off, it is dimmed again";
    page.removeOverlayViewFromSuperview();
}

TEST(PurgoBaseOverlayTest, AViewThatHidesTheHintNeverShowsIt)
{
    Host host(0, 40, 300, 300);
    TwoBoxPage page(true);
    page.setAppsListView(host.list);
    page.showOverlayOnView(&host.window, false);
    ASSERT_TRUE(page.overlay->shortcutTextField());
    EXPECT_FALSE(page.overlay->shortcutTextField()->isVisibleTo(page.overlay));
    // Hiding affects visibility only; the position is the usual 0 + 300 + 45.
    EXPECT_EQ(page.overlay->shortcutTextField()->x(), 345) << "placed all the same";
    page.removeOverlayViewFromSuperview();
}

TEST(PurgoBaseOverlayTest, WithoutAListTheHintStaysHiddenAndAnEmptyListHidesIt)
{
    Host host(0, 40, 300, 300);
    TwoBoxPage page;
    page.showOverlayOnView(&host.window, false);
    EXPECT_FALSE(page.overlay->shortcutTextField()->isVisibleTo(page.overlay)) << "hidden at first";
    EXPECT_TRUE(page.overlay->rectsToHighlight().isEmpty());

    page.setAppsListView(host.list);
    // The page was already on screen when it got its list, so it is laid out again to record the
    // list's rectangle.
    page.resetOverlayKeyFrames();
    EXPECT_TRUE(page.overlay->shortcutTextField()->isVisibleTo(page.overlay));
    // Set straight on the view, without a layout of the page: the view itself decides on the hint
    // whenever this key's rectangle changes.
    page.overlay->setRect(QRectF(0, 0, 0, 0), PurgoBaseOverlayView::appsListViewKey());
    EXPECT_FALSE(page.overlay->shortcutTextField()->isVisibleTo(page.overlay)) << "an empty rectangle hides it";
    page.removeOverlayViewFromSuperview();
}

TEST(PurgoBaseOverlayTest, TheHintFollowsTheListWhenTheWindowResizes)
{
    // The list fills the lower half of the window, so its top moves with the height.
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    // Equal stretches split the window in halves, and the empty first row pushes the list down:
    // its top is at 200 of 400, later at 300 of 600.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto *list = new QWidget;
    grid->addWidget(list, 1, 0);
    window.resize(600, 400);
    window.show();
    // The layout places the list only once events run; the overlay should find it in its final
    // place.
    test::spin();

    TwoBoxPage page;
    page.setAppsListView(list);
    page.showOverlayOnView(&window, false);
    TQTextField *hint = page.overlay->shortcutTextField();
    EXPECT_EQ(hint->y(), list->y() - 3);
    // Compared with the list's actual width, so the test doesn't depend on how the grid divides
    // the columns.
    EXPECT_EQ(hint->x(), list->width() + 45);

    window.resize(800, 600);
    // The resize has to reach both the grid, which moves the list, and the overlay, which then
    // reads the list's new place.
    test::spin();
    ASSERT_EQ(page.overlay->size(), QSize(800, 600));
    EXPECT_EQ(list->y(), 300);
    EXPECT_EQ(hint->y(), 297) << "3 points above the list's new top";
    EXPECT_EQ(hint->x(), list->width() + 45);
    page.removeOverlayViewFromSuperview();
}

TEST(PurgoBaseOverlayTest, APageBuildsTheFormNamedLikeItsClassOrNothing)
{
    // Opens the protected `loadNib` to the test. The struct has no Q_OBJECT, so its meta-object
    // still carries the base's name, and that is the form `loadNib()` looks for without an
    // argument.
    struct Unnamed final : public PurgoBaseOverlayVC
    {
        using PurgoBaseOverlayVC::loadNib;
    } page;
    int built = 0;
    NibRegistry::registerNib(QStringLiteral("OverlayBaseTestNamed"), [&](QObject *owner) {
        // A wrong owner adds 100, so the final total of 1 proves both a single build and the right
        // owner.
        built += owner == &page ? 1 : 100;
        return true;
    });
    page.loadNib(QStringLiteral("OverlayBaseTestMissing"));
    EXPECT_FALSE(page.isLoaded()) << "a missing form loads nothing";
    page.loadNib();
    EXPECT_FALSE(page.isLoaded()) << "the class's own name (PurgoBaseOverlayVC) has no form";
    page.loadNib(QStringLiteral("OverlayBaseTestNamed"));
    EXPECT_TRUE(page.isLoaded());
    EXPECT_EQ(built, 1) << "built once, with the page as owner";
    // The builder captures `built` and `page` by reference and must not stay registered after they
    // are gone.
    NibRegistry::unregisterNib(QStringLiteral("OverlayBaseTestNamed"));
}

} // namespace
} // namespace purgo
