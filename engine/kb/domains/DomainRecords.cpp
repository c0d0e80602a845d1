/*
 * Turns parsed knowledge-base elements into records, and names bundles without an identifier by
 * testing their Info.plist against custom domain rules. A definition joins a custom identifier to
 * a rule that make parses from JSON once; the provider then runs those rules through CDValidator
 * in list order and returns the identifier of the first that holds.
 */
#include "engine/kb/domains/DomainRecords.h"

#include "engine/kb/domains/CDValidator.h"
#include "engine/files/PathsGenerator.h"
#include "platform/PropertyList.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace purgo {

KnowledgeRecordDomainGroup::KnowledgeRecordDomainGroup(const KBXMLDomainGroup &element)
    : m_domainIdentifier(element.domainIdentifier)
    , m_name(element.name)
    , m_path(element.path)
{
    const PathsGenerator &paths = PathsGenerator::GetInstance();
    for (const auto &subdomain : element.subdomains)
        m_subdomains.append(subdomain);
    // Absent entries are skipped, so the stored list can be shorter than the element's.
    for (const auto &entry : element.directoryPaths) {
        if (entry)
            m_subDirectories.append(paths.expandTildeInPath(*entry));
    }
    for (const auto &entry : element.filePaths) {
        if (entry)
            m_subFiles.append(paths.expandTildeInPath(*entry));
    }
}

KnowledgeRecordCustomDomainDefinition::KnowledgeRecordCustomDomainDefinition(Private, DomainCustomIdentifierPtr identifier,
                                                                             QVariantList test)
    : m_domainIdentifier(std::move(identifier))
    , m_test(std::move(test))
{
}

std::shared_ptr<const KnowledgeRecordCustomDomainDefinition>
KnowledgeRecordCustomDomainDefinition::make(const DomainIdentifierPtr &identifier, const QString &rawJSON)
{
    // The cast gives null both for a null identifier and for one of another kind.
    auto custom = std::dynamic_pointer_cast<const DomainCustomIdentifier>(identifier);
    if (!custom)
        return nullptr;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(rawJSON.toUtf8(), &error);
    // Valid JSON with an object at the top level is refused too, since a rule is an array with its
    // action first.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return nullptr;
    return std::make_shared<const KnowledgeRecordCustomDomainDefinition>(Private{}, std::move(custom),
                                                                         document.array().toVariantList());
}

CustomDomainIdentifierProviderFromKnowledgeBase::CustomDomainIdentifierProviderFromKnowledgeBase(
    std::shared_ptr<const CustomDomainDefinitionsSource> data)
    : m_data(std::move(data))
{
}

DomainIdentifierPtr CustomDomainIdentifierProviderFromKnowledgeBase::idForBundleWithoutIdAtPath(const QString &path) const
{
    const auto info = platform::PropertyList::readDictionaryFile(path + QStringLiteral("/Contents/Info.plist"));
    if (!info || !m_data)
        return nullptr;
    const auto definitions = m_data->customDomainDefinitions();
    if (!definitions)
        return nullptr;
    const QVariant plist(*info);
    // Order matters: when two rules hold for one plist, the earlier definition wins. Null entries
    // are passed over and a malformed rule answers false, so neither stops the search.
    for (const auto &definition : *definitions) {
        if (definition && CDValidator::testPlist(plist, definition->test()))
            return definition->domainIdentifier();
    }
    return nullptr;
}

} // namespace purgo
