#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/files/DepFileItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class KBXMLSeparators;

/// A three-valued flag of the rule file: not stated, yes, no.
enum class KBTriState : unsigned { notStated = 0, yes = 1, no = 2 };

/// The flags of one knowledge-base domain.
class KnowledgeRecordGroup final
{
public:
    /// A null `isSystem` / `isSeparateApp` stays not stated; a null `isCommonDomain` is false.
    KnowledgeRecordGroup(DomainIdentifierPtr domainIdentifier, std::optional<bool> isSystem,
                         std::optional<bool> isSeparateApp, std::optional<bool> isCommonDomain, bool hide,
                         bool hideInRemains, DomainIdentifierPtr parentDomainIdentifier);

    /// Every three-valued field not stated, every flag false, no parent.
    [[nodiscard]] static std::shared_ptr<KnowledgeRecordGroup> GroupWithDomainIdentifier(DomainIdentifierPtr domainIdentifier);

    /// yes: true, no: false, not stated: `parentIsSystem`.
    [[nodiscard]] bool isSystemBundleIfParentBundleSystem(bool parentIsSystem) const;
    [[nodiscard]] bool isSystemBundleIfParentUnknown() const { return isSystemBundleIfParentBundleSystem(false); }
    void markAsSystem() { m_systemType = KBTriState::yes; }

    [[nodiscard]] KBTriState systemType() const { return m_systemType; }
    [[nodiscard]] KBTriState isSeparateApp() const { return m_isSeparateApp; }
    [[nodiscard]] bool isCommonDomain() const { return m_isCommonDomain; }
    [[nodiscard]] bool hide() const { return m_hide; }
    void setHide(bool hide) { m_hide = hide; }
    [[nodiscard]] bool hideInRemains() const { return m_hideInRemains; }
    void setHideInRemains(bool hide) { m_hideInRemains = hide; }
    /// What component of its vendor the domain is ("updater", "crash-reporter", "helper"), or
    /// empty: a component the vendor's products share belongs to them while any is installed.
    [[nodiscard]] const QString &sharedComponent() const { return m_sharedComponent; }
    void setSharedComponent(QString kind) { m_sharedComponent = std::move(kind); }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const DomainIdentifierPtr &parentDomainIdentifier() const { return m_parentDomainIdentifier; }

private:
    DomainIdentifierPtr m_domainIdentifier;
    DomainIdentifierPtr m_parentDomainIdentifier;
    KBTriState m_systemType = KBTriState::notStated;
    KBTriState m_isSeparateApp = KBTriState::notStated;
    bool m_isCommonDomain = false;
    bool m_hide = false;
    bool m_hideInRemains = false;
    QString m_sharedComponent;
};

using KnowledgeRecordGroupPtr = std::shared_ptr<KnowledgeRecordGroup>;

class KnowledgeRecord;
using KnowledgeRecordPtr = std::shared_ptr<KnowledgeRecord>;

/// One file or folder that the rule file names for a domain. Records with the same file name
/// form a chain, newest first. Only `used` changes after loading (atomically: record matches
/// may come from several rule workers).
class KnowledgeRecord final : public DepFileItemRecord
{
public:
    /// A typed record; the path is expanded ("~/x" below the home folder, "/x" below the
    /// system root).
    KnowledgeRecord(KnowledgeRecordGroupPtr group, const QString &path, bool hideInRemains, std::int32_t dependencyType);
    /// Frees the rest of the chain that only this record holds without recursion (a document
    /// may name one file hundreds of thousands of times).
    ~KnowledgeRecord() override;
    KnowledgeRecord(const KnowledgeRecord &) = delete;
    KnowledgeRecord &operator=(const KnowledgeRecord &) = delete;
    /// `initWithGroup:hideInRemains:systemItemAtPath:`: type -1, a system item.
    [[nodiscard]] static KnowledgeRecordPtr makeSystemItem(KnowledgeRecordGroupPtr group, bool hideInRemains,
                                                           const QString &path);

    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_group->domainIdentifier(); }
    [[nodiscard]] const DomainIdentifierPtr &parentDomainIdentifier() const { return m_group->parentDomainIdentifier(); }

    [[nodiscard]] bool used() const { return m_used.load(std::memory_order_relaxed); }
    void setUsed(bool used) { m_used.store(used, std::memory_order_relaxed); }
    /// Sets the mark and answers whether it was clear.
    bool markUsed() { return !m_used.exchange(true, std::memory_order_relaxed); }
    [[nodiscard]] const KnowledgeRecordPtr &nextRecord() const { return m_nextRecord; }
    void setNextRecord(KnowledgeRecordPtr next) { m_nextRecord = std::move(next); }
    [[nodiscard]] const KnowledgeRecordGroupPtr &group() const { return m_group; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] bool isSystemItem() const { return m_isSystemItem; }
    [[nodiscard]] bool hideInRemains() const override { return m_hideInRemains; }
    [[nodiscard]] std::int32_t dependecyType() const override { return m_dependencyType; }

private:
    KnowledgeRecordGroupPtr m_group;
    QString m_path;
    bool m_isSystemItem = false;
    bool m_hideInRemains = false;
    std::int32_t m_dependencyType = -1;
    std::atomic<bool> m_used{false};
    KnowledgeRecordPtr m_nextRecord;
};

/// One word of a name separator and its domain (none: an exclusion word).
class KBSeparatorRecord final
{
public:
    KBSeparatorRecord(DomainIdentifierPtr domainIdentifier, std::optional<QString> separatorData)
        : m_domainIdentifier(std::move(domainIdentifier)), m_separatorData(std::move(separatorData))
    {
    }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const std::optional<QString> &separatorData() const { return m_separatorData; }

private:
    DomainIdentifierPtr m_domainIdentifier;
    std::optional<QString> m_separatorData;
};

using KBSeparatorRecordPtr = std::shared_ptr<const KBSeparatorRecord>;

/// The words of one form of file names ("originalName", "lowercaseName", …) and their domains.
class KBSeparator final
{
public:
    explicit KBSeparator(QString type) : m_type(std::move(type)) {}

    [[nodiscard]] const QString &type() const { return m_type; }
    /// A record without a word is ignored; with a domain the word maps to it (a later domain
    /// with the same word wins); without, the lower-cased word is an exclusion word.
    void addRecord(const KBSeparatorRecordPtr &record);

    [[nodiscard]] QList<DomainIdentifierPtr> domainIdentifiers() const;
    /// Null for a null identifier or a domain without words.
    [[nodiscard]] const QList<KBSeparatorRecordPtr> *setOfRecordsForDomainIdentifier(const DomainIdentifier *domainIdentifier) const;
    /// Exact (case-sensitive); null when unknown.
    [[nodiscard]] DomainIdentifierPtr domainIdentifierForSeparatorData(const std::optional<QString> &word) const;
    /// True when the lower-cased word is an exclusion word.
    [[nodiscard]] bool isExcludedSeparatorData(const std::optional<QString> &word) const;

private:
    QString m_type;
    QHash<QString, QList<KBSeparatorRecordPtr>> m_recordsByDomainIdentifier;
    QHash<QString, DomainIdentifierPtr> m_domainIdentifiersBySeparatorData;
    QHash<QString, DomainIdentifierPtr> m_domainIdentifiersStorage;
    QHash<QString, QString> m_excludedDomainsBySeparatorData;
};

using KBSeparatorPtr = std::shared_ptr<KBSeparator>;

/// The four separators of the rule file.
class KBSeparators final
{
public:
    static inline const QString originalName = QStringLiteral("originalName");
    static inline const QString lowercaseName = QStringLiteral("lowercaseName");
    static inline const QString alphanumericName = QStringLiteral("alphanumericName");
    static inline const QString nameComponent = QStringLiteral("nameComponent");

    /// `initWithKBXMLSeparators:`: the four separators, filled from the section when given.
    explicit KBSeparators(const KBXMLSeparators *section = nullptr);

    /// Null for a null type; a missing one is created when `createIfNeed`.
    [[nodiscard]] KBSeparatorPtr separatorWithType(const std::optional<QString> &type, bool createIfNeed);

    [[nodiscard]] const KBSeparatorPtr &originalNameSeparator() const { return m_original; }
    [[nodiscard]] const KBSeparatorPtr &lowercaseNameSeparator() const { return m_lowercase; }
    [[nodiscard]] const KBSeparatorPtr &alphanumericNameSeparator() const { return m_alphanumeric; }
    [[nodiscard]] const KBSeparatorPtr &nameComponentSeparator() const { return m_nameComponent; }

private:
    QHash<QString, KBSeparatorPtr> m_separators;
    KBSeparatorPtr m_original;
    KBSeparatorPtr m_lowercase;
    KBSeparatorPtr m_alphanumeric;
    KBSeparatorPtr m_nameComponent;
};

using KBSeparatorsPtr = std::shared_ptr<KBSeparators>;

} // namespace purgo
