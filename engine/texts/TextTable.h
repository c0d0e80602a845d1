#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

namespace purgo {

class MacOSVersion;

namespace texts {

/// One localised text table: the texts of one area of the user interface (a window, a panel, a
/// family of alerts), looked up by key in the user's language with the English text as default.
///
/// A table class names its area followed by "Localizable" and has one static member per text;
/// each member asks its table afresh on every call (a localisation installed while the program
/// runs is used by the next call). A companion class that groups the texts of one alert reads
/// the table of its area. Texts keep their markup tags ("<b>", "<a>", …); the caller renders
/// them with the markup bridge.
///
///     struct ToolBarLocalizable
///     {
///         static QString tooltipHelpDesk()
///         {
///             return table().text(u"TooltipHelpDesk"_s, u"Help Desk"_s);
///         }
///         static QString warningAlertTitleWithAppName(const QString &name)
///         {
///             return table().format(u"WarningAlertTitle"_s, u"Remove %@?"_s, {name});
///         }
///         static const texts::TextTable &table()
///         {
///             static const texts::TextTable t(u"ToolBarLocalizable"_s);
///             return t;
///         }
///     };
///
/// Thread-safe: a table holds only its name.
class TextTable final
{
public:
    explicit TextTable(QString name);

    [[nodiscard]] const QString &name() const { return m_name; }

    /// The translation of `key`, or `english` when there is none. `comment` is the translator's
    /// note; it has no effect at run time.
    [[nodiscard]] QString text(const QString &key, const QString &english, const QString &comment = {}) const;

    /// The looked-up text used as a format ("%@" a text, "%d" an integer, "%1$@" positional)
    /// and filled with `arguments` as the user's locale writes them. Texts are QString,
    /// counts qint64. Extra arguments are ignored by a format that does not use them.
    [[nodiscard]] QString format(const QString &key, const QString &english, const QVariantList &arguments,
                                 const QString &comment = {}) const;

    /// A text chosen by the number of names: none gives the empty text, one gives the singular
    /// text filled with that name, more give the plural text filled with the count.
    [[nodiscard]] QString byCount(const QStringList &names, const QString &singularKey,
                                  const QString &singularEnglish, const QString &pluralKey,
                                  const QString &pluralEnglish) const;

private:
    QString m_name;
};

/// Key suffixes of the texts that name the system's settings application or the application's
/// own settings window in their newer wording (macOS 13 and later).
namespace SettingsVariant {
inline constexpr char UKSettings[] = "_UKSettings"; // the name in a title or a short message
inline constexpr char LKSettings[] = "_LKSettings"; // a longer instruction with its path
inline constexpr char DKSettings[] = "_DKSettings"; // "Settings Panes" for "Preference Panes"
inline constexpr char Settings[] = "_Settings";     // the application's own settings window
} // namespace SettingsVariant

/// True when callers take the newer "Settings" wording: the running system is macOS 13.0 or
/// later (or its version is unknown).
[[nodiscard]] bool usesSettingsWording(const MacOSVersion &os);
[[nodiscard]] bool usesSettingsWording();

/// `variant` on macOS 13.0 and later, `base` before.
template<typename Base, typename Variant>
[[nodiscard]] QString settingsWording(Base base, Variant variant)
{
    return usesSettingsWording() ? QString(variant()) : QString(base());
}

} // namespace texts
} // namespace purgo
