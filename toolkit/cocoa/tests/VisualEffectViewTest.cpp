#include "platform/animation/Animation.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/VisualEffectView.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <limits>

using namespace purgo;
using namespace purgo::platform;

TEST(VisualEffectViewTest, AnOpaqueBackdropHidesWhatIsBehindItAndStopsTheFramesOfAPictureThere)
{
    // A window whose content has a background of its own, with a pulsing picture in it.
    QWidget window;
    window.resize(120, 80);
    auto *content = new QWidget(&window);
    content->setGeometry(0, 0, 120, 80);
    content->setAutoFillBackground(true);
    auto *picture = new LayerHostView(content);
    picture->setGeometry(10, 10, 60, 60);
    auto dot = Layer::create();
    dot->setFrame(QRectF(5, 5, 20, 20));
    dot->setBackgroundColor(Qt::black);
    picture->rootLayer()->addSublayer(dot);
    auto pulse = BasicAnimation::create(QStringLiteral("opacity"));
    pulse->setFromValue(0.2);
    pulse->setToValue(1.0);
    pulse->setDuration(0.2);
    pulse->setRepeatCount(std::numeric_limits<double>::infinity());
    dot->addAnimation(pulse, QStringLiteral("pulse"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(picture->isTicking());

    // The blur over all of it (as behind a sheet): its backdrop has no see-through pixel.
    auto *blur = new VisualEffectView(content);
    blur->setGeometry(0, 0, 120, 80);
    blur->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, 2000));
    EXPECT_TRUE(blur->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picture->isTicking(); }, 1000));
    EXPECT_FALSE(picture->isWaiting());

    // The blur goes: the picture moves again.
    delete blur;
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->isTicking(); }, 1000));
}

TEST(VisualEffectViewTest, ABackdropWithSeeThroughPixelsLeavesWhatIsBehindItPainted)
{
    // Content that paints no background (as in a see-through window): the grab behind the blur
    // keeps its clear pixels.
    QWidget window;
    window.resize(120, 80);
    auto *content = new QWidget(&window);
    content->setGeometry(0, 0, 120, 80);
    content->setAttribute(Qt::WA_NoSystemBackground);
    auto *blur = new VisualEffectView(content);
    blur->setGeometry(0, 0, 120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blur->backdrop().isNull(); }, 2000));
    EXPECT_TRUE(blur->backdrop().hasAlphaChannel());
    EXPECT_FALSE(blur->testAttribute(Qt::WA_OpaquePaintEvent));
}
