/*
 * Checks TimingFunction's cubic curves against a separate solver, reference(), and against fixed
 * midpoint values. The named curves must equal those built from their control points and agree
 * with the solver to 1e-7. Custom curves then cover rising output, inputs outside 0 to 1 and
 * outputs that leave that range.
 */
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <cmath>

using purgo::platform::TimingFunction;
using Name = TimingFunction::Name;

namespace {

// An independent reading of the curve: bisection on the curve parameter, to 1e-12.
double reference(double x1, double y1, double x2, double y2, double x)
{
    // One Bézier coordinate at parameter s, with the end points fixed at 0 and 1: the first term
    // drops out and the last is plain s³.
    const auto coord = [](double s, double a, double b) {
        const double u = 1.0 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Halving finds the right s only while x rises with s, which holds for x1 and x2 within 0 to
    // 1.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (coord(mid, x1, x2) < x ? lo : hi) = mid;
    }
    return coord((lo + hi) / 2, y1, y2);
}

struct NamedRow
{
    const char *name;
    Name function;
    double x1, y1, x2, y2;
};

} // namespace

TEST(TimingFunction, NamedCurvesFollowTheirControlPoints)
{
    const NamedRow rows[] = {
        {"linear", Name::Linear, 0, 0, 1, 1},
        {"ease-in", Name::EaseIn, 0.42, 0, 1, 1},
        {"ease-out", Name::EaseOut, 0, 0, 0.58, 1},
        {"ease-in-ease-out", Name::EaseInEaseOut, 0.42, 0, 0.58, 1},
        {"default", Name::Default, 0.25, 0.1, 0.25, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto f = TimingFunction::named(row.function);
        EXPECT_EQ(f, TimingFunction(row.x1, row.y1, row.x2, row.y2));
        for (double x : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0})
            EXPECT_NEAR(f.evaluate(x), reference(row.x1, row.y1, row.x2, row.y2, x), 1e-7) << "x = " << x;
    }
}

TEST(TimingFunction, KnownMidpoints)
{
    struct Row { const char *name; Name function; double atHalf; };
    // Ease-in and ease-out mirror each other, so their midpoints add up to 1: 0.3153568 +
    // 0.6846432.
    const Row rows[] = {
        {"linear", Name::Linear, 0.5},
        {"ease-in", Name::EaseIn, 0.3153568},
        {"ease-out", Name::EaseOut, 0.6846432},
        {"ease-in-ease-out", Name::EaseInEaseOut, 0.5},
        {"default", Name::Default, 0.8024034},
    };
    for (const auto &row : rows)
        EXPECT_NEAR(TimingFunction::named(row.function).evaluate(0.5), row.atHalf, 1e-5) << row.name;
}

TEST(TimingFunction, CustomCurveIsMonotonicAndClamped)
{
    const TimingFunction f(0.0, 0.4, 0.4, 0.75); // the control-point shift of the screens
    double previous = -1.0;
    for (int i = 0; i <= 100; ++i) {
        const double y = f.evaluate(i / 100.0);
        EXPECT_GE(y, previous);
        previous = y;
    }
    EXPECT_EQ(f.evaluate(-0.5), 0.0);
    EXPECT_EQ(f.evaluate(1.5), 1.0);
    EXPECT_NEAR(f.evaluate(0.3), reference(0.0, 0.4, 0.4, 0.75, 0.3), 1e-7);
    // Steep starts (x1 = 0) are where a plain Newton solve fails; check the far end too.
    EXPECT_NEAR(f.evaluate(0.999), reference(0.0, 0.4, 0.4, 0.75, 0.999), 1e-7);
}

TEST(TimingFunction, OvershootingCurveLeavesZeroToOne)
{
    // Only the y values lie outside 0 to 1, so x still has one solution; the output must not be
    // clamped for inputs inside the range.
    const TimingFunction f(0.3, -0.5, 0.7, 1.5);
    EXPECT_LT(f.evaluate(0.1), 0.0);
    EXPECT_GT(f.evaluate(0.9), 1.0);
    EXPECT_NEAR(f.evaluate(0.9), reference(0.3, -0.5, 0.7, 1.5, 0.9), 1e-7);
}
