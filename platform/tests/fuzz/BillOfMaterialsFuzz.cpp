// Fuzz target: the bill-of-materials reader. Nothing may crash, read out of bounds or hang, and
// no walk may give more paths than the cap or a path deeper than the depth cap.
#include "platform/BillOfMaterials.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::BillOfMaterials;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    int count = 0;
    (void)BillOfMaterials::visitPaths(bytes, [&](const QString &path) {
        if (++count > BillOfMaterials::MaxPaths || path.count(QLatin1Char('/')) >= BillOfMaterials::MaxDepth || !path.startsWith(QLatin1Char('.')))
            std::abort();
        return true;
    });
    return 0;
}
