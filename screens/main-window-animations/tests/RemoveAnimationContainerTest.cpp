// The success transition over a small panel: the snapshot layers' timelines, the Show details
// button's slide, the success animation's begin times at speed 5, the finish step, the result
// texts, Show details, the runs that do nothing, and pictures of its key frames.
#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/RemoveAnimationContainer.h"

#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-animations/AnimationSupport.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "screens/main-window-animations/tests/AnimationsTestSupport.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/Clock.h"
#include "platform/animation/Layer.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::processEvents;

/// A stand-in of the review panel: a header label, the list, the counter, the result state
/// (hidden until the end) and the Remove button, with the success screen pinned over it.
struct Panel
{
    // Builds the widgets in stacking order and shows the window before any run, so that the
    // snapshots are taken of views that are laid out. The children are deleted by their Qt
    // parents.
    Panel()
    {
        window.resize(600, 560);
        window.setStyleSheet(QStringLiteral("QWidget#panel { background: white }"));
        window.setObjectName(QStringLiteral("panel"));
        titleBar = new QWidget(&window);
        titleBar->setGeometry(0, 0, 600, 80);
        // The header sits in the title bar, not directly in the window, so its frame has to be
        // converted into the container's view. The bar lies at (0, 0), which is why the numbers
        // stay (20, 44).
        header = new TQTextField(titleBar);
        header->setStringValue(QStringLiteral("Review and confirm"));
        header->setGeometry(20, 44, 200, 24);
        list = new QLabel(QStringLiteral("Notes.app   182.4 MB\nNotes caches   12 MB\nNotes settings   4 KB"), &window);
        list->setStyleSheet(QStringLiteral("background: #EEF3FA; padding: 12px"));
        list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        list->setGeometry(20, 90, 560, 360);
        counter = new QLabel(QStringLiteral("3 of 3 selected"), &window);
        counter->setGeometry(20, 490, 200, 30);
        resultState = new QLabel(QStringLiteral("Removed"), &window);
        // The same frame as the counter's, so the two can cross-fade in place.
        resultState->setGeometry(20, 490, 200, 30);
        resultState->hide();
        button = new AnimateRemoveButton(&window);
        button->setGeometry(420, 484, 160, 44);
        button->setTitleAttributes(QVariantMap{{TextAttribute::foregroundColor, QColor(Qt::white)}});
        // The starting look during a removal. It is set without animation, so a snapshot seen
        // later comes from the finish step.
        button->setTitle(QStringLiteral("Stop"), TrashIconState::animating, false);
        // Parented after all the other children, the container's view lies on top of them. Qt
        // hides a widget when its parent changes, hence the show() below.
        container.view()->setParent(&window);
        container.view()->setGeometry(window.rect());
        container.view()->show();
        window.show();
        processEvents();
    }

    void run(qint64 type = 0, qint64 size = 1234567, qint64 count = 3,
             const std::optional<QString> &name = std::nullopt)
    {
        container.runAnimationWithListView(list, header, {counter}, {resultState}, button, QStringLiteral("Close"), type,
                                           size, count, name);
    }

    QWidget window;
    QWidget *titleBar;
    TQTextField *header;
    QLabel *list;
    QLabel *counter;
    QLabel *resultState;
    AnimateRemoveButton *button;
    // Members are destroyed in reverse order, so the container goes before the window that its
    // view is parented to.
    RemoveAnimationContainer container;
};

using RemoveAnimationContainerTest = test::AnimationsFixture;

// Compares each animation of the snapshots and the button with its place on the timeline, then
// moves the clock past the end and checks the real button.
TEST_F(RemoveAnimationContainerTest, HeaderListAndButtonTimelines)
{
    Panel panel;
    // The media clock stands still until it is moved, so the begin times can be checked exactly
    // against this value.
    const double start = media->now();
    panel.run();

    const QList<platform::LayerPtr> &layers = panel.container.layer()->sublayers();
    // The lines below index the layers, so the count is asserted first. The header's snapshot
    // comes before the list's.
    ASSERT_EQ(layers.size(), 2);
    const platform::LayerPtr header = layers[0];
    const platform::LayerPtr list = layers[1];
    EXPECT_EQ(header->name(), QStringLiteral("review and confirm"));
    EXPECT_EQ(list->name(), QStringLiteral("Image Layer"));

    // The header's snapshot covers the header, converted into the container's view.
    EXPECT_EQ(header->bounds(), QRectF(20, 44, 200, 24));
    // With the anchor at (0, 0), the position is the corner of the frame, not its centre.
    EXPECT_EQ(header->position(), QPointF(20, 44));
    EXPECT_EQ(header->anchorPoint(), QPointF(0, 0));
    EXPECT_EQ(list->bounds(), QRectF(0, 0, 560, 360));
    // The list's bounds start at (0, 0) and its place comes from the position alone, whereas the
    // header's bounds carry the converted origin as well.
    EXPECT_EQ(list->position(), QPointF(20, 90));
    EXPECT_EQ(list->value(QStringLiteral("contents")).value<QImage>().size(), QSize(560, 360));

    const platform::LayerPtr button = panel.container.showDetailsButtonLayer();
    const QVariant slid = QVariant::fromValue(platform::LayerTransform::translation(0, -20, 0));
    // An empty `from` means that the animation starts at the layer's own value. The header moves
    // to y = 560, the window's height, and so leaves the window; it is transparent before it
    // arrives. Its slide ends at about 0.1034 + 0.09 = 0.1934 seconds, shortly before the button
    // begins at 0.1964.
    const std::pair<platform::LayerPtr, test::TimelineRow> rows[] = {
        {header, {"positionYAnimation", "position.y", {}, 560.0, 0.1034310333333333, 0.09}},
        {header, {"opacityAnimation", "opacity", {}, 0.0, 0.1034310333333333, 0.0623632}},
        {list, {"opacityAnimation2", "opacity", 1.0, 0.0, 0.0669424, 0.05529716666666666}},
        {button, {"transformScaleAnimation", "transform", slid, QVariant::fromValue(platform::LayerTransform()),
                  0.19636103333333335, 0.08}},
        {button, {"opacityAnimation21", "opacity", {}, 1.0, 0.19636103333333335, 0.08}},
    };
    for (const auto &[layer, row] : rows)
        test::expectTimelineRow(*layer, row, start);
    // The layer's own opacity stays 0; what makes the button visible is the animated value, which
    // is kept after the end.
    EXPECT_DOUBLE_EQ(button->opacity(), 0.0);

    // The button follows its layer: hidden and 20 points up at first, in place and opaque at the end.
    const QRect before = panel.container.showDetailsButton()->geometry();
    EXPECT_DOUBLE_EQ(viewAlpha(panel.container.showDetailsButton()), 0.0);
    // The button's animations end at about 0.1964 + 0.08 = 0.2764 seconds, so 0.3 is past them.
    media->advance(0.3);
    // The widget takes over its layer's values as events are processed, so the test waits for it;
    // the line below reports a failure if it never gets there.
    test::waitFor([&] { return viewAlpha(panel.container.showDetailsButton()) == 1.0; }, 1000);
    EXPECT_DOUBLE_EQ(viewAlpha(panel.container.showDetailsButton()), 1.0);
    EXPECT_EQ(panel.container.showDetailsButton()->geometry(), before.translated(0, 20));
    EXPECT_EQ(panel.container.showDetailsButton()->title(), QStringLiteral("Show details"));
}

// Checks how the container starts the success screen, what it hides and what it keeps for the
// finish step and for Show details.
TEST_F(RemoveAnimationContainerTest, SuccessAnimationStartsAtSpeedFiveAndTheListLeaves)
{
    Panel panel;
    const double start = media->now();
    panel.run();

    SuccessRemoveResultsAnimationView *results = panel.container.resultsAnimationView();
    EXPECT_DOUBLE_EQ(results->showResultsDelay(), 0.003550433333333336);
    // Gives a begin time relative to the start of the run. Layer and key must both exist, as
    // neither lookup is tested for null.
    const auto begin = [&](const char *layer, const char *key) {
        return results->layerNamed(QString::fromLatin1(layer))->animationForKey(QString::fromLatin1(key))->beginTime() -
            start;
    };
    // The delay is added as it is and only the offset is divided by the speed: 0.00355 + 0.761956
    // / 5 is about 0.1559 seconds.
    EXPECT_NEAR(begin("circle bg", "opacityAnimation16"), 0.003550433333333336 + 0.761956 / 5, 1e-9);
    EXPECT_NEAR(begin("removed size", "opacityAnimation21"), 0.003550433333333336 + 2.264053 / 5, 1e-9);
    EXPECT_NEAR(results->layerNamed(QStringLiteral("removed size"))
                    ->animationForKey(QStringLiteral("opacityAnimation21"))->duration(), 0.08, 1e-9);

    // The views are hidden at once, since their snapshots have taken their place on the screen.
    EXPECT_TRUE(panel.list->isHidden());
    EXPECT_TRUE(panel.header->isHidden());
    ASSERT_EQ(panel.container.viewsToHide().size(), 2);
    EXPECT_EQ(panel.container.viewsToHide()[0], panel.list);
    EXPECT_EQ(panel.container.viewsToHide()[1], panel.header);
    EXPECT_FALSE(panel.resultState->isHidden());
    // The result state is already shown but fully transparent, ready for the cross-fade with the
    // counter.
    EXPECT_DOUBLE_EQ(viewAlpha(panel.resultState), 0.0);
    EXPECT_EQ(panel.container.removedSize(), 1234567);
    EXPECT_EQ(panel.container.removedCount(), 3);

    // The screen repaints while the timeline runs (from its first begin, a few milliseconds
    // later, which the view waits for) and rests once it is over.
    EXPECT_TRUE(results->layerHost()->isTicking() || results->layerHost()->isWaiting());
    // The removed size begins at about 0.4564 seconds and lasts 0.08, so at 0.6 it has ended as
    // well.
    media->advance(0.6);
    EXPECT_TRUE(test::waitFor([&] { return !results->layerHost()->isTicking(); }, 1000));
    EXPECT_FALSE(results->layerHost()->isTicking());
}

// The finish step runs on the main-queue clock, which `advance` moves in milliseconds; the media
// clock stays at the start throughout.
TEST_F(RemoveAnimationContainerTest, FinishStepRetitlesTheButtonAndCrossFades)
{
    Panel panel;
    panel.run();
    // One millisecond before the step nothing on the button may have changed. The step comes at
    // 103 ms, in line with the header's drop at 0.1034 seconds.
    advance(102);
    EXPECT_EQ(panel.button->titleView()->titleLabel()->stringValue(), QStringLiteral("Stop"));
    EXPECT_EQ(panel.button->iconState(), TrashIconState::animating);

    advance(1);
    EXPECT_EQ(panel.button->titleView()->titleLabel()->stringValue(), QStringLiteral("Close"));
    EXPECT_EQ(panel.button->iconState(), TrashIconState::hidden);
    EXPECT_NE(panel.button->captureImageView(), nullptr); // animated

    // 80 ms after the step the counter and the result state have completely changed places.
    advance(80);
    EXPECT_DOUBLE_EQ(viewAlpha(panel.counter), 0.0);
    EXPECT_DOUBLE_EQ(viewAlpha(panel.resultState), 1.0);

    // Show details brings the list back at once and takes the success screen away; the faded
    // groups stay as they are.
    panel.container.onShowDetailsPressed();
    EXPECT_FALSE(panel.list->isHidden());
    EXPECT_FALSE(panel.header->isHidden());
    // The success screen is detached from the window, not just hidden.
    EXPECT_EQ(panel.container.view()->parentWidget(), nullptr);
    EXPECT_DOUBLE_EQ(viewAlpha(panel.counter), 0.0);
    EXPECT_EQ(panel.button->titleView()->titleLabel()->stringValue(), QStringLiteral("Close"));
}

TEST_F(RemoveAnimationContainerTest, ResultTexts)
{
    using T = SuccessOperationsType;
    struct Row
    {
        const char *name;
        T type;
        qint64 size;
        qint64 count;
        std::optional<QString> appName;
        QString title;
        QString sizeText;
    };
    // An update shows no size, even when one is given, and uses the name only for a single app
    // with a non-empty name. A removal of 0 bytes gives "Zero KB", which is two words and so still
    // bold. Escaping turns & and < into entities and leaves > alone.
    const Row rows[] = {
        {"removal of three files", T::remove, 1234567, 3, std::nullopt,
         QStringLiteral("You just successfully removed 3 files:"), QStringLiteral("<b>1.2 MB</b>")},
        {"removal of nothing", T::remove, 0, 0, std::nullopt, QStringLiteral("You just successfully removed 0 files:"),
         QStringLiteral("<b>Zero KB</b>")},
        {"one update with a name, escaped", T::update, 0, 1, QStringLiteral("Notes & <Pro>"),
         QStringLiteral("“Notes &amp; &lt;Pro>” is now up to date."), QString()},
        {"one update without a name", T::update, 0, 1, std::nullopt, QStringLiteral("1 app is now up to date."),
         QString()},
        {"one update with an empty name", T::update, 0, 1, QString(), QStringLiteral("1 app is now up to date."),
         QString()},
        {"several updates", T::update, 500, 4, QStringLiteral("Notes"), QStringLiteral("4 apps are now up to date."),
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto texts = RemoveAnimationContainer::resultTexts(row.type, row.size, row.count, row.appName);
        EXPECT_EQ(texts.title, row.title);
        EXPECT_EQ(texts.size, row.sizeText);
    }
    // Only a text of exactly two words is put in bold.
    EXPECT_EQ(RemoveAnimationContainer::boldSizeText(QStringLiteral("12 MB")), QStringLiteral("<b>12 MB</b>"));
    // The space between the digits makes this three words, and "12MB" below is just one; both come
    // back without tags.
    EXPECT_EQ(RemoveAnimationContainer::boldSizeText(QStringLiteral("1 234,5 MB")), QStringLiteral("1 234,5 MB"));
    EXPECT_EQ(RemoveAnimationContainer::boldSizeText(QStringLiteral("12MB")), QStringLiteral("12MB"));

    // The update run shows the escaped name as it is.
    Panel panel;
    // The title goes through the whole run as tagged text, so the layer must end up with the plain
    // characters and not with the entities.
    panel.run(1, 0, 1, QStringLiteral("Notes & <Pro>"));
    SuccessRemoveResultsAnimationView *results = panel.container.resultsAnimationView();
    EXPECT_EQ(results->layerNamed(QStringLiteral("youJustSuccesfullyRemovedLayer"))->value(QStringLiteral("string")).toString(),
              QStringLiteral("“Notes & <Pro>” is now up to date."));
    // The layer for the size exists in an update too, with an empty text.
    EXPECT_EQ(results->layerNamed(QStringLiteral("removed size"))->value(QStringLiteral("string")).toString(), QString());
}

// Each row spoils one argument. A refused run must leave list, button, result state and both layer
// trees as they were, with no half-started transition.
TEST_F(RemoveAnimationContainerTest, RunsThatChangeNothing)
{
    struct Row
    {
        const char *name;
        qint64 type;
        qint64 size;
        bool emptyList;
        bool headerWithoutSuperview;
    };
    // The first type past the valid 0 and 1 is 2. The header without a parent has a real size, so
    // the lack of a parent is the only thing wrong with it.
    const Row rows[] = {
        {"operations type out of range", 2, 10, false, false},
        {"negative size", 0, -1, false, false},
        {"list of empty size", 0, 10, true, false},
        {"header outside any view", 0, 10, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Panel panel;
        TQTextField loose;
        loose.setStringValue(QStringLiteral("Loose"));
        loose.resize(100, 20);
        // The list is emptied after the panel has been shown, so the row differs from a normal run
        // only in this size.
        if (row.emptyList)
            panel.list->resize(0, 0);
        QWidget *header = row.headerWithoutSuperview ? &loose : panel.header;
        panel.container.runAnimationWithListView(panel.list, header, {panel.counter}, {panel.resultState}, panel.button,
                                                 QStringLiteral("Close"), row.type, row.size, 3, std::nullopt);
        // 300 ms is well past the finish step at 103 ms and its cross-fade, so a step scheduled by
        // mistake would show up in the checks.
        advance(300);
        EXPECT_TRUE(panel.container.layer()->sublayers().isEmpty());
        EXPECT_FALSE(panel.list->isHidden());
        EXPECT_TRUE(panel.resultState->isHidden());
        EXPECT_EQ(panel.button->titleView()->titleLabel()->stringValue(), QStringLiteral("Stop"));
        // No sublayers here means that the success animation was never built.
        EXPECT_TRUE(panel.container.resultsAnimationView()->layer()->sublayers().isEmpty());
    }
}

TEST_F(RemoveAnimationContainerTest, KeyFramePictures)
{
    Panel panel;
    test::AnimationsFixture::savePicture(&panel.window, QStringLiteral("success-transition-0-before"));
    panel.run();
    // The times are milliseconds from the start of the run. 110 lies just after the finish step at
    // 103, and 700 lies after the last text has appeared.
    struct Frame
    {
        int ms;
        const char *name;
    };
    // Snapshots fading, the header dropping with the button retitled, the check mark, the end.
    for (const Frame frame : {Frame{60, "1-snapshots"}, Frame{110, "2-header-drops"}, Frame{270, "3-check-mark"},
                              Frame{700, "4-end"}}) {
        // The fixture starts the media clock at 100.0 seconds, so the frame at 60 ms is at 100.06.
        media->set(100.0 + frame.ms / 1000.0);
        // This clock takes steps, not absolute times: from 60 to 110 it advances by 50. Both
        // clocks then stand at the same moment, and the media clock is set first so that tasks
        // falling due see the frame's layer time.
        clock->advance(frame.ms - clock->monotonicNow());
        // Lets the widgets follow their layers and repaint before the window is grabbed.
        processEvents(40);
        test::AnimationsFixture::savePicture(&panel.window, QStringLiteral("success-transition-%1").arg(QLatin1String(frame.name)));
    }
    panel.container.onShowDetailsPressed();
    processEvents();
    test::AnimationsFixture::savePicture(&panel.window, QStringLiteral("success-transition-5-show-details"));
}

} // namespace
} // namespace purgo
