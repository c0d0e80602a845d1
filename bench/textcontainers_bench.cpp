// The text size calculator on 1,000 mixed texts (20–400 characters, some with links, wrapping and
// truncating paragraph styles), each measured at width 200 and unbounded with one reused
// calculator, against, in the same run, the same measurements with a fresh QTextDocument per
// text. Also 10,000 footer updates with an unchanged mode. The closing lines print the figures
// and the ratio (goal: the reused calculator at least twice as fast).
#include "toolkit/common-controls/FooterCounter.h"
#include "toolkit/common-controls/SelectionInfoFooter.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace purgo;

namespace {

constexpr int kTexts = 1'000;
constexpr int kFooterUpdates = 10'000;

// Builds the texts on the first call and hands out the same list afterwards, so both ways of
// measuring see identical input. The fixed seed makes the texts repeat from run to run.
const QList<AttributedString> &mixedTexts()
{
    static const QList<AttributedString> texts = [] {
        QList<AttributedString> out;
        QRandomGenerator random(21);
        const QString words = QStringLiteral(
            "remove application service files preferences caches logs support folder launch agent helper "
            "extension plug-in widget container group saved state crash report receipts");
        const QStringList pool = words.split(QLatin1Char(' '));
        for (int i = 0; i < kTexts; ++i) {
            // bounded(381) gives 0 to 380, so lengths run from 20 to 400.
            const int length = 20 + int(random.bounded(381));
            // Words are added until the length is reached, then the excess is cut off. For length
            // 20, "service files launch " has 21 characters and loses its last space; longer texts
            // may end inside a word.
            QString text;
            while (text.size() < length)
                text += pool.at(int(random.bounded(pool.size()))) + QLatin1Char(' ');
            text.truncate(length);
            AttributedString styled{text, {}};
            ParagraphStyle style;
            // Every third text truncates and the others wrap. Links go on every fourth, so text
            // 12, for example, gets both a truncating style and a link.
            style.lineBreakMode = i % 3 == 0 ? LineBreakMode::byTruncatingTail : LineBreakMode::byWordWrapping;
            addAttribute(styled, TextAttribute::paragraphStyle, QVariant::fromValue(style));
            // The length check keeps the linked range well inside the text.
            if (i % 4 == 0 && length > 30)
                addAttribute(styled, TextAttribute::link, QUrl(QStringLiteral("https://example.org/help")), 5, 12);
            out.append(styled);
        }
        return out;
    }();
    return texts;
}

// What a fresh document does for the same measurement: the text with its link as an anchor.
QSizeF documentSize(const AttributedString &text, double width)
{
    QTextDocument document;
    // QTextDocument has a margin by default, which would add to both the width and the height.
    document.setDocumentMargin(0);
    document.setPlainText(text.string);
    for (const AttributedString::Run &run : text.runs) {
        // Only links are carried over to the document; other runs leave the plain text as it is.
        if (!run.attributes.contains(TextAttribute::link))
            continue;
        QTextCursor cursor(&document);
        // The first call sets the anchor and the second moves only the position, which selects the
        // run. Without KeepAnchor nothing would be selected and the format would miss the text.
        cursor.setPosition(int(run.start));
        cursor.setPosition(int(run.start + run.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(run.attributes.value(TextAttribute::link).toUrl().toString());
        format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
    // A width of -1 lets lines run on unbroken, which is how measureFresh asks for the unbounded
    // size.
    document.setTextWidth(width);
    return document.documentLayout()->documentSize();
}

void measureReused()
{
    // One calculator serves all 2,000 measurements of a pass. The two widths alternate, so it has
    // to cope with a new width on each call.
    TQTextViewContainerSizeCalculator calculator;
    for (const AttributedString &text : mixedTexts()) {
        benchmark::DoNotOptimize(calculator.sizeOfText(text, 200, 0));
        benchmark::DoNotOptimize(calculator.sizeOfText(text, TQTextViewContainerSizeCalculator::greatestWidth, 0));
    }
}

void measureFresh()
{
    for (const AttributedString &text : mixedTexts()) {
        benchmark::DoNotOptimize(documentSize(text, 200));
        benchmark::DoNotOptimize(documentSize(text, -1));
    }
}

// A selection whose mode and labels stay fixed while count and size are set from outside. The
// listener call carries no values, so the fields must be set before change() for a listener
// reading them back to see the new state.
class BenchSelection final : public SelectionInfo
{
public:
    TQWeakObjects<SelectionInfoListener> &listeners() override { return m_listeners; }
    SelectionInfoMode mode() const override { return SelectionInfoMode::sizeAndCount; }
    qint64 selectedCount() const override { return count; }
    QString countLabel() const override { return QStringLiteral("Items"); }
    std::optional<QString> stateLabel() const override { return std::nullopt; }
    qint64 selectedSize() const override { return size; }
    bool showsDashForZeroSize() const override { return true; }
    void change()
    {
        m_listeners.forEach([](SelectionInfoListener &l) { l.onSelectionInfoChanged(); });
    }
    qint64 count = 1;
    qint64 size = 1;

private:
    TQWeakObjects<SelectionInfoListener> m_listeners;
};

void footerUpdates()
{
    // Made per run so that every widget goes before the application does.
    const auto presenter = TQSelectionInfoPresenterImpl::make(TQSelectionInfoUIConfigurator{});
    const auto model = std::make_shared<BenchSelection>();
    // Divides by 1,000 and keeps one decimal: 1,040 bytes become "1.0 KB" and 1,060 become "1.1
    // KB".
    presenter->setSizeConverter([](qint64 bytes) { return QString::number(bytes / 1000.0, 'f', 1) + QStringLiteral(" KB"); });
    presenter->show(model);
    for (int i = 0; i < kFooterUpdates; ++i) {
        // The count cycles through 1 to 40 and is never zero, while the size grows by one each
        // time, so no two updates in a row carry the same values.
        model->count = 1 + i % 40;
        model->size = 1000 + i;
        model->change();
    }
}

void BM_ReusedCalculator(benchmark::State &state)
{
    for (auto _ : state)
        measureReused();
}
// A fixed number of iterations, in place of the library's own search for a long enough run.
BENCHMARK(BM_ReusedCalculator)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BaselineFreshDocument(benchmark::State &state)
{
    for (auto _ : state)
        measureFresh();
}
BENCHMARK(BM_BaselineFreshDocument)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FooterUpdates(benchmark::State &state)
{
    for (auto _ : state)
        footerUpdates();
}
BENCHMARK(BM_FooterUpdates)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plug-in when the application object is built, so this must come first.
    // It lets the benchmark run without a display and respects a value that is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows, so whatever remains is unknown and ends the
    // run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Measured again outside the benchmark library, so the closing lines appear even when a filter
    // leaves some benchmarks out.
    const double reused = bench::bestOf(measureReused);
    const double fresh = bench::bestOf(measureFresh);
    const double footer = bench::bestOf(footerUpdates, 3);
    // The speed-up is the fresh time over the reused one: 300 ms against 100 ms prints 3.00. It is
    // only reported; the exit code does not depend on it.
    std::printf("1,000 mixed texts at width 200 and unbounded: reused calculator %.1f ms, fresh QTextDocument "
                "%.1f ms (speed-up %.2f, goal at least 2)\n",
                reused, fresh, fresh / reused);
    // Milliseconds for all updates become microseconds for one: 50 ms over 10,000 updates is 5.0
    // us.
    std::printf("10,000 footer updates with an unchanged mode: %.1f ms (%.1f us each)\n", footer,
                footer * 1000.0 / kFooterUpdates);
    return 0;
}
