// Two ratios measured in one run.
//
// Player: 10 s at 60 frames per second of a 300 × 300 animation through `TQAnimationPlayerView`
// offscreen (the clock moves one frame, the view advances and paints into an image) against the
// renderer drawing the same frames into one buffer. Goal: within 1.3×.
//
// Decorative text: `applyTagStyles()` on 5 KB of text with 100 spans of 20 tag names against one
// plain layout of the visible text at the same width. Goal: within 5×.
#include "toolkit/ui-kit/views/AnimationPlayerView.h"
#include "bench/BenchTiming.h"
#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <rlottie.h>

#include <cstdio>

using namespace purgo;

namespace {

constexpr int Frames = 600;

// A 300 × 300 animation of 60 frames at 30 per second: three squares turning and a circle
// moving across, so that every frame differs.
QByteArray turningAnimation()
{
    const QString square = QStringLiteral(
        R"({"ddd":0,"ind":%1,"ty":4,"nm":"s%1","sr":1,"ks":{"o":{"a":0,"k":100},
"r":{"a":1,"k":[{"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]},"t":0,"s":[0]},{"t":60,"s":[%2]}]},
"p":{"a":0,"k":[%3,150,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,
"shapes":[{"ty":"gr","nm":"g","it":[{"ty":"rc","d":1,"nm":"r","s":{"a":0,"k":[70,70]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":12}},
{"ty":"fl","nm":"f","c":{"a":0,"k":[%4,0.4,0.8,1]},"o":{"a":0,"k":100},"r":1},
{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100},"sk":{"a":0,"k":0},"sa":{"a":0,"k":0}}]}],
"ip":0,"op":60,"st":0,"bm":0})");
    const QString circle = QStringLiteral(
        R"({"ddd":0,"ind":9,"ty":4,"nm":"c","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},
"p":{"a":1,"k":[{"i":{"x":0.5,"y":0.5},"o":{"x":0.5,"y":0.5},"t":0,"s":[20,60,0]},{"t":60,"s":[280,240,0]}]},
"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,
"shapes":[{"ty":"gr","nm":"g","it":[{"ty":"el","d":1,"nm":"e","s":{"a":0,"k":[50,50]},"p":{"a":0,"k":[0,0]}},
{"ty":"fl","nm":"f","c":{"a":0,"k":[1,0.7,0.1,1]},"o":{"a":0,"k":100},"r":1},
{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100},"sk":{"a":0,"k":0},"sa":{"a":0,"k":0}}]}],
"ip":0,"op":60,"st":0,"bm":0})");
    const QString layers = circle + QLatin1Char(',') + square.arg(1).arg(360).arg(60).arg(0.2) + QLatin1Char(',')
                           + square.arg(2).arg(-360).arg(150).arg(0.5) + QLatin1Char(',')
                           + square.arg(3).arg(720).arg(240).arg(0.8);
    return QStringLiteral(R"({"v":"5.5.2","fr":30,"ip":0,"op":60,"w":300,"h":300,"nm":"turning","ddd":0,"assets":[],"layers":[%1]})")
        .arg(layers)
        .toUtf8();
}

double playerRatio()
{
    QTemporaryDir root;
    const QString resources = root.path() + QStringLiteral("/Bench.app/Contents/Resources");
    QDir().mkpath(resources);
    for (const QString &name : {QStringLiteral("turning_light.json"), QStringLiteral("turning_dark.json")}) {
        QFile file(resources + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write(turningAnimation());
    }
    platform::Bundle::setMainBundlePath(root.path() + QStringLiteral("/Bench.app"));
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);

    // The view is made (and its file loaded) once, as the renderer's animation below; each run
    // plays from the start and paints every frame into one image, as the renderer draws into one
    // buffer.
    TQAnimationPlayerView view(QStringLiteral("turning_light"), QStringLiteral("turning_dark"));
    view.resize(300, 300);
    QImage target(300, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    const double player = bench::bestOf([&] {
        view.play(0.0, 1.0, true);
        for (int frame = 0; frame < Frames; ++frame) {
            clock->advance(1000 / 60 + (frame % 3 == 0 ? 1 : 0));
            view.updateAnimationFrame();
            QPainter painter(&target);
            view.drawRect(painter, QRectF(0, 0, 300, 300));
        }
    });

    const std::string path = QFile::encodeName(resources + QStringLiteral("/turning_light.json")).toStdString();
    const std::unique_ptr<rlottie::Animation> animation = rlottie::Animation::loadFromFile(path);
    if (!animation)
        return -1;
    std::vector<uint32_t> buffer(300 * 300);
    const double frames = double(animation->totalFrame());
    const double renderer = bench::bestOf([&] {
        for (int frame = 0; frame < Frames; ++frame) {
            // The frame the player shows after `frame + 1` sixtieths of a second of a 2 s loop.
            const double progress = std::fmod((frame + 1) / 60.0 / animation->duration(), 1.0);
            rlottie::Surface surface(buffer.data(), 300, 300, 300 * 4);
            animation->renderSync(size_t(progress * (frames - 1)), surface);
        }
    });
    platform::Clock::setDefaultClock(nullptr);
    platform::Bundle::setMainBundlePath(QString());
    std::printf("player: %d frames through the view %.1f ms, the renderer alone %.1f ms, ratio %.2f (goal <= 1.3)\n",
                Frames, player, renderer, player / renderer);
    return player / renderer;
}

double decorativeRatio()
{
    // 100 spans of 20 tag names in about 5 KB.
    QString tagged;
    QString plain;
    for (int i = 0; i < 100; ++i) {
        const QString tag = QStringLiteral("t%1").arg(i % 20);
        const QString word = QStringLiteral("Span%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString filler = QStringLiteral(" lies among a few plain words of filler text here. ");
        tagged += QStringLiteral("«%1»%2«/%1»").arg(tag, word) + filler;
        plain += word + filler;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    TQDecorativeTextViewTagStyle style;
    style.backgroundColor = DynamicColor(QColor(0xE4, 0xEC, 0xFA));
    style.cornerRadius = 4;
    style.leftMargin = 3;
    style.rightMargin = 3;
    style.hasLineBreakIntegrity = true;

    TQDecorativeTextView view;
    view.setDefaultFont(font);
    view.resize(600, 800);
    for (int t = 0; t < 20; ++t)
        view.setStyle(style, QStringLiteral("t%1").arg(t));
    view.setAttributedString({tagged, {}});
    const double styled = bench::bestOf([&] { view.applyTagStyles(); }, 7);
    const double baseline = bench::bestOf(
        [&] {
            StyledTextLayout layout(AttributedString{plain, {}}, font);
            layout.layout(600 - 2 * 5);
            static_cast<void>(layout.lineCount());
        },
        7);
    std::printf("decorative text: %lld characters, %lld spans: styling pass %.2f ms, plain layout %.2f ms, "
                "ratio %.2f (goal <= 5)\n",
                static_cast<long long>(tagged.size()), static_cast<long long>(view.styledRanges().size()), styled,
                baseline, styled / baseline);
    return styled / baseline;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double player = playerRatio();
    const double decorative = decorativeRatio();
    return player > 0 && decorative > 0 ? 0 : 1;
}
