#include "engine/updates-discovery/readers/KnownApplicationFeeds.h"

#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace purgo {

namespace {

using Condition = SparkleUpdateItemCondition;
using Query = VendorEndpoints::QueryItems;

/// The ordering of `a` against `b` by the one release order (1: `a` is later; 0 also when they
/// cannot be ordered, so that neither counts as the later).
int versionOrder(const QString &a, const QString &b)
{
    return compareReleaseVersions(b, a).value_or(0);
}

SparkleSUFeedURLResolverPtr resolverFor(const std::optional<QUrl> &address, SparkleSUFeedURLResolver::VersionComparator comparator,
                                        bool compareBuildNumber, QList<Condition> conditions = {})
{
    if (!address || !address->isValid() || address->isRelative())
        return nullptr;
    return std::make_shared<const SUFeedURLResolver>(*address, std::move(comparator), compareBuildNumber, std::move(conditions));
}

/// The running system's major and minor numbers ("0" where unknown).
QStringList systemNumbers()
{
    QStringList parts = OSVersion::currentVersionString().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 2)
        parts.append(QStringLiteral("0"));
    return parts;
}

QString architectureWord(const QString &arm, const QString &intel)
{
    return MachineInfo::isAppleSilicon() ? arm : intel;
}

std::optional<QVariantMap> otherApplicationPreferences(const QString &suite)
{
    if (!VendorEndpoints::isSinglePathComponent(suite))
        return std::nullopt;
    const auto preferences = platform::PropertyList::readDictionaryFile(platform::SystemRoot::home() + QStringLiteral("/Library/Preferences/")
                                                                        + suite + QStringLiteral(".plist"));
    if (!preferences.ok())
        return std::nullopt;
    return preferences.value();
}

std::optional<QUrl> ownFeed(const platform::Bundle &bundle)
{
    return BundleUpdateProbes::urlFromInfoKey(bundle, BundleUpdateProbes::SUFeedURLKey);
}

SparkleSUFeedURLResolverPtr textSoap(const QString &identifier, const QString &feed)
{
    const bool beta = KnownApplicationFeeds::otherApplicationFlag(identifier, QStringLiteral("ShowBetaReleases"));
    const QString name = beta ? feed + QStringLiteral("-BETA") : feed;
    return resolverFor(VendorEndpoints::address(VendorEndpoints::textSoap, QStringLiteral("/appcast/updates.php"), {{QStringLiteral("feed"), name}}),
                       {}, true);
}

SparkleSUFeedURLResolverPtr rogueAmoeba(const QString &identifier, const AppVersion &installed)
{
    const QStringList system = systemNumbers();
    QString version = installed.version;
    version.remove(QLatin1Char('.'));
    const Query query = {
        {QStringLiteral("format"), QStringLiteral("sparkle")},
        {QStringLiteral("bundleid"), identifier},
        {QStringLiteral("system"), system.at(0) + system.at(1)},
        {QStringLiteral("platform"), QStringLiteral("osx")},
        {QStringLiteral("arch"), architectureWord(QStringLiteral("arm64"), QStringLiteral("x86_64"))},
        {QStringLiteral("version"), version + QStringLiteral("8000")},
    };
    return resolverFor(VendorEndpoints::address(VendorEndpoints::rogueAmoeba, QStringLiteral("/ping/versionCheck.cgi"), query), {}, false);
}

SparkleSUFeedURLResolverPtr teamViewer(const QString &identifier, const AppVersion &installed)
{
    const QString channel = identifier == QLatin1String("com.teamviewer.TeamViewer") ? QStringLiteral("full") : QStringLiteral("host");
    const Query query = {
        {QStringLiteral("id"), KnownApplicationFeeds::teamViewerClientID().value_or(QStringLiteral("0"))},
        {QStringLiteral("lang"), QStringLiteral("en")},
        {QStringLiteral("version"), installed.version},
        {QStringLiteral("os"), QStringLiteral("macos")},
        {QStringLiteral("osversion"), OSVersion::currentVersionString()},
        {QStringLiteral("type"), QStringLiteral("0")},
        {QStringLiteral("channel"), QStringLiteral("1")},
    };
    return resolverFor(VendorEndpoints::address(VendorEndpoints::teamViewer, QStringLiteral("/download/update/macupdates.xml"), query), {},
                       false, {Condition{{QStringLiteral("enclosure"), QStringLiteral("teamviewer:module")}, Condition::Type::equal, channel}});
}

SparkleSUFeedURLResolverPtr camtasia(const AppVersion &installed)
{
    QString version = installed.version;
    if (version.startsWith(QLatin1String("20")))
        version = version.mid(2);
    const QString campaign = QStringLiteral("cm") + version.section(QLatin1Char('.'), 0, 0);
    const Query query = {
        {QStringLiteral("version"), version},
        {QStringLiteral("utm_source"), QStringLiteral("product")},
        {QStringLiteral("utm_medium"), QStringLiteral("cmac")},
        {QStringLiteral("utm_campaign"), campaign},
        {QStringLiteral("ipc_item_name"), QStringLiteral("cmac")},
        {QStringLiteral("ipc_platform"), QStringLiteral("macos")},
    };
    return KnownApplicationFeeds::defaultResolver(
        VendorEndpoints::address(VendorEndpoints::camtasia, QStringLiteral("/api/v1/AppcastManifest/"), query));
}

SparkleSUFeedURLResolverPtr bartender(const platform::Bundle &bundle)
{
    const auto feed = ownFeed(bundle);
    if (!feed)
        return nullptr;
    const QString last = feed->fileName();
    if (!last.contains(QLatin1String("AppcastB5.xml")) && !last.contains(QLatin1String("AppcastB4.xml")))
        return nullptr;
    QUrl moved = *feed;
    QString path = feed->path(QUrl::FullyEncoded);
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    moved.setPath(path + QStringLiteral("AppcastB6.xml"), QUrl::StrictMode);
    return resolverFor(moved, {}, true);
}

} // namespace

namespace KnownApplicationFeeds {

bool otherApplicationFlag(const QString &suite, const QString &key)
{
    const auto preferences = otherApplicationPreferences(suite);
    if (!preferences)
        return false;
    const QVariant value = preferences->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return platform::PropertyList::isNumber(value) && value.toDouble() != 0.0;
}

QString otherApplicationText(const QString &suite, const QString &key)
{
    const auto preferences = otherApplicationPreferences(suite);
    if (!preferences)
        return QString();
    const QVariant value = preferences->value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::optional<QString> teamViewerClientID()
{
    const auto preferences = otherApplicationPreferences(QStringLiteral("com.teamviewer.teamviewer.preferences.Machine"));
    if (!preferences)
        return std::nullopt;
    const QVariant value = preferences->value(QStringLiteral("ClientID"));
    if (!platform::PropertyList::isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

std::shared_ptr<SUFeedURLResolver> defaultResolver(const std::optional<QUrl> &address)
{
    if (!address || !address->isValid() || address->isRelative())
        return nullptr;
    return std::make_shared<SUFeedURLResolver>(*address, SparkleSUFeedURLResolver::VersionComparator(), true);
}

int lastComponentComparator(const QString &a, const QString &b)
{
    const auto last = [](const QString &text) {
        const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        return pieces.isEmpty() ? text : pieces.last();
    };
    return versionOrder(last(a), last(b));
}

int prefixStrippingComparator(const QString &a, const QString &b)
{
    const QString shortA = removingPrefix(a, QStringLiteral("100"));
    const QString shortB = removingPrefix(b, QStringLiteral("100"));
    const QStringList piecesA = shortA.split(QLatin1Char('.'));
    const QStringList piecesB = shortB.split(QLatin1Char('.'));
    if (piecesA.size() == 1 && piecesB.size() == 1)
        return versionOrder(shortA, shortB);
    const auto digits = [](const QString &piece) {
        QString kept;
        for (const QChar c : piece) {
            if (c.isDigit())
                kept.append(c);
        }
        return kept;
    };
    return versionOrder(digits(piecesA.last()), digits(piecesB.last()));
}

int releaseCandidateComparator(const QString &a, const QString &b)
{
    static const QRegularExpression candidate(QStringLiteral("^(.*?)(?:-rc(?:\\.\\d+|\\d*)?)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto stripped = [](const QString &text) {
        const QRegularExpressionMatch match = candidate.match(text);
        return match.hasMatch() ? match.captured(1) : text;
    };
    return versionOrder(stripped(a), stripped(b));
}

int plusAndRcComparator(const QString &a, const QString &b)
{
    const auto normalised = [](QString text) {
        text.remove(QStringLiteral("-rc"));
        text.replace(QLatin1Char('+'), QLatin1Char('.'));
        return text;
    };
    return versionOrder(normalised(a), normalised(b));
}

SparkleSUFeedURLResolverPtr knownAppResolver(const QString &identifier, const platform::Bundle &bundle, const AppVersion &installed)
{
    const auto is = [&identifier](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (identifier == QLatin1String(name))
                return true;
        }
        return false;
    };

    if (identifier == QLatin1String("com.smallcubed.mailmaven"))
        return resolverFor(VendorEndpoints::address(VendorEndpoints::mailMaven, QStringLiteral("/update/sparkle/mailmaven/release/")
                                                                                    + VendorEndpoints::pathComponent(installed.build)),
                           {}, true);
    if (identifier == QLatin1String("com.unmarked.textsoap.agent"))
        return textSoap(identifier, QStringLiteral("TSAGENT"));
    if (identifier == QLatin1String("com.unmarked.textsoap9"))
        return textSoap(identifier, QStringLiteral("TS9"));
    if (identifier == QLatin1String("com.unmarked.textsoap8"))
        return textSoap(identifier, QStringLiteral("TS8"));
    if (identifier == QLatin1String("ch.protonvpn.mac"))
        return resolverFor(VendorEndpoints::address(VendorEndpoints::protonVPN, QStringLiteral("/download/macos-update4.xml")),
                           lastComponentComparator, true);
    if (is({"com.rogueamoeba.audiohijack", "com.rogueamoeba.audiohijack3", "com.rogueamoeba.farrago", "com.rogueamoeba.soundsource",
            "com.rogueamoeba.Loopback", "com.rogueamoeba.Airfoil", "com.rogueamoeba.Piezo", "com.rogueamoeba.Fission"}))
        return rogueAmoeba(identifier, installed);
    if (identifier == QLatin1String("com.GraphPad.Prism")) {
        const Query query = {
            {QStringLiteral("version"), installed.version},
            {QStringLiteral("build"), installed.build},
            {QStringLiteral("configuration"), QStringLiteral("full")},
            {QStringLiteral("platform"), QStringLiteral("Mac")},
            {QStringLiteral("osVersion"), OSVersion::currentVersionString()},
        };
        return resolverFor(VendorEndpoints::address(VendorEndpoints::prism, QStringLiteral("/updates"), query), prefixStrippingComparator, true);
    }
    if (identifier == QLatin1String("net.whatsapp.WhatsApp")) {
        const Query query = {
            {QStringLiteral("osVersion"), OSVersion::currentVersionString()},
            {QStringLiteral("branch"), QStringLiteral("relbranch")},
            {QStringLiteral("configuration"), QStringLiteral("Release")},
            {QStringLiteral("is_buck"), QStringLiteral("true")},
        };
        return defaultResolver(VendorEndpoints::address(VendorEndpoints::whatsApp, QStringLiteral("/desktop/mac_native/updates"), query));
    }
    if (is({"com.teamviewer.TeamViewer", "com.teamviewer.TeamViewerHost"}))
        return teamViewer(identifier, installed);
    if (identifier == QLatin1String("net.tunnelblick.tunnelblick"))
        return resolverFor(VendorEndpoints::address(VendorEndpoints::tunnelblick, QStringLiteral("/appcast-v3-s.rss")), {}, true,
                           {Condition{{QStringLiteral("enclosure"), QStringLiteral("sparkle:architectures")}, Condition::Type::equal,
                                      architectureWord(QStringLiteral("arm64"), QStringLiteral("x86_64"))}});
    if (identifier == QLatin1String("org.videolan.vlc"))
        return defaultResolver(VendorEndpoints::address(
            VendorEndpoints::vlc,
            QStringLiteral("/vlc/sparkle/vlc-") + architectureWord(QStringLiteral("arm64"), QStringLiteral("intel64")) + QStringLiteral(".xml")));
    if (is({"com.techsmith.camtasia", "com.techsmith.camtasia2024", "com.techsmith.camtasia2023"}))
        return camtasia(installed);
    if (identifier == QLatin1String("com.flyingmeat.Acorn8")) {
        const QString uhid = otherApplicationText(QStringLiteral("com.flyingmeat.Acorn8"), QStringLiteral("uhid"));
        return defaultResolver(
            VendorEndpoints::address(VendorEndpoints::acorn, QStringLiteral("/download/acorn8update.xml"), {{QStringLiteral("u"), uhid}}));
    }
    if (identifier == QLatin1String("com.kagi.kagimacOS")) {
        const QString major = systemNumbers().at(0);
        return defaultResolver(VendorEndpoints::address(VendorEndpoints::kagi, QStringLiteral("/updates/") + VendorEndpoints::pathComponent(major)
                                                                                  + QStringLiteral("_0/appcast.xml")));
    }
    if (is({"com.surteesstudios.Bartender", "com.surteesstudios.Bartender-setapp"}))
        return bartender(bundle);
    if (identifier == QLatin1String("com.BuhlData.WISOsteuerMac2026"))
        return resolverFor(ownFeed(bundle), releaseCandidateComparator, true);
    if (identifier == QLatin1String("theboringteam.boringnotch")) {
        auto feed = ownFeed(bundle);
        if (!feed)
            feed = VendorEndpoints::address(VendorEndpoints::boringNotch, QStringLiteral("/boring.notch/appcast.xml"));
        return resolverFor(feed, plusAndRcComparator, true);
    }
    if (identifier == QLatin1String("org.m0k.transmission")) {
        auto feed = ownFeed(bundle);
        if (!feed)
            feed = VendorEndpoints::address(VendorEndpoints::transmission, QStringLiteral("/appcast.xml"));
        return resolverFor(feed, {}, true,
                           {Condition{{QStringLiteral("enclosure"), QStringLiteral("sparkle:shortVersionString")}, Condition::Type::notContains,
                                      QStringLiteral("beta")}});
    }
    return nullptr;
}

} // namespace KnownApplicationFeeds

} // namespace purgo
