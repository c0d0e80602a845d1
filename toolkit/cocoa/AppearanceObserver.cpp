/*
 * Turns palette events into calls made when a light or dark look flips, by comparing the look now
 * with the one remembered. The observer judges its view's own palette and runs named handlers; the
 * follower judges the application palette and runs one function under the application's
 * appearance. Both are event filters that let the event travel on to the widget.
 */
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
    // QHash has no fixed order, so handlers must not rely on running in the order they were added.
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
            // Stored before the handlers run: a handler that changes the view's palette again
            // comes back here and finds no difference, unless the look really flips.
            m_lastAppearance = now;
            observeValueForKeyPath(QStringLiteral("effectiveAppearance"));
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

/// Reruns its function when the application's appearance differs from the one it last ran for:
/// every widget hears of a new application palette, whatever palette it set itself.
class AppAppearanceFollower final : public QObject
{
public:
    AppAppearanceFollower(QWidget *widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply))
    {
        // The first run precedes the filter, so palette events it causes are not seen here.
        run();
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange || type == QEvent::Show)
            && AppAppearance::effective() != m_appliedFor)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        // Noted before the function runs, since setting the widget's palette there sends a
        // PaletteChange back to the filter, which would otherwise call it again without end.
        m_appliedFor = AppAppearance::effective();
        if (m_apply)
            AppAppearance::withAppAppearance(m_apply);
    }

    std::function<void()> m_apply;
    Appearance m_appliedFor = Appearance::Light;
};

} // namespace

void followAppAppearance(QWidget *widget, std::function<void()> apply)
{
    if (widget)
        new AppAppearanceFollower(widget, std::move(apply));
}

} // namespace purgo
