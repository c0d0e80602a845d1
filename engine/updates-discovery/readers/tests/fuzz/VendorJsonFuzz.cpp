// Fuzz target: vendors' JSON documents through the readers' decode steps. The first byte picks
// the decoder (backup endpoint, terminal, system monitor, device application), the rest is the
// document. Nothing may crash; an offer always has the pieces the readers build an update from.
#include "engine/updates-discovery/readers/CarbonCopyClonerUpdaterReader.h"
#include "engine/updates-discovery/readers/VendorJsonReaders.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

// The asserted rules differ by decoder, and a refused document ends the run normally in each of
// them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The lower bound matters because data[0] is read below; an input of one byte passes it and
    // leaves an empty document.
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, false);
    if (!document.ok())
        return 0;
    // The remainder gives each first byte a decoder, so no input is wasted: 6 goes to case 2, 255
    // to the default branch.
    switch (data[0] % 4) {
    case 0: {
        const auto decoded = CarbonCopyClonerUpdaterReader::decode(*document, QStringLiteral("6.0"), 14);
        if (decoded.ok()) {
            // Neither key may survive into the decoded document, whatever the input held.
            if (decoded->document.contains(QStringLiteral("beta")) || decoded->document.contains(QStringLiteral("stable_array")))
                std::abort();
            (void)CarbonCopyClonerUpdaterReader::releaseDate(decoded->stable);
        }
        break;
    }
    case 1: {
        const auto decoded = WarpUpdaterReader::decode(*document, QStringLiteral("0.2024.01.01.08.02.stable_01"));
        if (decoded.ok()) {
            // The version may hold no "v" at any position, whereas the notes lookup below is given
            // a tag with its leading "v". The changelogs must still be there for that lookup.
            if (decoded->version.contains(QLatin1Char('v')) || !decoded->document.contains(QStringLiteral("changelogs")))
                std::abort();
            (void)WarpUpdaterReader::releaseNotesFor(decoded->document, QStringLiteral("v0.2024.01.01.08.02.stable_01"));
            (void)WarpUpdaterReader::releaseNotesFor(decoded->document, std::nullopt);
        }
        break;
    }
    case 2: {
        const auto decoded = iStatMenusUpdateReader::decode(*document, QStringLiteral("1200"));
        // No result is checked here; the three calls only have to survive whatever document the
        // decoder accepted.
        if (decoded.ok()) {
            (void)iStatMenusUpdateReader::offeredVersion(decoded->document, QStringLiteral("7.10"));
            (void)iStatMenusUpdateReader::releaseDate(decoded->document);
            (void)iStatMenusUpdateReader::minimumSystemVersion(decoded->document);
        }
        break;
    }
    default: {
        // A successful answer without a value means no offer, so the address is checked only when
        // both are present.
        const auto offer = ElgatoStreamDeckUpdateReader::decode(*document, {QStringLiteral("6.5"), QStringLiteral("19983")});
        if (offer.ok() && offer.value() && offer.value()->fileURL.isNull())
            std::abort();
        break;
    }
    }
    return 0;
}
