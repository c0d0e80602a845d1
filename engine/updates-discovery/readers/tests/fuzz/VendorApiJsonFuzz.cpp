// Fuzz target: vendors' update API documents. The first byte picks the reading: the simple JSON
// reader's four rows (0-3), the Cisdem service's answer (4), Exodus's remote configuration (5)
// and Cursor's storage file (6); the rest is the document. Nothing may crash; a result always
// has a version and a download address.
#include "engine/updates-discovery/readers/CisdemUpdateReader.h"
#include "engine/updates-discovery/readers/SimpleJsonUpdateReader.h"
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"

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
    switch (data[0] % 7) {
    case 4: {
        const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, false);
        if (!document.ok())
            return 0;
        const auto answer = CisdemUpdateReader::decode(*document, QStringLiteral("2.0"));
        if (answer.outcome == CisdemUpdateReader::Answer::Outcome::offer && (answer.version.isNull() || answer.downloadText.isNull()))
            std::abort();
        return 0;
    }
    case 5:
        if (const auto feed = SquirrelUpdateReader::feedVersionFrom(bytes); feed && feed->isNull())
            std::abort();
        return 0;
    case 6:
        if (SquirrelUpdateReader::machineIdFrom(bytes).isNull())
            std::abort();
        return 0;
    default:
        break;
    }
    const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, false);
    if (!document.ok())
        return 0;
    const auto info = SimpleJsonUpdateReader::infoFrom(rows[data[0] % 7], *document);
    if (info && (info->version.isNull() || info->downloadURL.isRelative()))
        std::abort();
    return 0;
}
