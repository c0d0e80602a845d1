#include "foundation/promotion-core/AnalyticsHash.h"

#include <QtCore/QCryptographicHash>

namespace purgo {

namespace {

bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> md5HexString(const QString &text)
{
    if (!isValidUtf16(text))
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}

std::optional<QString> makeAnonymousIdentifier(const QString &identifier)
{
    QString s = identifier;
    s.remove(QLatin1Char('-'));
    const QString first = s.left(5);
    const QString last = s.right(5);
    const QString middle = s.size() > 10 ? s.mid(5, s.size() - 10) : QString();
    return md5HexString(last + middle + first);
}

} // namespace purgo
