// The keyboard's focus ring: where it shows, what it follows, when it goes, and that it stands out
// from the ground of its control.
#include "toolkit/ui-kit/controls/FocusRing.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/cocoa/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

namespace purgo {
namespace {

TEST(FocusRingTest, TheControlWithTheKeyboardShowsItsRingAndOnlyIt)
{
    FocusRing::start();
    QWidget window;
    window.resize(400, 300);
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 24);
    auto *area = new QScrollArea(&window);
    area->setGeometry(10, 50, 300, 200);
    auto *list = new QWidget;
    list->resize(280, 2000); // a long list: taller than what the area shows
    list->setFocusPolicy(Qt::StrongFocus);
    area->setWidget(list);
    auto *label = new QLabel(QStringLiteral("no keyboard"), &window); // Tab never reaches it
    label->setGeometry(220, 10, 100, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget *ring = FocusRing::shownRingOf(field);
    ASSERT_TRUE(ring) << "the field with the keyboard shows no ring";
    // Around the field, clear of its text: beside it, above it.
    EXPECT_EQ(ring->parentWidget(), &window);
    EXPECT_EQ(ring->geometry(), field->geometry().adjusted(-4, -4, 4, 4));
    EXPECT_GT(window.children().indexOf(ring), window.children().indexOf(field));
    field->move(20, 12);
    QTest::qWait(20);
    EXPECT_EQ(ring->geometry(), field->geometry().adjusted(-4, -4, 4, 4)) << "it follows the field";
    // A field that fills its pane has the ring within it, where the pane shows it.
    auto *pane = new QWidget(&window);
    pane->setGeometry(10, 260, 200, 30);
    auto *filling = new QLineEdit(pane);
    filling->setGeometry(0, 0, 200, 30);
    pane->show();
    filling->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ring = FocusRing::shownRingOf(filling);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->parentWidget(), filling);
    EXPECT_EQ(ring->geometry(), filling->rect());
    EXPECT_FALSE(FocusRing::shownRingOf(field));
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A list in a scroll area: the ring is the area's visible frame, not the list's whole height.
    list->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FocusRing::shownRingOf(field)) << "the ring stays on the field the keyboard left";
    EXPECT_EQ(FocusRing::ringHost(list), area);
    ring = FocusRing::shownRingOf(area);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->geometry(), area->rect());
    // Above what the area holds, and its size after a resize.
    area->resize(340, 220);
    QTest::qWait(20);
    EXPECT_EQ(ring->geometry(), area->rect());
    // Stacked above the viewport (children come bottom first).
    EXPECT_GT(area->children().indexOf(ring), area->children().indexOf(area->viewport())) << "the ring lies beneath the list";

    EXPECT_FALSE(FocusRing::ringsWhenFocused(label));
    EXPECT_FALSE(FocusRing::ringsWhenFocused(&window));

    // The keyboard leaves the window: no ring.
    list->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(FocusRing::shownRingOf(area));
    EXPECT_FALSE(FocusRing::shownRingOf(field));
}

TEST(FocusRingTest, TheRingStandsOutFromEveryGroundAControlHas)
{
    // Light and dark grounds, and the left menu's, which has the accent's own hue: the ring's
    // lines reach 3:1 against each.
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const auto ratio = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    QFile assets(QStringLiteral(PURGO_COLOR_ASSETS));
    ASSERT_TRUE(assets.open(QIODevice::ReadOnly));
    ColorCatalog::setShared(ColorCatalog::fromJson(assets.readAll()));
    FocusRing::start();
    const std::pair<Appearance, QColor> grounds[] = {{Appearance::Light, QColor(0xf5f9fc)}, {Appearance::Light, QColor(0x2060c0)},
                                                     {Appearance::Dark, QColor(0x1b1f23)}, {Appearance::Dark, QColor(0x2060c0)}};
    for (const auto &[appearance, ground] : grounds) {
        SCOPED_TRACE(ground.name().toStdString());
        AppAppearance::setCurrent(appearance);
        QWidget window;
        window.resize(200, 120);
        auto *control = new QLineEdit(&window);
        control->setFrame(false);
        control->setGeometry(20, 20, 160, 80);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, ground);
        control->setPalette(palette);
        // The pane the control stands on has the same ground: the ring lies on it, around the
        // control.
        QPalette pane = window.palette();
        pane.setColor(QPalette::Window, ground);
        window.setPalette(pane);
        window.setAutoFillBackground(true);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        ASSERT_TRUE(FocusRing::shownRingOf(control));
        const QImage picture = window.grab().toImage();
        double best = 1.0;
        for (int y = 14; y < 22; ++y)
            best = std::max(best, ratio(picture.pixelColor(100, y), ground));
        EXPECT_GE(best, 3.0) << "the ring does not stand out at the top of the control";
    }
    AppAppearance::setCurrent(std::nullopt);
    ColorCatalog::setShared(nullptr);
}

} // namespace
} // namespace purgo
