/*
 * Joins a table's name to the shared lookup functions: text and format pass it on with the key and
 * the English default, while byCount hands over the whole table so that the helper can look up
 * either form. The wording test reads the system version and touches no table.
 */
#include "engine/texts/TextTable.h"

#include "engine/files/PathsGenerator.h"
#include "foundation/base/BundleTextTable.h"
#include "foundation/base/LocalizationManager.h"

namespace purgo::texts {

TextTable::TextTable(QString name)
    : m_name(std::move(name))
{
}

QString TextTable::text(const QString &key, const QString &english, const QString &comment) const
{
    Q_UNUSED(comment)
    return localized(m_name, key, english);
}

QString TextTable::format(const QString &key, const QString &english, const QVariantList &arguments,
                          const QString &comment) const
{
    Q_UNUSED(comment)
    return localizedFormat(m_name, key, english, arguments);
}

QString TextTable::byCount(const QStringList &names, const QString &singularKey, const QString &singularEnglish,
                           const QString &pluralKey, const QString &pluralEnglish) const
{
    return textByCount(*this, names, singularKey, singularEnglish, pluralKey, pluralEnglish);
}

bool usesSettingsWording(const MacOSVersion &os)
{
    return os.isMacOSHasVersion(QStringLiteral("13.0"), false, true);
}

// Asks the shared version object afresh on each call and keeps no result of its own.
bool usesSettingsWording()
{
    return usesSettingsWording(MacOSVersion::GetInstance());
}

} // namespace purgo::texts
