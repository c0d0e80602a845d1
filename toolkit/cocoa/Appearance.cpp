/*
 * Decides between light and dark from a palette's window colour and holds a per-thread override
 * that dynamic colours resolve against. Without an override, resolving falls back to the
 * application palette.
 */
#include "toolkit/cocoa/Appearance.h"

#include <QtGui/QGuiApplication>

namespace purgo {

namespace {
thread_local std::optional<Appearance> t_current;
}

Appearance AppAppearance::of(const QPalette &palette)
{
    // Lightness runs from 0 to 255: 127 still counts as dark, 128 as light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::Dark
                                                                              : Appearance::Light;
}

Appearance AppAppearance::effective()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Appearance::Light;
    return of(QGuiApplication::palette());
}

std::optional<Appearance> AppAppearance::current()
{
    return t_current;
}

void AppAppearance::setCurrent(std::optional<Appearance> appearance)
{
    t_current = appearance;
}

Appearance AppAppearance::resolving()
{
    // The fallback is worked out on each call, even when an override is set.
    return t_current.value_or(effective());
}

void AppAppearance::objcWithAppAppearance(const std::function<void()> &code)
{
    if (code)
        withAppAppearance(code);
}

QColor appropriateAppearance_cgColor(const DynamicColor &colour)
{
    return AppAppearance::withAppAppearance([&] { return colour.resolved(); });
}

} // namespace purgo
