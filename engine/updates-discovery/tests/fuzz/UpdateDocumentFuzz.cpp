// Fuzz target: the update documents the fetcher decodes. The first byte picks the reading (JSON
// dictionary, XML document, property list, text between markers); none may crash, and a JSON
// dictionary, when given, must come from an object.
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const auto dictionary = purgo::BaseLatestUpdateFetcher::decodeJsonDictionary(bytes, data[0] & 0x10);
        if (dictionary.ok() && !bytes.isEmpty() && bytes.trimmed().isEmpty())
            std::abort(); // white space alone is no document
        break;
    }
    case 1:
        (void)purgo::BaseLatestUpdateFetcher::parseXml(bytes);
        break;
    case 2:
        (void)purgo::platform::PropertyList::read(bytes);
        break;
    default: {
        const QString text = QString::fromUtf8(bytes);
        const auto between = purgo::textBetweenMarkers(text, QStringLiteral("<b>"), QStringLiteral("</b>"));
        if (between && between->size() > text.size())
            std::abort();
        break;
    }
    }
    return 0;
}
