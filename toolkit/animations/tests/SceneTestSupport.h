#pragma once

// Shared set-up of the scene tests: the program's resource bundle is the one the build copied
// into Purgo.app, the layer clock is a manual one, and trees are played forward frame by frame
// so that repeating animations add their next runs as they would on screen.

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <initializer_list>
#include <memory>

namespace purgo::test {

/// The folder where tests leave images to look at ("build/artefacts").
QString artefactsDir();

/// Installs a manual media clock at `start` (and a manual dispatch clock) for the test's
/// length.
class SceneClockTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Moves the media clock to `mediaTime`, advancing `root` every sixtieth of a second on the
    /// way, so that animation chains continue as on screen.
    void playTo(const platform::LayerPtr &root, double mediaTime) { playTo({root}, mediaTime); }
    void playTo(std::initializer_list<platform::LayerPtr> roots, double mediaTime);
    /// Moves the dispatch clock by `ms` and runs what fell due on the main queue.
    void runMainQueueFor(qint64 ms);

    static constexpr double Start = 1000.0;
    std::shared_ptr<platform::ManualMediaClock> media;
    std::shared_ptr<platform::ManualClock> dispatch;
};

/// The value `keyPath` of `layer` as a number at media time `t`.
double shown(const platform::LayerPtr &layer, const QString &keyPath, double t);

/// The sublayer of `parent` called `name` (the first one); a failure and a new layer if none.
platform::LayerPtr childNamed(const platform::LayerPtr &parent, const QString &name);

/// `roots` painted one over the other at media time `t` into a 588 × 592 frame of `background`
/// (top-left origin), saved as `name` in the artefacts folder.
QImage saveFrame(std::initializer_list<platform::LayerPtr> roots, double t, const QString &name,
                 const QColor &background = QColor(0xF5, 0xF7, 0xFA));

} // namespace purgo::test
