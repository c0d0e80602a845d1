/*
 * Covers small self-drawn views, a spinner, a container that slides presenters in and out, and the
 * presenter behind the contact and news buttons. Views are painted straight into an image by
 * drawn() and judged by single pixels, so most of them need no window. The container tests step an
 * animation driver by hand and look at widget positions half way and just after the end. The
 * button tests use fakes that count calls. Appearance, colour catalogue and the presenter's
 * targets are shared by the whole process, so the tests reset them when done.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "toolkit/ui-kit/views/AnimatedViewContainer.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/PresetColorViews.h"
#include "toolkit/ui-kit/views/tests/EffectsTestSupport.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <cmath>

using namespace purgo;
using namespace purgo::test;

namespace drawn_views_test {

class DrawnViewsFixture : public ::testing::Test
{
protected:
    void SetUp() override { ColorCatalog::setShared(std::make_shared<ColorCatalog>()); }
    // Runs even when an ASSERT ends a test early, so a forced appearance cannot leak into the next
    // one.
    void TearDown() override
    {
        ColorCatalog::setShared(nullptr);
        AppAppearance::setCurrent(std::nullopt);
    }
};

// Calls drawRect() directly, without a window or a paint event. Without a dirty rectangle the
// whole view is asked for; the image starts transparent, so pixels the view leaves alone stay at
// alpha 0.
QImage drawn(View &view, const std::optional<QRectF> &dirty = std::nullopt)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.drawRect(painter, dirty.value_or(QRectF(view.rect())));
    return image;
}

bool isClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// mkpath() also succeeds when the folder is already there, so each test can call this.
QString artefacts()
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// --- SelfDrawImgView -----------------------------------------------------------------------------

TEST(SelfDrawImgViewTest, DrawingRectanglesOnWholePoints)
{
    struct Row
    {
        const char *name;
        QSizeF image;
        QSizeF bounds;
        int scaling;
        std::optional<QRectF> expected;
    };
    // Mode 0 only shrinks: 100 × 200 in 150 × 100 is halved to 50 × 100 and centred at x 50, while
    // 40 × 40 keeps its size. Mode 3 fits the longer side of the image, even if the other side
    // overflows: 200 × 100 in 150 × 50 becomes 150 × 75, and its offset of -12.5 rounds to -13. In
    // the same way 7.5 rounds to 8. An unknown mode gives no rectangle at all.
    const QList<Row> rows{
        {"down: tall image", {100, 200}, {150, 100}, 0, QRectF(50, 0, 50, 100)},
        {"down: wide image", {300, 100}, {150, 100}, 0, QRectF(0, 25, 150, 50)},
        {"down: small image keeps its size, centred", {40, 40}, {150, 100}, 0, QRectF(55, 30, 40, 40)},
        {"down: halves round away from zero", {30, 30}, {45, 45}, 0, QRectF(8, 8, 30, 30)},
        {"axes independently", {40, 40}, {150, 100}, 1, QRectF(0, 0, 150, 100)},
        {"none", {300, 100}, {150, 100}, 2, QRectF(-75, 0, 300, 100)},
        {"up or down: landscape takes the full width", {200, 100}, {150, 50}, 3, QRectF(0, -13, 150, 75)},
        {"up or down: portrait takes the full height", {50, 100}, {150, 100}, 3, QRectF(50, 0, 50, 100)},
        {"unknown scaling draws nothing", {40, 40}, {150, 100}, 7, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SelfDrawImgView::drawingRect(row.image, row.bounds, row.scaling), row.expected);
    }
}

TEST(SelfDrawImgViewTest, DrawsTheImageOnlyWhenItHasOne)
{
    SelfDrawImgView view;
    view.resize(150, 100);
    EXPECT_TRUE(isClear(drawn(view)));
    QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    view.setImage(image);
    const QImage out = drawn(view);
    // The tall image is scaled to 50 × 100 and covers x 50 to 100, so 75 hits it and 45 misses it.
    EXPECT_EQ(out.pixelColor(75, 50), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(45, 50).alpha(), 0);
    // The image is still set; the unknown scaling mode alone stops the drawing.
    view.setImageScaling(9);
    EXPECT_TRUE(isClear(drawn(view)));
}

// --- rounded backgrounds, separator ------------------------------------------------------------

TEST_F(DrawnViewsFixture, RoundedBackgroundsFillAndStrokeOnlyWhatIsSet)
{
    ViewBGWithRoundedCorners plain;
    plain.resize(100, 40);
    EXPECT_TRUE(isClear(drawn(plain)));

    StackViewBGWithRoundedCorners stack;
    stack.setDistribution(StackView::Distribution::fill);
    stack.resize(100, 40);
    EXPECT_TRUE(isClear(drawn(stack)));
    stack.setFillColor(DynamicColor(QColor(Qt::green)));
    stack.setBorderColor(DynamicColor(QColor(Qt::blue)));
    const QImage out = drawn(stack);
    EXPECT_EQ(out.pixelColor(50, 20), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(50, 0), QColor(Qt::blue)) << "the 1-point border along the top";
    EXPECT_LT(out.pixelColor(0, 0).alpha(), 128) << "a rounded corner (radius 5)";

    plain.setFillColor(DynamicColor(QColor(Qt::red)));
    // The pixel at (1, 1) lies close to the arc and may be partly covered, so the check asks for
    // less than full alpha instead of none.
    EXPECT_LT(drawn(plain).pixelColor(1, 1).alpha(), 255) << "radius 5: the corner is cut";
    plain.setRadius(0);
    EXPECT_EQ(drawn(plain).pixelColor(1, 1), QColor(Qt::red)) << "radius 0: square corners";
}

TEST_F(DrawnViewsFixture, SeparatorIsInsetByTheTableBorderOffset)
{
    GradientSeparatorView separator;
    separator.resize(100, 3);
    const QImage out = drawn(separator);
    const QColor line = color(FigmaColor::stroke_1).resolved();
    // The line leaves 18 points free at each end. In a width of 100 it covers columns 18 to 81, so
    // 17 and 82 are the first clear ones.
    EXPECT_EQ(out.pixelColor(17, 0).alpha(), 0);
    // rgb() leaves alpha out of the comparison.
    EXPECT_EQ(out.pixelColor(18, 0).rgb(), line.rgb());
    EXPECT_EQ(out.pixelColor(81, 0).rgb(), line.rgb());
    EXPECT_EQ(out.pixelColor(82, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(50, 1).alpha(), 0) << "one point high";
}

// --- spinner -----------------------------------------------------------------------------------

TEST(PGProgressIndicatorTest, TurnsOnlyWhileAnimatingAndIsHiddenOtherwise)
{
    QWidget window;
    auto *spinner = new PGProgressIndicator(&window);
    spinner->resize(20, 20);
    window.show();
    const platform::LayerPtr &layer = spinner->imageLayer();
    EXPECT_EQ(layer->anchorPoint(), QPointF(0.5, 0.5));
    EXPECT_EQ(layer->position(), QPointF(10, 10));

    spinner->startAnimation();
    // The second start must not add another animation: a single key is expected below.
    spinner->startAnimation();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("rotation")});
    const auto rotation = std::dynamic_pointer_cast<platform::BasicAnimation>(layer->animationForKey(QStringLiteral("rotation")));
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->keyPath(), QStringLiteral("transform.rotation"));
    // One repeat is a full turn with a negative angle. Since it ends where it began, endless
    // repeats show no jump.
    EXPECT_DOUBLE_EQ(rotation->toValue().toDouble() - rotation->fromValue().toDouble(), -2 * M_PI);
    EXPECT_DOUBLE_EQ(rotation->duration(), 0.6);
    EXPECT_TRUE(std::isinf(rotation->repeatCount()));

    spinner->stopAnimation();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    spinner->stopAnimation();
    EXPECT_TRUE(spinner->isHidden());

    // Entering a window again restarts the turn.
    spinner->startAnimation();
    QWidget other;
    // Qt hides a widget when its parent changes, and the new parent takes over ownership. The
    // spinner is then deleted together with the second window.
    spinner->setParent(&other);
    other.show();
    // Lets pending window events arrive before the animation keys are read.
    processEvents();
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("rotation")});
    EXPECT_TRUE(spinner->animate());
}

// --- row and pane backgrounds ------------------------------------------------------------------

TEST_F(DrawnViewsFixture, RowAndPaneBackgrounds)
{
    BG5ColorFillView fill;
    // The colour is not set by the constructor; it appears once awakeFromNib() has run.
    EXPECT_FALSE(fill.backgroundColor());
    fill.awakeFromNib();
    EXPECT_EQ(fill.backgroundColor(), std::optional<DynamicColor>(color(FigmaColor::bg_10)));

    StartupItemRowView row;
    row.resize(300, 44);
    EXPECT_EQ(drawn(row, QRectF(10, 10, 5, 5)), drawn(row)) << "a partial redraw draws the whole bounds";
    EXPECT_FALSE(isClear(drawn(row)));

    EXPECT_EQ(HRDatesTableRowView::identifier(), QStringLiteral("HRDatesTableRowView"));
    // Equal addresses show that identifier() returns a reference to one lasting string and not a
    // new one per call.
    EXPECT_EQ(&HRDatesTableRowView::identifier(), &HRDatesTableRowView::identifier());

    DependenciesBackgroundFill pane;
    DependenciesEmptySelectionBGView empty;
    pane.resize(120, 80);
    empty.resize(120, 80);
    // The list type is spelled out because the two pointers have different classes and are handled
    // through their common base.
    for (ColoredView *view : std::initializer_list<ColoredView *>{&pane, &empty}) {
        view->awakeFromNib();
        EXPECT_DOUBLE_EQ(view->cornerRadius(), 12.0);
        EXPECT_DOUBLE_EQ(view->borderWidth(), 1.0);
    }
    // The same colours follow the appearance at every paint.
    AppAppearance::setCurrent(Appearance::Light);
    const QImage light = drawn(pane);
    AppAppearance::setCurrent(Appearance::Dark);
    const QImage dark = drawn(pane);
    // The appearance can be released here, as the checks below name the one they want.
    AppAppearance::setCurrent(std::nullopt);
    // The middle of the 120 × 80 pane is far from the border and the rounded corners, so only the
    // fill colour counts.
    EXPECT_EQ(light.pixelColor(60, 40).rgb(), color(FigmaColor::bg_6).resolved(Appearance::Light).rgb());
    EXPECT_EQ(dark.pixelColor(60, 40).rgb(), color(FigmaColor::bg_6).resolved(Appearance::Dark).rgb());
    EXPECT_TRUE(light.save(artefacts() + QStringLiteral("/dependencies-pane-light.png")));
    EXPECT_TRUE(dark.save(artefacts() + QStringLiteral("/dependencies-pane-dark.png")));
}

TEST_F(DrawnViewsFixture, FlippedViewsPlaceFromTheTopLeft)
{
    FlippedView view;
    view.resize(100, 100);
    auto *child = new QWidget(&view);
    child->setGeometry(0, 0, 10, 10);
    EXPECT_TRUE(view.isFlipped());
    EXPECT_EQ(child->mapTo(&view, QPoint(0, 0)), QPoint(0, 0));
    FlippedClipView clip;
    EXPECT_TRUE(clip.isFlipped());
    MultilineWordWrapTextField field;
    EXPECT_TRUE(field.wordWrap());
}

// Mainly writes one picture per appearance for people to look at. The checks are that saving works
// and that one fill has the right colour.
TEST_F(DrawnViewsFixture, GalleryOfTheDrawnViewsInBothAppearances)
{
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // Has to come first: the sheet background and the views drawn later pick up their colours
        // from the current appearance.
        AppAppearance::setCurrent(appearance);
        QImage sheet(360, 200, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(color(FigmaColor::bg_10).resolved());
        QPainter painter(&sheet);
        ViewBGWithRoundedCorners box;
        box.resize(100, 40);
        box.setFillColor(color(FigmaColor::bg_6));
        box.setBorderColor(color(FigmaColor::stroke_1));
        painter.drawImage(QPoint(10, 10), drawn(box));
        StackViewBGWithRoundedCorners stack;
        stack.resize(100, 40);
        stack.setRadius(12);
        stack.setFillColor(color(FigmaColor::bg_5));
        painter.drawImage(QPoint(130, 10), drawn(stack));
        GradientSeparatorView separator;
        separator.resize(340, 1);
        painter.drawImage(QPoint(10, 70), drawn(separator));
        StartupItemRowView row;
        row.resize(340, 44);
        painter.drawImage(QPoint(10, 80), drawn(row));
        DependenciesBackgroundFill pane;
        pane.resize(100, 60);
        pane.awakeFromNib();
        painter.drawImage(QPoint(250, 130), drawn(pane));
        SelfDrawImgView image;
        image.resize(60, 60);
        QImage picture(120, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0x3B, 0x6F, 0xD8));
        image.setImage(picture);
        painter.drawImage(QPoint(10, 130), drawn(image));
        // The sheet is saved and read below, so the painter must have finished with it.
        painter.end();
        const bool dark = appearance == Appearance::Dark;
        EXPECT_TRUE(sheet.save(artefacts() + (dark ? QStringLiteral("/drawn-views-dark.png")
                                                   : QStringLiteral("/drawn-views-light.png"))));
        // The box is drawn at (10, 10), so this is its own point (50, 20), the middle of its fill.
        EXPECT_EQ(sheet.pixelColor(60, 30).rgb(), color(FigmaColor::bg_6).resolved(appearance).rgb());
    }
}

// --- presenter container -----------------------------------------------------------------------

class ViewPresenter final : public SheetPresenter
{
public:
    explicit ViewPresenter(QString name) : m_view(new QWidget) { m_view->setObjectName(std::move(name)); }
    // The view may sit inside a host that deletes its children. QPointer turns null in that case,
    // and deleting null does nothing, so the widget is never deleted twice. Copying is ruled out
    // because two copies would own the same widget.
    ~ViewPresenter() override { delete m_view; }
    ViewPresenter(const ViewPresenter &) = delete;
    ViewPresenter &operator=(const ViewPresenter &) = delete;
    QWidget *view() override { return m_view; }
    void prepareForPresentation() override { preparedAt = m_view->pos(); ++prepared; }
    int prepared = 0;
    QPoint preparedAt;

private:
    QPointer<QWidget> m_view;
};

struct ContainerFixture
{
    // Declared before the container, so it is created first and destroyed last. Its size of 200 ×
    // 100 gives the start and half-way positions in the tests below.
    QWidget host;
    std::shared_ptr<AtomPresenterContainerImpl> container;
    ContainerFixture()
    {
        host.resize(200, 100);
        container = AtomPresenterContainerImpl::make(&host);
    }
};

TEST(AtomPresenterContainerTest, SetPresenterReplacesAtOnceAndIgnoresTheCurrentOne)
{
    ContainerFixture f;
    auto a = std::make_shared<ViewPresenter>(QStringLiteral("a"));
    auto b = std::make_shared<ViewPresenter>(QStringLiteral("b"));
    f.container->setPresenter(a);
    EXPECT_EQ(f.container->currentVisibleView(), a->view());
    EXPECT_EQ(a->view()->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(autoresizingMask(a->view()), 18u);
    f.container->setPresenter(b);
    EXPECT_EQ(a->view()->parentWidget(), nullptr);
    EXPECT_EQ(b->view()->parentWidget(), &f.host);

    SteppedAnimationDriver driver;
    // A real push would first place the view at x 200. The step of 600 ms is longer than a whole
    // slide, so any movement would have been carried out by then.
    f.container->transition(b, AnimationType::push);
    driver.step(600);
    EXPECT_EQ(b->view()->pos(), QPoint(0, 0)) << "the current presenter: nothing happens";
}

TEST(AtomPresenterContainerTest, PushAndPopSlideOverHalfASecond)
{
    SteppedAnimationDriver driver;
    ContainerFixture f;
    auto a = std::make_shared<ViewPresenter>(QStringLiteral("a"));
    auto b = std::make_shared<ViewPresenter>(QStringLiteral("b"));
    f.container->setPresenter(a);

    f.container->transition(b, AnimationType::push);
    EXPECT_EQ(b->view()->pos(), QPoint(200, 0));
    driver.step(250);
    EXPECT_NEAR(b->view()->x(), 100, 1) << "half way at 0.25 s";
    EXPECT_EQ(f.container->currentVisibleView(), a->view());
    // Together with the first 250 ms this makes 510, just past the end of the slide. Only then
    // does the new view count as current and the old one lose its parent.
    driver.step(260);
    EXPECT_EQ(b->view()->pos(), QPoint(0, 0));
    EXPECT_EQ(f.container->currentVisibleView(), b->view());
    EXPECT_EQ(a->view()->parentWidget(), nullptr);

    // Pop: the new view waits below, the current one slides out to the right.
    f.container->transition(a, AnimationType::pop);
    const QList<QWidget *> order = f.host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(order.size(), 2);
    // Qt keeps child widgets in stacking order, so a lower index means further down. The returning
    // view has to lie under the one sliding away.
    EXPECT_LT(order.indexOf(a->view()), order.indexOf(b->view()));
    driver.step(250);
    EXPECT_NEAR(b->view()->x(), 100, 1);
    EXPECT_EQ(a->view()->pos(), QPoint(0, 0));
    driver.step(260);
    EXPECT_EQ(f.container->currentVisibleView(), a->view());
    EXPECT_EQ(b->view()->parentWidget(), nullptr);
}

TEST(AtomPresenterContainerTest, PopWithNothingShownAndAContainerReleasedDuringASlide)
{
    SteppedAnimationDriver driver;
    {
        ContainerFixture f;
        auto other = new QWidget(&f.host);
        auto a = std::make_shared<ViewPresenter>(QStringLiteral("a"));
        f.container->transition(a, AnimationType::pop);
        // With no current view there is nothing to slide out, yet the new view goes under the
        // unrelated widget and becomes current only when the time has passed.
        EXPECT_EQ(f.host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first(), a->view()) << "below all";
        EXPECT_EQ(f.container->currentVisibleView(), nullptr);
        driver.step(510);
        EXPECT_EQ(f.container->currentVisibleView(), a->view());
        EXPECT_EQ(other->parentWidget(), &f.host);
    }
    ContainerFixture f;
    auto a = std::make_shared<ViewPresenter>(QStringLiteral("a"));
    auto b = std::make_shared<ViewPresenter>(QStringLiteral("b"));
    f.container->setPresenter(a);
    f.container->transition(b, AnimationType::push);
    driver.step(100);
    // Drops the container 100 ms into the slide. The running animation has to cope with that: the
    // new view still ends at (0, 0), but nobody removes the old one. Both presenters stay alive
    // through a and b.
    f.container.reset();
    driver.step(500);
    EXPECT_EQ(a->view()->parentWidget(), &f.host) << "the old view stays";
    EXPECT_EQ(b->view()->pos(), QPoint(0, 0));
    EXPECT_EQ(autoresizingMask(b->view()), 18u);
}

// The sheet starts one host height down at y 100, passes 50 half way and stops at 0, where the
// completion runs once. It never becomes the current view, and on dismissal it stays in the host
// until it has slid all the way down.
TEST(AtomPresenterContainerTest, SheetsSlideUpFromOneHeightBelowAndBackDown)
{
    SteppedAnimationDriver driver;
    ContainerFixture f;
    auto sheet = std::make_shared<ViewPresenter>(QStringLiteral("sheet"));
    int completions = 0;
    f.container->presentSheet(sheet, [&] { ++completions; });
    EXPECT_EQ(sheet->prepared, 1);
    EXPECT_EQ(sheet->preparedAt, QPoint(0, 100)) << "placed before it is prepared";
    driver.step(250);
    EXPECT_NEAR(sheet->view()->y(), 50, 1);
    EXPECT_EQ(completions, 0);
    driver.step(260);
    EXPECT_EQ(sheet->view()->pos(), QPoint(0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.container->currentVisibleView(), nullptr);

    f.container->dismissSheet(sheet);
    driver.step(250);
    EXPECT_NEAR(sheet->view()->y(), 50, 1);
    EXPECT_EQ(sheet->view()->parentWidget(), &f.host);
    driver.step(260);
    EXPECT_EQ(sheet->view()->parentWidget(), nullptr);
}

// --- contact-and-news presenter ----------------------------------------------------------------

class FakePanel final : public ContactUsAndNewsPanel
{
public:
    QWidget *view() override
    {
        ++viewLoads;
        return &m_view;
    }
    void setContactUsBlock(std::function<void()> block) override { contactUs = std::move(block); }
    void setShowNewsBlock(std::function<void()> block) override { showNews = std::move(block); }
    std::function<void()> contactUs;
    std::function<void()> showNews;
    int viewLoads = 0;

private:
    QWidget m_view;
};

class FakeSupport final : public SupportDialogOpener
{
public:
    void showSupportDialog() override { ++opened; }
    int opened = 0;
};

class FakeNews final : public NewsWindowPresenter
{
public:
    void pleaseShowWindow() override { ++shown; }
    int shown = 0;
};

TEST(ContactUsAndNewsPanelPresenterTest, ButtonsReachTheirTargetsOnlyWhileThePresenterLives)
{
    FakePanel *panel = nullptr;
    // The presenter takes over the panel, so the factory keeps a raw pointer for the test. That
    // pointer is good only while the presenter holds the panel.
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory([&] {
        auto made = std::make_unique<FakePanel>();
        panel = made.get();
        return made;
    });
    auto support = std::make_shared<FakeSupport>();
    ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener(support);
    ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter({});

    auto presenter = ContactUsAndNewsPanelPresenterImpl::make();
    ASSERT_TRUE(presenter);
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->viewLoads, 1) << "the view is loaded at once";
    EXPECT_EQ(presenter->view(), panel->view());
    ASSERT_TRUE(panel->contactUs && panel->showNews);

    panel->contactUs();
    EXPECT_EQ(support->opened, 1);
    panel->showNews(); // no tools window: logged, nothing else
    panel->showNews();
    auto news = std::make_shared<FakeNews>();
    // Set after the presenter was made and still reached, so the target is looked up at each
    // click. A count of 1 also shows that the two earlier clicks were not stored and replayed.
    ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter(news);
    panel->showNews();
    EXPECT_EQ(news->shown, 1);

    // The blocks outlive the presenter in the panel's owner only in tests; they do nothing then.
    std::function<void()> contact = panel->contactUs;
    std::function<void()> showNews = panel->showNews;
    // The blocks were copied first because the panel may go away with the presenter. Calling the
    // copies afterwards must leave both counters at 1.
    presenter.reset();
    contact();
    showNews();
    EXPECT_EQ(support->opened, 1);
    EXPECT_EQ(news->shown, 1);

    // Without a factory no presenter can be made. Clearing all three settings also returns the
    // shared state to empty for later tests.
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
    EXPECT_FALSE(ContactUsAndNewsPanelPresenterImpl::make());
    ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener({});
    ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter({});
}

} // namespace drawn_views_test
