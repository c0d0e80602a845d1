// Fuzz target: the ".strings" table reader (text in UTF-8 or UTF-16, or a property list).
#include "foundation/base/StringsFile.h"

#include <QtCore/QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::StringsFile::parse(bytes);
    (void)purgo::StringsFile::decodeText(bytes);
    return 0;
}
