// Fuzz target: the decoded apps-info document (a JSON array of records). Nothing may crash, and
// every key of a table is in lower case.
#include "app/details/core/KBAppsInfoManager.h"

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
    return 0;
}
