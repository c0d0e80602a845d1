#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QVariantList>

namespace purgo {

/// One text of a generated table as its data file gives it (the form is described at the top of
/// cmake/TextTables.cmake). Tests and tools read a table's rows; the members never do.
struct TextTableRow
{
    QStringView member;    // "name", or "name[case]" for a text that a choosing member picks
    QStringView key;       // byte for byte as the translations store it
    QStringView english;   // the default text, and the format of a member with arguments
    QStringView comment;   // the translator note; no effect at run time
    QStringView arguments; // "-", or "name:kind, ..." in placeholder order
};

/// A text chosen by the number of names: none gives the empty text, one gives the singular text
/// filled with that name, more give the plural text filled with the count.
template<typename Table>
[[nodiscard]] QString textByCount(const Table &table, const QStringList &names, const QString &singularKey,
                                  const QString &singularEnglish, const QString &pluralKey,
                                  const QString &pluralEnglish)
{
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return table.format(singularKey, singularEnglish, {names.constFirst()});
    return table.format(pluralKey, pluralEnglish, {qint64(names.size())});
}

/// A text table of one bundle: a UI package's tables live in the package's resource bundle, and
/// libraries below the application's text tables keep theirs in the main bundle. Members look up
/// afresh on every call through `TQLocalizationManager::localizedStringForKey`, with the English
/// text as default; without a bundle they answer the English text.
///
///     static const BundleTextTable table(u"AlertsLocalizable"_s, [] { return alertsBundle(); });
///     table.format(u"RemoveTitle"_s, u"Remove %@?"_s, {name});
///
/// Thread-safe: a table holds only its name and the function that finds its bundle.
class BundleTextTable final
{
public:
    using BundleGetter = platform::BundlePtr (*)();

    BundleTextTable(QString name, BundleGetter bundle);

    [[nodiscard]] const QString &name() const { return m_name; }

    /// The translation of `key`, or `english` when there is none; `comment` is the translator note.
    [[nodiscard]] QString text(const QString &key, const QString &english, const QString &comment = {}) const;
    /// The looked-up text as a format filled with `arguments` (texts QString, counts qint64); a
    /// translation whose placeholders do not fit them gives way to the English text.
    [[nodiscard]] QString format(const QString &key, const QString &english, const QVariantList &arguments,
                                 const QString &comment = {}) const;
    /// See `textByCount`.
    [[nodiscard]] QString byCount(const QStringList &names, const QString &singularKey, const QString &singularEnglish,
                                  const QString &pluralKey, const QString &pluralEnglish) const;

private:
    QString m_name;
    BundleGetter m_bundle;
};

} // namespace purgo
