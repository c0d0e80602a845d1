/*
 * Collects the files that a rule model ties to one application bundle, running the search rules
 * against the file system with itself as their separator. It first loads a model, then derives the
 * bundle's names, identifier and domain. The rules then hand back the items they find through the
 * add methods, which look up the model's records before comparing identifiers or names. Those
 * lookups mark records as used, and the closing pass over the records relies on these marks to add
 * only what the rules did not reach.
 */
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/store/RuleFileSignature.h"

#include <QtCore/QFileInfo>

namespace purgo {

namespace {

/// The letters and digits of a name, in lower case.
QString nameKey(const QString &name)
{
    // Two names count as equal when their keys are: "My-App 2" and "myapp2" both give "myapp2". A
    // name of punctuation alone gives an empty key, which callers must not treat as a match.
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

} // namespace

std::shared_ptr<KnowledgeBaseSimpleSearchInfo> KnowledgeBaseSimpleSearchInfo::generateForBundle(const platform::BundlePtr &bundle)
{
    if (!bundle)
        return nullptr;
    KnowledgeBaseDataPtr data;
    if (const auto downloaded = KnowledgeBasePathSearcher::findPath(KnowledgeBasePathSearcher::Source::downloaded)) {
        if (QFileInfo::exists(*downloaded))
            data = KnowledgeBaseData::initWithStoredData(RuleFileSignature::readVerifiedRuleFile(*downloaded));
    }
    // A download that is absent, or whose bytes do not parse, ends up here, so the embedded copy
    // is read only when the first source gave no usable model.
    if (!data || !data->isParsed()) {
        if (const auto embedded = KnowledgeBasePathSearcher::findPath(KnowledgeBasePathSearcher::Source::embedded))
            data = KnowledgeBaseData::initWithPath(*embedded);
    }
    if (!data || !data->isParsed())
        return nullptr;
    return make(std::move(data), bundle);
}

std::shared_ptr<KnowledgeBaseSimpleSearchInfo> KnowledgeBaseSimpleSearchInfo::make(KnowledgeBaseDataPtr data,
                                                                                   platform::BundlePtr bundle)
{
    if (!data || !bundle)
        return nullptr;
    // The constructor only stores its arguments; running the search here means that callers
    // receive a finished result.
    auto info = std::make_shared<KnowledgeBaseSimpleSearchInfo>(Private{}, std::move(data), std::move(bundle));
    info->search();
    return info;
}

KnowledgeBaseSimpleSearchInfo::KnowledgeBaseSimpleSearchInfo(Private, KnowledgeBaseDataPtr data, platform::BundlePtr bundle)
    : m_data(std::move(data))
    , m_bundle(std::move(bundle))
{
}

void KnowledgeBaseSimpleSearchInfo::search()
{
    // 1. Bundle facts.
    const std::shared_ptr<DomainIdentifierBuilder> builder = DomainIdentifierBuilder::shared();
    // Has to come before step 2, because the bundle's identifier is looked up through this same
    // builder.
    builder->setCustomDomainIdentifierProvider(std::make_shared<CustomDomainIdentifierProviderFromKnowledgeBase>(m_data));
    const QVariant executable = m_bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable"));
    if (executable.typeId() == QMetaType::QString)
        m_bundleName = executable.toString();
    else
        m_bundleName = QFileInfo(m_bundle->bundlePath()).completeBaseName();
    const QString bundleId = m_bundle->bundleIdentifier();
    // Without an identifier m_bundleId stays unset, and nameMatchesApplication then refuses every
    // name.
    if (!bundleId.isEmpty())
        m_bundleId = bundleId;
    QStringList names{*m_bundleName, QFileInfo(m_bundle->bundlePath()).completeBaseName()};
    for (const char *key : {"CFBundleName", "CFBundleDisplayName"}) {
        const QVariant value = m_bundle->objectForInfoDictionaryKey(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QString)
            names.append(value.toString());
    }
    for (const QString &name : names) {
        const QString key = nameKey(name);
        // Spellings that differ only in case, spaces or punctuation collapse into one key here.
        if (!key.isEmpty() && !m_nameKeys.contains(key))
            m_nameKeys.append(key);
    }

    // 2. Identifier.
    m_domainIdentifier = builder->findIdentifierForBundleAt(m_bundle->bundlePath());

    // 3. Rules, one after another.
    const SystemSkipList *skip = m_data->mutableSystemSkipList().get();
    // The raw skip pointer stays valid because m_data owns the list and lives as long as this
    // object. Trees go through the cache so that rules asking for the same path can share them.
    const SearchRuleFileFactory factory = [this, skip](const QString &path, qint64 deep) {
        return m_cachedFileTree.cachedFileItemWithPath(path, deep, [skip](const QString &p, qint64 d) {
            return FileItem::createTreeForPath(p, int(d), skip);
        });
    };
    for (const std::shared_ptr<SearchRule> &rule : m_data->searchRules()) {
        if (rule)
            rule->findDependenciesForSeparator(*this, skip, factory);
    }
    // The trees are needed only while rules run; the next step builds its own items.
    m_cachedFileTree.reset();

    // 4. Records listed for the application by name.
    for (const KnowledgeRecordPtr &head : m_data->recordsByFileNames()) {
        // The hash holds just the newest record of each file name, so the older ones are reached
        // through the chain. A used record was already met by checkKnownFile, and skipping it
        // avoids listing the file twice. Marks are not cleared here, so those set before the
        // search count as well.
        for (KnowledgeRecord *record = head.get(); record; record = record->nextRecord().get()) {
            if (record->used() || record->isSystemItem() || !belongs(*record))
                continue;
            const FileItemPtr item = FileItem::createTreeForPath(record->path(), 0, skip);
            if (!item)
                continue;
            m_relatedDepItems.append(DepFileItem::make(item, record->dependecyType()));
        }
    }
}

bool KnowledgeBaseSimpleSearchInfo::belongs(const KnowledgeRecord &record) const
{
    // A record also belongs when the application is its parent domain. With no identifier found
    // for the bundle, nothing belongs.
    return m_domainIdentifier
           && (m_domainIdentifier->isSame(record.domainIdentifier()) || m_domainIdentifier->isSame(record.parentDomainIdentifier()));
}

// The result says whether the rule base lists the file, not whether the item was added. A file
// listed only for another application returns true and adds nothing, which keeps the callers from
// falling back to weaker matches.
bool KnowledgeBaseSimpleSearchInfo::checkKnownFile(const DepFileItemPtr &item)
{
    const FileItemPtr &fileItem = item->getFileItem();
    if (!fileItem)
        return false;
    bool known = false;
    bool systemMet = false;
    KnowledgeRecord *belonging = nullptr;
    m_data->enumerateRecordsForFileItem(*fileItem, [&](KnowledgeRecord &record) {
        known = true;
        if (record.isSystemItem())
            systemMet = true;
        else if (belongs(record))
            belonging = &record;
    });
    // One system record for the path outweighs a belonging one: with both present the item is left
    // out, yet still reported as known.
    if (known && !systemMet && belonging) {
        item->applyKnowledgeRecord(belonging);
        m_relatedDepItems.append(item);
    }
    return known;
}

void KnowledgeBaseSimpleSearchInfo::saveFileItemsTree(const FileItemPtr &root)
{
    if (root)
        m_rootItems.append(root);
}

bool KnowledgeBaseSimpleSearchInfo::addSystemDepItem(const DepFileItemPtr &item)
{
    return item && checkKnownFile(item);
}

bool KnowledgeBaseSimpleSearchInfo::addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier)
{
    if (!item)
        return false;
    if (checkKnownFile(item))
        return true;
    // Reached only for files without a record, so the rule's identifier decides only where the
    // rule base is silent.
    if (m_domainIdentifier && m_domainIdentifier->isSame(domainIdentifier)) {
        m_relatedDepItems.append(item);
        return true;
    }
    return false;
}

bool KnowledgeBaseSimpleSearchInfo::addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent)
{
    // Name matching is meant for items that stand alone; one with a parent is refused before any
    // lookup, so its records stay unmarked.
    if (!item || parent)
        return false;
    if (checkKnownFile(item))
        return true;
    const FileItemPtr &fileItem = item->getFileItem();
    if (!fileItem || fileItem->getNameWithExt().isEmpty())
        return false;
    if (nameMatchesApplication(fileItem->getNameWithExt())) {
        m_relatedDepItems.append(item);
        return true;
    }
    return false;
}

bool KnowledgeBaseSimpleSearchInfo::nameMatchesApplication(const QString &name) const
{
    if (!m_bundleId)
        return false;
    // The identifier may stand anywhere in the name, with case respected: "com.acme.Edit" matches
    // "com.acme.Edit.plist" but "com.acme.Edit-Tri.plist" is refused just below.
    if (name.contains(*m_bundleId)) {
        const QString tri = QStringLiteral("-Tri");
        if (name.contains(tri) && !m_bundleId->contains(tri))
            return false;
        const QString pro = QStringLiteral("com.quillory.Purgo-Pro");
        if (!name.contains(pro))
            return true;
        // The longer identifier contains the shorter one, so a plain containment test would give
        // the longer one's files to the shorter.
        return *m_bundleId != QStringLiteral("com.quillory.Purgo");
    }
    // The whole key must be equal, extension included: with the key "edit", a file "Edit" matches
    // while "Edit.log" gives "editlog" and does not.
    const QString key = nameKey(name);
    return !key.isEmpty() && m_nameKeys.contains(key);
}

} // namespace purgo
