#include "foundation/utilities/StringExtensions.h"

#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include "foundation/utilities/ByteCountFormatterManager.h"
#include "foundation/utilities/FileManagerUtils.h"

#include "foundation/base/DisplayNameCacher.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <cmath>

Q_LOGGING_CATEGORY(lcStringExtensions, "purgo.uikit.strings")

namespace purgo {

namespace {

/// The extension as the file manager sees it: the text after the last "." of the last
/// component, unless that "." starts the name (".hidden" has none).
QString pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1 || name.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return name.mid(dot + 1);
}

QString deletingPathExtension(const QString &name)
{
    const QString ext = pathExtension(name);
    return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}

/// `value` with at most `fractionDigits` fraction digits and, when `significantDigits` > 0, at
/// most that many significant digits; trailing zeros dropped, no grouping, the locale's separator.
QString formatNumber(double value, int fractionDigits, int significantDigits)
{
    int decimals = fractionDigits;
    if (significantDigits > 0 && value > 0) {
        const int integerDigits = static_cast<int>(std::floor(std::log10(value))) + 1;
        decimals = std::min(decimals, std::max(0, significantDigits - integerDigits));
    }
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), StringFileManager::decimalSeparator());
    if (text.startsWith(StringFileManager::decimalSeparator()))
        text.prepend(QLatin1Char('0'));
    return text;
}

/// Divides by 1000 until below 1000: the scaled value and the number of divisions (≥ 1).
std::pair<double, int> scaled(std::uint64_t byteCount)
{
    double v = static_cast<double>(byteCount);
    int k = 0;
    do {
        v /= 1000.0;
        ++k;
    } while (v >= 1000.0);
    return {v, k};
}

QString unitAt(int index)
{
    const QStringList &units = StringFileManager::allSizeMetrics();
    return index >= 0 && index < units.size() ? units.at(index) : QString();
}

QString kilobyteUnit()
{
    const QStringList &units = StringFileManager::allSizeMetrics();
    return units.size() > 1 ? units.at(1) : QStringLiteral("KB");
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool StringExtra::hasCaseInsensitiveSuffix(const QString &string, const QString &suffix)
{
    return !suffix.isEmpty() && string.endsWith(suffix, Qt::CaseInsensitive);
}

QString StringExtra::stringByReplacingFirstOccuranceOfString(const QString &string, const QString &target,
                                                             const QString &replacement)
{
    if (target.isEmpty())
        return string;
    const qsizetype at = string.indexOf(target);
    if (at < 0)
        return string;
    QString result = string;
    result.replace(at, target.size(), replacement);
    return result;
}

std::optional<QString> StringExtra::asString(const QVariant &object)
{
    if (object.metaType().id() == QMetaType::QString)
        return object.toString();
    return std::nullopt;
}

bool StringExtra::containsEqualPartsCount(const QString &string, std::int64_t n)
{
    if (n < 2)
        return true;
    if (string.isEmpty() || string.size() % n != 0)
        return false;
    const qsizetype part = string.size() / n;
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        if (QStringView(string).mid(i * part, part) != QStringView(string).mid((i + 1) * part, part))
            return false;
    }
    return true;
}

std::optional<QString> StringExtra::extractTextBetweenBrackets(const QString &string)
{
    static const QRegularExpression expression(QStringLiteral("\\((.*?)\\)"));
    if (!expression.isValid()) {
        qCWarning(lcStringExtensions) << "Error creating regex:" << expression.errorString();
        return std::nullopt;
    }
    const QRegularExpressionMatch match = expression.match(string);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// ---------------------------------------------------------------------------------------------

QString StringFileSize::convertToStringFromFileSize(std::uint64_t byteCount)
{
    // The file style of the byte-count formatter: powers of 1000, "Zero KB", the byte count in
    // words below 1000, then 0 fraction digits for KB, 1 for MB and 2 from GB on.
    if (byteCount == 0)
        return QStringLiteral("Zero ") + kilobyteUnit();
    if (byteCount == 1)
        return QStringLiteral("1 byte");
    if (byteCount < 1000)
        return QStringLiteral("%1 bytes").arg(byteCount);
    auto [value, k] = scaled(byteCount);
    int decimals = k == 1 ? 0 : (k == 2 ? 1 : 2);
    // Rounding may reach 1000 of the unit: show one unit more instead.
    const double factor = std::pow(10.0, decimals);
    if (std::round(value * factor) / factor >= 1000.0 && !unitAt(k + 1).isEmpty()) {
        value /= 1000.0;
        ++k;
        decimals = k == 1 ? 0 : (k == 2 ? 1 : 2);
    }
    return formatNumber(value, decimals, 0) + QLatin1Char(' ') + unitAt(k);
}

// ---------------------------------------------------------------------------------------------

QString StringFileManager::getDisplayNameAtPath(const QString &path)
{
    return DisplayNameCacher::platformDisplayName(path);
}

QString StringFileManager::getNameForCopiedFile(const QString &fileName, const QString &toFolder)
{
    const QDir folder(toFolder);
    if (!FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(folder.filePath(fileName)))
        return fileName;
    const QString base = deletingPathExtension(fileName);
    const QString ext = pathExtension(fileName);
    for (qint64 k = 2;; ++k) {
        // Plain concatenation: a name may itself hold "%1".
        QString name = base + QLatin1Char(' ') + QString::number(k);
        if (!ext.isEmpty())
            name += QLatin1Char('.') + ext;
        if (!FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(folder.filePath(name)))
            return name;
    }
}

const QStringList &StringFileManager::allSizeMetrics()
{
    static const QStringList metrics = ByteCountFormatterManager::allOrderedSupportedUnitDescriptions();
    return metrics;
}

QStringList StringFileManager::formatMemoryComponents(std::uint64_t byteCount)
{
    if (byteCount <= 999)
        return {QString::number(byteCount) + QChar(0x00A0), kilobyteUnit()};
    const auto [value, k] = scaled(byteCount);
    return {formatNumber(value, value < 10.0 ? 2 : 1, 3), unitAt(k)};
}

QString StringFileManager::formatMemoryString(std::uint64_t byteCount, bool shortForm)
{
    if (byteCount <= 999)
        return QStringLiteral("%1 %2").arg(byteCount).arg(kilobyteUnit());
    const auto [value, k] = scaled(byteCount);
    const int fractionDigits = shortForm ? (value < 10.0 ? 1 : 0) : (value < 10.0 ? 2 : 1);
    return formatNumber(value, fractionDigits, 0) + QLatin1Char(' ') + unitAt(k);
}

QString StringFileManager::decimalSeparator()
{
    return QLocale().decimalPoint();
}

// ---------------------------------------------------------------------------------------------

bool StringParentFolder::isInFolder(const QString &path, const QString &folder)
{
    return platform::SystemRoot::isStrictlyInside(path, folder);
}

std::optional<QString> StringParentFolder::parentBundlePath(const QString &path)
{
    return ApplicationDirectoryUtils::parentBundlePathForPath(path);
}

} // namespace purgo
