/*
 * Fades floating windows in and out and supplies their rounded background, their position and
 * their close button's pictures. Both fades run through one helper that starts from the window's
 * present opacity, so a fade-out begun halfway through a fade-in continues without a jump. Only
 * the opacity changes: after a fade-out the window is still shown, and hiding or closing it is
 * left to the callback or the caller.
 */
#include "screens/main-window-controls/FloatingWindows.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/animation/Animation.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo::internal {

namespace {

constexpr int FadeInMs = 300;
constexpr int FadeOutMs = 200;
constexpr int Offset = 35;

void fade(Window *window, double to, int ms, std::function<void()> done)
{
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(ms);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(to);
    // Qt emits `finished` only when the animation reaches its end; a fade stopped early, as when
    // another one starts on the same window, doesn't run its callback.
    QObject::connect(animation, &QPropertyAnimation::finished, window, [done = std::move(done)] {
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

RoundedFillView::RoundedFillView(DynamicColor fill, QWidget *parent) : View(parent), m_fill(std::move(fill)) {}

void RoundedFillView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8.0, 8.0);
    painter.fillPath(background, appropriateAppearance_cgColor(m_fill));
}

FloatingToolWindow::FloatingToolWindow(QWidget *parent) : Window({}, WindowStyleMask::borderless, parent)
{
    setWindowFlag(Qt::Tool, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void fadeIn(Window *window, std::function<void()> done)
{
    window->setOpaque(false);
    window->setHasShadow(true);
    window->setBackgroundColor(DynamicColor(QColor(255, 255, 255, 0)));
    // Zero before `show`, so the window doesn't flash at full strength ahead of the fade.
    window->setWindowOpacity(0.0);
    window->show();
    fade(window, 1.0, FadeInMs, std::move(done));
}

void fadeOut(Window *window, std::function<void()> done)
{
    fade(window, 0.0, FadeOutMs, std::move(done));
}

// P (500, 400) and a 300 x 200 window give (235, 165): right edge 535, bottom edge 365.
QPoint originAbovePoint(const QPoint &point, const QSize &windowSize)
{
    return {point.x() - windowSize.width() + Offset, point.y() - Offset - windowSize.height()};
}

void setCloseButtonImages(Button *button)
{
    button->setImage(namedImage(QStringLiteral("btn_close_search")));
    button->setAlternateImage(namedImage(QStringLiteral("btn_close_search_click")));
}

} // namespace purgo::internal
