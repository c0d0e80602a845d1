#include "toolkit/cocoa/AppearanceObserver.h"

#include <QtCore/QEvent>

namespace purgo {

AppearanceObserver::AppearanceObserver(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    if (m_view) {
        m_lastAppearance = AppAppearance::of(m_view->palette());
        m_view->installEventFilter(this);
        m_observing = true;
    }
}

void AppearanceObserver::addApearanceUpdateHandlerFor(const QString &name, std::function<void()> handler)
{
    m_apearanceUpdateHandlers.insert(name, std::move(handler));
}

void AppearanceObserver::onDeinitParentController()
{
    if (m_view && m_observing)
        m_view->removeEventFilter(this);
    m_observing = false;
}

void AppearanceObserver::observeValueForKeyPath(const QString &keyPath)
{
    if (keyPath != QLatin1String("effectiveAppearance"))
        return;
    const auto handlers = m_apearanceUpdateHandlers; // a handler may add another
    for (const auto &handler : handlers) {
        if (handler)
            handler();
    }
}

bool AppearanceObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (m_observing && watched == m_view
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
        const Appearance now = AppAppearance::of(m_view->palette());
        if (now != m_lastAppearance) {
            m_lastAppearance = now;
            observeValueForKeyPath(QStringLiteral("effectiveAppearance"));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace purgo
