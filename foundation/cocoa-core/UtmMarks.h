#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace purgo {

namespace platform {
class Bundle;
}

/// The campaign source that links to the maker's web site carry: which product and major
/// version the visitor comes from.
///
///     UtmMarks::withUtmMarks(QUrl(u"https://quillory.com/help?a=1"_s));
///     // → https://quillory.com/help?utm_source=PG_9&a=1 for version 9.x of this product
///
/// The maker's web host is configuration: "MakerWebHost" of the main bundle's
/// "ProductLinks.plist" resource, compared exactly (no subdomains).
class UtmMarks final
{
public:
    UtmMarks() = delete;

    /// The campaign-source code of `bundle`: "unknown" without identifier or for an identifier
    /// of no product of ours; else the product's prefix followed by the main bundle's major
    /// version ("PG_9"), or the product's fixed code when that version is absent ("PG_8").
    [[nodiscard]] static QString utmSource(const platform::Bundle &bundle);
    /// The same for the main bundle.
    [[nodiscard]] static QString utmSource();

    /// `url` with the query item "utm_source" set to the main bundle's `utmSource` (in place when
    /// it exists, else first) when its host is exactly the maker's web host; otherwise unchanged.
    [[nodiscard]] static QUrl withUtmMarks(const QUrl &url);

    /// The maker's web host; empty when the main bundle does not name one (then no link is marked).
    [[nodiscard]] static QString makerWebHost();

    /// The resource that names the maker's hosts and the product links.
    static inline const QString productLinksResource = QStringLiteral("ProductLinks");
    static inline const QString makerWebHostKey = QStringLiteral("MakerWebHost");
};

} // namespace purgo
