#include "toolkit/ui-kit/controls/FocusRing.h"

#include "toolkit/ui-kit/style/FigmaColor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

namespace purgo {

namespace {

constexpr double kLineWidth = 2.0;
constexpr double kInnerWidth = 1.5;
constexpr double kRadius = 4.0;

/// The ring itself: a child of its host covering the host, transparent for the pointer.
class RingView final : public QWidget
{
public:
    explicit RingView(QWidget *host) : QWidget(host)
    {
        setObjectName(FocusRing::RingName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        host->installEventFilter(this);
        follow();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Two lines: the accent colour outside, white inside. On any ground one of them stands
        // out (the accent on light and dark grounds, white on a ground of the accent's own hue,
        // as the left menu has).
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const double outer = kLineWidth / 2.0;
        painter.setPen(QPen(color(FigmaColor::link_state).resolved(), kLineWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(outer, outer, -outer, -outer), kRadius, kRadius);
        const double inner = kLineWidth + kInnerWidth / 2.0;
        painter.setPen(QPen(QColor(255, 255, 255, 230), kInnerWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), kRadius - 1.0, kRadius - 1.0);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent()) {
            // Above every other child of the host, and its size.
            if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
                QTimer::singleShot(0, this, [this] { follow(); });
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void follow()
    {
        if (auto *host = parentWidget()) {
            setGeometry(host->rect());
            raise();
        }
    }
};

/// The application's watcher: the ring goes with the keyboard.
class Watcher final : public QObject
{
public:
    explicit Watcher(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &Watcher::focusChanged);
        focusChanged(nullptr, QApplication::focusWidget());
    }

private:
    void focusChanged(QWidget *, QWidget *now)
    {
        QWidget *host = now && FocusRing::ringsWhenFocused(now) ? FocusRing::ringHost(now) : nullptr;
        if (host == m_host)
            return;
        if (m_ring)
            m_ring->hide();
        m_host = host;
        m_ring = nullptr;
        if (!host)
            return;
        auto *ring = host->findChild<RingView *>(FocusRing::RingName, Qt::FindDirectChildrenOnly);
        if (!ring)
            ring = new RingView(host);
        ring->setGeometry(host->rect());
        ring->raise();
        ring->show();
        m_ring = ring;
    }

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_ring;
};

QPointer<Watcher> &watcher()
{
    static QPointer<Watcher> instance;
    return instance;
}

} // namespace

void FocusRing::startWithApplication()
{
    qAddPreRoutine([] { QTimer::singleShot(0, [] { start(); }); });
}

void FocusRing::start()
{
    if (watcher() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    watcher() = new Watcher(QCoreApplication::instance());
}

QWidget *FocusRing::ringHost(QWidget *focused)
{
    if (!focused)
        return nullptr;
    for (QWidget *widget = focused->parentWidget(); widget && !widget->isWindow(); widget = widget->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
        if (area && area->viewport() == widget)
            return area;
    }
    return focused;
}

QWidget *FocusRing::shownRingOf(const QWidget *host)
{
    if (!host)
        return nullptr;
    QWidget *ring = host->findChild<QWidget *>(RingName, Qt::FindDirectChildrenOnly);
    return ring && ring->isVisible() ? ring : nullptr;
}

bool FocusRing::ringsWhenFocused(const QWidget *widget)
{
    return widget && !widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus) && widget->objectName() != RingName;
}

} // namespace purgo
