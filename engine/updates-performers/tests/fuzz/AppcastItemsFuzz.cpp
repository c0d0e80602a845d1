// Fuzz target: an appcast feed as the program's appcast updater reads it, relative to a feed
// address. Every item it keeps has a version, its enclosure, when present, is a dictionary, and
// a version taken from the enclosure's file name is a piece of that name after its last
// underscore: never one with an underscore or a folder in it.
#include "engine/updates-performers/AppcastUpdateDriver.h"

#include "engine/updates-core/AppcastItemRules.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray feed(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto items = purgo::AppcastUpdateDriver::parseAppcast(feed, QUrl(QStringLiteral("https://example.org/feeds/appcast.xml")));
    if (!items)
        return 0;
    for (const purgo::AppcastItem &item : *items) {
        if (item.versionString.isEmpty() || item.displayVersionString.isEmpty() || item.isEmpty)
            std::abort();
        const QVariant enclosure = item.propertiesDictionary.value(QStringLiteral("enclosure"));
        if (enclosure.isValid() && enclosure.typeId() != QMetaType::QVariantMap)
            std::abort();
        const QString fromName = purgo::AppcastItemRules::versionFromFileName(enclosure.toMap().value(QStringLiteral("url")).toString());
        if (fromName.contains(QLatin1Char('_')) || fromName.contains(QLatin1Char('/')))
            std::abort();
    }
    return 0;
}
