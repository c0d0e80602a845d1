/*
 * Gives the scene tests two hand-driven clocks and helpers to play, read and save a scene. Media
 * time drives the animations and moves through playTo(), while the dispatch clock releases delayed
 * tasks and moves through runMainQueueFor(); advancing one leaves the other still.
 */
#include "toolkit/animations/tests/SceneTestSupport.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/LayerPainter.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace purgo::test {

namespace {

// Every scene test looks up the resource bundle that the build put into Purgo.app.
class BundleEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BINARY_DIR "/Purgo.app")); }
};

// Static initialisation registers the environment before the tests run. GoogleTest takes
// ownership, so it must not be deleted here.
const auto *const bundleEnvironment = ::testing::AddGlobalTestEnvironment(new BundleEnvironment);

} // namespace

QString artefactsDir()
{
    const QString dir = QStringLiteral(PURGO_BINARY_DIR "/artefacts");
    QDir().mkpath(dir);
    return dir;
}

void SceneClockTest::SetUp()
{
    media = std::make_shared<platform::ManualMediaClock>(Start);
    platform::setMediaClock(media);
    dispatch = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(dispatch);
}

void SceneClockTest::TearDown()
{
    // Delayed tasks still waiting on the manual clock run now (their views are gone, so they do
    // nothing); a waiting timer would keep the clock alive.
    runMainQueueFor(60'000);
    platform::setMediaClock(nullptr);
    platform::Clock::setDefaultClock(nullptr);
}

void SceneClockTest::playTo(std::initializer_list<platform::LayerPtr> roots, double mediaTime)
{
    const double step = 1.0 / 60.0;
    const auto advanceAll = [&] {
        for (const platform::LayerPtr &root : roots) {
            if (root)
                root->advance(media->now());
        }
    };
    while (media->now() + step < mediaTime) {
        media->advance(step);
        advanceAll();
    }
    media->set(mediaTime);
    advanceAll();
}

void SceneClockTest::runMainQueueFor(qint64 ms)
{
    dispatch->advance(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

double shown(const platform::LayerPtr &layer, const QString &keyPath, double t)
{
    return layer->presentedValue(keyPath, t).toDouble();
}

// Returns the first match. A miss is a non-fatal failure that yields an empty layer, so callers
// need no null check.
platform::LayerPtr childNamed(const platform::LayerPtr &parent, const QString &name)
{
    for (const auto &layer : parent->sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    ADD_FAILURE() << "no layer " << name.toStdString();
    return platform::Layer::create();
}

// Later roots are painted over earlier ones. The clock is not moved; t alone sets the moment.
QImage saveFrame(std::initializer_list<platform::LayerPtr> roots, double t, const QString &name,
                 const QColor &background)
{
    QImage frame(588, 592, QImage::Format_ARGB32_Premultiplied);
    frame.fill(background);
    QPainter painter(&frame);
    for (const platform::LayerPtr &root : roots) {
        if (root)
            platform::LayerPainter::paint(painter, *root, t);
    }
    painter.end();
    frame.save(artefactsDir() + QLatin1Char('/') + name);
    return frame;
}

} // namespace purgo::test
