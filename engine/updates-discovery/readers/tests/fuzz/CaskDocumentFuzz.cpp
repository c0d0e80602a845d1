// Fuzz target: a Homebrew cask document through the cask reader's pure steps: the variant choice
// on several systems and both processors, the address check, the version split against a few
// installed versions, the system bounds, the digest and the cached form. Nothing may crash; a
// digest always has 32 bytes and a chosen variant an absolute address.
#include "engine/updates-discovery/readers/BrewUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, false);
    if (!document.ok())
        return 0;
    const auto address = absoluteUrl(ReaderJson::textOf(*document, QStringLiteral("url")).value_or(QString()));
    for (const char *system : {"10.15.7", "12.6", "14.5", "16.0", "27.1"}) {
        for (const bool arm : {false, true}) {
            const auto variation = BrewUpdateReader::variationFor(*document, QString::fromLatin1(system), arm);
            if (variation && variation->url.isRelative())
                std::abort();
            if (address)
                (void)BrewUpdateReader::acceptedURLFor(*address, variation, arm);
        }
    }
    if (const auto version = ReaderJson::textOf(*document, QStringLiteral("version"))) {
        for (const char *installed : {"1.0", "1.2.3", "2.0-rc1", "5"})
            for (const bool useBuild : {false, true})
                (void)BrewUpdateReader::splitCaskVersion(QStringLiteral("com.microsoft.OneDrive"), *version, QString::fromLatin1(installed),
                                                         QStringLiteral("4.5.6"), useBuild);
        (void)BrewUpdateReader::splitCaskVersion(QStringLiteral("tv.parsec.www"), *version, QStringLiteral("1"), QString(), false);
        (void)BrewUpdateReader::splitCaskVersion(QString(), *version, QStringLiteral("1.0"), QStringLiteral("100"), false);
    }
    (void)BrewUpdateReader::isSupportedOnThisMacOS(*document);
    if (const auto digest = BrewUpdateReader::caskDigest(*document); digest && digest->expected.size() != 32)
        std::abort();
    if (BrewUpdateReader::caskDigest(BrewUpdateReader::cachedForm(*document)) != BrewUpdateReader::caskDigest(*document))
        std::abort();
    return 0;
}
