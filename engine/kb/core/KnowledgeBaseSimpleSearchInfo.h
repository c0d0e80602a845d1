#pragma once

#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/domains/FileTrees.h"
#include "platform/Bundle.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The service files the rule base ties to one application bundle, found without a full scan:
/// every search rule runs once against the file system with this object as its separator, and
/// the records listed for the application are added by name.
///
/// Built, searched and read once; the constructor does the whole search on the caller's thread.
/// It installs its own custom-identifier provider in the shared identifier builder.
///
///     if (auto info = KnowledgeBaseSimpleSearchInfo::generateForBundle(bundle))
///         for (const DepFileItemPtr &item : info->relatedDepItems()) ...
class KnowledgeBaseSimpleSearchInfo final : public SearchRuleSeparator
{
    struct Private
    {
    };

public:
    /// Loads the rule file (the main application's verified download, else its embedded copy)
    /// and searches; nothing when neither parses.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseSimpleSearchInfo> generateForBundle(const platform::BundlePtr &bundle);
    /// Searches with the given data.
    [[nodiscard]] static std::shared_ptr<KnowledgeBaseSimpleSearchInfo> make(KnowledgeBaseDataPtr data,
                                                                             platform::BundlePtr bundle);

    KnowledgeBaseSimpleSearchInfo(Private, KnowledgeBaseDataPtr data, platform::BundlePtr bundle);

    [[nodiscard]] const QList<DepFileItemPtr> &relatedDepItems() const { return m_relatedDepItems; }
    void setRelatedDepItems(QList<DepFileItemPtr> items) { m_relatedDepItems = std::move(items); }
    [[nodiscard]] const std::optional<QString> &bundleName() const { return m_bundleName; }
    [[nodiscard]] const std::optional<QString> &bundleId() const { return m_bundleId; }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] const QList<FileItemPtr> &rootItems() const { return m_rootItems; }

    // SearchRuleSeparator
    void saveFileItemsTree(const FileItemPtr &root) override;
    bool addSystemDepItem(const DepFileItemPtr &item) override;
    bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier) override;
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override;

    /// Whether a file name belongs to the application by its bundle identifier or name: the
    /// name of its executable, its bundle name, display name or bundle file, compared as the
    /// main window's separation compares names (letters and digits, case ignored: "Markdown
    /// Writer" for "MarkdownWriter").
    [[nodiscard]] bool nameMatchesApplication(const QString &name) const;

private:
    void search();
    /// Known file: the result; a belonging record (not system) adds the item.
    bool checkKnownFile(const DepFileItemPtr &item);
    [[nodiscard]] bool belongs(const KnowledgeRecord &record) const;

    KnowledgeBaseDataPtr m_data;
    platform::BundlePtr m_bundle;
    std::optional<QString> m_bundleName;
    /// The application's names, letters and digits only, in lower case.
    QStringList m_nameKeys;
    std::optional<QString> m_bundleId;
    DomainIdentifierPtr m_domainIdentifier;
    QList<DepFileItemPtr> m_relatedDepItems;
    CachedFileTree m_cachedFileTree;
    QList<FileItemPtr> m_rootItems;
};

} // namespace purgo
