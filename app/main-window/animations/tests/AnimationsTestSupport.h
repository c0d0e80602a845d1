#pragma once

// Shared set-up of the removal-animation tests: the bundle with our images, a fresh settings
// home, manual clocks for main-queue delays and layer time, and saving pictures.

#include "packages/cocoa/tests/CocoaTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/MediaTiming.h"
#include "preferences/ShellDefaults.h"
#include "promotion/core/tests/DefaultsFixture.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo::test {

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

    /// Saves the picture as build/artefacts/`name`.png.
    static void savePicture(const QImage &image, const QString &name)
    {
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    static void savePicture(QWidget *view, const QString &name) { savePicture(view->grab().toImage(), name); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::ManualMediaClock> media = std::make_shared<platform::ManualMediaClock>(100.0);
};

} // namespace purgo::test
