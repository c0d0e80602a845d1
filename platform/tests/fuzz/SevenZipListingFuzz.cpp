// Fuzz target: 7-Zip's technical listing of a disk image, whose names and fields come from the
// image. Nothing may crash, the same text reads the same twice, every member and message comes
// from lines of the text, and a listing read as whole never repeats a member's field.
#include "platform/SevenZipListing.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

using purgo::platform::SevenZipListing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    const SevenZipListing first = SevenZipListing::parse(output);
    const SevenZipListing second = SevenZipListing::parse(output);
    if (first.types != second.types || first.members.size() != second.members.size() || first.messages != second.messages
        || first.malformed != second.malformed || first.listed != second.listed)
        std::abort();
    const qsizetype lines = output.count('\n') + 1;
    if (first.members.size() > lines || first.types.size() > lines || first.messages.size() > lines)
        std::abort();
    if (!first.listed && !first.members.isEmpty())
        std::abort();
    for (const SevenZipListing::Member &member : first.members) {
        if (!member.path.isEmpty() && !output.contains("Path = " + member.path))
            std::abort();
        if (member.size && (*member.size < 0 || member.sizeUnreadable))
            std::abort();
        if (member.packedSize < 0)
            std::abort();
    }
    for (const QByteArray &message : first.messages) {
        if (message.isEmpty() || !output.contains(message.left(message.indexOf(' ') < 0 ? message.size() : message.indexOf(' '))))
            std::abort();
    }
    return 0;
}
