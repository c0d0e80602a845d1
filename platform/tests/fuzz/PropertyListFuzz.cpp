// Fuzz target: the property-list reader (XML and binary). A value that was read must be
// writable as a binary list that reads back; nothing may crash, hang or read out of bounds.
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    auto value = PropertyList::read(bytes);
    if (!value)
        return 0;
    (void)PropertyList::readDictionary(bytes);
    if (auto written = PropertyList::write(*value, PropertyList::Format::Binary)) {
        if (!PropertyList::read(*written))
            std::abort(); // our own output must read back
    }
    (void)PropertyList::write(*value, PropertyList::Format::Xml);
    return 0;
}
