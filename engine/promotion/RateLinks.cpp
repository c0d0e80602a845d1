#include "engine/promotion/RateLinks.h"

namespace purgo {

QString rawValue(WindowIdentifier identifier)
{
    switch (identifier) {
    case WindowIdentifier::likeDislike:
        return QStringLiteral("in");
    case WindowIdentifier::complaint:
        return QStringLiteral("cm");
    case WindowIdentifier::rate:
        return QStringLiteral("rt");
    case WindowIdentifier::rateFour:
        return QStringLiteral("rt_four");
    }
    return {};
}

std::optional<WindowIdentifier> windowIdentifierFromRawValue(const QString &raw)
{
    for (const WindowIdentifier identifier : allWindowIdentifiers()) {
        if (rawValue(identifier) == raw)
            return identifier;
    }
    return std::nullopt;
}

const QList<WindowIdentifier> &allWindowIdentifiers()
{
    static const QList<WindowIdentifier> all{WindowIdentifier::likeDislike, WindowIdentifier::complaint,
                                             WindowIdentifier::rate, WindowIdentifier::rateFour};
    return all;
}

QString RateInfoFile::fullId(const QString &typeIdentifier, const QString &variant)
{
    return typeIdentifier + QLatin1Char('-') + variant;
}

QUrl RateInfoFile::url(const QUrl &directory, const QString &typeIdentifier, const QString &variant)
{
    QUrl url = directory;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("rate/") + fullId(typeIdentifier, variant) + QStringLiteral("-info.xml"));
    return url;
}

namespace {

QList<DescriptiveTreeItemPtr> rateLinkItems(const QUrl &baseURL)
{
    QList<DescriptiveTreeItemPtr> links;
    for (const WindowIdentifier identifier : allWindowIdentifiers()) {
        const QString raw = rawValue(identifier);
        const QUrl url = RateInfoFile::url(baseURL, raw, RateInfoFile::ApplicationVariant);
        links.append(std::make_shared<RateLink>(
            url.isValid() ? std::optional<QUrl>(url) : std::nullopt,
            QStringLiteral("Rate page info of the variant ") + RateInfoFile::ApplicationVariant
                + QStringLiteral(" for the window ") + raw));
    }
    return links;
}

} // namespace

RateLinks::RateLinks(const QUrl &baseURL)
    : DescriptiveTreeItemImp(QStringLiteral("Rate links"), rateLinkItems(baseURL))
{
}

} // namespace purgo
