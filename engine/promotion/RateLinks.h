#pragma once

#include "foundation/base/DescribedLink.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

namespace purgo {

/// The rating windows, in case order. The raw value names each window's page on the server.
enum class WindowIdentifier { likeDislike, complaint, rate, rateFour };

/// "in", "cm", "rt", "rt_four".
[[nodiscard]] QString rawValue(WindowIdentifier identifier);
/// The window of a raw value; nothing for any other text.
[[nodiscard]] std::optional<WindowIdentifier> windowIdentifierFromRawValue(const QString &raw);
/// All four, in case order.
[[nodiscard]] const QList<WindowIdentifier> &allWindowIdentifiers();

/// Where a rating window's info file lies in the promotion directory.
class RateInfoFile final
{
public:
    RateInfoFile() = delete;

    /// The variant of every loader of the application.
    static inline const QString ApplicationVariant = QStringLiteral("pro");

    /// The type identifier, "-" and the variant ("in-pro").
    [[nodiscard]] static QString fullId(const QString &typeIdentifier, const QString &variant);
    /// `directory` with "rate/<fullId>-info.xml" appended.
    [[nodiscard]] static QUrl url(const QUrl &directory, const QString &typeIdentifier, const QString &variant);
};

/// The info file of one rating window, as a described link.
class RateLink final : public DescribedLink
{
public:
    RateLink(std::optional<QUrl> url, QString description)
        : m_url(std::move(url))
        , m_description(std::move(description))
    {
    }
    [[nodiscard]] std::optional<QUrl> url() const override { return m_url; }
    [[nodiscard]] QString description() const override { return m_description; }

private:
    std::optional<QUrl> m_url;
    QString m_description;
};

/// "Rate links": the info file of every rating window (variant "pro") under a base URL.
class RateLinks final : public DescriptiveTreeItemImp
{
public:
    explicit RateLinks(const QUrl &baseURL);
};

} // namespace purgo
