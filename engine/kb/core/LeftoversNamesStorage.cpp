/*
 * Fills and queries an in-memory table from lower-case bundle identifiers to application names.
 * Loading runs from locating the resource, through reading and decompressing it, to parsing the
 * text and swapping the finished table in. The lock is held for the emptiness check and for the
 * swap but not for the file work between them, so two threads that both find the table empty both
 * load it and the later swap stays. A failed load leaves the table as it was, and lookups then
 * find nothing.
 */
#include "engine/kb/core/LeftoversNamesStorage.h"

#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"
#include "platform/Bundle.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {
// Strips white space and double quotes from both ends in any mix; a text made only of these comes
// back empty, because the second loop stops at `begin`.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto strip = [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); };
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

LeftoversNamesStorage &LeftoversNamesStorage::shared()
{
    static LeftoversNamesStorage storage;
    return storage;
}

std::optional<QString> LeftoversNamesStorage::nameForBundleId(const QString &bundleId) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_namesDict.constFind(bundleId.toLower());
    if (it == m_namesDict.constEnd())
        return std::nullopt;
    return *it;
}

bool LeftoversNamesStorage::isEmpty() const
{
    std::lock_guard guard(m_lock);
    return m_namesDict.isEmpty();
}

void LeftoversNamesStorage::prepareForUse()
{
    // isEmpty() takes and releases the non-recursive lock itself, so it must not be called with
    // m_lock held.
    if (!isEmpty())
        return;
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return;
    const QString path = bundle->pathForResource(fileName(), QStringLiteral("cer"));
    if (!path.isEmpty())
        prepareForUseWithPath(path);
}

void LeftoversNamesStorage::prepareForUseWithPath(const QString &resourcePath)
{
    if (!isEmpty())
        return;
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::optional<QByteArray> decoded = DataDecompressor::decompressData(file.readAll());
    if (!decoded)
        return;
    std::optional<QHash<QString, QString>> table = parse(*decoded);
    // The table holds its own strings by now; wiping before the check below also covers a text
    // that failed to parse.
    DataChangeCommon::wipe(*decoded);
    if (!table)
        return;
    std::lock_guard guard(m_lock);
    m_namesDict = std::move(*table);
}

std::optional<QHash<QString, QString>> LeftoversNamesStorage::parse(const QByteArray &decoded)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(decoded);
    if (decoder.hasError())
        return std::nullopt;
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\x{000B}\\x{000C}]"));
    QStringList lines = text.split(lineBreak, Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return std::nullopt;
    QHash<QString, QString> table;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String(",\"")))
            continue;
        // The last comma splits, so a name may hold commas: "Foo, Inc.,com.Foo.App" gives the key
        // "com.foo.app" and the name "Foo, Inc.".
        const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString name = trimmed(line.left(comma));
        const QString identifier = trimmed(line.mid(comma + 1)).toLower();
        // The first usable line for an identifier wins; later ones are dropped.
        if (name.isEmpty() || identifier.isEmpty() || table.contains(identifier))
            continue;
        table.insert(identifier, name);
    }
    return table;
}

} // namespace purgo
