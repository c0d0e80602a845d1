// Fuzz target: the web address in a bundle's or a feed's free text. Whatever is found is an
// absolute http or https address with a host.
#include "engine/updates-core/LooseUrl.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QUrl> url = purgo::urlFromLooseString(text);
    if (url) {
        const QString scheme = url->scheme();
        if (!url->isValid() || url->host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            std::abort();
    }
    return 0;
}
