#include "engine/kb/core/UpdaterKBInfo.h"

#include "engine/kb/core/KBXMLDocument.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

#include <cstring>

namespace purgo {

namespace {

using KBXMLCommon::attribute;

bool flag(const pugi::xml_node &element, const char *name)
{
    return attribute(element, name) == QStringLiteral("yes");
}

/// The plain attribute, else its processor variant ("arm_" or "intel_").
std::optional<QString> variant(const pugi::xml_node &element, const char *name, bool appleSilicon)
{
    if (auto plain = attribute(element, name))
        return plain;
    const QByteArray prefixed = QByteArray(appleSilicon ? "arm_" : "intel_") + name;
    return attribute(element, prefixed.constData());
}

std::optional<QUrl> urlOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

bool isNamed(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

void readHeaders(const pugi::xml_node &u, QMap<QString, QString> &headers)
{
    for (pugi::xml_node rh = u.first_child(); rh; rh = rh.next_sibling()) {
        if (!isNamed(rh, "rh"))
            continue;
        const auto name = attribute(rh, "name");
        const auto value = attribute(rh, "value");
        if (name && value)
            headers.insert(*name, *value);
    }
}

std::optional<KBSparkleItem> sparkleItem(const pugi::xml_node &u, bool arm)
{
    KBSparkleItem item;
    item.feedURLKey = attribute(u, "feedURLKey");
    item.feedURL = urlOf(variant(u, "url", arm));
    if (!item.feedURL)
        return item;
    for (pugi::xml_node p = u.first_child(); p; p = p.next_sibling()) {
        if (!isNamed(p, "p"))
            continue;
        const auto name = attribute(p, "name");
        const auto value = variant(p, "value", arm);
        if (!name || !value)
            continue;
        item.parametersOrder.append(*name);
        item.feedURLParameters.insert(*name, *value);
    }
    return item;
}

std::optional<KBElectronItem> electronItem(const pugi::xml_node &u, bool arm)
{
    KBElectronItem item;
    item.url = urlOf(variant(u, "url", arm));
    item.ymlFileName = attribute(u, "yml_file_name");
    if (arm) {
        if (auto armName = attribute(u, "arm_yml_file_name"))
            item.ymlFileName = armName;
    }
    item.skip = flag(u, "skip");
    for (pugi::xml_node p = u.first_child(); p; p = p.next_sibling()) {
        if (!isNamed(p, "p"))
            continue;
        const auto value = attribute(p, "value");
        if (!value)
            continue;
        if (const auto name = attribute(p, "name")) {
            item.feedURLParameters.insert(*name, *value);
            item.parametersOrder.append(*name);
        } else {
            item.urlComponents.append(*value);
        }
    }
    readHeaders(u, item.httpHeaders);
    if (!item.url && item.httpHeaders.isEmpty() && !item.ymlFileName && !item.skip)
        return std::nullopt;
    return item;
}

std::optional<KBSquirrelItem> squirrelItem(const pugi::xml_node &u, bool arm)
{
    const auto url = urlOf(variant(u, "url", arm));
    if (!url)
        return std::nullopt;
    KBSquirrelItem item;
    item.url = *url;
    for (pugi::xml_node p = u.first_child(); p; p = p.next_sibling()) {
        if (!isNamed(p, "p"))
            continue;
        const auto name = attribute(p, "name");
        const auto value = attribute(p, "value");
        if (!name || !value)
            continue;
        item.feedURLParameters.insert(*name, *value);
        item.parametersOrder.append(*name);
    }
    readHeaders(u, item.httpHeaders);
    if (attribute(u, "bundleID") == QStringLiteral("com.tinyspeck.slackmacgap")) {
        item.releaseNotesURL = UpdaterKBInfoImpl::slackReleaseNotesURL();
        item.releadeNotesKeyWordFrom = QStringLiteral("Slack @version");
        item.releadeNotesKeyWordTo = QStringLiteral("Slack @version");
    }
    return item;
}

std::optional<KBGitHubBasedItem> gitHubItem(const pugi::xml_node &g, bool arm)
{
    const auto bundleID = attribute(g, "bundleID");
    const auto name = variant(g, "name", arm);
    const auto owner = attribute(g, "owner");
    const auto repo = attribute(g, "repo");
    const auto minOS = attribute(g, "minOS");
    if (!bundleID || !name || !owner || !repo || !minOS)
        return std::nullopt;
    KBGitHubBasedItem item;
    item.bundleID = *bundleID;
    item.name = *name;
    item.owner = *owner;
    item.repo = *repo;
    item.useVPrefix = flag(g, "vPrefix");
    item.minOS = *minOS;
    return item;
}

template<typename Item, typename Build>
QHash<QString, Item> readContainer(const pugi::xml_node &container, const char *childName, Build build)
{
    QHash<QString, Item> map;
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        if (!isNamed(child, childName))
            continue;
        const auto bundleID = attribute(child, "bundleID");
        if (!bundleID)
            continue;
        if (auto item = build(child))
            map.insert(*bundleID, std::move(*item));
    }
    return map;
}

template<typename Item>
std::optional<Item> find(const QHash<QString, Item> &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

std::optional<KBSparkleItem> UpdaterKBInfoImpl::kbSparkleItemFor(const QString &bundleId) const
{
    return find(sparkleItems, bundleId);
}

std::optional<KBElectronItem> UpdaterKBInfoImpl::kbElectronleItemFor(const QString &bundleId) const
{
    return find(electronItems, bundleId);
}

std::optional<KBSquirrelItem> UpdaterKBInfoImpl::kbSquirrelItemFor(const QString &bundleId) const
{
    return find(squirrelItems, bundleId);
}

std::optional<KBGitHubBasedItem> UpdaterKBInfoImpl::gitHubBasedItemFor(const QString &bundleId) const
{
    return find(githubBasedItems, bundleId);
}

std::optional<BrewKBItem> UpdaterKBInfoImpl::brewKBItemFor(const QString &bundleId) const
{
    if (auto exact = find(brewUpdateTokens, bundleId))
        return exact;
    for (const BrewPatternEntry &entry : brewBundleIDRegex) {
        if (entry.expression.isValid() && entry.expression.match(bundleId).hasMatch())
            return entry.item;
    }
    return std::nullopt;
}

void UpdaterKBInfoImpl::addBrewPattern(const QString &pattern, const BrewKBItem &item)
{
    const auto known = m_brewPatternIndex.constFind(pattern);
    if (known != m_brewPatternIndex.constEnd()) {
        brewBundleIDRegex[*known].item = item;
        return;
    }
    QRegularExpression expression(pattern);
    expression.optimize(); // compiled here, once, rather than at the first look-up
    m_brewPatternIndex.insert(pattern, brewBundleIDRegex.size());
    brewBundleIDRegex.push_back({pattern, std::move(expression), item});
}

QUrl UpdaterKBInfoImpl::slackReleaseNotesURL()
{
    const QString configured = platform::UserDefaults::standard()->string(SlackReleaseNotesURLKey);
    const QUrl url(configured, QUrl::StrictMode);
    if (!configured.isEmpty() && platform::HttpClient::isWebAddress(url))
        return url;
    return QUrl(QStringLiteral("https://slack.com/release-notes/mac"));
}

bool KBXMLUpdater::isAppleSilicon()
{
    return MachineInfo::isAppleSilicon();
}

std::shared_ptr<const KBXMLUpdater> KBXMLUpdater::make(const pugi::xml_node &element, bool appleSilicon)
{
    if (!element || element.type() != pugi::node_element || std::strcmp(element.name(), "updater") != 0)
        return nullptr;
    return std::make_shared<KBXMLUpdater>(Private{}, element, appleSilicon);
}

KBXMLUpdater::KBXMLUpdater(Private, pugi::xml_node element, bool arm)
    : m_collector(std::make_shared<UpdaterKBInfoImpl>())
{
    UpdaterKBInfoImpl &info = *m_collector;
    if (const pugi::xml_node c = element.child("sparkleUpdateURLs"))
        info.sparkleItems = readContainer<KBSparkleItem>(c, "u", [arm](const pugi::xml_node &u) { return sparkleItem(u, arm); });
    if (const pugi::xml_node c = element.child("electronUpdateURLs"))
        info.electronItems = readContainer<KBElectronItem>(c, "u", [arm](const pugi::xml_node &u) { return electronItem(u, arm); });
    if (const pugi::xml_node c = element.child("squirrelUpdateURls"))
        info.squirrelItems = readContainer<KBSquirrelItem>(c, "u", [arm](const pugi::xml_node &u) { return squirrelItem(u, arm); });
    if (const pugi::xml_node c = element.child("brewUpdateTokens")) {
        for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
            if (!isNamed(t, "t"))
                continue;
            const auto token = attribute(t, "token");
            if (!token)
                continue;
            const BrewKBItem item{*token, flag(t, "useBuild"), flag(t, "installer"), flag(t, "skip")};
            if (const auto bundleID = attribute(t, "bundleID")) {
                info.brewUpdateTokens.insert(*bundleID, item);
            } else if (const auto pattern = attribute(t, "bundleIDRegex")) {
                info.addBrewPattern(*pattern, item);
            }
        }
    }
    if (const pugi::xml_node c = element.child("githubBased"))
        info.githubBasedItems = readContainer<KBGitHubBasedItem>(c, "g", [arm](const pugi::xml_node &g) { return gitHubItem(g, arm); });
}

} // namespace purgo
