// Fuzz target: the update dictionaries of the watcher message, as JSON objects. A dictionary
// that makes an update must write one that reads back to the same update.
#include "engine/updates-discovery/UpdaterItemBuilder.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    QVariantMap dictionary = document.object().toVariantMap();
    dictionary.remove(QStringLiteral("hasURLResolver")); // would read bundles at any path
    const auto item = purgo::UpdaterItemBuilder::buildItemFor(dictionary);
    if (!item)
        return 0;
    const auto written = purgo::UpdaterItemBuilder::dictFor(item);
    if (!written)
        std::abort();
    // Through JSON again, as the message carries it.
    const QVariantMap again = QJsonDocument(QJsonObject::fromVariantMap(*written)).object().toVariantMap();
    const auto back = purgo::UpdaterItemBuilder::buildItemFor(again);
    if (!back || back->path() != item->path() || back->updateVersion() != item->updateVersion()
        || back->updateBuild() != item->updateBuild() || back->trackId() != item->trackId()
        || back->canBeUpdated() != item->canBeUpdated() || back->type() != item->type()
        || back->downloadDigest() != item->downloadDigest() || back->installRefusal() != item->installRefusal())
        std::abort();
    return 0;
}
