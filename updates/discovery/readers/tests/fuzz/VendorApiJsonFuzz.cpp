// Fuzz target: vendors' update API documents through the simple JSON reader's member reading.
// The first byte picks the application row, the rest is the document. Nothing may crash; a
// result always has a version and an absolute download address.
#include "updates/discovery/readers/SimpleJsonUpdateReader.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    static const QString rows[] = {QStringLiteral("com.jabra.directonline"), QStringLiteral("test.PPTube"), QStringLiteral("dev.zed.Zed"),
                                   QStringLiteral("com.qoder.ide")};
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, false);
    if (!document.ok())
        return 0;
    const auto info = SimpleJsonUpdateReader::infoFrom(rows[data[0] % 4], *document);
    if (info && (info->version.isNull() || info->downloadURL.isRelative()))
        std::abort();
    return 0;
}
