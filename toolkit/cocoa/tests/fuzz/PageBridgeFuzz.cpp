// Fuzz target: a value that a page stored comes back to the page inside a script. Whatever the
// page stored, the script keeps its three lines and its arguments read as exactly two JSON
// values: the key as a string and the value (itself when it is one JSON value, else as a string).
#include "toolkit/cocoa/WebPageBridge.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = text.indexOf(u'\n');
    const QString key = split < 0 ? text : text.left(split);
    const QString value = split < 0 ? text : text.mid(split + 1);
    using Bridge = purgo::VOVevezEreziviHTMLControllerHandlerImp;
    const QString script = Bridge::valueForKeyScript(key, value);
    const QStringList lines = script.split(u'\n');
    if (lines.size() != 3 || script.contains(QChar(0x2028)) || script.contains(QChar(0x2029)))
        std::abort();
    const QString prefix = QStringLiteral("    onAppNotifyValueForKey(");
    if (!lines[1].startsWith(prefix) || !lines[1].endsWith(QStringLiteral(");")))
        std::abort();
    const QString arguments = lines[1].mid(prefix.size(), lines[1].size() - prefix.size() - 2);
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray("[") + arguments.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || parsed.array().size() != 2 || parsed.array().at(0).toString() != key)
        std::abort();
    return 0;
}
