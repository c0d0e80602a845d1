/*
 * Checks the title and the two subtitle lines of the text container: their layers, colours and
 * fonts, how they animate in, and where they end up when rendered. Each test sets the texts first
 * where it needs them, then calls setupScene, which builds the line layers, and finds these by
 * index or by name. The argument of setupScene decides whether the lines animate in (0) or stand
 * in their final state from the start (6). The clock is not moved, since the values are computed
 * for the time passed in.
 */
#include "toolkit/animations/CommonTextContainerView.h"

#include "toolkit/animations/tests/SceneTestSupport.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class TextContainerTest : public purgo::test::SceneClockTest
{
protected:
    // A missing line is recorded as a failure, and a fresh layer is returned so that callers can
    // read from the result without a null check.
    platform::LayerPtr line(const CommonTextContainerView &view, const QString &name)
    {
        for (const auto &layer : view.layer()->sublayers()) {
            if (layer->name() == name)
                return layer;
        }
        ADD_FAILURE() << "no line " << name.toStdString();
        return platform::Layer::create();
    }
};

struct LineState
{
    QString name;
    double fontSize;
    double y;
    double opacity;
};

} // namespace

TEST_F(TextContainerTest, ThreeLinesInOrderWithTheirTextsAndSizes)
{
    CommonTextContainerView view;
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
    view.setTitleText(QStringLiteral("Remaining files"));
    // The line break splits the subtitle: the part before it goes to the first line and the part
    // after it to the second.
    view.setSubtitleText(QStringLiteral("Unneeded service files left\nafter deleted applications"));
    view.setupScene(0);

    // The layers are in reverse reading order: second subtitle line, first subtitle line, title.
    // The indexes below depend on it.
    const auto &lines = view.layer()->sublayers();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]->name(), CommonTextContainerView::SecondSubtitleLineName);
    EXPECT_EQ(lines[1]->name(), CommonTextContainerView::FirstSubtitleLineName);
    EXPECT_EQ(lines[2]->name(), CommonTextContainerView::TitleLineName);
    EXPECT_EQ(lines[0]->value(QStringLiteral("string")).toString(), QStringLiteral("after deleted applications"));
    EXPECT_EQ(lines[1]->value(QStringLiteral("string")).toString(), QStringLiteral("Unneeded service files left"));
    EXPECT_EQ(lines[2]->value(QStringLiteral("string")).toString(), QStringLiteral("Remaining files"));
    // The bounds reach 1200 beyond the 588 wide view on both sides: 588 + 2 · 1200 = 2988. Their
    // middle, −1200 + 1494 = 294, is also the middle of the view.
    EXPECT_EQ(lines[0]->bounds(), QRectF(-1200, 0, 2988, 60));
    EXPECT_EQ(lines[1]->bounds(), QRectF(-1200, 0, 2988, 50));
    EXPECT_EQ(lines[2]->position(), QPointF(-2400, 38));
    EXPECT_EQ(lines[0]->value(QStringLiteral("borderWidth")).toDouble(), 1);
    EXPECT_EQ(lines[1]->value(QStringLiteral("borderWidth")).toDouble(), 0);
    for (const auto &layer : lines)
        EXPECT_EQ(layer->opacity(), 0) << layer->name().toStdString();
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 3u);
    EXPECT_TRUE(view.appliers().titlesInstantAnimationAppliers.empty());
    EXPECT_TRUE(view.appliers().bottomAppliersWithRepetition.empty());

    // Colours come from the config: title, first and second line.
    const PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    // The light variants are compared, so this test counts on a light appearance.
    EXPECT_EQ(lines[2]->value(QStringLiteral("foregroundColor")).value<QColor>(), config.foregroundColor2.light());
    EXPECT_EQ(lines[1]->value(QStringLiteral("foregroundColor")).value<QColor>(), config.foregroundColor1.light());
    EXPECT_EQ(lines[0]->value(QStringLiteral("foregroundColor")).value<QColor>(), config.foregroundColor.light());

    // Rebuilding replaces the lines and their appliers instead of adding to them.
    view.setupScene(0);
    // Three and not six: the second build drops the appliers of the first.
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 3u);
    EXPECT_EQ(view.layer()->sublayers().size(), 3);
}

TEST_F(TextContainerTest, TimelineAtFirstShowing)
{
    CommonTextContainerView view;
    view.setupScene(0);
    const auto title = line(view, CommonTextContainerView::TitleLineName);
    const auto first = line(view, CommonTextContainerView::FirstSubtitleLineName);
    const auto second = line(view, CommonTextContainerView::SecondSubtitleLineName);
    const struct
    {
        double t;
        platform::LayerPtr layer;
        double fontSize;
        double y;
        double opacity;
    } rows[] = {
        {0.05, title, 70, 38, 0},   // before its animations: as built, invisible
        {0.5, title, 28, 34, 1},
        {0.5, first, 30, 76, 0},
        {1.1, first, 16, 76, 1},
        {1.0, second, 25, 111, 0},
        {1.6, second, 16, 98, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.layer->name().toStdString() + " at " + std::to_string(row.t));
        EXPECT_NEAR(shown(row.layer, QStringLiteral("fontSize"), Start + row.t), row.fontSize, 1e-6);
        EXPECT_NEAR(shown(row.layer, QStringLiteral("position.y"), Start + row.t), row.y, 1e-6);
        EXPECT_NEAR(shown(row.layer, QStringLiteral("opacity"), Start + row.t), row.opacity, 1e-6);
    }
    // Half-way through its slide the title is between −6 and 34.
    const double mid = shown(title, QStringLiteral("position.y"), Start + 0.0959 + 0.2);
    EXPECT_GT(mid, -6);
    EXPECT_LT(mid, 34);
}

TEST_F(TextContainerTest, ALaterShowingStartsSettled)
{
    CommonTextContainerView view;
    view.setSpeedK(5.0 / 7.0);
    // With 6 the values at Start itself are already those that a first showing reaches by 1.6, and
    // the slower or faster speed makes no difference to them.
    view.setupScene(6);
    const struct
    {
        QString name;
        double fontSize;
        double y;
    } rows[] = {
        {CommonTextContainerView::TitleLineName, 28, 34},
        {CommonTextContainerView::FirstSubtitleLineName, 16, 76},
        {CommonTextContainerView::SecondSubtitleLineName, 16, 98},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const auto layer = line(view, row.name);
        EXPECT_NEAR(shown(layer, QStringLiteral("fontSize"), Start), row.fontSize, 1e-9);
        EXPECT_NEAR(shown(layer, QStringLiteral("position.y"), Start), row.y, 1e-9);
        EXPECT_NEAR(shown(layer, QStringLiteral("opacity"), Start), 1, 1e-9);
    }
}

// All line layers exist whatever the subtitle holds: line() would report a failure if an unused
// one were left out, so an absent part has to show up as an empty string.
TEST_F(TextContainerTest, SubtitlesWithoutASecondLine)
{
    const struct
    {
        const char *name;
        QString subtitle;
        QString first;
        QString second;
    } rows[] = {
        {"empty", QString(), QString(), QString()},
        {"one line", QStringLiteral("Only one"), QStringLiteral("Only one"), QString()},
        {"two lines", QStringLiteral("a\nb"), QStringLiteral("a"), QStringLiteral("b")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CommonTextContainerView view;
        view.setSubtitleText(row.subtitle);
        view.setupScene(0);
        EXPECT_EQ(line(view, CommonTextContainerView::FirstSubtitleLineName)->value(QStringLiteral("string")).toString(),
                  row.first);
        EXPECT_EQ(line(view, CommonTextContainerView::SecondSubtitleLineName)->value(QStringLiteral("string")).toString(),
                  row.second);
    }
}

TEST_F(TextContainerTest, TheDesignFontsFallBackToTheSystemFont)
{
    // Where the design font is installed there is no fallback to look at, so the test is skipped
    // there.
    if (QFontDatabase::families().contains(QStringLiteral("SF Pro Text")))
        GTEST_SKIP() << "the design font is installed here";
    CommonTextContainerView view;
    view.setupScene(0);
    const QFont title = line(view, CommonTextContainerView::TitleLineName)->font();
    EXPECT_EQ(title.weight(), QFont::Bold);
    // The font carries the size the title starts from, 70; the settled 28 comes from the
    // animation.
    EXPECT_EQ(title.pixelSize(), 70);
    const QFont subtitle = line(view, CommonTextContainerView::FirstSubtitleLineName)->font();
    EXPECT_EQ(subtitle.weight(), QFont::Medium);
    EXPECT_EQ(subtitle.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

TEST_F(TextContainerTest, TheLinesAreCentredOnTheContainer)
{
    CommonTextContainerView view;
    view.setTitleText(QStringLiteral("MMMMMM"));
    view.setSubtitleText(QStringLiteral("WWWW\nWWWW"));
    // The settled state is needed here, because the frame is rendered at Start, when a first
    // showing would still be invisible.
    view.setupScene(6);
    const QImage frame = view.layerHost()->renderAt(Start);
    frame.save(test::artefactsDir() + QStringLiteral("/text-container.png"));
    // Horizontal extent of the ink in the rows of each line.
    const auto centreOfInk = [&](int top, int bottom) {
        int left = frame.width();
        int right = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.pixelColor(x, y).alpha() > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right < 0 ? -1.0 : (left + right) / 2.0;
    };
    // Each band begins at the settled y of its line, 34, 76 and 98, and the bands do not overlap,
    // so one line's ink cannot count for another.
    EXPECT_NEAR(centreOfInk(34, 70), 294, 3);  // title
    EXPECT_NEAR(centreOfInk(76, 96), 294, 3);  // first subtitle line
    EXPECT_NEAR(centreOfInk(98, 118), 292, 3); // second subtitle line
}
