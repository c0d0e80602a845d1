// Fuzz target: the publication dates of update feeds. A date read must be valid and in UTC.
#include "engine/updates-core/SparklePubDateParser.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Feed dates are short; longer inputs only slow the fuzzer down.
    if (size > 256)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QDateTime> date = purgo::SparklePubDateParser::parse(text);
    if (date && (!date->isValid() || date->timeSpec() != Qt::UTC))
        std::abort();
    return 0;
}
