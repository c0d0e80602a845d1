// Fuzz target: a custom-domain rule (JSON, from the rule file) applied to an application's Info
// dictionary. Input: the rule, then optionally a NUL byte and the Info property list; without
// one, a fixed Info dictionary is tested.
#include "engine/kb/domains/CDValidator.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    QVariant info = QVariantMap{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tool")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Tool Maker")},
        {QStringLiteral("CFBundleVersion"), qint64(42)},
        {QStringLiteral("LSUIElement"), true},
        {QStringLiteral("CFBundleDocumentTypes"),
         QVariantList{QVariantMap{{QStringLiteral("CFBundleTypeExtensions"), QVariantList{QStringLiteral("txt")}}}}},
    };
    if (split >= 0) {
        auto read = purgo::platform::PropertyList::read(bytes.mid(split + 1));
        if (!read)
            return 0;
        info = *read;
    }
    (void)purgo::CDValidator::testPlist(info, split >= 0 ? bytes.left(split) : bytes);
    return 0;
}
