/*
 * Finds, for each non-null text style, the letter-spacing correction that gives its sample
 * sentence the width its data asks for, and turns the results into source lines when one has
 * drifted. `generate` runs two passes; `runPass` calibrates the styles one by one, and `calibrate`
 * bisects over a width function, by default `measureWidth`, which lays the sentence out through a
 * fresh bridge. The passes work through the shared fonts manager's `forceSystem` switch, which
 * must be set before a style is measured; `runPass` leaves it changed and `generate` puts it back.
 */
#include "toolkit/cocoa/figma-styles/BoilerplateCalibration.h"

#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QTextStream>

#include <cmath>

namespace purgo::TQFigmaStyles {

namespace {

constexpr double SearchLow = -5.0;
constexpr double SearchHigh = 5.0;
constexpr double WidthTolerance = 0.00001;
constexpr double IntervalTolerance = 0.000001;
constexpr double ChangeThreshold = 0.001;

class WhiteColour final : public FigmaColor
{
public:
    [[nodiscard]] DynamicColor color() const override { return QColor(Qt::white); }
};

} // namespace

double FigmaTextStyleBoilerplateString::measureWidth(const FigmaTextStyle &textStyle, float correction)
{
    const TextStyleData data = textStyle.textStyleData();
    // The kern argument stays empty because an explicit kern would win over `correction` in
    // `resolvedKern`; this way the sentence gets the design kern minus `correction`.
    const MarkupStyleBridgePtr bridge = TextStyleApplierGenerator::makeGenerator(
        WhiteColour(), TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt, data.lineHeight, correction,
        textStyle);
    StyledTextLayout layout(
        bridge->convertString(TextStyleData::boilerplateText(data.textCase.value_or(TextStyleData::TextCase::original))));
    layout.layout(0);
    return layout.size().width();
}

float FigmaTextStyleBoilerplateString::calibrate(const FigmaTextStyle &textStyle, const Measure &measure)
{
    const Measure width = measure ? measure : Measure(&FigmaTextStyleBoilerplateString::measureWidth);
    const double target = textStyle.textStyleData().boilerplateWidth;
    double lo = SearchLow;
    double hi = SearchHigh;
    auto near = [&](double correction) {
        return std::abs(target - width(textStyle, float(correction))) <= WidthTolerance;
    };
    if (near(lo))
        return float(lo);
    // Width falls as the correction grows, so a text still too wide moves the lower bound up. With
    // width 1000 − 20c and target 980: mid 0 gives 1000, lo = 0; mid 2.5 gives 950, hi = 2.5; mid
    // 1.25 gives 975, hi = 1.25, closing in on 1. The interval of 10 needs at most 24 halvings. A
    // target out of reach ends at −5 or just below 5, without an error.
    while (std::abs(lo - hi) > IntervalTolerance) {
        const double mid = (lo + hi) * 0.5;
        if (target < width(textStyle, float(mid)))
            lo = mid;
        else
            hi = mid;
        if (near(lo))
            break;
    }
    return float(lo);
}

QStringList FigmaTextStyleBoilerplateString::runPass(const Styles &styles, bool forceSystem, const Measure &measure)
{
    TQFontsManager::shared().setForceSystem(forceSystem);
    QList<std::pair<QString, float>> recorded;
    bool changed = false;
    for (const auto &style : styles) {
        if (!style)
            continue;
        const float correction = calibrate(*style, measure);
        // Recorded before the threshold test, so that one moved style prints the whole table,
        // unmoved styles included.
        recorded.append({style->styleName(), correction});
        const float current = forceSystem ? style->kern() : style->alternateKern();
        if (std::abs(double(correction) - double(current)) <= ChangeThreshold)
            continue;
        if (forceSystem || !style->textStyleData().makeFont().usesSystemFont)
            changed = true;
    }
    QStringList lines;
    if (!changed)
        return lines;
    for (const auto &[name, correction] : recorded)
        lines << QStringLiteral("case .") + name + QStringLiteral(": return ") + QString::asprintf("%.4f", double(correction));
    return lines;
}

void FigmaTextStyleBoilerplateString::generate(const Styles &styles, QTextStream &out, const Measure &measure)
{
    TQFontsManager &fonts = TQFontsManager::shared();
    const bool remembered = fonts.forceSystem();
    for (const bool system : {true, false}) {
        for (const QString &line : runPass(styles, system, measure))
            out << line << '\n';
    }
    // A stream over a device buffers its text; flushing hands the lines on before the caller
    // regains control.
    out.flush();
    fonts.setForceSystem(remembered);
}

} // namespace purgo::TQFigmaStyles
