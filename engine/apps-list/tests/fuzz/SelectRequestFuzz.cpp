// Fuzz target: the user info of a selection request of another process (given as JSON, as the
// bus hands over maps, lists, texts and numbers). Nothing may crash, and an accepted path is
// an application bundle inside the system root.
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "platform/SystemRoot.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const auto path = purgo::AutoSelectByDmgManager::applicationPathFromUserInfo(document.object().toVariantMap());
    if (path && (!path->endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                 || !purgo::platform::SystemRoot::isInside(*path, QStringLiteral("/"))))
        std::abort();
    return 0;
}
