/*
 * Works out the campaign code of a bundle and puts it on links to the maker's web host. A link
 * passes through the host comparison first, and only a match leads on to the code of the main
 * bundle. No state is kept here: host and code are asked for again on each call, so a changed main
 * bundle shows at the next link.
 */
#include "foundation/cocoa-core/UtmMarks.h"

#include "foundation/base/BundleInfo.h"
#include "foundation/base/UrlUtilities.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

namespace purgo {

namespace {

/// One product of ours: the prefix followed by the major version, or the fixed code without one.
struct UtmSourceRow
{
    const char16_t *bundleIdentifier;
    const char16_t *prefix;
    const char16_t *fixedCode;
};

constexpr UtmSourceRow utmSourceRows[] = {
    {u"com.quillory.Purgo-Tri", u"PG_", u"PG_8"},
};

} // namespace

QString UtmMarks::utmSource(const platform::Bundle &bundle)
{
    const QString identifier = bundle.bundleIdentifier();
    if (identifier.isEmpty())
        return QStringLiteral("unknown");
    // The version is the running program's, whichever bundle is asked.
    const std::optional<qint64> major = bundleinfo::majorVersion(bundleinfo::mainBundleInfo());
    for (const UtmSourceRow &row : utmSourceRows) {
        if (identifier != QString::fromUtf16(row.bundleIdentifier))
            continue;
        // Major version 10 gives "PG_10"; a version text such as "beta" yields no major version
        // and gives "PG_8".
        return major ? QString::fromUtf16(row.prefix) + QString::number(*major) : QString::fromUtf16(row.fixedCode);
    }
    return QStringLiteral("unknown");
}

QString UtmMarks::utmSource()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    return main ? utmSource(*main) : QStringLiteral("unknown");
}

QString UtmMarks::makerWebHost()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (!main)
        return {};
    const QString path = main->pathForResource(productLinksResource, QStringLiteral("plist"));
    if (path.isEmpty())
        return {};
    const platform::Result<QVariantMap> links = platform::PropertyList::readDictionaryFile(path);
    if (!links)
        return {};
    // A missing key gives an invalid QVariant, which fails the type test just as a number does;
    // toString alone would turn a number into a host text.
    const QVariant host = links->value(makerWebHostKey);
    return host.typeId() == QMetaType::QString ? host.toString() : QString();
}

QUrl UtmMarks::withUtmMarks(const QUrl &url)
{
    const QString host = url.host();
    const QString makerHost = makerWebHost();
    // Two empty hosts would compare equal, so without the empty checks a mailto: link would be
    // marked whenever no host is configured. QUrl returns hosts in lower case, so the configured
    // one must be written that way to match.
    if (host.isEmpty() || makerHost.isEmpty() || host != makerHost)
        return url;
    QUrl marked = url;
    addQueryItem(marked, QStringLiteral("utm_source"), utmSource(), true);
    return marked;
}

} // namespace purgo
