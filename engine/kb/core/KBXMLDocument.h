#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/DomainRecords.h"
#include "engine/files/ExtensionSkipItems.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class KBXMLUpdater;

/// Readers of the rule document: thin views over one element of a parsed `KBXMLDocument`.
/// A reader is made with `make(element)`, which gives nothing for a null element or an element
/// of another name; values are read from the element on access. No reader outlives its
/// document. Values are compared exactly (case-sensitive).
namespace KBXMLCommon {

/// The attribute's value; nothing when the attribute is absent.
[[nodiscard]] std::optional<QString> attribute(const pugi::xml_node &element, const char *name);
/// The element's text; nothing when it has none.
[[nodiscard]] std::optional<QString> text(const pugi::xml_node &element);
/// A decimal integer attribute; `fallback` when absent or not a number.
[[nodiscard]] std::int64_t integerAttribute(const pugi::xml_node &element, const char *name, std::int64_t fallback);
/// "yes" is true, any other value false, absent nothing.
[[nodiscard]] std::optional<bool> yesAttribute(const pugi::xml_node &element, const char *name);
/// "y"/"yes" true, "n"/"no" false, anything else and absent nothing.
[[nodiscard]] std::optional<bool> yesNoAttribute(const pugi::xml_node &element, const char *name);

/// A domain named by a bundle-identifier attribute or, failing that, a unique-identifier one.
[[nodiscard]] DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node &element,
                                                                 const char *domainAttributeName,
                                                                 const char *domainIdentifierAttributeName);
[[nodiscard]] DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node &element,
                                                                 const char *domainIdentifierAttributeName);

/// The dependency type of a group name ("binaries" 0 … "broken-alias" 17); -1 for others.
[[nodiscard]] std::int32_t convertToAppDependencyGroupFromGroupValue(const std::optional<QString> &value);

} // namespace KBXMLCommon

namespace KBXMLValidator {
/// Logs "Unknown comment format" when the element's text holds a comment that is not the whole
/// text. Changes nothing.
void validateChildsArray(const pugi::xml_node &element);
} // namespace KBXMLValidator

/// Base of the element readers.
class KBXMLElement
{
public:
    [[nodiscard]] const pugi::xml_node &element() const { return m_element; }

protected:
    explicit KBXMLElement(pugi::xml_node element) : m_element(element) {}
    /// The element when it is present and named `name`.
    [[nodiscard]] static bool isElement(const pugi::xml_node &element, const char *name);

    /// Makes a `Reader` of every child and calls `f` for each one made.
    template<typename Reader, typename F>
    static void iterateChildren(const pugi::xml_node &parent, F &&f, bool validate = true)
    {
        if (validate)
            KBXMLValidator::validateChildsArray(parent);
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (auto reader = Reader::make(child))
                f(*reader);
        }
    }

    pugi::xml_node m_element;
};

class KBXMLRuleFilter final : public KBXMLElement
{
public:
    enum FileType : std::uint64_t { Any = 0, File = 1, Folder = 2, Package = 3 };
    [[nodiscard]] static std::optional<KBXMLRuleFilter> make(const pugi::xml_node &element);

    [[nodiscard]] std::int64_t deep() const;
    [[nodiscard]] std::uint64_t fileType() const;
    [[nodiscard]] std::optional<QString> name() const;
    [[nodiscard]] std::optional<QString> namePrefix() const;
    [[nodiscard]] std::optional<QString> nameSuffix() const;
    [[nodiscard]] std::optional<bool> separate() const;
    [[nodiscard]] std::optional<bool> goDeeper() const;
    [[nodiscard]] std::optional<bool> isSystem() const;
    [[nodiscard]] DomainIdentifierPtr domainIdentifier() const;
    [[nodiscard]] std::int32_t group() const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLRule final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLRule> make(const pugi::xml_node &element);

    [[nodiscard]] std::optional<QString> path() const;
    [[nodiscard]] std::int64_t deep() const;
    [[nodiscard]] std::int64_t fdeep() const;
    [[nodiscard]] std::optional<QString> fname() const;
    /// Nested "rule" children to the first callback, "f" children to the second, in order.
    void iterateSubItemsWithSubRulesAction(const std::function<void(const KBXMLRule &)> &subRuleAction,
                                           const std::function<void(const KBXMLRuleFilter &)> &filterAction) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLRules final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLRules> make(const pugi::xml_node &element);
    void iterateRules(const std::function<void(const KBXMLRule &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLSeparatorWord final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLSeparatorWord> make(const pugi::xml_node &element);
    [[nodiscard]] std::optional<QString> word() const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLTypedSeparator final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLTypedSeparator> make(const pugi::xml_node &element);
    [[nodiscard]] std::optional<QString> separatorType() const;
    void iterateSeparatorWords(const std::function<void(const KBXMLSeparatorWord &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLDomainSeparator final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLDomainSeparator> make(const pugi::xml_node &element);
    [[nodiscard]] DomainIdentifierPtr domainIdentifier() const;
    void iterateTypedSeparators(const std::function<void(const KBXMLTypedSeparator &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLSeparators final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLSeparators> make(const pugi::xml_node &element);
    void iterateDomainSeparators(const std::function<void(const KBXMLDomainSeparator &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLFile final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLFile> make(const pugi::xml_node &element);
    /// The text; empty text reads as nothing.
    [[nodiscard]] std::optional<QString> path() const;
    [[nodiscard]] std::optional<bool> hideInRemains() const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLFileGroup final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLFileGroup> make(const pugi::xml_node &element);
    /// "v"; empty reads as nothing.
    [[nodiscard]] std::optional<QString> groupName() const;
    [[nodiscard]] bool isSystem() const;
    [[nodiscard]] std::int32_t dependencyType() const;
    void iterateFiles(const std::function<void(const KBXMLFile &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLDomain final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLDomain> make(const pugi::xml_node &element);
    [[nodiscard]] DomainIdentifierPtr domain() const;
    [[nodiscard]] std::optional<bool> isSystem() const;
    [[nodiscard]] std::optional<bool> isSeparateApp() const;
    /// "domain" = "y"/"yes": true; anything else nothing.
    [[nodiscard]] std::optional<bool> isCommonDomain() const;
    [[nodiscard]] std::optional<bool> hide() const;
    [[nodiscard]] std::optional<bool> hideInRemains() const;
    /// "component" = "updater", "crash-reporter" or "helper": the domain is a component its
    /// vendor's products share; anything else nothing.
    [[nodiscard]] std::optional<QString> sharedComponent() const;
    [[nodiscard]] DomainIdentifierPtr parentDomain() const;
    void iterateGroups(const std::function<void(const KBXMLFileGroup &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLDomains final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLDomains> make(const pugi::xml_node &element);
    void iterateDomains(const std::function<void(const KBXMLDomain &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

/// "domainGroups": each "g" with "vId" and "name" becomes a `KBXMLDomainGroup` record (its
/// sub-domains, directories and files read at once; paths as written).
class KBXMLDomainGroups final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLDomainGroups> make(const pugi::xml_node &element);
    [[nodiscard]] static std::optional<KBXMLDomainGroup> readDomainGroup(const pugi::xml_node &element);
    void iterateDomainGroups(const std::function<void(const KBXMLDomainGroup &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLCustomDomainDefinition final : public KBXMLElement
{
public:
    /// Nothing unless the element has an "id" that names a domain and a text.
    [[nodiscard]] static std::optional<KBXMLCustomDomainDefinition> make(const pugi::xml_node &element);
    [[nodiscard]] const DomainIdentifierPtr &domainId() const { return m_domainId; }
    [[nodiscard]] const QString &rawJSON() const { return m_rawJSON; }

private:
    KBXMLCustomDomainDefinition(pugi::xml_node element, DomainIdentifierPtr id, QString json)
        : KBXMLElement(element), m_domainId(std::move(id)), m_rawJSON(std::move(json))
    {
    }
    DomainIdentifierPtr m_domainId;
    QString m_rawJSON;
};

class KBXMLCustomDomains final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLCustomDomains> make(const pugi::xml_node &element);
    void iterateOverCustomDomains(const std::function<void(const KBXMLCustomDomainDefinition &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLScript final : public KBXMLElement
{
public:
    /// Nothing for a "script" without text.
    [[nodiscard]] static std::optional<KBXMLScript> make(const pugi::xml_node &element);
    /// The text with every "&amp;" replaced by "&".
    [[nodiscard]] const QString &scriptContent() const { return m_content; }
    [[nodiscard]] const std::optional<QString> &versionRegexp() const { return m_version; }
    /// "useAdminPrivileges" is exactly "true".
    [[nodiscard]] bool usesAdminPrivileges() const { return m_admin; }

private:
    explicit KBXMLScript(pugi::xml_node element) : KBXMLElement(element) {}
    QString m_content;
    std::optional<QString> m_version;
    bool m_admin = false;
};

class KBXMLScriptsContainer final : public KBXMLElement
{
public:
    /// A "preremoval" or "postremoval" element.
    [[nodiscard]] static std::optional<KBXMLScriptsContainer> make(const pugi::xml_node &element);
    [[nodiscard]] bool isPreremove() const;
    void iterateScripts(const std::function<void(const KBXMLScript &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

class KBXMLBundleScripts final : public KBXMLElement
{
public:
    /// Nothing without a "vId" that names a domain, or without both parts.
    [[nodiscard]] static std::optional<KBXMLBundleScripts> make(const pugi::xml_node &element);
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const std::optional<KBXMLScriptsContainer> &preremovalScripts() const { return m_pre; }
    [[nodiscard]] const std::optional<KBXMLScriptsContainer> &postremovalScripts() const { return m_post; }

private:
    explicit KBXMLBundleScripts(pugi::xml_node element) : KBXMLElement(element) {}
    DomainIdentifierPtr m_domainIdentifier;
    std::optional<KBXMLScriptsContainer> m_pre;
    std::optional<KBXMLScriptsContainer> m_post;
};

class KBXMLCustomScripts final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLCustomScripts> make(const pugi::xml_node &element);
    void iterateBundleScripts(const std::function<void(const KBXMLBundleScripts &)> &f) const;

private:
    using KBXMLElement::KBXMLElement;
};

/// One "f" of the system skip list: its text, unchanged.
class KBXMLSystemSkipListItem final
{
public:
    [[nodiscard]] static std::optional<KBXMLSystemSkipListItem> make(const pugi::xml_node &element);
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    explicit KBXMLSystemSkipListItem(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

/// "skipList": the listed paths in document order.
class KBXMLSystemSkipList final : public KBXMLElement
{
public:
    [[nodiscard]] static std::optional<KBXMLSystemSkipList> make(const pugi::xml_node &element);
    [[nodiscard]] const pugi::xml_node &xmlElement() const { return m_element; }
    [[nodiscard]] const std::vector<KBXMLSystemSkipListItem> &items() const { return m_items; }
    void setItems(std::vector<KBXMLSystemSkipListItem> items) { m_items = std::move(items); }

private:
    using KBXMLElement::KBXMLElement;
    std::vector<KBXMLSystemSkipListItem> m_items;
};

/// "extensionsSkipList": the rules ("item" with "group") in document order.
class KBXMLExtensionsSkipList final : public KBXMLElement
{
public:
    using Item = std::shared_ptr<const KBXMLExtensionsSkipListItem>;
    [[nodiscard]] static std::optional<KBXMLExtensionsSkipList> make(const pugi::xml_node &element);
    [[nodiscard]] const pugi::xml_node &xmlElement() const { return m_element; }
    [[nodiscard]] const std::vector<Item> &items() const { return m_items; }
    void setItems(std::vector<Item> items) { m_items = std::move(items); }

private:
    using KBXMLElement::KBXMLElement;
    std::vector<Item> m_items;
};

/// The rule document. Owns the tree the one strict XML reader built (platform/XmlDocument.h);
/// its names and texts are wiped when the document goes.
///
///     if (auto document = KBXMLDocument::make(bytes)) document->rules().iterateRules(...);
class KBXMLDocument final
{
    struct Private
    {
    };

public:
    /// Sub-rules nested in one another deeper than this make the document unreadable (the model
    /// reads them recursively).
    static constexpr int MaxSubRuleDepth = 64;

    /// `initWithData:`: nothing for empty data, a document the XML reader refuses, a root not
    /// named "base" or rules nested deeper than `MaxSubRuleDepth`.
    /// `appleSilicon` chooses the processor variants of update entries; nothing: this machine.
    [[nodiscard]] static std::unique_ptr<KBXMLDocument> make(const QByteArray &data,
                                                             std::optional<bool> appleSilicon = std::nullopt);
    explicit KBXMLDocument(Private);
    ~KBXMLDocument();
    KBXMLDocument(const KBXMLDocument &) = delete;
    KBXMLDocument &operator=(const KBXMLDocument &) = delete;

    [[nodiscard]] pugi::xml_node root() const;

    // The sections: the first child of the root with the name; nothing when it is missing.
    [[nodiscard]] std::optional<KBXMLRules> rules() const;
    [[nodiscard]] std::optional<KBXMLSeparators> separators() const;
    [[nodiscard]] std::optional<KBXMLDomains> domains() const;
    [[nodiscard]] std::optional<KBXMLDomainGroups> domainGroups() const;
    [[nodiscard]] std::optional<KBXMLCustomDomains> customDomains() const;
    [[nodiscard]] std::optional<KBXMLCustomScripts> customScripts() const;
    /// Nothing when the root has no "skipList".
    [[nodiscard]] std::optional<KBXMLSystemSkipList> systemSkipList() const;
    /// Nothing when the root has no "extensionsSkipList".
    [[nodiscard]] std::optional<KBXMLExtensionsSkipList> extensionsSkipList() const;
    /// Read when the document was made; tried again while there is none.
    [[nodiscard]] std::shared_ptr<const KBXMLUpdater> updater();

private:
    [[nodiscard]] pugi::xml_node section(const char *name) const;

    pugi::xml_document m_document;
    pugi::xml_node m_root;
    bool m_appleSilicon = false;
    std::shared_ptr<const KBXMLUpdater> m_updater;
};

} // namespace purgo
