// Fuzz target: an application's Info.plist of any content, read for the document types the
// details pane lists. Nothing may crash, every type has an extension list without empty texts,
// and no extension belongs to two types.
#include "engine/apps-list/AppItemInfo.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto info = purgo::platform::PropertyList::readDictionary(bytes);
    if (!info.ok())
        return 0;
    static const purgo::platform::BundlePtr bundle = purgo::platform::Bundle::atPath(QStringLiteral("/nonexistent/Fuzz.app"));
    QSet<QString> seen;
    for (const auto &type : purgo::AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(bundle, QVariant(*info))) {
        for (const QString &extension : type->getExtensions()) {
            if (extension.isEmpty() || seen.contains(extension))
                std::abort();
            seen.insert(extension);
        }
    }
    return 0;
}
