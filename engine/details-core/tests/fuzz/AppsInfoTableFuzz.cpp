// Fuzz target: the decoded apps-info document (a JSON array of records). Nothing may crash, every
// key of a table is in lower case, and the one-pass reader agrees with the full JSON reader on
// every document it accepts, both in the table it makes and in the look-ups of its kept index.
#include "engine/details-core/KBAppsInfoManager.h"
#include "engine/details-core/internal/AppsInfoFastReader.h"
#include "engine/details-core/internal/AppsInfoIndex.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto table = purgo::KBAppsInfoManager::decodeTable(bytes);
    if (table.ok()) {
        for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
            if (it.key() != it.key().toLower())
                std::abort();
        }
    }
    QList<std::pair<QString, QString>> fast;
    const bool accepted = purgo::internal::readAppsInfoRecords(bytes, [&fast](QString &&id, QString &&text) {
        fast.append({id, text});
    });
    if (accepted) {
        const auto full = purgo::KBAppsInfoManager::decodeTableWithJsonDocument(bytes);
        const auto index = purgo::internal::AppsInfoIndex::read(bytes);
        if (!full.ok() || !table.ok() || !index || full->size() != table->size() || index->size() != full->size())
            std::abort();
        for (auto it = full->constBegin(); it != full->constEnd(); ++it) {
            const auto mine = table->constFind(it.key());
            if (mine == table->constEnd() || mine->bundleId != it->bundleId || mine->description != it->description)
                std::abort();
            if (index->description(it.key()) != it->description)
                std::abort();
        }
    }
    return 0;
}
