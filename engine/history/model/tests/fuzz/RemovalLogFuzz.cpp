// Fuzz target: a removal log as the history reads it back (the log folder is the user's to
// write). A decoded log must encode to a text that decodes to the same log.
#include "engine/history/model/HRRemoveLogDecoder.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto log = purgo::HRDecodedRemoveLog::decode(bytes);
    if (!log)
        return 0;
    const QByteArray again = QJsonDocument(log->encode()).toJson(QJsonDocument::Compact);
    const auto back = purgo::HRDecodedRemoveLog::decode(again);
    if (!back || !(*back == *log))
        std::abort(); // what we encode must decode to the same log
    return 0;
}
