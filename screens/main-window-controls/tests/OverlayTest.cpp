// The dimming overlay: hole geometry, keys, the sheet refusal, the close notification and the
// picture with two holes.
#include "screens/main-window-controls/Overlay.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class RecordingOverlayDelegate final : public OverlayVCDelegate
{
public:
    void overlayVCWillBeShown(OverlayVC &) override { events.append(QStringLiteral("shown")); }
    void overlayVCWasClosed(OverlayVC &) override { events.append(QStringLiteral("closed")); }
    QStringList events;
};

// holeRect grows the rectangle by 6 on each side and then cuts it to the view less a margin of 5.
TEST(OverlayGeometryTest, HolesGrowAndStayInsideTheView)
{
    const QSizeF view(400, 300);
    struct Row
    {
        const char *what;
        QRectF rect;
        QRectF hole;
    };
    // For the left edge, {0, 100, 50, 20} grows to {-6, 94, 62, 32}, which ends at x = 56; cut at
    // x = 5 it is 51 wide. A rectangle wholly outside ends with a width or height of 0, never a
    // negative one: on the right, 494 lies beyond the limit of 395, so x stays and the width
    // becomes 0.
    const Row rows[] = {
        {"well inside", {100, 100, 50, 20}, {94, 94, 62, 32}},
        {"at the left edge", {0, 100, 50, 20}, {5, 94, 51, 32}},
        {"at the bottom edge", {100, 2, 50, 20}, {94, 5, 62, 23}},
        {"at the top edge", {100, 280, 50, 20}, {94, 274, 62, 300 - 5 - 274}},
        {"at the right edge", {360, 100, 40, 20}, {354, 94, 400 - 5 - 354, 32}},
        {"in a corner", {0, 0, 400, 300}, {5, 5, 390, 290}},
        {"outside on the right", {500, 100, 40, 20}, {494, 94, 0, 32}},
        {"outside below", {100, -100, 40, 20}, {94, 5, 52, 0}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OverlayView::holeRect(row.rect, view), row.hole) << row.what;
    EXPECT_EQ(OverlayView::safeRectWithRect({-10, -10, 5, 5}, QSizeF(0, 0), 5), QRectF(-10, -10, 5, 5))
        << "a view of no size leaves the rectangle alone";
    EXPECT_EQ(OverlayView::getBiggerRectFrom({10, 20, 30, 40}, 6), QRectF(4, 14, 42, 52));
    // Flipping keeps x and the size: y = 300 − 20 − 40 = 240.
    EXPECT_EQ(OverlayView::flipped({10, 20, 30, 40}, 300), QRectF(10, 240, 30, 40));
}

TEST(OverlayGeometryTest, ClosingKeys)
{
    const QString right{QChar(OverlayView::rightArrowCharacter)};
    struct Row
    {
        QString characters;
        bool repeat;
        bool closes;
    };
    // A key closes only when its text is exactly one of four characters: Return, Escape (27),
    // Space or the right arrow. A doubled character or an empty text does not count, and a key
    // held down does not either, so the repeats of a long press cannot close an overlay.
    const Row rows[] = {{QStringLiteral("\r"), false, true},     {QString(QChar(27)), false, true},
                        {QStringLiteral(" "), false, true},      {right, false, true},
                        {QStringLiteral("\r"), true, false},     {QStringLiteral(" "), true, false},
                        {QStringLiteral("a"), false, false},     {QStringLiteral("  "), false, false},
                        {QStringLiteral("\r\r"), false, false},  {QString(), false, false}};
    for (const Row &row : rows)
        EXPECT_EQ(OverlayView::isClosingKey(row.characters, row.repeat), row.closes)
            << row.characters.toStdString() << " repeat " << row.repeat;

    // The event carries no text, so characters() has to derive the arrow's character from the key
    // code.
    const QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(OverlayView::characters(arrow), right);
    const QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(OverlayView::isClosingKey(OverlayView::characters(left), false));
}

class OverlayTest : public ::testing::Test
{
protected:
    // Lets events that a test left pending be handled before the next test starts.
    void TearDown() override { test::spin(1); }
};

TEST_F(OverlayTest, ShowKeysAndClosingEverywhere)
{
    QWidget first;
    first.resize(400, 300);
    QWidget second;
    second.resize(300, 200);
    first.show();
    second.show();

    RecordingOverlayDelegate delegate;
    OverlayVC a;
    OverlayVC b;
    a.setDelegate(&delegate);
    a.showOverlayOnView(&first, false);
    b.showOverlayOnView(&second, true);
    EXPECT_TRUE(a.isVisibleForUser());
    EXPECT_EQ(a.view()->parentWidget(), &first);
    EXPECT_EQ(a.view()->geometry(), first.rect());
    // Gives a late notification time to arrive; without the wait, the empty list would prove
    // little.
    test::spin(20);
    EXPECT_TRUE(delegate.events.isEmpty()) << "no fade, no will-be-shown";

    // Keys: a repeat and a letter do nothing, Space closes.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    // sendEvent delivers straight to the view and returns when it is handled, so neither keyboard
    // focus nor a running loop is needed.
    QApplication::sendEvent(a.view(), &repeat);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(a.view(), &letter);
    EXPECT_TRUE(a.isVisibleForUser());
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(a.view(), &space);
    EXPECT_FALSE(a.isVisibleForUser());
    EXPECT_EQ(a.view()->parentWidget(), nullptr);
    // The whole list is compared: an overlay shown without a fade reports its closing but never
    // reported being shown.
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("closed")});

    // The notification closes the overlays of both windows.
    a.showOverlayOnView(&first, true);
    // With a fade the delegate hears "shown" only later, from the event loop. The list still ends
    // with "closed" from the first round, so the last entry is what to wait for.
    test::spinUntil([&] { return !delegate.events.isEmpty() && delegate.events.last() == QStringLiteral("shown"); });
    EXPECT_EQ(delegate.events.last(), QStringLiteral("shown"));
    first.resize(500, 350);
    EXPECT_EQ(a.view()->size(), QSize(500, 350)) << "follows its view";
    // One call reaches every open overlay; b closes too, although it has no delegate and sits in
    // another window.
    OverlayVC::postCloseOverlayNotification();
    EXPECT_FALSE(a.isVisibleForUser());
    EXPECT_FALSE(b.isVisibleForUser());
    EXPECT_EQ(b.view()->parentWidget(), nullptr);
    EXPECT_EQ(delegate.events.last(), QStringLiteral("closed"));

    // Keys go to the base class when the view does not handle them.
    a.showOverlayOnView(&first, false);
    a.view()->setShouldKeyEventsBeHandled(false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(a.view(), &escape);
    EXPECT_TRUE(a.isVisibleForUser());
    a.view()->setShouldKeyEventsBeHandled(true);
    // The same Escape event is sent twice, so the view's setting alone makes the difference
    // between staying open and closing.
    QApplication::sendEvent(a.view(), &escape);
    EXPECT_FALSE(a.isVisibleForUser());
}

TEST_F(OverlayTest, NoOverlayOverASheet)
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    window->show();
    QWidget sheet;
    sheet.resize(200, 100);
    tq_beginSheet(window.get(), &sheet);
    test::spin(10);
    // Makes sure the sheet is really up, since the refusal below would otherwise be tested against
    // nothing.
    ASSERT_TRUE(tq_hasAnySheet(window.get()));
    OverlayVC overlay;
    overlay.showOverlayOnView(window.get(), false);
    EXPECT_FALSE(overlay.isVisibleForUser());
    EXPECT_EQ(overlay.view()->parentWidget(), nullptr);
    tq_endSheet(&sheet);
    test::spin(10);
    // The refused request was not kept for later: once the sheet has ended, the overlay has to be
    // asked for again.
    overlay.showOverlayOnView(window.get(), false);
    EXPECT_TRUE(overlay.isVisibleForUser());
    overlay.removeOverlayViewFromSuperview();
}

/// An overlay that keeps two holes: one around a button, one around a label at the window's edge.
class TwoHoleOverlay final : public OverlayVC
{
public:
    // QPointer turns null when its widget is deleted, so the overlay never keeps a dangling
    // pointer to a control.
    QPointer<QWidget> button;
    QPointer<QWidget> edge;
    int resets = 0;

protected:
    void resetOverlayKeyFrames() override
    {
        ++resets;
        // The base class runs first and the two rectangles are then set anew from where the
        // controls stand now.
        OverlayVC::resetOverlayKeyFrames();
        setViewRect(button, QStringLiteral("button"));
        setViewRect(edge, QStringLiteral("edge"));
    }
};

TEST_F(OverlayTest, TwoHolesOnePictured)
{
    QWidget window;
    window.resize(420, 260);
    window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
    auto *button = new QPushButton(QStringLiteral("Remove"), &window);
    button->setGeometry(150, 110, 120, 32);
    auto *edge = new QLabel(QStringLiteral("Edge"), &window);
    edge->setGeometry(0, 0, 80, 24);
    window.show();

    TwoHoleOverlay overlay;
    overlay.button = button;
    overlay.edge = edge;
    overlay.showOverlayOnView(&window, false);
    EXPECT_EQ(overlay.resets, 1);
    // Bottom-up: the button's top-down y 110 becomes 260 − 110 − 32.
    EXPECT_EQ(overlay.view()->rectForKey(QStringLiteral("button")), QRectF(150, 118, 120, 32));
    // The label touches the top left corner: y = 260 − 0 − 24 = 236.
    EXPECT_EQ(overlay.view()->rectForKey(QStringLiteral("edge")), QRectF(0, 236, 80, 24));
    EXPECT_EQ(overlay.view()->rectForKey(QStringLiteral("none")), QRectF());
    overlay.setRect(QRectF(10, 10, 0, 20), QStringLiteral("empty"));
    // The stored rectangles are the controls' plain bounds; growing and cutting are not part of
    // them.
    EXPECT_EQ(overlay.view()->rectsToHighlight().size(), 2) << "an empty rectangle is not stored";

    // The overlay's own picture keeps its transparency, so alpha tells hole from dimming. The grab
    // of the window has both blended together, which is why brightness is compared there.
    const QImage picture = overlay.view()->grab().toImage();
    QImage composed = window.grab().toImage();
    test::grabToArtefacts(&window, QStringLiteral("overlay_two_holes"));
    // The centre of a hole shows the content; elsewhere the dimming covers it; the edge hole
    // stops 5 points from the window's border.
    EXPECT_EQ(qAlpha(picture.pixel(210, 126)), 0);
    EXPECT_GT(qAlpha(picture.pixel(330, 200)), 100);
    EXPECT_EQ(qAlpha(picture.pixel(40, 12)), 0);
    // The label's rectangle grows to x from −6 to 86 and is cut at 5, so a pixel at x = 2 is still
    // dimmed while x = 40 is clear.
    EXPECT_GT(qAlpha(picture.pixel(2, 12)), 100);
    EXPECT_GT(qGray(composed.pixel(270, 150)), qGray(composed.pixel(330, 200))) << "the hole is lighter than the dim";

    window.resize(500, 300);
    // Bottom-up positions depend on the height, so they go stale with every resize: at a height of
    // 300 the button's y is 300 − 110 − 32 = 158, no longer 118.
    EXPECT_EQ(overlay.resets, 2) << "a resize of its window recomputes the holes";
    overlay.removeOverlayViewFromSuperview();
}

} // namespace
} // namespace purgo
