/*
 * Tries the text as one address first and searches inside it only when that fails; both candidates
 * must pass the same strict parse and web address test.
 */
#include "engine/updates-core/LooseUrl.h"

#include "platform/HttpClient.h"

#include <QtCore/QRegularExpression>

namespace purgo {

std::optional<QUrl> urlFromLooseString(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    // Text with white space cannot be a single address, so it goes straight to the search.
    if (!text.contains(space)) {
        const QUrl whole(text, QUrl::StrictMode);
        if (platform::HttpClient::isWebAddress(whole))
            return whole;
    }
    static const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"']+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // Only the first run counts: when it fails the test below, later ones are not tried.
    const QRegularExpressionMatch match = address.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QUrl found(match.captured(0), QUrl::StrictMode);
    if (!platform::HttpClient::isWebAddress(found))
        return std::nullopt;
    return found;
}

} // namespace purgo
