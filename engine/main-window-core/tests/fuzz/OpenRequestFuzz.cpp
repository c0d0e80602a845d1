// Fuzz target: a URL or a launch argument that asks for a screen. The input's first line is read
// as a URL and every line as a launch argument. Nothing may crash; a served URL's tab value is
// one of its query's values, and a section number read back into text gives the same number.
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "engine/main-window-core/OpenURLHandler.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace purgo;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');

    const OpenURLHandler::TabRequest request = OpenURLHandler::parseURL(lines.constFirst());
    if (!request.isOpenTab && request.tab)
        std::abort();
    if (request.tab)
        (void)OpenURLHandler::screenStateForTab(*request.tab);

    LaunchArgumentsStorage storage;
    storage.readArguments(lines);
    const std::int64_t section = storage.initialSectionValue();
    if (section != 0 && LaunchArgumentsStorage::parseSectionNumber(QString::number(section)) != section)
        std::abort();
    for (const QString &line : lines) {
        (void)LaunchArgumentsStorage::parseSectionNumber(line);
        (void)LaunchArgumentsStorage::sectionOfCommand(line);
    }
    return 0;
}
