// Fuzz target: the remote settings document (JSON from the settings server). A document that
// parses is kept in the user's settings, so it must also be writable as a property list that
// reads back.
#include "platform/PropertyList.h"
#include "foundation/preferences/AppRemoteSettings.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = purgo::AppRemoteSettings::parseDocument(bytes);
    if (!document)
        return 0;
    using purgo::platform::PropertyList;
    if (const auto written = PropertyList::write(*document, PropertyList::Format::Binary)) {
        if (!PropertyList::read(*written))
            std::abort(); // a stored copy must read back
    }
    return 0;
}
