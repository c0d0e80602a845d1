// The helper's counting texts: the looked-up format with its number in the current locale's
// digits and grouping.
#include "foundation/helper-texts/HelperLocalizable.h"

#include "foundation/base/StringFormat.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

QString countText(QStringView member, qint64 amount)
{
    for (const TextTableRow &row : HelperLocalizable::rows()) {
        if (row.member != member)
            continue;
        const QString english = row.english.toString();
        const QString looked = HelperLocalizable::table().text(row.key.toString(), english, row.comment.toString());
        const QVariantList arguments{QVariant(qlonglong(amount))};
        const QString format = StringFormat::isCompatible(english, looked, arguments) ? looked : english;
        // The count chooses its words' forms; then the integer placeholder takes the number as
        // the locale writes it.
        static const QRegularExpression integer(QStringLiteral("(?<!%)%(\\d+\\$)?(?:ll|l)?[di]"));
        QString asText = StringFormat::choosingPluralForms(format, arguments);
        asText.replace(integer, QStringLiteral("%\\1@"));
        return StringFormat::format(asText, {QLocale().toString(amount)});
    }
    return QString();
}

} // namespace

QString HelperLocalizable::newAppsLabelWithAmount(qint64 amount)
{
    return countText(u"newAppsLabelWithAmount[format]", amount);
}

QString HelperLocalizable::appsAmountLabelWithAmount(qint64 amount)
{
    return countText(u"appsAmountLabelWithAmount[format]", amount);
}

QString HelperLocalizable::appsAmountUpdatesLabelWithAmount(qint64 amount)
{
    return countText(u"appsAmountUpdatesLabelWithAmount[format]", amount);
}

QString HelperLocalizable::appsActiveWithAmount(qint64 amount)
{
    return countText(u"appsActiveWithAmount[format]", amount);
}

} // namespace purgo
