#pragma once

#include <QtCore/QString>

namespace purgo {

/// The kinds of share message.
enum class SharingMessagesType : int { twitter = 0, facebook = 1, emailSubject = 2, emailBody = 3 };

/// The texts and the link that go with a recommendation of the product: the share table's
/// entries of the product type, filled with the product's name, the maker's account handle and
/// the product page ("/Mac-Purgo" on the maker's web host). Built anew on every call.
///
///     const QString subject = SharingMessages::messageWithMessageType(SharingMessagesType::emailSubject, 2);
class SharingMessages final
{
public:
    SharingMessages() = delete;

    static inline const QString productPagePath = QStringLiteral("/Mac-Purgo");

    /// The finished text for product type 2; empty for any other product type.
    [[nodiscard]] static QString messageWithMessageType(SharingMessagesType type, int productType);
    /// The product page with the HTTPS scheme.
    [[nodiscard]] static QString facebookLinkForProductType(int productType);
    /// The product page without scheme (host and path).
    [[nodiscard]] static QString twitterLinkForProductType(int productType);
    /// The product name: the main bundle's name, "Purgo" when it has none.
    [[nodiscard]] static QString productName();
    /// The account handle from the promotion settings, "@quillory" when none is set.
    [[nodiscard]] static QString companyMention();
};

} // namespace purgo
