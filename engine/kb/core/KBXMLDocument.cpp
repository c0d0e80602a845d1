/*
 * Parses the rule document into a pugixml tree and gives typed access to its sections.
 * KBXMLDocument::make refuses bad input up front; the section getters then wrap elements on
 * demand, and a wrapper's make yields nothing unless the element has the expected name. Many
 * wrappers read attributes from the tree when asked, so they must not be used after the document
 * is destroyed, which wipes and frees that tree. The helpers in KBXMLCommon fix how missing, empty
 * and malformed values are told apart.
 */
#include "engine/kb/core/KBXMLDocument.h"

#include "engine/kb/core/UpdaterKBInfo.h"
#include "platform/XmlDocument.h"

#include <QtCore/QLoggingCategory>

#include <cstring>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcKbXml, "purgo.kb.xml")

namespace purgo {

namespace KBXMLCommon {

// A missing attribute gives none, while one written as name="" gives an empty string; callers that
// treat both alike have to fold them together themselves.
std::optional<QString> attribute(const pugi::xml_node &element, const char *name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return std::nullopt;
    return QString::fromUtf8(attr.value());
}

// Takes the first text or CDATA child and stops: "<v>a<b/>c</v>" gives "a". An element without
// such a child gives none, not an empty string.
std::optional<QString> text(const pugi::xml_node &element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return QString::fromUtf8(child.value());
    }
    return std::nullopt;
}

std::int64_t integerAttribute(const pugi::xml_node &element, const char *name, std::int64_t fallback)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return fallback;
    bool ok = false;
    // The whole value must be a decimal number: " 5 " gives 5, whereas "5px", an empty value or
    // one beyond 64 bits gives the fallback.
    const qlonglong value = QByteArray(attr.value()).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Presence matters here: anything other than exactly "yes" counts as false, even "y", and none
// means that the attribute is missing.
std::optional<bool> yesAttribute(const pugi::xml_node &element, const char *name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return std::nullopt;
    return std::strcmp(attr.value(), "yes") == 0;
}

// Accepts the short forms as well and, unlike yesAttribute, reports an unknown value such as
// "true" as none, the same as a missing attribute.
std::optional<bool> yesNoAttribute(const pugi::xml_node &element, const char *name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return std::nullopt;
    const char *v = attr.value();
    if (std::strcmp(v, "y") == 0 || std::strcmp(v, "yes") == 0)
        return true;
    if (std::strcmp(v, "n") == 0 || std::strcmp(v, "no") == 0)
        return false;
    return std::nullopt;
}

DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node &element, const char *domainAttributeName,
                                                   const char *domainIdentifierAttributeName)
{
    // The plain bundle identifier has priority. The second attribute is consulted when the first
    // is missing and also when no identifier can be made from it, so the result may still be null.
    if (const auto bundleId = attribute(element, domainAttributeName)) {
        if (auto id = DomainBundleIdentifier::make(*bundleId))
            return id;
    }
    return getDomainIdentifierFromElement(element, domainIdentifierAttributeName);
}

DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node &element,
                                                   const char *domainIdentifierAttributeName)
{
    if (const auto unique = attribute(element, domainIdentifierAttributeName))
        return DomainIdentifierBuilder::restore(*unique);
    return nullptr;
}

std::int32_t convertToAppDependencyGroupFromGroupValue(const std::optional<QString> &value)
{
    // Built on the first call and shared afterwards. Lookup is case-sensitive, and -1 stands for
    // both a missing and an unknown name, so callers cannot tell the two apart.
    static const QHash<QString, std::int32_t> table = {
        {QStringLiteral("binaries"), 0},       {QStringLiteral("preference-panes"), 1},
        {QStringLiteral("kernel-extensions"), 2}, {QStringLiteral("application-support"), 3},
        {QStringLiteral("plugins"), 4},        {QStringLiteral("shared"), 5},
        {QStringLiteral("library"), 6},        {QStringLiteral("growl"), 7},
        {QStringLiteral("caches"), 8},         {QStringLiteral("containers"), 9},
        {QStringLiteral("preferences"), 10},   {QStringLiteral("logs"), 11},
        {QStringLiteral("cookies"), 12},       {QStringLiteral("crash-reports"), 13},
        {QStringLiteral("login-items"), 14},   {QStringLiteral("dock-icon"), 15},
        {QStringLiteral("desktop-alias"), 16}, {QStringLiteral("broken-alias"), 17},
    };
    if (!value)
        return -1;
    return table.value(*value, -1);
}

} // namespace KBXMLCommon

namespace KBXMLValidator {
void validateChildsArray(const pugi::xml_node &element)
{
    // This check just logs and leaves the element and the reading of it unchanged. Real XML
    // comments do not end up in text, so the markers can appear there only when escaped or inside
    // CDATA.
    const std::optional<QString> text = KBXMLCommon::text(element);
    if (!text || text->isEmpty())
        return;
    const QString open = QStringLiteral("<!--");
    const QString close = QStringLiteral("-->");
    if (text->startsWith(open) && text->endsWith(close))
        return;
    // Text that is one comment from end to end has passed silently above; "x <!-- y -->", with
    // something around the comment, is reported.
    if (text->contains(open) && text->contains(close))
        qCWarning(lcKbXml).noquote() << QStringLiteral("Unknown comment format: \"%1\"").arg(*text);
}
} // namespace KBXMLValidator

using namespace KBXMLCommon;

bool KBXMLElement::isElement(const pugi::xml_node &element, const char *name)
{
    // A null node, as pugixml returns for a missing child, fails the first test, so callers may
    // pass the result of child() straight in. Names are compared with case.
    return element && element.type() == pugi::node_element && std::strcmp(element.name(), name) == 0;
}

// ---- rules ----

std::optional<KBXMLRuleFilter> KBXMLRuleFilter::make(const pugi::xml_node &element)
{
    // Short tags are reused: "f" is a filter inside a rule but a file inside a group, and "d" and
    // "g" vary in the same way. The parent being read decides which wrapper applies, so make must
    // be tried in the right place.
    if (!isElement(element, "f"))
        return std::nullopt;
    return KBXMLRuleFilter(element);
}

// Missing and unreadable depths both come back as -1.
std::int64_t KBXMLRuleFilter::deep() const { return integerAttribute(m_element, "deep", -1); }

std::uint64_t KBXMLRuleFilter::fileType() const
{
    const auto type = attribute(m_element, "type");
    // A missing type and an unknown one such as "bundle" both end as Any.
    if (!type)
        return Any;
    if (*type == QLatin1String("file"))
        return File;
    if (*type == QLatin1String("folder"))
        return Folder;
    if (*type == QLatin1String("package"))
        return Package;
    return Any;
}

std::optional<QString> KBXMLRuleFilter::name() const { return attribute(m_element, "name"); }
std::optional<QString> KBXMLRuleFilter::namePrefix() const { return attribute(m_element, "namePrefix"); }
std::optional<QString> KBXMLRuleFilter::nameSuffix() const { return attribute(m_element, "nameSuffix"); }
std::optional<bool> KBXMLRuleFilter::separate() const { return yesAttribute(m_element, "separate"); }
std::optional<bool> KBXMLRuleFilter::goDeeper() const { return yesAttribute(m_element, "goDeeper"); }
std::optional<bool> KBXMLRuleFilter::isSystem() const { return yesAttribute(m_element, "isSystem"); }

DomainIdentifierPtr KBXMLRuleFilter::domainIdentifier() const
{
    return getDomainIdentifierFromElement(m_element, "domain", "domainId");
}

std::int32_t KBXMLRuleFilter::group() const
{
    return convertToAppDependencyGroupFromGroupValue(attribute(m_element, "group"));
}

std::optional<KBXMLRule> KBXMLRule::make(const pugi::xml_node &element)
{
    if (!isElement(element, "rule"))
        return std::nullopt;
    return KBXMLRule(element);
}

std::optional<QString> KBXMLRule::path() const { return attribute(m_element, "path"); }
std::int64_t KBXMLRule::deep() const { return integerAttribute(m_element, "deep", -1); }
std::int64_t KBXMLRule::fdeep() const { return integerAttribute(m_element, "fdeep", -1); }
std::optional<QString> KBXMLRule::fname() const { return attribute(m_element, "fname"); }

void KBXMLRule::iterateSubItemsWithSubRulesAction(const std::function<void(const KBXMLRule &)> &subRuleAction,
                                                  const std::function<void(const KBXMLRuleFilter &)> &filterAction) const
{
    // Goes one level down, in document order, with rules and filters interleaved as written.
    // Nested rules are not entered; a caller that wants them calls this again on the sub-rule.
    // Either action may be empty, and its kind of child is then passed over.
    KBXMLValidator::validateChildsArray(m_element);
    for (pugi::xml_node child = m_element.first_child(); child; child = child.next_sibling()) {
        if (auto rule = KBXMLRule::make(child)) {
            if (subRuleAction)
                subRuleAction(*rule);
        } else if (auto filter = KBXMLRuleFilter::make(child)) {
            if (filterAction)
                filterAction(*filter);
        }
    }
}

std::optional<KBXMLRules> KBXMLRules::make(const pugi::xml_node &element)
{
    if (!isElement(element, "rules"))
        return std::nullopt;
    return KBXMLRules(element);
}

void KBXMLRules::iterateRules(const std::function<void(const KBXMLRule &)> &f) const
{
    iterateChildren<KBXMLRule>(m_element, f);
}

// ---- separators ----

std::optional<KBXMLSeparatorWord> KBXMLSeparatorWord::make(const pugi::xml_node &element)
{
    if (!isElement(element, "v"))
        return std::nullopt;
    return KBXMLSeparatorWord(element);
}

std::optional<QString> KBXMLSeparatorWord::word() const { return text(m_element); }

std::optional<KBXMLTypedSeparator> KBXMLTypedSeparator::make(const pugi::xml_node &element)
{
    if (!isElement(element, "s"))
        return std::nullopt;
    return KBXMLTypedSeparator(element);
}

std::optional<QString> KBXMLTypedSeparator::separatorType() const { return attribute(m_element, "type"); }

void KBXMLTypedSeparator::iterateSeparatorWords(const std::function<void(const KBXMLSeparatorWord &)> &f) const
{
    iterateChildren<KBXMLSeparatorWord>(m_element, f);
}

std::optional<KBXMLDomainSeparator> KBXMLDomainSeparator::make(const pugi::xml_node &element)
{
    if (!isElement(element, "d"))
        return std::nullopt;
    return KBXMLDomainSeparator(element);
}

DomainIdentifierPtr KBXMLDomainSeparator::domainIdentifier() const
{
    // "v" carries a plain bundle identifier and "vId" a stored form that DomainIdentifierBuilder
    // restores; "v" is tried first.
    return getDomainIdentifierFromElement(m_element, "v", "vId");
}

void KBXMLDomainSeparator::iterateTypedSeparators(const std::function<void(const KBXMLTypedSeparator &)> &f) const
{
    iterateChildren<KBXMLTypedSeparator>(m_element, f);
}

std::optional<KBXMLSeparators> KBXMLSeparators::make(const pugi::xml_node &element)
{
    if (!isElement(element, "separators"))
        return std::nullopt;
    return KBXMLSeparators(element);
}

void KBXMLSeparators::iterateDomainSeparators(const std::function<void(const KBXMLDomainSeparator &)> &f) const
{
    iterateChildren<KBXMLDomainSeparator>(m_element, f);
}

// ---- domains ----

std::optional<KBXMLFile> KBXMLFile::make(const pugi::xml_node &element)
{
    if (!isElement(element, "f"))
        return std::nullopt;
    return KBXMLFile(element);
}

std::optional<QString> KBXMLFile::path() const
{
    auto value = text(m_element);
    // Folds empty text into none, so callers have one case to handle for a file element without a
    // path.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<bool> KBXMLFile::hideInRemains() const
{
    const auto value = yesNoAttribute(m_element, "hideInRemains");
    // The answer is true or none: "no", an unknown value and a missing attribute look the same to
    // the caller.
    if (value && *value)
        return true;
    return std::nullopt;
}

std::optional<KBXMLFileGroup> KBXMLFileGroup::make(const pugi::xml_node &element)
{
    if (!isElement(element, "g"))
        return std::nullopt;
    return KBXMLFileGroup(element);
}

std::optional<QString> KBXMLFileGroup::groupName() const
{
    auto value = attribute(m_element, "v");
    // An empty name is treated as missing, and with it isSystem gives false and dependencyType
    // gives -1.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

bool KBXMLFileGroup::isSystem() const { return groupName() == QStringLiteral("system"); }
// "system" is not in the conversion table, so a system group gives -1 here; ask isSystem to tell
// it from an unknown name.
std::int32_t KBXMLFileGroup::dependencyType() const { return convertToAppDependencyGroupFromGroupValue(groupName()); }

void KBXMLFileGroup::iterateFiles(const std::function<void(const KBXMLFile &)> &f) const
{
    iterateChildren<KBXMLFile>(m_element, f);
}

std::optional<KBXMLDomain> KBXMLDomain::make(const pugi::xml_node &element)
{
    if (!isElement(element, "d"))
        return std::nullopt;
    return KBXMLDomain(element);
}

DomainIdentifierPtr KBXMLDomain::domain() const { return getDomainIdentifierFromElement(m_element, "v", "vId"); }
std::optional<bool> KBXMLDomain::isSystem() const { return yesNoAttribute(m_element, "system"); }
std::optional<bool> KBXMLDomain::isSeparateApp() const { return yesNoAttribute(m_element, "separateApp"); }

std::optional<bool> KBXMLDomain::isCommonDomain() const
{
    // As with a file's hideInRemains, a "no" is reported as none.
    const auto value = yesNoAttribute(m_element, "domain");
    if (value && *value)
        return true;
    return std::nullopt;
}

std::optional<bool> KBXMLDomain::hide() const { return yesNoAttribute(m_element, "hide"); }
// Keeps an explicit "no" apart from a missing attribute, unlike the file element's flag of the
// same name.
std::optional<bool> KBXMLDomain::hideInRemains() const { return yesNoAttribute(m_element, "hideInRemains"); }

std::optional<QString> KBXMLDomain::sharedComponent() const
{
    // For a missing attribute pugixml returns an empty string and not null, so the comparisons are
    // valid and simply match nothing.
    const char *value = m_element.attribute("component").value();
    for (const char *kind : {"updater", "crash-reporter", "helper"}) {
        if (std::strcmp(value, kind) == 0)
            return QString::fromLatin1(kind);
    }
    return std::nullopt;
}

DomainIdentifierPtr KBXMLDomain::parentDomain() const
{
    return getDomainIdentifierFromElement(m_element, "parentDomain", "parentDomainId");
}

void KBXMLDomain::iterateGroups(const std::function<void(const KBXMLFileGroup &)> &f) const
{
    iterateChildren<KBXMLFileGroup>(m_element, f);
}

std::optional<KBXMLDomains> KBXMLDomains::make(const pugi::xml_node &element)
{
    if (!isElement(element, "domains"))
        return std::nullopt;
    return KBXMLDomains(element);
}

void KBXMLDomains::iterateDomains(const std::function<void(const KBXMLDomain &)> &f) const
{
    iterateChildren<KBXMLDomain>(m_element, f);
}

// ---- domain groups ----

std::optional<KBXMLDomainGroups> KBXMLDomainGroups::make(const pugi::xml_node &element)
{
    if (!isElement(element, "domainGroups"))
        return std::nullopt;
    return KBXMLDomainGroups(element);
}

std::optional<KBXMLDomainGroup> KBXMLDomainGroups::readDomainGroup(const pugi::xml_node &element)
{
    if (!isElement(element, "g"))
        return std::nullopt;
    // The values are copied out of the tree here in one go instead of being read on demand as the
    // wrappers do.
    KBXMLDomainGroup group;
    group.domainIdentifier = getDomainIdentifierFromElement(element, "vId");
    const auto name = attribute(element, "name");
    // Both are required, and without them the whole group is dropped. An empty name attribute is
    // enough to pass, since it is present.
    if (!group.domainIdentifier || !name)
        return std::nullopt;
    group.name = *name;
    group.path = attribute(element, "path");
    if (const pugi::xml_node subdomains = element.child("subdomains")) {
        KBXMLValidator::validateChildsArray(subdomains);
        for (pugi::xml_node d = subdomains.first_child(); d; d = d.next_sibling()) {
            if (!isElement(d, "d"))
                continue;
            // A subdomain for which no identifier results is left out without a message; the rest
            // of the group stays valid.
            if (auto id = getDomainIdentifierFromElement(d, "v", "vId"))
                group.subdomains.append(id);
        }
    }
    const auto readFiles = [](const pugi::xml_node &list, QList<std::optional<QString>> &into) {
        if (!list)
            return;
        KBXMLValidator::validateChildsArray(list);
        for (pugi::xml_node f = list.first_child(); f; f = f.next_sibling()) {
            // Exactly one entry is appended per "f" element, so "<f/>" adds an empty optional and
            // does not shorten the list.
            if (auto file = KBXMLFile::make(f))
                into.append(file->path());
        }
    };
    readFiles(element.child("directories"), group.directoryPaths);
    readFiles(element.child("files"), group.filePaths);
    return group;
}

void KBXMLDomainGroups::iterateDomainGroups(const std::function<void(const KBXMLDomainGroup &)> &f) const
{
    for (pugi::xml_node child = m_element.first_child(); child; child = child.next_sibling()) {
        // Groups that readDomainGroup refuses are passed over and the loop goes on. The callback
        // is called without a test, so it must not be empty.
        if (auto group = readDomainGroup(child))
            f(*group);
    }
}

// ---- custom domains ----

std::optional<KBXMLCustomDomainDefinition> KBXMLCustomDomainDefinition::make(const pugi::xml_node &element)
{
    if (!isElement(element, "CustomDomainDefinition"))
        return std::nullopt;
    DomainIdentifierPtr id = getDomainIdentifierFromElement(element, "id");
    std::optional<QString> json = text(element);
    // Both parts are required. The text is handed on unparsed, so malformed JSON is not noticed at
    // this point.
    if (!id || !json)
        return std::nullopt;
    return KBXMLCustomDomainDefinition(element, std::move(id), std::move(*json));
}

std::optional<KBXMLCustomDomains> KBXMLCustomDomains::make(const pugi::xml_node &element)
{
    if (!isElement(element, "CustomDomains"))
        return std::nullopt;
    return KBXMLCustomDomains(element);
}

void KBXMLCustomDomains::iterateOverCustomDomains(const std::function<void(const KBXMLCustomDomainDefinition &)> &f) const
{
    iterateChildren<KBXMLCustomDomainDefinition>(m_element, f);
}

// ---- custom scripts ----

std::optional<KBXMLScript> KBXMLScript::make(const pugi::xml_node &element)
{
    if (!isElement(element, "script"))
        return std::nullopt;
    const std::optional<QString> content = text(element);
    if (!content)
        return std::nullopt;
    KBXMLScript script(element);
    script.m_content = *content;
    // XML does not decode entities inside CDATA, so a script stored that way still holds them: "a
    // &amp;&amp; b" becomes "a && b". The replacement is a single pass, so "&amp;amp;" ends as
    // "&amp;".
    script.m_content.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    script.m_version = attribute(element, "version");
    // Needs exactly "true"; "yes", which other flags use, gives false, and so does a missing
    // attribute.
    script.m_admin = attribute(element, "useAdminPrivileges") == QStringLiteral("true");
    return script;
}

std::optional<KBXMLScriptsContainer> KBXMLScriptsContainer::make(const pugi::xml_node &element)
{
    // One type serves both tags, and isPreremove later tells them apart by the element's name.
    if (!isElement(element, "preremoval") && !isElement(element, "postremoval"))
        return std::nullopt;
    return KBXMLScriptsContainer(element);
}

bool KBXMLScriptsContainer::isPreremove() const { return std::strcmp(m_element.name(), "preremoval") == 0; }

void KBXMLScriptsContainer::iterateScripts(const std::function<void(const KBXMLScript &)> &f) const
{
    iterateChildren<KBXMLScript>(m_element, f);
}

std::optional<KBXMLBundleScripts> KBXMLBundleScripts::make(const pugi::xml_node &element)
{
    if (!isElement(element, "scripts"))
        return std::nullopt;
    KBXMLBundleScripts scripts(element);
    scripts.m_domainIdentifier = getDomainIdentifierFromElement(element, "vId");
    scripts.m_pre = KBXMLScriptsContainer::make(element.child("preremoval"));
    scripts.m_post = KBXMLScriptsContainer::make(element.child("postremoval"));
    // A missing container arrives as a null node and has become none by now. One of the two is
    // enough, but without an identifier or with neither container the whole entry is dropped.
    if (!scripts.m_domainIdentifier || (!scripts.m_pre && !scripts.m_post))
        return std::nullopt;
    return scripts;
}

std::optional<KBXMLCustomScripts> KBXMLCustomScripts::make(const pugi::xml_node &element)
{
    if (!isElement(element, "customScripts"))
        return std::nullopt;
    return KBXMLCustomScripts(element);
}

void KBXMLCustomScripts::iterateBundleScripts(const std::function<void(const KBXMLBundleScripts &)> &f) const
{
    iterateChildren<KBXMLBundleScripts>(m_element, f);
}

// ---- skip lists ----

std::optional<KBXMLSystemSkipListItem> KBXMLSystemSkipListItem::make(const pugi::xml_node &element)
{
    // The item is made from the path text alone and does not hold the element, unlike most
    // wrappers here.
    if (!element || element.type() != pugi::node_element || std::strcmp(element.name(), "f") != 0)
        return std::nullopt;
    std::optional<QString> path = text(element);
    if (!path)
        return std::nullopt;
    return KBXMLSystemSkipListItem(std::move(*path));
}

std::optional<KBXMLSystemSkipList> KBXMLSystemSkipList::make(const pugi::xml_node &element)
{
    if (!isElement(element, "skipList"))
        return std::nullopt;
    KBXMLSystemSkipList list(element);
    // The items are read here, when the list is made, and not at a later iteration.
    iterateChildren<KBXMLSystemSkipListItem>(element, [&](const KBXMLSystemSkipListItem &item) {
        list.m_items.push_back(item);
    });
    return list;
}

std::optional<KBXMLExtensionsSkipList> KBXMLExtensionsSkipList::make(const pugi::xml_node &element)
{
    if (!isElement(element, "extensionsSkipList"))
        return std::nullopt;
    KBXMLExtensionsSkipList list(element);
    KBXMLValidator::validateChildsArray(element);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Comments and stray text are skipped, but no tag name is demanded: the name goes to
        // fromElement together with the attributes, and an element it turns down is left out.
        if (child.type() != pugi::node_element)
            continue;
        QMap<QString, QString> attributes;
        // Should a name occur twice, the later value replaces the earlier one in the map.
        for (const pugi::xml_attribute &attr : child.attributes())
            attributes.insert(QString::fromUtf8(attr.name()), QString::fromUtf8(attr.value()));
        if (auto item = KBXMLExtensionsSkipListItem::fromElement(QString::fromUtf8(child.name()), attributes))
            list.m_items.push_back(std::move(item));
    }
    return list;
}

// ---- the document ----

KBXMLDocument::KBXMLDocument(Private) {}

KBXMLDocument::~KBXMLDocument()
{
    // Every name and text of the tree is wiped before its memory goes back (the document's
    // strings live in the tree's own pages). Walked without recursion.
    const auto wipe = [](const char *text) {
        // For a missing name or value pugixml returns a constant empty string, which must not be
        // written to; the second test keeps memset away from it.
        if (text && *text)
            std::memset(const_cast<char *>(text), 0, std::strlen(text));
    };
    // Wiping changes the strings but not the links between nodes, so the walk can go on through
    // nodes already wiped.
    for (pugi::xml_node node = m_document.first_child(); node;) {
        wipe(node.name());
        wipe(node.value());
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            wipe(attribute.name());
            wipe(attribute.value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // With no children left, climb until a node has a next sibling. For a(b(c), d) the order
        // is a, b, c, then up to b and across to d; from d the climb passes the document node,
        // whose parent is null, and the loop ends.
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    m_document.reset();
}

namespace {

bool isRuleElement(const pugi::xml_node &node)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), "rule") == 0;
}

/// Whether a chain of rules nested directly in one another below `rules` goes deeper than
/// `limit` sub-rule levels (the readers follow exactly such chains). Iterative.
bool rulesNestDeeperThan(const pugi::xml_node &rules, int limit)
{
    // The explicit stack holds a rule with its depth, where rules directly below the section have
    // 0. With a limit of 2, three rules inside one another reach depth 2 and pass; a fourth would
    // be 3 and gives true. A missing section has no children and gives false.
    std::vector<std::pair<pugi::xml_node, int>> pending;
    for (pugi::xml_node rule = rules.first_child(); rule; rule = rule.next_sibling()) {
        if (isRuleElement(rule))
            pending.emplace_back(rule, 0);
    }
    while (!pending.empty()) {
        // Copied, not bound by reference, because pop_back destroys the entry on the next line.
        const auto [rule, depth] = pending.back();
        pending.pop_back();
        for (pugi::xml_node sub = rule.first_child(); sub; sub = sub.next_sibling()) {
            if (!isRuleElement(sub))
                continue;
            if (depth + 1 > limit)
                return true;
            pending.emplace_back(sub, depth + 1);
        }
    }
    return false;
}

} // namespace

std::unique_ptr<KBXMLDocument> KBXMLDocument::make(const QByteArray &data, std::optional<bool> appleSilicon)
{
    if (data.isEmpty())
        return nullptr;
    // The Private tag lets make_unique reach the constructor while keeping callers on this
    // function, so that a document in use has passed the checks below.
    auto document = std::make_unique<KBXMLDocument>(Private{});
    if (const platform::Result<void> read = platform::readXmlDocument(data, document->m_document); !read) {
        qCWarning(lcKbXml).noquote() << "rule document refused:" << read.error().message();
        return nullptr;
    }
    document->m_root = document->m_document.document_element();
    // The null test has to come first, and a document with another root element is refused without
    // a log entry.
    if (!document->m_root || std::strcmp(document->m_root.name(), "base") != 0)
        return nullptr;
    // Done before a caller can get at the rules, so code that follows sub-rules recursively can
    // count on the bound. A nesting of exactly MaxSubRuleDepth is accepted.
    if (rulesNestDeeperThan(document->section("rules"), MaxSubRuleDepth)) {
        qCWarning(lcKbXml) << "rule document refused: sub-rules nested deeper than" << MaxSubRuleDepth;
        return nullptr;
    }
    // Has to be set before updater() is called below, because that call passes it on. Calling it
    // now fills the stored updater while the document is still private to this function.
    document->m_appleSilicon = appleSilicon.value_or(KBXMLUpdater::isAppleSilicon());
    (void)document->updater();
    return document;
}

pugi::xml_node KBXMLDocument::root() const { return m_root; }

// Gives the first child of that name, or a null node, which the make functions turn into none; the
// getters below therefore report a missing section as an empty optional.
pugi::xml_node KBXMLDocument::section(const char *name) const { return m_root.child(name); }

std::optional<KBXMLRules> KBXMLDocument::rules() const { return KBXMLRules::make(section("rules")); }
std::optional<KBXMLSeparators> KBXMLDocument::separators() const { return KBXMLSeparators::make(section("separators")); }
std::optional<KBXMLDomains> KBXMLDocument::domains() const { return KBXMLDomains::make(section("domains")); }
std::optional<KBXMLDomainGroups> KBXMLDocument::domainGroups() const
{
    return KBXMLDomainGroups::make(section("domainGroups"));
}
std::optional<KBXMLCustomDomains> KBXMLDocument::customDomains() const
{
    return KBXMLCustomDomains::make(section("CustomDomains"));
}
std::optional<KBXMLCustomScripts> KBXMLDocument::customScripts() const
{
    return KBXMLCustomScripts::make(section("customScripts"));
}
std::optional<KBXMLSystemSkipList> KBXMLDocument::systemSkipList() const
{
    return KBXMLSystemSkipList::make(section("skipList"));
}
std::optional<KBXMLExtensionsSkipList> KBXMLDocument::extensionsSkipList() const
{
    return KBXMLExtensionsSkipList::make(section("extensionsSkipList"));
}

std::shared_ptr<const KBXMLUpdater> KBXMLDocument::updater()
{
    // Made once and then shared. If nothing could be made the pointer stays null and the next call
    // tries again. The member is written without a lock.
    if (!m_updater)
        m_updater = KBXMLUpdater::make(section("updater"), m_appleSilicon);
    return m_updater;
}

} // namespace purgo
