// The markup bridge on a typical button label: an 80-character text with two tags and one
// escaped name, converted 10,000 times with one configured bridge, against, in the same run, Qt's
// parse of the equivalent HTML (`QTextDocument::setHtml`, one reused document). Also 1,000
// bridges made from a design text style. The closing lines print the figures and the ratio
// (goal: the conversion no slower than Qt's parse).
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>

#include <cstdio>
#include <functional>

using namespace purgo;

namespace {

// Times label conversion by a markup bridge, HTML parsing of a matching label and the making of
// bridges, each as a batch function. The batches run twice: under Google Benchmark, and again
// through bestOf, whose results give the closing figures and the ratio. Both labels must keep the
// same text and colours for that ratio to mean anything. main prepares the application, the fonts
// and the shared bridge, and checks one conversion, before any timing starts.
constexpr int kConversions = 10'000;
// The closing line relies on this being 1,000: a total in milliseconds is then also the
// microseconds for each bridge, so 2.5 ms means 2.5 us each.
constexpr int kBridges = 1'000;

const QString &applicationName()
{
    // Holds an ampersand and angle brackets, which would be taken for markup if they were not
    // escaped.
    static const QString name = QStringLiteral("R&D <Tools> Pro");
    return name;
}

QString taggedLabel()
{
    // The visible text has 7 + 15 + 9 + 16 + 33 = 80 characters; tags and escapes do not count.
    // main checks this number, so a change of wording must keep it.
    return QStringLiteral("Remove <b>") + MarkupStyleBridge::prepareString(applicationName())
         + QStringLiteral("</b> and its <i>12 service files</i> from this Mac, then restart now.");
}

QString htmlLabel()
{
    // The name is escaped by hand here, so it has to be changed together with applicationName(),
    // and the colours and size with configuredBridge().
    return QStringLiteral("<span style=\"font-family:'DejaVu Sans'; font-size:13pt; color:#1d1d1f\">Remove "
                          "<b style=\"color:#2f7bf6\">R&amp;D &lt;Tools&gt; Pro</b> and its <i style=\"color:#6b7086\">"
                          "12 service files</i> from this Mac, then restart now.</span>");
}

MarkupStyleBridge &configuredBridge()
{
    // Built on the first call, which main makes for its check, so the setup is not part of any
    // timing.
    static MarkupStyleBridge bridge = [] {
        MarkupStyleBridge b;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(13);
        const QString whole = MarkupStyleBridge::DefaultTag();
        b.setFont(font, whole);
        b.setForegroundColor(QColor(0x1d, 0x1d, 0x1f), whole);
        b.setDefaultParagraphStyleWithAlignment(TextAlignment::center, whole);
        b.setKern(-0.08f, whole);
        // Copied before it is made bold, so the family and the 13-point size carry over.
        QFont bold = font;
        bold.setBold(true);
        b.setFont(bold, QStringLiteral("b"));
        b.setForegroundColor(QColor(0x2f, 0x7b, 0xf6), QStringLiteral("b"));
        b.setForegroundColor(QColor(0x6b, 0x70, 0x86), QStringLiteral("i"));
        return b;
    }();
    return bridge;
}

void convertLabels()
{
    const MarkupStyleBridge &bridge = configuredBridge();
    const QString label = taggedLabel();
    for (int i = 0; i < kConversions; ++i)
        benchmark::DoNotOptimize(bridge.convertString(label));
}

void parseHtml()
{
    QTextDocument document;
    const QString html = htmlLabel();
    for (int i = 0; i < kConversions; ++i) {
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void makeBridges()
{
    for (int i = 0; i < kBridges; ++i) {
        benchmark::DoNotOptimize(MarkupStyleBridge::attributedString(
            FigmaColor::text_1, TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
            FigmaTextStyle::button_text_footnote_3));
    }
}

void BM_ConvertLabels(benchmark::State &state)
{
    for (auto _ : state)
        convertLabels();
}
// One iteration is a whole batch, so three iterations make 30,000 conversions and the reported
// time is that of 10,000.
BENCHMARK(BM_ConvertLabels)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BaselineSetHtml(benchmark::State &state)
{
    for (auto _ : state)
        parseHtml();
}
BENCHMARK(BM_BaselineSetHtml)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MakeBridges(benchmark::State &state)
{
    for (auto _ : state)
        makeBridges();
}
BENCHMARK(BM_MakeBridges)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QGuiApplication constructor, which picks the platform plugin. A value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TQFontsManager::shared().setForceSystem(true); // as the programs run
    const AttributedString sample = configuredBridge().convertString(taggedLabel());
    if (sample.string.size() != 80 || !sample.string.contains(applicationName())) {
        std::fprintf(stderr, "unexpected label (%lld characters)\n", static_cast<long long>(sample.string.size()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double converted = bench::bestOf(convertLabels);
    const double parsed = bench::bestOf(parseHtml);
    const double bridges = bench::bestOf(makeBridges);
    std::printf("10,000 conversions of an 80-character label: %.1f ms; QTextDocument::setHtml of the same: %.1f ms "
                "(ratio %.2f, goal at most 1)\n",
                converted, parsed, converted / parsed);
    std::printf("1,000 bridges from a design text style: %.1f ms (%.1f us each)\n", bridges, bridges);
    return 0;
}
