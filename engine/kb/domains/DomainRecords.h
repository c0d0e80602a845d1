#pragma once

#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>

namespace purgo {

/// A domain-group element of the knowledge-base document, as its reader parsed it.
struct KBXMLDomainGroup
{
    DomainIdentifierPtr domainIdentifier;
    QString name;
    std::optional<QString> path;
    /// The identifier of every sub-domain element, in document order.
    QList<DomainIdentifierPtr> subdomains;
    /// The path of every directory / file entry in document order; nothing for an entry
    /// without a path.
    QList<std::optional<QString>> directoryPaths;
    QList<std::optional<QString>> filePaths;
};

/// Several applications of one suite under one group identifier, with a display name and an
/// optional folder. Read-only after loading except for the three lists.
class KnowledgeRecordDomainGroup final
{
public:
    /// `initWithKBXMLDomainGroup:`: entries without a path are skipped, a leading "~/" is
    /// expanded to the user's home folder.
    explicit KnowledgeRecordDomainGroup(const KBXMLDomainGroup &element);

    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }

    [[nodiscard]] const QList<DomainIdentifierPtr> &subdomains() const { return m_subdomains; }
    void setSubdomains(QList<DomainIdentifierPtr> subdomains) { m_subdomains = std::move(subdomains); }
    [[nodiscard]] const QStringList &subDirectories() const { return m_subDirectories; }
    void setSubDirectories(QStringList paths) { m_subDirectories = std::move(paths); }
    [[nodiscard]] const QStringList &subFiles() const { return m_subFiles; }
    void setSubFiles(QStringList paths) { m_subFiles = std::move(paths); }

private:
    DomainIdentifierPtr m_domainIdentifier;
    QString m_name;
    std::optional<QString> m_path;
    QList<DomainIdentifierPtr> m_subdomains;
    QStringList m_subDirectories;
    QStringList m_subFiles;
};

using KnowledgeRecordDomainGroupPtr = std::shared_ptr<KnowledgeRecordDomainGroup>;

/// Gives an application without a bundle identifier a stable custom identifier: the identifier
/// and the rule its Info dictionary must satisfy (see CDValidator).
class KnowledgeRecordCustomDomainDefinition final
{
    struct Private
    {
    };

public:
    /// `initWithDomainIdentifier:andRawJSON:`: nothing unless the identifier is a custom one and
    /// the text is a JSON array.
    [[nodiscard]] static std::shared_ptr<const KnowledgeRecordCustomDomainDefinition>
    make(const DomainIdentifierPtr &identifier, const QString &rawJSON);

    KnowledgeRecordCustomDomainDefinition(Private, DomainCustomIdentifierPtr identifier, QVariantList test);

    [[nodiscard]] const DomainCustomIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const QVariantList &test() const { return m_test; }

private:
    DomainCustomIdentifierPtr m_domainIdentifier;
    QVariantList m_test;
};

using KnowledgeRecordCustomDomainDefinitionPtr = std::shared_ptr<const KnowledgeRecordCustomDomainDefinition>;

/// What the custom-identifier provider needs of the parsed knowledge base (its data implements
/// it).
class CustomDomainDefinitionsSource
{
public:
    virtual ~CustomDomainDefinitionsSource() = default;
    /// The definitions in rule-file order; nothing when the data has none.
    [[nodiscard]] virtual std::optional<QList<KnowledgeRecordCustomDomainDefinitionPtr>> customDomainDefinitions() const = 0;
};

/// The knowledge base's answer for bundles without a bundle identifier: the identifier of the
/// first custom domain definition whose rule accepts the bundle's "Contents/Info.plist".
class CustomDomainIdentifierProviderFromKnowledgeBase final : public CustomDomainIdentifierProvider
{
public:
    /// `initWithData:`; the data is held for the provider's life.
    explicit CustomDomainIdentifierProviderFromKnowledgeBase(std::shared_ptr<const CustomDomainDefinitionsSource> data);

    [[nodiscard]] DomainIdentifierPtr idForBundleWithoutIdAtPath(const QString &path) const override;

private:
    std::shared_ptr<const CustomDomainDefinitionsSource> m_data;
};

} // namespace purgo
