#pragma once

// Shared set-up of the removal-animation tests: the bundle with our images, a fresh settings
// home, manual clocks for main-queue delays and layer time, and saving pictures.

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo::test {

/// One row of a layer timeline: the animation under `key` of a layer, with its times as the
/// design gives them (an offset from the start and a duration, both at speed 1).
struct TimelineRow
{
    const char *key;
    const char *keyPath;
    QVariant from; // invalid: starts from the layer's value
    QVariant to;
    double offset;
    double duration;
};

/// Checks the basic animation under `row.key`: key path, values, begin time `start` + `delay` +
/// offset / `speed`, duration / `speed`, and the common timing (ease in and out, kept forwards).
/// Returns whether the layer has it.
inline bool expectTimelineRow(const platform::Layer &layer, const TimelineRow &row, double start, double delay = 0.0,
                              double speed = 1.0)
{
    SCOPED_TRACE(layer.name().toStdString() + " " + row.key);
    const auto animation =
        std::dynamic_pointer_cast<platform::BasicAnimation>(layer.animationForKey(QString::fromLatin1(row.key)));
    EXPECT_NE(animation, nullptr);
    if (!animation)
        return false;
    EXPECT_EQ(animation->keyPath(), QString::fromLatin1(row.keyPath));
    EXPECT_EQ(animation->fromValue(), row.from);
    EXPECT_EQ(animation->toValue(), row.to);
    EXPECT_NEAR(animation->beginTime(), start + delay + row.offset / speed, 1e-9);
    EXPECT_NEAR(animation->duration(), row.duration / speed, 1e-9);
    EXPECT_EQ(animation->timingFunction(), platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut));
    EXPECT_EQ(animation->fillMode(), platform::FillMode::Forwards);
    EXPECT_FALSE(animation->isRemovedOnCompletion());
    return true;
}

class AnimationsFixture : public DefaultsFixture
{
protected:
    void SetUp() override
    {
        DefaultsFixture::SetUp();
        ShellDefaults::resetCachedValuesForTesting();
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        platform::Clock::setDefaultClock(clock);
        platform::setMediaClock(media);
    }
    void TearDown() override
    {
        clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::setMediaClock(nullptr);
        platform::Bundle::setMainBundlePath({});
        ShellDefaults::resetCachedValuesForTesting();
        DefaultsFixture::TearDown();
    }

    /// Moves the main-queue clock on by `ms` and lets the due tasks run.
    void advance(qint64 ms)
    {
        clock->advance(ms);
        processEvents();
    }

    /// Whether the picture shows something: it has pixels and more than one colour.
    [[nodiscard]] static bool showsSomething(const QImage &image)
    {
        if (image.isNull() || image.width() == 0 || image.height() == 0)
            return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != first)
                    return true;
            }
        }
        return false;
    }

    /// Saves the picture as build/artefacts/`name`.png; it must be written and not blank.
    static void savePicture(const QImage &image, const QString &name)
    {
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(showsSomething(image)) << name.toStdString() << ": the picture is blank";
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QFile::remove(path);
        EXPECT_TRUE(image.save(path) && QImage(path).size() == image.size()) << name.toStdString() << ": the picture is not written";
    }
    static void savePicture(QWidget *view, const QString &name) { savePicture(view->grab().toImage(), name); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::ManualMediaClock> media = std::make_shared<platform::ManualMediaClock>(100.0);
};

} // namespace purgo::test
