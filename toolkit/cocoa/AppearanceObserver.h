#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace purgo {

/// Watches the effective appearance of one view and runs its named handlers whenever it
/// changes (light ↔ dark, from the view's or the application's palette). The view is not kept
/// alive. The owner registers handlers after creating it and calls
/// `onDeinitParentController()` once when it goes away. GUI thread only.
///
///     m_observer = new AppearanceObserver(view, this);
///     m_observer->addApearanceUpdateHandlerFor("applyColors", [this] { applyColors(); });
class AppearanceObserver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppearanceObserver)

public:
    /// Starts observing `view`. `parent` owns the observer (usually the owning controller).
    explicit AppearanceObserver(QWidget *view, QObject *parent = nullptr);

    /// Stores `handler` under `name`, replacing one stored under the same name. Does not run it.
    void addApearanceUpdateHandlerFor(const QString &name, std::function<void()> handler);
    /// Ends the observation; no handler runs afterwards. Nothing happens when the view is gone.
    void onDeinitParentController();
    /// Runs every handler when `keyPath` is "effectiveAppearance"; other key paths are ignored.
    void observeValueForKeyPath(const QString &keyPath);

    [[nodiscard]] QWidget *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    QHash<QString, std::function<void()>> m_apearanceUpdateHandlers;
    Appearance m_lastAppearance = Appearance::Light;
    bool m_observing = false;
};

/// Runs `apply` now and again each time the application turns to the other appearance (light ↔
/// dark), while `widget` lives: for the colours a widget keeps resolved (a palette's ground or
/// text, a picture) that its own painting does not resolve again. `apply` runs with the
/// application's appearance as the current one, so that dynamic colours resolve to it. GUI
/// thread only.
///
///     followAppAppearance(label, [label] { setGround(label, color(FigmaColor::bg_10)); });
void followAppAppearance(QWidget *widget, std::function<void()> apply);

} // namespace purgo
