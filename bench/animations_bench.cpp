// The empty screens' scenes (remains, applications, startup programs, extensions, Open-With) played for 10 s of scene
// time at 60 frames per second: each frame advances the layer trees and paints them into a
// 588 × 592 image. The baseline paints the same frames from layers without animations:
// a copy of the scene, played once beforehand to record what every layer shows in every frame,
// is stripped of its animations and given each frame's recorded values before it is painted
// (only the painting is timed). The ratio of the two is the cost of the animations.
//
// The extensions and Open-With scenes' layout passes are timed with their appearance operations
// (pictures and colours set again) and the frames they lead to, against the same frames without
// them.
//
// The scanning animation then runs for 600 s of scene time: its seven repeating managers must
// stay seven and the animations attached to its layers must not pile up.
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/ApplicationsView.h"
#include "toolkit/animations/ExtensionsView.h"
#include "toolkit/animations/OpenWithView.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/animations/ScanningAnimationView.h"
#include "toolkit/animations/StartupProgramsView.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include "bench/BenchTiming.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace purgo;
using namespace purgo::animations;

namespace {

constexpr int Frames = 600; // 10 s at 60 frames per second
constexpr int Runs = 5;
constexpr double Start = 1000.0;

// The layer trees a scene paints: its own and its text container's, where it has one.
std::vector<platform::LayerPtr> sceneRoots(const BaseEmptyTabAnimationViewImp &view)
{
    std::vector<platform::LayerPtr> roots{view.layer()};
    if (const CommonTextContainerView *container = view.textContainer())
        roots.push_back(container->layer());
    return roots;
}

// A scene under measurement: its view and the layer trees it paints.
struct Scene
{
    std::unique_ptr<BaseEmptyTabAnimationViewImp> view;
    std::vector<platform::LayerPtr> roots() const { return sceneRoots(*view); }
};

using SceneFactory = std::function<std::unique_ptr<BaseEmptyTabAnimationViewImp>()>;

std::unique_ptr<Scene> makeScene(const std::shared_ptr<platform::ManualMediaClock> &clock, const SceneFactory &factory)
{
    clock->set(Start);
    auto scene = std::make_unique<Scene>();
    scene->view = factory();
    scene->view->setSpeedK(5.0 / 7.0);
    scene->view->setupScene(0);
    if (auto *remains = dynamic_cast<RemainsView *>(scene->view.get()))
        remains->setWithState(0); // state none: the horizontal arrow runs in the scene's layer
    return scene;
}

void paintFrame(QImage &image, const std::vector<platform::LayerPtr> &roots, double t)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const platform::LayerPtr &root : roots)
        platform::LayerPainter::paint(painter, *root, t);
}

int countAnimations(const platform::LayerPtr &layer)
{
    int n = int(layer->animationKeys().size());
    for (const auto &sublayer : layer->sublayers())
        n += countAnimations(sublayer);
    return n;
}

void collect(const platform::LayerPtr &layer, std::vector<platform::LayerPtr> &into)
{
    into.push_back(layer);
    for (const auto &sublayer : layer->sublayers())
        collect(sublayer, into);
}

// What every layer of the trees shows in each frame, in a fixed order of layers.
using Recording = std::vector<std::vector<platform::LayerState>>;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measureScene(const char *name, const std::shared_ptr<platform::ManualMediaClock> &clock, const SceneFactory &factory)
{
    QImage image(588, 592, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> playedMs;
    std::vector<double> staticMs;
    int animations = 0;
    for (int run = 0; run < Runs; ++run) {
        // Played: advance (repetitions join as runs end), evaluate and paint every frame.
        auto played = makeScene(clock, factory);
        const auto roots = played->roots();
        animations = 0;
        for (const auto &root : roots)
            animations += countAnimations(root);
        QElapsedTimer timer;
        timer.start();
        for (int frame = 1; frame <= Frames; ++frame) {
            const double t = Start + frame / 60.0;
            clock->set(t);
            for (const auto &root : roots)
                root->advance(t);
            paintFrame(image, roots, t);
        }
        playedMs.push_back(timer.nsecsElapsed() / 1e6);

        // Baseline: a second scene, played once to record every frame, then stripped of its
        // animations and painted frame by frame from the recording.
        auto recorded = makeScene(clock, factory);
        std::vector<platform::LayerPtr> layers;
        for (const auto &root : recorded->roots())
            collect(root, layers);
        Recording recording(Frames);
        for (int frame = 1; frame <= Frames; ++frame) {
            const double t = Start + frame / 60.0;
            clock->set(t);
            for (const auto &root : recorded->roots())
                root->advance(t);
            for (const auto &layer : layers)
                recording[frame - 1].push_back(layer->presentationAt(layer->convertTime(t, nullptr)));
        }
        for (const auto &layer : layers)
            layer->removeAllAnimations();
        const auto recordedRoots = recorded->roots();
        qint64 paintNs = 0;
        for (int frame = 1; frame <= Frames; ++frame) {
            const auto &values = recording[frame - 1];
            for (size_t i = 0; i < layers.size(); ++i) {
                for (auto it = values[i].cbegin(); it != values[i].cend(); ++it)
                    layers[i]->setValue(it.key(), it.value());
            }
            timer.restart();
            paintFrame(image, recordedRoots, Start + frame / 60.0);
            paintNs += timer.nsecsElapsed();
        }
        staticMs.push_back(paintNs / 1e6);
    }

    const double played = median(playedMs);
    const double still = median(staticMs);
    std::printf("%s scene: %d animations attached at the start, %d frames (10 s at 60 fps), 588 x 592\n",
                name, animations, Frames);
    std::printf("played (advance + evaluate + paint), median of %d: %.1f ms = %.3f ms per frame\n", Runs, played,
                played / Frames);
    std::printf("baseline (the same frames painted from layers without animations): %.1f ms = %.3f ms per frame\n",
                still, still / Frames);
    std::printf("ratio %.2f (goal within 1.5)\n", played / still);
}

// 100 layout passes of a built scene, each followed by the frame it leads to, against the same
// frames of the same scene painted without the pass. A pass without its appearance operations
// only places the views, so the frame is what makes the two comparable: the ratio is what the
// operations (pictures and colours set again) add to a displayed pass.
void measureLayoutPasses(const char *name, const std::shared_ptr<platform::ManualMediaClock> &clock,
                         const SceneFactory &factory)
{
    clock->set(Start);
    constexpr int Passes = 100;
    QImage image(588, 592, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> withMs;
    std::vector<double> withoutMs;
    size_t operations = 0;
    for (int run = 0; run < Runs; ++run) {
        const auto built = factory();
        built->setSpeedK(5.0 / 7.0);
        built->setupScene(0);
        operations = built->onAppearanceUpdateOperations().size();
        const std::vector<platform::LayerPtr> roots = sceneRoots(*built);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Passes; ++i) {
            built->layoutPass();
            paintFrame(image, roots, Start);
        }
        withMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        for (int i = 0; i < Passes; ++i)
            paintFrame(image, roots, Start);
        withoutMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double with = median(withMs);
    const double without = median(withoutMs);
    std::printf("%s layout passes: %d passes with %zu appearance operations and their frames %.2f ms, "
                "the same frames without the passes %.2f ms, ratio %.2f (goal within 2)\n",
                name, Passes, operations, with, without, with / without);
}

using bench::residentKb;

// The scanning animation for 600 s of scene time at 60 frames per second (evaluated, not
// painted): managers and attached animations counted every 60 s.
void measureScanning(const std::shared_ptr<platform::ManualMediaClock> &clock)
{
    clock->set(Start);
    ScanningAnimationView view;
    view.setupLayers();
    const platform::LayerPtr root = view.layerHost()->rootLayer();
    QElapsedTimer timer;
    timer.start();
    std::printf("scanning animation, 600 s of scene time:\n");
    for (int frame = 1; frame <= 600 * 60; ++frame) {
        const double t = Start + frame / 60.0;
        clock->set(t);
        root->advance(t);
        if (frame % (60 * 60) == 0) {
            std::printf("  at %3d s: %zu managers, %d animations attached, resident %ld kB\n", frame / 60,
                        view.appIconsAnimationManagers().size(), countAnimations(root), residentKb());
        }
    }
    std::printf("  %.1f ms for 36000 frames\n", timer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_PATH));
    auto clock = std::make_shared<platform::ManualMediaClock>(Start);
    platform::setMediaClock(clock);

    measureScene("remains", clock, [] { return std::make_unique<RemainsView>(); });
    measureScene("applications", clock, [] { return std::make_unique<ApplicationsView>(); });
    measureScene("startup programs", clock, [] { return std::make_unique<StartupProgramsView>(); });
    measureScene("extensions", clock, [] { return std::make_unique<ExtensionsView>(); });
    measureScene("Open-With", clock, [] { return std::make_unique<OpenWithView>(); });
    measureLayoutPasses("extensions", clock, [] { return std::make_unique<ExtensionsView>(); });
    measureLayoutPasses("Open-With", clock, [] { return std::make_unique<OpenWithView>(); });
    measureScanning(clock);
    platform::setMediaClock(nullptr);
    return 0;
}
