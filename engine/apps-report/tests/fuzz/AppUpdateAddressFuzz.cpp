// Fuzz target: an Electron application's update configuration ("app-update.yml") as the
// installed-applications report reads its address. Whatever is found is a valid address.
#include "engine/apps-report/InstalledAppUpdateKind.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QUrl> url = purgo::electronUpdateAddressFromText(text);
    if (url && (!url->isValid() || url->isEmpty() || url->toString().contains(QLatin1Char('\''))))
        std::abort();
    return 0;
}
