// The keyboard's focus ring: where it shows, what it follows, and when it goes.
#include "toolkit/ui-kit/controls/FocusRing.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ring->geometry(), field->rect());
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

} // namespace
} // namespace purgo
