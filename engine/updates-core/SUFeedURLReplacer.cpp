/*
 * Picks an update feed for a bundle by trying its sources in a fixed order and stopping at the
 * first that answers. feedResult runs that order; knowledgeBaseFeed turns a knowledge-base entry
 * into an address, with feedURLWithParameters building the query. The list of known applications
 * is a single function shared by all replacers, so it must be installed before the lookups that
 * should see it. A replaced result carries a resolver and no address, a default one the reverse.
 */
#include "engine/updates-core/SUFeedURLReplacer.h"

#include "engine/updates-core/BundleUpdateProbes.h"

#include "engine/kb/core/KnowledgeBase.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex &knownResolverLock()
{
    static std::mutex lock;
    return lock;
}

// Built on first use and empty until set. Touch it only while holding knownResolverLock, because
// assigning a std::function while another thread copies it is a data race.
SUFeedURLReplacer::KnownApplicationResolver &knownResolverSlot()
{
    static SUFeedURLReplacer::KnownApplicationResolver resolver;
    return resolver;
}

SparkleSUFeedURLResolverPtr feedResolverFor(const QUrl &url)
{
    return std::make_shared<const SUFeedURLResolver>(url, SparkleSUFeedURLResolver::VersionComparator(), true);
}

SUFeedURLReplacer::Result replacedWith(SparkleSUFeedURLResolverPtr resolver)
{
    SUFeedURLReplacer::Result result;
    result.kind = SUFeedURLReplacer::Result::Kind::replaced;
    result.resolver = std::move(resolver);
    return result;
}

} // namespace

const QStringList &SUFeedURLReplacer::applicationsWithoutFeed()
{
    static const QStringList identifiers = {
        QStringLiteral("in.sinew.Enpass-Desktop.App"),
        QStringLiteral("com.paceap.eden.iLokLicenseManager"),
        QStringLiteral("codes.rambo.AirBuddy"),
        QStringLiteral("org.openscad.OpenSCAD"),
    };
    return identifiers;
}

SUFeedURLReplacer::SUFeedURLReplacer(AppVersion currentVersion, KnowledgeBaseInfo knowledgeBaseInfo, PlaceholderFacts facts)
    : m_currentVersion(std::move(currentVersion))
    , m_knowledgeBaseInfo(std::move(knowledgeBaseInfo))
    , m_facts(std::move(facts))
{
    // The shared instance is asked at each lookup, not here, so entries loaded after construction
    // are still found.
    if (!m_knowledgeBaseInfo)
        m_knowledgeBaseInfo = [] { return KnowledgeBase::sharedInstance()->updatesSearchInfo(); };
}

void SUFeedURLReplacer::setKnownApplicationResolver(KnownApplicationResolver resolver)
{
    std::lock_guard guard(knownResolverLock());
    knownResolverSlot() = std::move(resolver);
}

bool SUFeedURLReplacer::hasKnownApplicationResolver()
{
    std::lock_guard guard(knownResolverLock());
    return bool(knownResolverSlot());
}

std::optional<QUrl> SUFeedURLReplacer::feedURLWithParameters(const QUrl &feedURL,
                                                             const QMap<QString, QString> &resolvedParameters,
                                                             const QStringList &parametersOrder)
{
    if (!feedURL.isValid() || feedURL.isRelative())
        return std::nullopt;
    QUrl url = feedURL;
    QStringList items;
    // parametersOrder decides both order and membership: a value whose name is not listed is
    // dropped. With the order id, v and the single value v = 1.0&id=x, id is skipped and the query
    // becomes v=1.0%26id%3Dx.
    for (const QString &name : parametersOrder) {
        const auto value = resolvedParameters.constFind(name);
        if (value == resolvedParameters.constEnd())
            continue;
        // Encoded, so that a value such as "1.0&id=x" stays one value of one parameter.
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(value.value())));
    }
    // A null QString removes the query together with its question mark; a non-null empty one would
    // leave the mark behind.
    if (items.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> SUFeedURLReplacer::knowledgeBaseFeed(const platform::Bundle &bundle, const QString &identifier) const
{
    const std::shared_ptr<const UpdaterKBInfo> info = m_knowledgeBaseInfo ? m_knowledgeBaseInfo() : nullptr;
    if (!info)
        return std::nullopt;
    const std::optional<KBSparkleItem> entry = info->kbSparkleItemFor(identifier);
    if (!entry)
        return std::nullopt;
    // An address found under the Info.plist key is returned as it is, without the entry's
    // parameters. A key that gives none falls through to the fixed feed.
    if (entry->feedURLKey) {
        if (std::optional<QUrl> url = BundleUpdateProbes::urlFromInfoKey(bundle, *entry->feedURLKey))
            return url;
    }
    if (!entry->feedURL)
        return std::nullopt;
    if (entry->feedURLParameters.isEmpty())
        return entry->feedURL;
    const QMap<QString, QString> resolved = KBXMLUpdaterPlaceholdersResolver::resolveDictionary(
        entry->feedURLParameters, m_currentVersion.version, m_currentVersion.build, m_facts);
    return feedURLWithParameters(*entry->feedURL, resolved, entry->parametersOrder);
}

SUFeedURLReplacer::Result SUFeedURLReplacer::feedResult(const platform::Bundle &bundle) const
{
    // Read afresh, as the probes do.
    const QString identifier = platform::Bundle(bundle.bundlePath()).bundleIdentifier();
    if (identifier.isEmpty())
        return {};
    // Checked before the knowledge base, so a listed application gets no feed even if an entry
    // exists for it.
    if (applicationsWithoutFeed().contains(identifier))
        return {Result::Kind::didNotFindURL, {}, {}};

    if (const std::optional<QUrl> url = knowledgeBaseFeed(bundle, identifier))
        return replacedWith(feedResolverFor(*url));

    // Copied under the lock and called after its release: the mutex is not recursive, so a
    // resolver that called hasKnownApplicationResolver would otherwise deadlock, and a slow one
    // would block other threads.
    KnownApplicationResolver known;
    {
        std::lock_guard guard(knownResolverLock());
        known = knownResolverSlot();
    }
    if (known) {
        if (SparkleSUFeedURLResolverPtr resolver = known(identifier, bundle, m_currentVersion))
            return replacedWith(std::move(resolver));
    }

    if (std::optional<QUrl> url = BundleUpdateProbes::urlFromInfoKey(bundle, BundleUpdateProbes::SUFeedURLKey))
        return {Result::Kind::defaultURL, *url, {}};
    return {Result::Kind::didNotFindURL, {}, {}};
}

} // namespace purgo
