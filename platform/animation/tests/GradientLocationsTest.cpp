/*
 * Checks that an animation of gradient locations blends two number lists entry by entry when their
 * lengths match, and switches between whole lists when they differ. It runs on a manual clock,
 * which the test replaces with the monotonic one at its end.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <limits>

using namespace purgo::platform;

namespace gradient_locations_test {

QList<double> numbers(const QVariant &value)
{
    QList<double> list;
    for (const QVariant &v : value.toList())
        list.append(v.toDouble());
    return list;
}

TEST(GradientLocations, EqualLengthNumberListsInterpolateElementByElement)
{
    // The animations set no begin time, so they run from the clock's 10, and the rows give offsets
    // from it.
    auto clock = std::make_shared<ManualMediaClock>(10.0);
    setMediaClock(clock);
    const LayerPtr layer = Layer::createGradient();
    layer->setLocations(QList<double>{0.0, 0.2, 0.4});
    auto sweep = BasicAnimation::create(QStringLiteral("locations"));
    sweep->setFromValue(QVariantList{-1.0, -0.5, 0.0});
    sweep->setToValue(QVariantList{1.0, 1.5, 2.0});
    sweep->setDuration(1.3);
    sweep->setRepeatCount(std::numeric_limits<double>::infinity());
    layer->addAnimation(sweep, QStringLiteral("shimmer"));

    struct Row
    {
        double t;
        QList<double> expected;
    };
    // 0.65 is half of the 1.3-second cycle. 1.625 is 0.325 into the second cycle, a quarter of the
    // way: −1 + 0.25 × 2 = −0.5.
    for (const Row &row : {Row{0.0, {-1.0, -0.5, 0.0}}, Row{0.65, {0.0, 0.5, 1.0}}, Row{1.625, {-0.5, 0.0, 0.5}},
                           Row{0.325, {-0.5, 0.0, 0.5}}}) {
        SCOPED_TRACE(row.t);
        const QList<double> shown = numbers(layer->presentedValue(QStringLiteral("locations"), 10.0 + row.t));
        // Stops before the loop would index past a shorter list.
        ASSERT_EQ(shown.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shown[i], row.expected[i], 1e-9);
    }

    // Lists of different lengths do not mix: the value switches.
    auto uneven = BasicAnimation::create(QStringLiteral("locations"));
    uneven->setFromValue(QVariantList{0.0, 1.0});
    uneven->setToValue(QVariantList{0.0, 0.5, 1.0});
    uneven->setDuration(1.0);
    layer->addAnimation(uneven, QStringLiteral("shimmer"));
    // At a fifth of the way the starting list, with its two entries, still shows whole.
    EXPECT_EQ(numbers(layer->presentedValue(QStringLiteral("locations"), 10.2)).size(), 2);
    setMediaClock(nullptr);
}

} // namespace gradient_locations_test
