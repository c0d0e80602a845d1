// Fuzz target: a Squirrel endpoint's answer through the document walk and the field parsers.
// Nothing may crash; an offer always carries a version and an absolute download address.
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, true);
    if (!document.ok())
        return 0;
    const auto walk = SquirrelUpdateReader::walkDocument(*document, QStringLiteral("1.0.0"));
    if (walk.outcome == SquirrelUpdateReader::Walk::Outcome::offer
        || walk.outcome == SquirrelUpdateReader::Walk::Outcome::notNewer) {
        if (walk.version.isEmpty() || walk.downloadURL.isRelative())
            std::abort();
    }
    (void)SquirrelUpdateReader::parseUpdateDate(walk.info);
    (void)SquirrelUpdateReader::parseReleaseNotes(walk.info);
    (void)SquirrelUpdateReader::parseReleaseNotes(*document);
    return 0;
}
