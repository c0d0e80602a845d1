// Fuzz target: the stored skip list of extensions (a dictionary the user may edit), read as the
// list loads it. Nothing may crash, and every loaded entry holds texts only.
#include "engine/extensions/model/UserExtSkipList.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using purgo::extensions::UserExtSkipList;
    const auto value = purgo::platform::PropertyList::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value.ok())
        return 0;
    for (const auto &entry : UserExtSkipList::entriesOfStoredValue(*value)) {
        for (const QVariant &text : entry->info())
            if (text.typeId() != QMetaType::QString)
                std::abort();
    }
    return 0;
}
