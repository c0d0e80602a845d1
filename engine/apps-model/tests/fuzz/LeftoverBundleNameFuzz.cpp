// Fuzz target: the bundle name a leftover's saved state or preferences file states. The input's
// first line is the bundle identifier the file is named after, the rest the property list (XML
// or binary) as the file holds it.
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QString identifier = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray list = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    if (const auto value = purgo::platform::PropertyList::read(list))
        (void)purgo::LeftoverNames::bundleNameInPropertyList(*value, identifier);
    return 0;
}
