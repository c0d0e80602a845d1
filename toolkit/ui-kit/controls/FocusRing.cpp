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
/// How far the ring of a control other than a list lies outside the control's edge: its lines
/// clear of what the control draws (a check box's box, the descenders of its title).
constexpr int kRingOutside = 4;

/// The ring itself, transparent for the pointer: a child of a list's scroll area covering the
/// area, else a sibling of its control just around it, stacked above it.
class RingView final : public QWidget
{
public:
    explicit RingView(QWidget *host)
        : QWidget(placedOutside(host) ? host->parentWidget() : host), m_host(host), m_outside(parentWidget() != host)
    {
        setObjectName(FocusRing::RingName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        host->installEventFilter(this);
        if (m_outside)
            connect(host, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

    [[nodiscard]] QWidget *host() const { return m_host; }

    /// Whether the ring of `host` lies around it rather than within it: where its parent shows
    /// the whole ring around it (a control that fills its parent, or stands at its edge, has
    /// the ring within it, where it is seen).
    static bool placedOutside(const QWidget *host)
    {
        return host && host->parentWidget() && !qobject_cast<const QAbstractScrollArea *>(host)
            && host->parentWidget()->rect().contains(host->geometry().adjusted(-kRingOutside, -kRingOutside, kRingOutside, kRingOutside));
    }

    void follow()
    {
        QWidget *host = m_host;
        if (!host)
            return;
        if (m_outside) {
            setGeometry(host->geometry().adjusted(-kRingOutside, -kRingOutside, kRingOutside, kRingOutside));
        } else {
            setGeometry(host->rect());
        }
        raise();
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
        if (watched == m_host) {
            // Above the host's children (or its siblings), its size and place.
            if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::ChildAdded
                || event->type() == QEvent::ZOrderChange)
                QTimer::singleShot(0, this, [this] { follow(); });
            // A ring beside its control goes when the control is hidden.
            if (m_outside && event->type() == QEvent::Hide)
                hide();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_host;
    bool m_outside = false;
};

/// The ring made for `host`, shown or not, within it or beside it; null when none was made.
RingView *ringOf(const QWidget *host)
{
    if (!host)
        return nullptr;
    for (const QWidget *holder : {host, static_cast<const QWidget *>(host->parentWidget())})
        if (holder)
            for (RingView *ring : holder->findChildren<RingView *>(FocusRing::RingName, Qt::FindDirectChildrenOnly))
                if (ring->host() == host)
                    return ring;
    return nullptr;
}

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
        RingView *ring = ringOf(host);
        if (!ring)
            ring = new RingView(host);
        ring->follow();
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
    RingView *ring = ringOf(host);
    return ring && ring->isVisible() ? ring : nullptr;
}

bool FocusRing::ringsWhenFocused(const QWidget *widget)
{
    return widget && !widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus) && widget->objectName() != RingName;
}

} // namespace purgo
