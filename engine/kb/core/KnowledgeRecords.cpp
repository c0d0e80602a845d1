/*
 * Holds the behaviour of the rule records: groups that carry a domain's flags, file records linked
 * into chains, and separators that map words to domains. Flags a document leaves out stay
 * distinguishable from a stated "no" where a parent may decide instead. The separator set creates
 * its fixed types first and then fills them from the parsed section, sending each word either to a
 * domain or to the exclusions.
 */
#include "engine/kb/core/KnowledgeRecords.h"

#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/internal/RulePaths.h"

namespace purgo {

namespace {
KBTriState triState(std::optional<bool> value)
{
    if (!value)
        return KBTriState::notStated;
    return *value ? KBTriState::yes : KBTriState::no;
}
} // namespace

// The system and separate-app flags keep "not stated" as a third state, while an absent
// common-domain flag simply becomes false.
KnowledgeRecordGroup::KnowledgeRecordGroup(DomainIdentifierPtr domainIdentifier, std::optional<bool> isSystem,
                                           std::optional<bool> isSeparateApp, std::optional<bool> isCommonDomain,
                                           bool hide, bool hideInRemains, DomainIdentifierPtr parentDomainIdentifier)
    : m_domainIdentifier(std::move(domainIdentifier))
    , m_parentDomainIdentifier(std::move(parentDomainIdentifier))
    , m_systemType(triState(isSystem))
    , m_isSeparateApp(triState(isSeparateApp))
    , m_isCommonDomain(isCommonDomain.value_or(false))
    , m_hide(hide)
    , m_hideInRemains(hideInRemains)
{
}

// States nothing beyond the identifier, so whether the group is a system one follows its parent.
KnowledgeRecordGroupPtr KnowledgeRecordGroup::GroupWithDomainIdentifier(DomainIdentifierPtr domainIdentifier)
{
    return std::make_shared<KnowledgeRecordGroup>(std::move(domainIdentifier), std::nullopt, std::nullopt,
                                                  std::nullopt, false, false, nullptr);
}

// A stated value wins over the parent: "no" under a system parent gives false, and "not stated"
// under the same parent gives true.
bool KnowledgeRecordGroup::isSystemBundleIfParentBundleSystem(bool parentIsSystem) const
{
    switch (m_systemType) {
    case KBTriState::yes:
        return true;
    case KBTriState::no:
        return false;
    case KBTriState::notStated:
        return parentIsSystem;
    }
    // Reached only by a value outside the three enumerators, which is treated as not stated.
    return parentIsSystem;
}

// The path is expanded once here, so later comparisons and file lookups work on the expanded form.
KnowledgeRecord::KnowledgeRecord(KnowledgeRecordGroupPtr group, const QString &path, bool hideInRemains,
                                 std::int32_t dependencyType)
    : m_group(std::move(group))
    , m_path(internal::expandRulePath(path))
    , m_hideInRemains(hideInRemains)
    , m_dependencyType(dependencyType)
{
}

KnowledgeRecord::~KnowledgeRecord()
{
    // Each record that only the chain holds is unlinked before it goes, so its destructor finds
    // no successor to free.
    KnowledgeRecordPtr next = std::move(m_nextRecord);
    // Freeing a long chain by nested destructors would use stack for each record; the loop keeps
    // the depth constant. For A, B, C, destroying A takes C out of B, frees B, then frees C. It
    // stops at a record someone else still holds, which keeps the rest of the chain alive.
    while (next && next.use_count() == 1)
        next = std::move(next->m_nextRecord);
}

KnowledgeRecordPtr KnowledgeRecord::makeSystemItem(KnowledgeRecordGroupPtr group, bool hideInRemains, const QString &path)
{
    auto record = std::make_shared<KnowledgeRecord>(std::move(group), path, hideInRemains, -1);
    record->m_isSystemItem = true;
    return record;
}

// A record without a word is ignored. With a domain, the word is stored as written, and a later
// record with the same word takes over the word lookup while both remain in their domains' lists.
void KBSeparator::addRecord(const KBSeparatorRecordPtr &record)
{
    if (!record || !record->separatorData())
        return;
    const QString &word = *record->separatorData();
    if (const DomainIdentifierPtr &id = record->domainIdentifier()) {
        const QString &key = id->uniqueIdentifier();
        m_domainIdentifiersStorage.insert(key, id);
        m_recordsByDomainIdentifier[key].append(record);
        m_domainIdentifiersBySeparatorData.insert(word, id);
    } else {
        // A word without a domain is an exclusion, kept in lower case to suit the lookup in
        // isExcludedSeparatorData.
        const QString lower = word.toLower();
        m_excludedDomainsBySeparatorData.insert(lower, lower);
    }
}

QList<DomainIdentifierPtr> KBSeparator::domainIdentifiers() const { return m_domainIdentifiersStorage.values(); }

// The result points into this separator's own table, so it must not be kept across a later
// addRecord. Null means that the domain has no records.
const QList<KBSeparatorRecordPtr> *KBSeparator::setOfRecordsForDomainIdentifier(const DomainIdentifier *domainIdentifier) const
{
    if (!domainIdentifier)
        return nullptr;
    const auto it = m_recordsByDomainIdentifier.constFind(domainIdentifier->uniqueIdentifier());
    return it == m_recordsByDomainIdentifier.constEnd() ? nullptr : &*it;
}

DomainIdentifierPtr KBSeparator::domainIdentifierForSeparatorData(const std::optional<QString> &word) const
{
    if (!word)
        return nullptr;
    // Matches the exact case, unlike the exclusion lookup; an unknown word gives null.
    return m_domainIdentifiersBySeparatorData.value(*word);
}

bool KBSeparator::isExcludedSeparatorData(const std::optional<QString> &word) const
{
    return word && m_excludedDomainsBySeparatorData.contains(word->toLower());
}

KBSeparators::KBSeparators(const KBXMLSeparators *section)
{
    // Created before the section is looked at, so the four members are set even when the document
    // has no separators.
    m_original = separatorWithType(originalName, true);
    m_lowercase = separatorWithType(lowercaseName, true);
    m_alphanumeric = separatorWithType(alphanumericName, true);
    m_nameComponent = separatorWithType(nameComponent, true);
    if (!section)
        return;
    section->iterateDomainSeparators([this](const KBXMLDomainSeparator &d) {
        const DomainIdentifierPtr id = d.domainIdentifier();
        d.iterateTypedSeparators([&](const KBXMLTypedSeparator &s) {
            // Types other than the four above are not created from the document, and their words
            // are dropped.
            const KBSeparatorPtr separator = separatorWithType(s.separatorType(), false);
            if (!separator)
                return;
            s.iterateSeparatorWords([&](const KBXMLSeparatorWord &v) {
                // A null id is passed on deliberately: addRecord then files the word as an
                // exclusion.
                separator->addRecord(std::make_shared<const KBSeparatorRecord>(id, v.word()));
            });
        });
    });
}

// With createIfNeed a type is created once and then shared, so repeated calls return the same
// object; without it an unknown type gives null.
KBSeparatorPtr KBSeparators::separatorWithType(const std::optional<QString> &type, bool createIfNeed)
{
    if (!type)
        return nullptr;
    if (const KBSeparatorPtr existing = m_separators.value(*type))
        return existing;
    if (!createIfNeed)
        return nullptr;
    auto separator = std::make_shared<KBSeparator>(*type);
    m_separators.insert(*type, separator);
    return separator;
}

} // namespace purgo
