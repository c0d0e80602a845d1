/*
 * Finds the update an application's appcast offers, and the notes to show with it. `read` first
 * settles the feed address and `m_resolver`, then `loadFeed` fetches the document and records
 * `m_feedAddress`, and `parseAppcast` picks one item using both members, so this order matters.
 * The chosen item becomes a `SparkleItemInfo`, from which `read` builds the update, passing its
 * notes through `releaseNotes`. `SelfSparkleUpdateReader` runs the same path on the main bundle
 * and reduces the answer to yes or no.
 */
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"

#include "engine/updates-core/AppcastItemRules.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-core/LooseUrl.h"
#include "engine/updates-core/ReleaseNotesText.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-core/SparklePubDateParser.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;
using ReaderXml::attribute;
using ReaderXml::firstChildElement;
using ReaderXml::firstChildElementAmong;

// Only the item's first enclosure is looked at, and an item without one gives nothing.
std::optional<QString> enclosureAttribute(const pugi::xml_node &item, const QString &name)
{
    const auto enclosure = firstChildElement(item, QStringLiteral("enclosure"));
    if (!enclosure)
        return std::nullopt;
    return attribute(*enclosure, name);
}

/// ASCII only: accents dropped where a base letter remains, anything else (control characters
/// included, which would end a header line) as "?".
QString asciiHeaderValue(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString ascii;
    ascii.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            ascii.append(c);
        else
            ascii.append(QLatin1Char('?'));
    }
    return ascii;
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> SparkleUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SparkleUpdateReader>(bundle);
}

SparkleUpdateReader::SparkleUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

void SparkleUpdateReader::setLanguageCodeForTesting(const QString &code)
{
    setReaderLanguageCodeForTesting(code);
}

platform::Result<UpdaterItemPtr> SparkleUpdateReader::read()
{
    // The resolver must be settled before the feed is loaded and parsed, because it decides how
    // versions are compared and which items count. The default case clears it, so that one left by
    // an earlier call can't affect this feed.
    const SUFeedURLReplacer replacer(currentAppVersion(), readerUpdatesSearchInfo);
    const SUFeedURLReplacer::Result feed = replacer.feedResult(*bundle());
    QUrl address;
    switch (feed.kind) {
    case SUFeedURLReplacer::Result::Kind::defaultURL:
        address = feed.url;
        m_resolver.reset();
        break;
    case SUFeedURLReplacer::Result::Kind::replaced:
        if (!feed.resolver)
            return readerFailure(Kind::invalidSUFeedURL);
        address = feed.resolver->url();
        m_resolver = feed.resolver;
        break;
    case SUFeedURLReplacer::Result::Kind::didNotFindURL:
        return readerFailure(Kind::invalidSUFeedURL);
    case SUFeedURLReplacer::Result::Kind::none:
        return readerFailure(Kind::brokenBundle);
    }

    const auto data = loadFeed(address);
    if (!data.ok())
        return data.error();
    const auto parsed = parseAppcast(*data);
    if (!parsed.ok())
        return parsed.error();
    // A feed that was read but offers nothing gives a null item, which callers can tell from a
    // failure.
    if (!parsed.value())
        return UpdaterItemPtr();
    const SparkleItemInfo &info = *parsed.value();
    // Without a short version the compared text stands in for it: an item known only as 1234 is
    // shown as 1234, and marked as a build number when builds are what is compared.
    const bool comparesBuild = !m_resolver || m_resolver->compareBuildNumber();
    ApplicationUpdateValues values{
        .type = UpdaterItemType::sparkle,
        .updateVersion = info.version.value_or(info.build),
        .updateBuild = info.build,
        .useBuildNumberInUI = comparesBuild && !info.version,
        .updateSize = info.size,
        .updateDate = info.date,
        .description = releaseNotes(info.htmlDescription),
        .sparklerSUFeedURLResolver = m_resolver,
    };
    // A release note without an archive is shown, never installed; so is what a plain-http feed
    // offers an application that ships no key to verify it with, and an archive not offered
    // over https.
    return UpdaterItemPtr(vendorUpdate(*this, std::move(values),
                                       UpdateOfferSource{.download = info.download,
                                                         .verifiedByApplicationKey = AppcastItemRules::shipsUpdateKey(*bundle()),
                                                         .informational = info.informational,
                                                         .processors = info.processors}));
}

QString SparkleUpdateReader::sparkleUserAgent() const
{
    // Neither missing part is left blank: an application named Example without a version or a
    // framework version sends "Example/? Sparkle/2.2.2". The display name can hold any character,
    // so the whole value is reduced to ASCII.
    const QString version = currentAppVersion().version.isEmpty() ? QStringLiteral("?") : currentAppVersion().version;
    const QString framework = BundleUpdateProbes::sparkleFrameworkVersion(*bundle()).value_or(QStringLiteral("2.2.2"));
    return asciiHeaderValue(BundleUtils::displayName(*bundle()) + QLatin1Char('/') + version + QStringLiteral(" Sparkle/") + framework);
}

platform::Result<QByteArray> SparkleUpdateReader::loadFeed(const QUrl &url)
{
    const QMap<QString, QString> headers = {
        {QStringLiteral("User-Agent"), sparkleUserAgent()},
        {QStringLiteral("Accept"), QStringLiteral("application/rss+xml,*/*;q=0.1")},
    };
    const auto outcome = fetchDocument(url, headers, 10);
    // After a redirect the final address is the base for relative links in the feed; the requested
    // one serves when there is no response or it names no final address. It is set before the
    // failure check, so it never stays that of an earlier feed.
    m_feedAddress = outcome.response && !outcome.response->finalUrl.isEmpty() ? outcome.response->finalUrl : url;
    if (!outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    return *outcome.data;
}

platform::Result<std::optional<SparkleUpdateReader::SparkleItemInfo>> SparkleUpdateReader::parseAppcast(const QByteArray &data)
{
    const XmlDocumentPtr document = parseXml(data);
    if (!document)
        return readerFailure(Kind::failedReadData);
    // This has to come before the look-ups, since elements are found by their literal prefixed
    // names, such as "sparkle:releaseNotesLink".
    AppcastItemRules::canonicalizeNamespaces(*document);
    const auto rss = ReaderXml::singleRootElement(*document, QStringLiteral("/rss"));
    if (!rss.ok())
        return rss.error();
    const auto channel = firstChildElement(*rss, QStringLiteral("channel"));
    if (!channel)
        return readerFailure(Kind::wrongDataFormat);
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node item = channel->child("item"); item; item = item.next_sibling("item")) {
        if (item.type() == pugi::node_element)
            items.push_back(item);
    }

    const AppVersion &installed = currentAppVersion();
    // The installed side of the comparison is the build, unless a resolver asks for the version
    // instead. The item's side is chosen in the loop below and doesn't change with this.
    const bool comparesBuild = !m_resolver || m_resolver->compareBuildNumber();
    const QString reference = comparesBuild ? installed.build : installed.version;
    const auto comparator = m_resolver ? m_resolver->versionComparator() : SparkleSUFeedURLResolver::VersionComparator();
    // 1 when `candidate` is later than `than`.
    const auto isLater = [&comparator](const QString &candidate, const QString &than) {
        // The two comparisons take their arguments in opposite order: the resolver's has the
        // candidate first, `isLaterRelease` the older version first. Equal versions are not later
        // in the resolver's case, as only 1 counts.
        return comparator ? comparator(candidate, than) == 1 : isLaterRelease(than, candidate);
    };
    const bool tunnelblick = bundleIdentifier() == QLatin1String("net.tunnelblick.tunnelblick");

    // Every item counts, in any order: the latest one that may be installed here is offered. Only
    // when nothing installable is newer than the installed version, the latest of an item whose
    // build needs the other processor (shown with that reason, as the framework would never
    // install it here) and an informational item (a release note) is offered, not installable.
    std::optional<pugi::xml_node> best;
    // An empty text means that no candidate has been kept yet. This is unambiguous because items
    // with an empty compared text are skipped before they can be stored, and the same goes for the
    // two texts below.
    QString bestText;
    std::optional<pugi::xml_node> note;
    QString noteText;
    std::optional<pugi::xml_node> otherBuild;
    QString otherBuildText;
    for (const pugi::xml_node &item : items) {
        if (m_resolver && !m_resolver->validateSparkleUpdateXMLItem(item))
            continue;
        const AppcastItemRules::ItemFacts facts = AppcastItemRules::itemFacts(item);
        QString compared = facts.version;
        // For this application the number in the title's brackets replaces the item's own version,
        // to be compared with the installed reference.
        if (const auto prism = prismTitleVersion(item))
            compared = prism->second;
        // Items without a version and those not later than the installed one leave here, so the
        // three candidates below are all newer than what is installed.
        if (compared.isEmpty() || !isLater(compared, reference))
            continue;
        // Left empty, this overrides nothing. It is filled for one application only, and only when
        // the minimum was written on the enclosure.
        std::optional<QString> minimum;
        if (tunnelblick && facts.minimumFromEnclosure && facts.minimumSystemVersion)
            minimum = tunnelblickSystemVersion(*facts.minimumSystemVersion);
        const auto refused = AppcastItemRules::refusal(facts, SparkleChannels::allowedChannels(), installed.version, minimum);
        if (refused == AppcastItemRules::Refusal::informational) {
            // A later item replaces the one kept, and one that is not later leaves it, so the
            // order of the feed matters only between equals.
            if (noteText.isEmpty() || isLater(compared, noteText)) {
                note = item;
                noteText = compared;
            }
            continue;
        }
        if (refused == AppcastItemRules::Refusal::otherProcessor) {
            if (otherBuildText.isEmpty() || isLater(compared, otherBuildText)) {
                otherBuild = item;
                otherBuildText = compared;
            }
            continue;
        }
        // Any other refusal drops the item altogether, with no fallback to show it.
        if (refused)
            continue;
        if (bestText.isEmpty() || isLater(compared, bestText)) {
            best = item;
            bestText = compared;
        }
    }
    bool informational = false;
    // With nothing installable, the later of the two fallbacks wins and a tie goes to the build
    // for the other processor. With builds 120 for that and 130 for the note, the note is offered;
    // with 120 for both, the build is.
    if (!best && otherBuild && (!note || !isLater(noteText, otherBuildText))) {
        best = otherBuild;
        bestText = otherBuildText;
    } else if (!best && note) {
        best = note;
        bestText = noteText;
        informational = true;
    }
    if (!best)
        return std::optional<SparkleItemInfo>();

    SparkleItemInfo info;
    // This is the text that won the comparison, which for a title-versioned item is the bracketed
    // number and not the item's own version.
    info.build = bestText;
    info.informational = informational;
    info.version = shortVersion(*best);
    // A length that is not a plain unsigned number counts as 0, so a bad size doesn't cost the
    // offer.
    if (const auto length = enclosureAttribute(*best, QStringLiteral("length")))
        info.size = unsignedDecimal(*length).value_or(0);
    // The date element is accepted under any of these names; without one the item is still
    // offered, with its date left as it was initialised.
    if (const auto date = firstChildElementAmong(*best, {QStringLiteral("pubDate"), QStringLiteral("pubdate"), QStringLiteral("forklift:releaseDate"),
                                                         QStringLiteral("pubData")}))
        info.date = SparklePubDateParser::parse(ReaderXml::text(*date));
    info.htmlDescription = htmlDescription(*best);
    info.processors = AppcastItemRules::itemFacts(*best).processors;
    // An address that names no web address is kept as written, which no installer fetches.
    if (const auto address = enclosureAttribute(*best, QStringLiteral("url")); address && !address->trimmed().isEmpty())
        info.download = AppcastItemRules::resolvedAddress(*address, m_feedAddress).value_or(QUrl(*address));
    return std::optional<SparkleItemInfo>(std::move(info));
}

// Splits a title such as "Version 10.2.3 (371)" into "10.2.3", which is shown, and "371", which is
// compared. The pattern may match anywhere in the title, but needs exactly this three-part form
// followed by digits in brackets.
std::optional<std::pair<QString, QString>> SparkleUpdateReader::prismTitleVersion(const pugi::xml_node &item) const
{
    if (bundleIdentifier() != QLatin1String("com.GraphPad.Prism"))
        return std::nullopt;
    const auto title = firstChildElement(item, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("Version (\\d+\\.\\d+\\.\\d+) \\((\\d+)\\)"));
    const QRegularExpressionMatch match = pattern.match(ReaderXml::text(*title));
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1), match.captured(2));
}

std::optional<QString> SparkleUpdateReader::shortVersion(const pugi::xml_node &item) const
{
    // The title comes first here as it does in the comparison, so that the version shown and the
    // build compared come from the same place.
    if (const auto prism = prismTitleVersion(item))
        return prism->first;
    return AppcastItemRules::itemFacts(item).shortVersion;
}

// Rewrites minimum systems that count on past 10.15 as the later major versions: 10.16 becomes
// "11.0" and 10.17 becomes "12.0". Text that doesn't have two numeric parts, has another major
// number or a minor of 14 or less is returned unchanged.
QString SparkleUpdateReader::tunnelblickSystemVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return text;
    bool majorOk = false;
    bool minorOk = false;
    const qint64 major = parts.at(0).toLongLong(&majorOk);
    const qint64 minor = parts.at(1).toLongLong(&minorOk);
    if (!majorOk || !minorOk || major != 10 || minor <= 14)
        return text;
    // 10.15 is a real release and must stay out of the subtraction below, which would make it
    // "10.0".
    if (minor == 15)
        return QStringLiteral("10.15");
    return QString::number(minor - 5) + QStringLiteral(".0");
}

// Names are tried in the order given, and the first one with any element decides, even if a later
// name has a better language. Among its elements the reader's language wins, then English, then
// one without a language, then simply the first.
std::optional<pugi::xml_node> SparkleUpdateReader::localizedChildElement(const pugi::xml_node &item, const QStringList &names)
{
    for (const QString &name : names) {
        const QByteArray wanted = name.toUtf8();
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child = item.child(wanted.constData()); child; child = child.next_sibling(wanted.constData())) {
            if (child.type() == pugi::node_element)
                children.push_back(child);
        }
        if (children.empty())
            continue;
        const QString language = readerLanguageCode();
        for (const QString &wantedLanguage : {language, QStringLiteral("en")}) {
            for (const pugi::xml_node &child : children) {
                // The codes are compared whole, so an element marked "en-GB" doesn't match "en"
                // and is returned only as the last resort.
                if (attribute(child, QStringLiteral("xml:lang")) == wantedLanguage)
                    return child;
            }
        }
        for (const pugi::xml_node &child : children) {
            if (!child.attribute("xml:lang"))
                return child;
        }
        return children.front();
    }
    return std::nullopt;
}

// A linked page is preferred to the text in the item. If the link is missing, unusable or its page
// can't be read, the description elements are tried instead.
std::optional<QString> SparkleUpdateReader::htmlDescription(const pugi::xml_node &item) const
{
    if (const auto link = localizedChildElement(item, {QStringLiteral("sparkle:releaseNotesLink"), QStringLiteral("releaseNotesLink")})) {
        const QString text = ReaderXml::text(*link);
        auto url = urlFromLooseString(text);
        // Text that is no full address may be one relative to the feed, but text with a space
        // inside is taken for prose and not resolved.
        if (!url && !text.trimmed().contains(QLatin1Char(' ')))
            url = AppcastItemRules::resolvedAddress(text, m_feedAddress);
        if (url) {
            if (auto page = readNotesPage(*url))
                return page;
        }
    }
    const auto description =
        localizedChildElement(item, {QStringLiteral("description"), QStringLiteral("markdownDescription"), QStringLiteral("updateLog")});
    if (!description)
        return std::nullopt;
    const QString text = ReaderXml::text(*description);
    if (text.isEmpty())
        return std::nullopt;
    // A description can itself be an address. Text that begins with "http" but can't be read as
    // one is shown as it stands; if it can but the page fails, there are no notes, rather than a
    // bare address.
    if (!text.startsWith(QLatin1String("http")))
        return text;
    const auto url = urlFromLooseString(text);
    if (!url)
        return text;
    return readNotesPage(*url);
}

std::optional<QString> SparkleUpdateReader::readNotesPage(const QUrl &url) const
{
    return pageText(url);
}

// The HTML is reduced to text for every application. For one of them everything up to and
// including the first "Version History" is also cut, and notes without that heading are kept
// whole.
std::optional<QString> SparkleUpdateReader::releaseNotes(const std::optional<QString> &html) const
{
    if (!html)
        return std::nullopt;
    auto notes = NSAttributedString::fromHTML(*html);
    if (!notes || bundleIdentifier() != QLatin1String("com.panic.Nova"))
        return notes;
    const qsizetype marker = notes->indexOf(QLatin1String("Version History"));
    if (marker < 0)
        return notes;
    // `sizeof` counts the terminating null, so 16 - 1 skips the 15 characters of the heading.
    QString rest = notes->mid(marker + qsizetype(sizeof("Version History") - 1));
    // A carriage return followed by a line feed is one character to the platform's strings and
    // ends the removal.
    while (!rest.isEmpty()) {
        // The pair is tested before the single characters, otherwise its carriage return would be
        // removed as one of them. A rest of "\n\n\r\nText" therefore ends as "\r\nText".
        if (rest.startsWith(QLatin1String("\r\n")))
            break;
        if (rest.front() != QLatin1Char('\n') && rest.front() != QLatin1Char('\r'))
            break;
        rest.remove(0, 1);
    }
    return rest;
}

// Runs a complete read of the running application's own feed. Only the item's presence is tested,
// so a release note or a build for the other processor counts as an update too.
platform::Result<bool> SelfSparkleUpdateReader::hasUpdate()
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return readerFailure(UpdaterReaderError::Kind::brokenBundle);
    auto reader = SparkleUpdateReader::make(bundle);
    if (!reader.ok())
        return reader.error();
    const auto update = (*reader)->read();
    if (!update.ok())
        return update.error();
    return update.value() != nullptr;
}

// A failed look-up and an up-to-date application both give false; callers that must tell them
// apart need `hasUpdate`.
bool SelfSparkleUpdateReader::hasUpdateIgnoreErrors()
{
    const auto answer = hasUpdate();
    return answer.ok() && answer.value();
}

} // namespace purgo
