// Fuzz target: the pretty host name in the text of a machine information file. Nothing may
// crash, and the name never keeps the line break that ends its assignment.
#include "platform/HostNameSource.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (purgo::platform::HostNameSource::prettyHostNameFromMachineInfo(text).contains(QLatin1Char('\n')))
        std::abort();
    return 0;
}
