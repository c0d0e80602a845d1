/*
 * Shows a RemainsView in a coloured window, plays its layers to chosen media times and looks at
 * the result. One test saves a PNG for each overlay state and time, the other prints layer
 * geometry, opacity and animation keys. Both build the scene before the view gets its parent and
 * the window is shown, then move the `media` clock rather than sit through the animations. The
 * saved pictures are compared with nothing, so a wrong picture alone fails no test.
 */
#include "packages/animations/RemainsView.h"

#include "packages/animations/CommonTextContainerView.h"
#include "packages/animations/tests/SceneTestSupport.h"
#include "packages/cocoa/LayerHostView.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

// The window a scene is shown in: a panel wider than the scene, the scene on its left.
struct Window
{
    Window()
    {
        top.resize(900, 700);
        panel = new QWidget(&top);
        panel->setGeometry(0, 0, 900, 700);
        // Without auto-fill a plain child widget paints no background, and the palette colour
        // below would not show.
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
        panel->setPalette(palette);
    }
    QWidget top;
    // Not owned here: `top` is the parent and deletes the panel, with any view a test has put into
    // it.
    QWidget *panel = nullptr;
};

class RemainsViewTest : public purgo::test::SceneClockTest
{
};

} // namespace

TEST_F(RemainsViewTest, FramesOfBothOverlayStates)
{
    for (int state : {ControlState::Off, ControlState::On}) {
        SCOPED_TRACE(state);
        Window window;
        auto *view = new RemainsView;
        view->setSpeedK(5.0 / 7.0);
        view->setupScene(0);
        view->setWithState(state);
        // Hands the view to the window, which deletes it at the end of the round. It comes before
        // `show` because a child added to a visible parent stays hidden until it is shown itself.
        view->setParent(window.panel);
        view->move(40, 40);
        window.top.show();
        // The vertical arrow's container exists from the first showing on; a second rebuild
        // puts an arrow into it.
        view->setupScene(0);
        const double mediaStart = media->now();
        const qint64 queueStart = dispatch->monotonicNow();
        for (double t : {0.5, 2.5, 8.0}) {
            playTo(view->layer(), mediaStart + t);
            if (auto *container = view->selectedArrowContainerManager()->container())
                playTo(container->layer(), mediaStart + t);
            // Counts from `queueStart`, not from the previous step: for t = 2.5 the target is
            // queueStart + 2500 ms and the argument is what remains until then, so time already
            // spent does not add up.
            runMainQueueFor(queueStart + qint64(t * 1000) - dispatch->monotonicNow());
            if (t > 2)
                QTest::qWait(600); // the row's entrance runs on Qt's animation timer
            const QImage frame = window.top.grab().toImage();
            // Gives names such as remains-none-0.5s.png and remains-selected-8s.png.
            const QString name = QStringLiteral("%1/remains-%2-%3s.png")
                                     .arg(test::artefactsDir(), state == ControlState::Off ? QStringLiteral("none")
                                                                                             : QStringLiteral("selected"))
                                     .arg(t);
            EXPECT_TRUE(frame.save(name)) << name.toStdString();
        }
    }
}

// GoogleTest skips the DISABLED_ prefix unless disabled tests are asked for. There are no
// expectations here, just printed values.
TEST_F(RemainsViewTest, DISABLED_Dump)
{
    Window window;
    auto *view = new RemainsView;
    view->setSpeedK(5.0 / 7.0);
    view->setupScene(0);
    view->setWithState(ControlState::Off);
    view->setParent(window.panel);
    window.top.show();
    view->setWithState(ControlState::On);
    if (auto *c = view->selectedArrowContainerManager()->container())
    {
        qDebug() << "container" << c->geometry() << c->isVisible() << c->layer()->sublayers().size() << c->layerHost()->geometry();
        const QImage img = c->layerHost()->renderAt(media->now());
        // Counts the pixels that are not fully transparent; 0 means the container rendered nothing
        // visible.
        int n = 0; for (int y = 0; y < img.height(); ++y) for (int x = 0; x < img.width(); ++x) if (img.pixelColor(x,y).alpha()) ++n;
        qDebug() << "painted" << n << c->layer()->sublayers().first()->sublayers().size();
        for (const auto &s : c->layer()->sublayers().first()->sublayers()) qDebug() << s->name() << s->value("contents").value<QImage>().size() << s->presentedValue("opacity", media->now()) << s->presentedValue("position", media->now()) << s->presentedValue("bounds", media->now());
    }
    const double t0 = media->now();
    for (double t : {0.5, 2.5, 8.0}) {
        playTo(view->layer(), t0 + t);
        qDebug() << "t" << t;
        for (const auto &l : view->layer()->sublayers()) {
            qDebug() << l->name() << l->presentedValue("position", media->now()) << l->presentedValue("bounds", media->now())
                     << l->presentedValue("opacity", media->now()) << l->animationKeys() << l->value("contents").value<QImage>().isNull();
            for (const auto &s : l->sublayers())
                qDebug() << "   " << s->name() << s->presentedValue("position", media->now()) << s->presentedValue("opacity", media->now()) << s->animationKeys();
        }
    }
}
