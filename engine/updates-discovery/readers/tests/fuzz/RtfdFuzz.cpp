// Fuzz target: release notes as flattened RTFD or RTF, read to plain text. Nothing may crash and
// the reading is bounded; the text is never longer than the RTF it came from.
#include "engine/updates-discovery/readers/RichTextReaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto rtf = purgo::RichText::rtfFromRTFD(bytes);
    if (!rtf.ok())
        return 0;
    const auto text = purgo::RichText::plainTextFromRTF(*rtf);
    if (text.ok() && text->size() > rtf->size())
        std::abort();
    return 0;
}
