// Fuzz target: the handler store of default applications with any content. Nothing may crash,
// a store that cannot be read is never overwritten by a change, and a change to a readable store
// reads back.
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using purgo::platform::LaunchServices;
    static QTemporaryDir dir;
    purgo::platform::SystemRoot::set(dir.path(), dir.path() + QStringLiteral("/home"));
    const QString path = LaunchServices::handlerStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    (void)LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("public.html"));
    const bool changed = LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("public.html"),
                                                                             QStringLiteral("com.example.fuzz")).ok();
    if (changed && LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("PUBLIC.HTML"))
                       != QLatin1String("com.example.fuzz"))
        std::abort();
    QFile after(path);
    if (!changed && after.open(QIODevice::ReadOnly) && after.readAll() != bytes)
        std::abort();
    return 0;
}
