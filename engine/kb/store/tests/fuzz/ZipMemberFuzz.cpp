// Fuzz target: the in-memory ZIP member reader (the member "_" of each archive layer).
#include "engine/kb/store/internal/ZipMember.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A smaller cap than the reader's own keeps each run fast; the cap itself is tested apart.
    (void)purgo::internal::readZipMember(bytes, QStringLiteral("_"), qint64(16) * 1024 * 1024);
    return 0;
}
