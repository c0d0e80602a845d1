#include "engine/updates-discovery/readers/VendorDocuments.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"

namespace purgo {

namespace {

/// `object` with `value` set at the end of `path`; objects on the way are made when missing.
void setAtPath(QVariantMap &object, const QStringList &path, qsizetype index, const QVariant &value)
{
    const QString &key = path.at(index);
    if (index == path.size() - 1) {
        object.insert(key, value);
        return;
    }
    QVariantMap inner = object.value(key).toMap();
    setAtPath(inner, path, index + 1, value);
    object.insert(key, inner);
}

} // namespace

quint64 sizeFromDocumentOrServer(const QVariantMap &document, const std::optional<QUrl> &url, BaseLatestUpdateFetcher &fetcher)
{
    if (const auto stored = ReaderJson::unsignedOf(document, QStringLiteral("size")))
        return *stored;
    if (!url)
        return 0;
    return remoteSizeOrZero(fetcher, url->toString(QUrl::FullyEncoded));
}

bool goesOnWithNewerDocument(BaseLatestUpdateFetcher &fetcher, const BaseLatestUpdateFetcher::JsonDictionary &fetched,
                             const QVariantMap &document, DocumentVerdict verdict)
{
    if (verdict == DocumentVerdict::notNewer)
        storeFreshDocument(fetcher, fetched, document);
    return verdict == DocumentVerdict::newer;
}

void storeFreshDocument(BaseLatestUpdateFetcher &fetcher, const BaseLatestUpdateFetcher::JsonDictionary &fetched,
                        QVariantMap document, quint64 size, const QStringList &sizePath)
{
    if (fetched.cameFromCache)
        return;
    if (size != 0 && !sizePath.isEmpty())
        setAtPath(document, sizePath, 0, QVariant::fromValue(size));
    fetcher.saveJSONDictionary(document, UpdateInfoCacheManager::DataSourceType::other);
}

} // namespace purgo
