// Fuzz target: the requests of the document channel between the programs. A decoded request
// must encode again, and those bytes must decode to the same request.
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::DocumentOpenRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto request = DocumentOpenRequest::decode(bytes);
    if (!request)
        return 0;
    const QByteArray again = DocumentOpenRequest::encode(*request);
    if (again.isEmpty() || DocumentOpenRequest::decode(again) != request)
        std::abort(); // a request we read must travel again unchanged
    return 0;
}
