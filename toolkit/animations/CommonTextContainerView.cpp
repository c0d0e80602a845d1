/*
 * Shows a title and two subtitle lines that fade in, shrink and slide down one after another.
 * setupScene() makes one layer per line, gives it an applier, feeds that applier the timeline()
 * rows carrying the line's name, and starts all appliers together. The name constants tie the two
 * halves together: the same one names the layer and selects its rows. The texts are read from the
 * members during set-up, so a changed title or subtitle shows only after another setupScene().
 */
#include "toolkit/animations/CommonTextContainerView.h"

#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/cocoa/FontsManager.h"

namespace purgo::animations {

// These strings serve as layer names and row selectors. The text on screen comes from m_titleText
// and m_subtitleText, so rewording a name here changes no visible word.
const QString CommonTextContainerView::SecondSubtitleLineName = QStringLiteral("Uninstall any application completely.");
const QString CommonTextContainerView::FirstSubtitleLineName = QStringLiteral("Select application. Review service files.");
const QString CommonTextContainerView::TitleLineName = QStringLiteral("Uninstall applications");

namespace {
// The lines slide between fixed heights: the title from −6 by 40, the subtitle lines (with a
// further +2) from 50 to 80 and from 80 to 102 below that start.
constexpr double TitleShift = -6;
constexpr double SubtitleShift = 2;
} // namespace

CommonTextContainerView::CommonTextContainerView(QWidget *parent)
    : BaseEmptyTabAnimationViewImp(QSize(588, 592), parent)
    , m_titleText(CommonLocalizable::applicationsTitle())
    , m_subtitleText(CommonLocalizable::applicationsSubtitle())
{
}

const Timeline &CommonTextContainerView::timeline()
{
    // Built on the first call from the name constants above, which must be initialised by then.
    // With both shifts the first subtitle line runs from −6 + 50 + 2 = 46 to −6 + 80 + 2 = 76. It
    // starts at 0.576797 and lasts 0.5, so it ends at 1.076797, just as the second line starts.
    static const Timeline rows = [] {
        const QString second = SecondSubtitleLineName;
        const QString first = FirstSubtitleLineName;
        const QString title = TitleLineName;
        const double t = TitleShift;
        const double s = SubtitleShift;
        return Timeline{
            {second, QStringLiteral("fontSizeAnimation"), QStringLiteral("fontSize"), 30, 16, 1.076797, 0.5},
            {second, QStringLiteral("opacityAnimation12"), QStringLiteral("opacity"), 0, 1, 1.076797, 0.44},
            {second, QStringLiteral("positionYAnimation42"), QStringLiteral("position.y"), t + 80 + s, t + 102 + s,
             1.076797, 0.5},
            {first, QStringLiteral("fontSizeAnimation1"), QStringLiteral("fontSize"), 27, 16, 0.576797, 0.5},
            {first, QStringLiteral("opacityAnimation13"), QStringLiteral("opacity"), 0, 1, 0.575, 0.44},
            {first, QStringLiteral("positionYAnimation43"), QStringLiteral("position.y"), t + 50 + s, t + 80 + s,
             0.576797, 0.5},
            {title, QStringLiteral("fontSizeAnimation2"), QStringLiteral("fontSize"), 52, 28, 0.09846, 0.4},
            {title, QStringLiteral("opacityAnimation14"), QStringLiteral("opacity"), 0, 1, 0.09846, 0.34},
            {title, QStringLiteral("positionYAnimation44"), QStringLiteral("position.y"), t, t + 40, 0.0959, 0.4},
        };
    }();
    return rows;
}

platform::LayerPtr CommonTextContainerView::makeLine(const QString &name, double height, const QPointF &position,
                                                     bool border, const QString &text, double fontSize,
                                                     const QFont &font, DynamicColor PaletteAnimationConfig::*colour)
{
    // 2988 wide from x −1200: the text, laid out from the layer's own x 0, is centred at own x
    // 1494, which lands on the container's middle.
    return makeTextLayer(name, QRectF(-1200, 0, 2988, height), position, QPointF(0, 0),
                         {text, font, fontSize, colour, border, Qt::AlignHCenter | Qt::AlignTop});
}

void CommonTextContainerView::setupScene(double timeOffset)
{
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    // Each set-up pushes three appliers, so without this a second set-up would keep the old three
    // in the group beside the new ones.
    m_appliers.clear();
    setLayer();
    const platform::LayerPtr &host = layer();

    const QFont subtitleSecondFont = sceneFont(QStringLiteral("SFProText-Medium"), 25, SystemFontWeight::Medium);
    const QFont subtitleFirstFont = sceneFont(QStringLiteral("SFProText-Medium"), 30, SystemFontWeight::Medium);
    const QFont titleFont = sceneFont(QStringLiteral("SFProText-Bold"), 70, SystemFontWeight::Bold);

    struct Line
    {
        QString name;
        double height;
        QPointF position;
        bool border;
        QString text;
        double fontSize;
        QFont font;
        DynamicColor PaletteAnimationConfig::*colour;
    };
    // With the anchor at (0, 0), a layer's left edge, own x −1200, sits at its position. For −2400
    // the text centre at own x 1494 lands at −2400 + 1200 + 1494 = 294, half of the width of 588.
    // The second subtitle line, at −2402, is centred two points further left.
    const Line lines[] = {
        {SecondSubtitleLineName, 60, QPointF(-2402, 111), true, lineOfText(1, m_subtitleText), 25,
         subtitleSecondFont, &PaletteAnimationConfig::foregroundColor},
        {FirstSubtitleLineName, 50, QPointF(-2400, 76), false, lineOfText(0, m_subtitleText), 30, subtitleFirstFont,
         &PaletteAnimationConfig::foregroundColor1},
        {TitleLineName, 50, QPointF(-2400, 38), true, m_titleText, 70, titleFont,
         &PaletteAnimationConfig::foregroundColor2},
    };
    for (const Line &line : lines) {
        auto layer = makeLine(line.name, line.height, line.position, line.border, line.text, line.fontSize,
                              line.font, line.colour);
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        m_appliers.middleAppliersWithRepetition.push_back(applier);
        feedTimeline(*applier, timeline(), line.name, speedK(), *host);
        host->addSublayer(layer);
    }

    // Started after every line is fed and with a single reading of the clock, so the delays
    // between the lines hold.
    m_appliers.start(timeOffset, currentLayerTime());
}

} // namespace purgo::animations
