#include "foundation/base/PathUtilities.h"

namespace purgo::pathutil {

namespace {

/// Doubled slashes collapsed and trailing slashes removed ("/" stays "/").
QString tidy(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out.append(c);
    }
    while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

/// The position of the extension's dot in the last component, or -1.
qsizetype extensionDot(const QString &component)
{
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == component.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString lastPathComponent(const QString &path)
{
    const QString tidied = tidy(path);
    if (tidied == QStringLiteral("/"))
        return tidied;
    return tidied.section(QLatin1Char('/'), -1);
}

QString pathExtension(const QString &path)
{
    const QString last = lastPathComponent(path);
    const qsizetype dot = extensionDot(last);
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString fileNameWithoutExtension(const QString &path)
{
    const QString last = lastPathComponent(path);
    const qsizetype dot = extensionDot(last);
    return dot < 0 ? last : last.left(dot);
}

QStringList pathComponents(const QString &path)
{
    const QString tidied = tidy(path);
    if (tidied.isEmpty())
        return {};
    QStringList components;
    if (tidied.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    components += tidied.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return components;
}

qsizetype pathComponentsCount(const QString &path)
{
    return pathComponents(path).size();
}

QString appendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return tidy(component);
    if (component.isEmpty())
        return tidy(path);
    return tidy(path + QLatin1Char('/') + component);
}

QString deletingLastPathComponent(const QString &path)
{
    const QString tidied = tidy(path);
    if (tidied == QStringLiteral("/"))
        return tidied;
    const qsizetype slash = tidied.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return tidied.left(slash);
}

QString deletingPathExtension(const QString &path)
{
    const QString tidied = tidy(path);
    const QString last = lastPathComponent(tidied);
    const qsizetype dot = extensionDot(last);
    if (dot < 0 || tidied == QStringLiteral("/"))
        return tidied;
    return tidied.left(tidied.size() - (last.size() - dot));
}

} // namespace purgo::pathutil
