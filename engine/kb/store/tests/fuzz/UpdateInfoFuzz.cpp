// Fuzz target: the information document the rule-file server sends (version, address and
// signature of the newest rule file).
#include "engine/kb/store/KnowledgeBaseUpdater.h"

#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::KnowledgeBaseUpdater::readInfoDocument(bytes);
    return 0;
}
