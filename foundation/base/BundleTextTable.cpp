#include "foundation/base/BundleTextTable.h"

#include "foundation/base/LocalizationManager.h"

namespace purgo {

BundleTextTable::BundleTextTable(QString name, BundleGetter bundle)
    : m_name(std::move(name))
    , m_bundle(bundle)
{
}

QString BundleTextTable::text(const QString &key, const QString &english, const QString &comment) const
{
    Q_UNUSED(comment)
    const platform::BundlePtr bundle = m_bundle ? m_bundle() : nullptr;
    return bundle ? localized(*bundle, m_name, key, english) : english;
}

QString BundleTextTable::format(const QString &key, const QString &english, const QVariantList &arguments,
                                const QString &comment) const
{
    return formatLocalized(text(key, english, comment), english, arguments);
}

QString BundleTextTable::byCount(const QStringList &names, const QString &singularKey, const QString &singularEnglish,
                                 const QString &pluralKey, const QString &pluralEnglish) const
{
    return textByCount(*this, names, singularKey, singularEnglish, pluralKey, pluralEnglish);
}

} // namespace purgo
