#pragma once

#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/kb/core/LibraryPlaces.h"
#include "engine/kb/core/RemovalScripts.h"
#include "engine/kb/core/SearchRule.h"
#include "engine/kb/core/UpdaterKBInfo.h"
#include "engine/kb/domains/DomainRecords.h"
#include "engine/kb/domains/MutableSystemSkipList.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {
class MutableExtensionsSkipList;
} // namespace purgo

namespace purgo {

class FileItem;
class KBXMLDocument;

/// The operating system's own applications, whose groups are always system groups.
class KnowledgeBaseSystemDomains final
{
public:
    KnowledgeBaseSystemDomains() = delete;
    /// The 54 bundle identifiers, in their fixed order.
    [[nodiscard]] static const QStringList &bundleIdentifiers();
    static void EnumerateDomains(const std::function<void(const DomainBundleIdentifierPtr &)> &f);
};

/// How a rule document is read.
struct KnowledgeBaseLoadOptions
{
    /// False: removal scripts never run with administrator rights (documents from outside the
    /// bundle and the signed download).
    bool allowPrivilegedScripts = true;
    /// Picks the processor variants of update entries; nothing: this machine.
    std::optional<bool> appleSilicon;
};

/// The in-memory model of one rule document: search rules, separators, domains with their
/// records (indexed by file name), domain groups, custom domains, removal scripts, skip lists
/// and update entries.
///
/// Built completely by one of the loaders and then only read, except for the records' `used`
/// marks. A model that did not parse is a valid empty model (`isParsed` false).
///
///     auto data = KnowledgeBaseData::initWithPath(path);
///     if (data->isParsed()) data->enumerateRecordsForFileItem(item, [](KnowledgeRecord &r) { ... });
class KnowledgeBaseData final : public CustomDomainDefinitionsSource
{
    struct Private
    {
    };

public:
    using TestModeProvider = std::function<bool()>;

    explicit KnowledgeBaseData(Private);
    KnowledgeBaseData(const KnowledgeBaseData &) = delete;
    KnowledgeBaseData &operator=(const KnowledgeBaseData &) = delete;

    /// An empty, unparsed model.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseData> makeEmpty();
    /// Reads, decodes and parses the enciphered file at `path`; never fails (see `isParsed`).
    /// In test mode a plain "KnowledgeBase.xml" in the program's Application Support folder
    /// replaces the decoded document; its scripts never get administrator rights.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseData> initWithPath(const std::optional<QString> &path,
                                                                         KnowledgeBaseLoadOptions options = {});
    /// The same from the stored bytes of a file already read (and, for a download, verified).
    /// The bytes are decoded into a separate buffer that is wiped after parsing.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseData> initWithStoredData(const std::optional<QByteArray> &stored,
                                                                               KnowledgeBaseLoadOptions options = {});
    /// Parses a plain rule document. The caller wipes its own copy.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseData> initWithDocument(const QByteArray &document,
                                                                             KnowledgeBaseLoadOptions options = {});

    /// Whether the promotion test mode is on (default: never). Set once at start.
    static void setTestModeProvider(TestModeProvider provider);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasTestModeProvider();

    [[nodiscard]] bool isParsed() const { return m_isParsed; }
    [[nodiscard]] const std::vector<std::shared_ptr<SearchRule>> &searchRules() const { return m_searchRules; }
    [[nodiscard]] const KBSeparatorsPtr &separators() const { return m_separators; }
    [[nodiscard]] const QHash<QString, KnowledgeRecordGroupPtr> &recordGroups() const { return m_recordGroups; }
    [[nodiscard]] const QHash<QString, KnowledgeRecordPtr> &recordsByFileNames() const { return m_recordsByFileNames; }
    [[nodiscard]] const QHash<QString, KnowledgeRecordDomainGroupPtr> &domainGroupRecordByAppUniqueIdentifier() const
    {
        return m_domainGroupRecordByAppUniqueIdentifier;
    }
    [[nodiscard]] const QHash<QString, KnowledgeRecordDomainGroupPtr> &domainGroupRecordByPath() const
    {
        return m_domainGroupRecordByPath;
    }
    [[nodiscard]] std::optional<QList<KnowledgeRecordCustomDomainDefinitionPtr>> customDomainDefinitions() const override
    {
        return m_customDomainDefinitions;
    }
    [[nodiscard]] const QHash<QString, KnowledgeRecordRemovalScriptsPtr> &preremovalScriptsByDomainId() const
    {
        return m_preremovalScriptsByDomainId;
    }
    [[nodiscard]] const QHash<QString, KnowledgeRecordRemovalScriptsPtr> &postremovalScriptsByDomainId() const
    {
        return m_postremovalScriptsByDomainId;
    }
    [[nodiscard]] const std::shared_ptr<MutableSystemSkipList> &mutableSystemSkipList() const { return m_mutableSystemSkipList; }
    [[nodiscard]] const std::shared_ptr<MutableExtensionsSkipList> &mutableSkipList() const { return m_mutableSkipList; }
    [[nodiscard]] const std::shared_ptr<const UpdaterKBInfo> &updatesSearchInfo() const { return m_updatesSearchInfo; }
    /// The places of the user's Library: the document's "places" section, or the shipped
    /// document's when it has none (also for a model that did not parse). Never null.
    [[nodiscard]] const LibraryPlacesPtr &libraryPlaces() const { return m_libraryPlaces; }

    /// The group of the identifier's unique identifier, or null.
    [[nodiscard]] KnowledgeRecordGroupPtr groupByDomainIdentifier(const DomainIdentifier *identifier) const;
    /// Every record named like the item whose path equals its full path: marked used, then
    /// passed to `f` (newest first).
    void enumerateRecordsForFileItem(const FileItem &item, const std::function<void(KnowledgeRecord &)> &f) const;
    /// Stores the group under its unique identifier (replacing); a group without one is dropped.
    void addGroup(const KnowledgeRecordGroupPtr &group);
    /// Puts the record at the head of its file name's chain.
    void addRecord(const KnowledgeRecordPtr &record);
    /// Clears the `used` mark of every record.
    void clearUsedMarks() const;

private:
    void readDocument(KBXMLDocument &document, const KnowledgeBaseLoadOptions &options);

    bool m_isParsed = false;
    std::vector<std::shared_ptr<SearchRule>> m_searchRules;
    KBSeparatorsPtr m_separators;
    QHash<QString, KnowledgeRecordGroupPtr> m_recordGroups;
    QHash<QString, KnowledgeRecordPtr> m_recordsByFileNames;
    QHash<QString, KnowledgeRecordDomainGroupPtr> m_domainGroupRecordByAppUniqueIdentifier;
    QHash<QString, KnowledgeRecordDomainGroupPtr> m_domainGroupRecordByPath;
    QList<KnowledgeRecordCustomDomainDefinitionPtr> m_customDomainDefinitions;
    QHash<QString, KnowledgeRecordRemovalScriptsPtr> m_preremovalScriptsByDomainId;
    QHash<QString, KnowledgeRecordRemovalScriptsPtr> m_postremovalScriptsByDomainId;
    std::shared_ptr<MutableSystemSkipList> m_mutableSystemSkipList;
    std::shared_ptr<MutableExtensionsSkipList> m_mutableSkipList;
    std::shared_ptr<const UpdaterKBInfo> m_updatesSearchInfo;
    LibraryPlacesPtr m_libraryPlaces = LibraryPlaces::shipped();
};

using KnowledgeBaseDataPtr = std::shared_ptr<KnowledgeBaseData>;

} // namespace purgo
