#include "foundation/base/UrlUtilities.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

namespace purgo {

void addQueryItem(QUrl &url, const QString &name, const QString &value, bool insertFirst)
{
    if (!url.isValid())
        return;
    QUrlQuery query(url);
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    bool found = false;
    for (auto &item : items) {
        if (item.first == name) {
            item.second = value;
            found = true;
            break;
        }
    }
    if (!found) {
        if (insertFirst && !items.isEmpty())
            items.prepend({name, value});
        else
            items.append({name, value});
    }
    // Encode each part ourselves so that "&", "=", "+" and "#" in values stay data.
    QUrlQuery rebuilt;
    for (const auto &item : items) {
        rebuilt.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(item.first)),
                             QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    }
    QUrl changed = url;
    changed.setQuery(rebuilt.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (changed.isValid())
        url = changed;
}

void addRandomZAttribute(QUrl &url)
{
    addQueryItem(url, QStringLiteral("z"), QString::number(QRandomGenerator::system()->generate()), false);
}

QUrl urlByAddingRandomZAttribute(const QUrl &url)
{
    QUrl copy = url;
    addRandomZAttribute(copy);
    return copy;
}

std::optional<QString> firstCaptureGroup(const QRegularExpression &expression, const QString &text)
{
    if (!expression.isValid() || expression.captureCount() < 1)
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0)
        return std::nullopt;
    return match.captured(1);
}

} // namespace purgo
