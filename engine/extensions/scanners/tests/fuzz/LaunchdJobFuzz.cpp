// Fuzz target: one launchd property list of any content, read as the startup-program scan reads
// the files of the LaunchAgents and LaunchDaemons folders. Nothing may crash; an item that is not
// broken has a label or a name.
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/scanners/StartupItems.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace purgo::extensions;
    static QTemporaryDir dir;
    static const auto group = [] {
        ExtModelServices::setSkipTreeSource([] { return nullptr; });
        ExtModelServices::setKnowledgeBaseSkipTest([](const auto &) { return false; });
        return GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    }();
    const QString path = dir.filePath(QStringLiteral("job.plist"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    auto item = std::make_shared<LaunchAgentExtItem>(group);
    item->initWithContentPath(true, path);
    if (!item->isBroken() && item->name().isEmpty() && !item->label())
        std::abort();
    return 0;
}
