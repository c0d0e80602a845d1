#pragma once

#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace purgo {

/// Light or dark look.
enum class Appearance { Light, Dark };

/// The application's appearance and the current drawing appearance.
///
/// Qt has no colour-scheme query here, so the appearance is read from a palette: dark when its
/// window colour is dark. The application's effective appearance is that of the application
/// palette (light without a GUI application). The current drawing appearance is what dynamic
/// colours resolve against; it is per thread, unset by default (then the application's
/// appearance is used).
class AppAppearance final
{
public:
    [[nodiscard]] static Appearance of(const QPalette &palette);
    [[nodiscard]] static Appearance effective();
    [[nodiscard]] static std::optional<Appearance> current();
    static void setCurrent(std::optional<Appearance> appearance);
    /// The current drawing appearance, else the application's.
    [[nodiscard]] static Appearance resolving();

    /// Runs `code` with the application's effective appearance as the current appearance and
    /// puts the previous one back afterwards, also when `code` throws. Returns what `code`
    /// returns.
    template<typename F>
    static auto withAppAppearance(F &&code) -> std::invoke_result_t<F>
    {
        const Restore restore(current());
        setCurrent(effective());
        return std::forward<F>(code)();
    }
    /// The same for callers holding a plain callback.
    static void objcWithAppAppearance(const std::function<void()> &code);

private:
    struct Restore
    {
        explicit Restore(std::optional<Appearance> previous) : m_previous(previous) {}
        ~Restore() { setCurrent(m_previous); }
        Restore(const Restore &) = delete;
        Restore &operator=(const Restore &) = delete;
        std::optional<Appearance> m_previous;
    };
};

/// A colour with a variant per appearance; a plain colour has the same in both.
class DynamicColor
{
public:
    DynamicColor() = default;
    DynamicColor(const QColor &colour) : m_light(colour), m_dark(colour) {} // NOLINT: a colour is a dynamic colour
    DynamicColor(const QColor &light, const QColor &dark) : m_light(light), m_dark(dark) {}

    [[nodiscard]] QColor resolved(Appearance appearance) const
    {
        return appearance == Appearance::Dark ? m_dark : m_light;
    }
    /// Resolved against the current drawing appearance (else the application's).
    [[nodiscard]] QColor resolved() const { return resolved(AppAppearance::resolving()); }
    [[nodiscard]] bool isDynamic() const { return m_light != m_dark; }
    [[nodiscard]] const QColor &light() const { return m_light; }
    [[nodiscard]] const QColor &dark() const { return m_dark; }

    friend bool operator==(const DynamicColor &, const DynamicColor &) = default;

private:
    QColor m_light;
    QColor m_dark;
};

/// The colour for a layer: `colour` resolved under the application's effective appearance,
/// whatever the current appearance is; the current appearance is left as it was.
[[nodiscard]] QColor appropriateAppearance_cgColor(const DynamicColor &colour);

} // namespace purgo
