#include "foundation/base/BundleInfo.h"

#include "platform/Bundle.h"

namespace purgo::bundleinfo {

std::optional<QString> infoString(const QVariantMap &info, const QString &suffix)
{
    const QVariant value = info.value(QStringLiteral("CFBundle") + suffix);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> bundleName(const QVariantMap &info)
{
    return infoString(info, QStringLiteral("Name"));
}

std::optional<QString> bundleVersion(const QVariantMap &info)
{
    return infoString(info, QStringLiteral("Version"));
}

std::optional<QString> shortVersionString(const QVariantMap &info)
{
    return infoString(info, QStringLiteral("ShortVersionString"));
}

std::optional<QString> bundleIdentifier(const QVariantMap &info)
{
    return infoString(info, QStringLiteral("Identifier"));
}

std::optional<qint64> majorVersion(const QVariantMap &info)
{
    const std::optional<QString> version = shortVersionString(info);
    if (!version)
        return std::nullopt;
    const QString part = version->section(QLatin1Char('.'), 0, 0);
    if (part.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (part.at(0) == QLatin1Char('+') || part.at(0) == QLatin1Char('-'))
        i = 1;
    if (i == part.size())
        return std::nullopt;
    for (qsizetype j = i; j < part.size(); ++j) {
        if (part.at(j) < QLatin1Char('0') || part.at(j) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = part.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString removingEditionWord(const QString &name)
{
    static const QString words[] = {QStringLiteral(" PRO"), QStringLiteral(" Pro"), QStringLiteral(" pro")};
    for (const QString &word : words) {
        if (name.size() > word.size() && name.endsWith(word))
            return name.left(name.size() - word.size());
    }
    return name;
}

std::optional<QString> appNameWithRemovedProSuffix(const QVariantMap &info)
{
    const std::optional<QString> name = bundleName(info);
    if (!name)
        return std::nullopt;
    return removingEditionWord(*name);
}

QVariantMap mainBundleInfo()
{
    if (const platform::BundlePtr bundle = platform::Bundle::mainBundle())
        return bundle->infoDictionary();
    return {};
}

} // namespace purgo::bundleinfo
