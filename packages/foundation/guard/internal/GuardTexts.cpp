#include "packages/foundation/guard/internal/GuardTexts.h"

#include <QtCore/QRegularExpression>

namespace purgo::internal {

QString guardText(const QString &table, const QString &key, const QString &english)
{
    // TODO(guard): look the key up through the package's localiser once it is in the base library.
    Q_UNUSED(table);
    Q_UNUSED(key);
    return english;
}

namespace {

/// Replaces the placeholder; false when the format holds anything but exactly one "%@"/"%1$@"
/// (a literal "%%" is allowed).
bool fillOne(const QString &format, const QString &value, QString *out)
{
    static const QRegularExpression placeholder(QStringLiteral("%(%|1\\$@|@|[^%])"));
    QString result;
    qsizetype last = 0;
    int objects = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const auto match = it.next();
        result += format.mid(last, match.capturedStart() - last);
        const QString spec = match.captured(1);
        if (spec == QStringLiteral("%")) {
            result += QLatin1Char('%');
        } else if (spec == QStringLiteral("@") || spec == QStringLiteral("1$@")) {
            result += value;
            ++objects;
        } else {
            return false;
        }
        last = match.capturedEnd();
    }
    result += format.mid(last);
    if (objects != 1)
        return false;
    *out = result;
    return true;
}

} // namespace

QString formatWithObject(const QString &format, const QString &englishFormat, const QString &value)
{
    QString result;
    if (fillOne(format, value, &result))
        return result;
    if (fillOne(englishFormat, value, &result))
        return result;
    return englishFormat;
}

} // namespace purgo::internal
