#include "engine/updates-core/UpdaterAppVersionReader.h"

#include "engine/files/PathsGenerator.h"
#include "platform/XmlDocument.h"
#include "platform/FileSystem.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include <pugixml.hpp>

namespace purgo {

namespace {

/// White space (space separators and tab) and letters of any script.
bool isVersionTrimCharacter(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space || QChar::isLetter(c);
}

QString trimmedVersionPiece(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isVersionTrimCharacter(codePoints.at(begin)))
        ++begin;
    while (end > begin && isVersionTrimCharacter(codePoints.at(end - 1)))
        --end;
    const QList<uint> kept = codePoints.mid(begin, end - begin);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

bool containsNumericCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

} // namespace

std::optional<AppVersion> UpdaterAppVersionReader::installedVersion(const platform::Bundle &bundle)
{
    return installedVersion(bundle, [] { return halionModuleCacheVersion(); });
}

std::optional<AppVersion>
UpdaterAppVersionReader::installedVersion(const platform::Bundle &bundle,
                                          const std::function<std::optional<QString>()> &halionModuleCacheVersion)
{
    // A bundle object of its own, so that the Info.plist is read as it is on disk now.
    const platform::Bundle fresh(bundle.bundlePath());
    const QVariantMap &info = fresh.infoDictionary();
    if (info.isEmpty())
        return std::nullopt;
    const QString identifier = fresh.bundleIdentifier();
    if (identifier.isEmpty())
        return std::nullopt;
    const QVariant shortVersion = info.value(QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = info.value(QStringLiteral("CFBundleVersion"));
    const bool buildIsText = build.metaType().id() == QMetaType::QString;

    AppVersion result;
    result.build = buildIsText ? build.toString() : QString();
    if (shortVersion.metaType().id() == QMetaType::QString) {
        result.version = shortVersion.toString();
    } else if (buildIsText && !result.build.trimmed().isEmpty()) {
        // A bundle that states only its build: that is its one version, as the update framework
        // reads it (and compares it with a feed's versions).
        result.version = result.build;
    } else {
        return std::nullopt;
    }
    if (result.version.startsWith(QLatin1Char('v')))
        result.version.remove(0, 1);

    if (identifier == HalionBundleIdentifier) {
        if (halionModuleCacheVersion) {
            if (const std::optional<QString> cached = halionModuleCacheVersion())
                result.version = *cached;
        }
        return result;
    }
    if (identifier == RBundleIdentifier) {
        static const QRegularExpression rVersion(QStringLiteral("R (\\d+\\.\\d+\\.\\d+)"));
        const QRegularExpressionMatch match = rVersion.match(result.version);
        if (match.hasMatch())
            result.version = match.captured(1);
        return result;
    }

    // Parentheses: "1.2.3 (456)".
    const qsizetype open = result.version.indexOf(QLatin1Char('('));
    const qsizetype close = result.version.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) {
        const QString inner = trimmedVersionPiece(result.version.mid(open + 1, close - open - 1));
        result.version = trimmedVersionPiece(result.version.left(open));
        if (!inner.isEmpty() && !inner.contains(QLatin1Char(',')) && !inner.contains(QLatin1Char(' ')))
            result.build = inner;
        return result;
    }

    // A build glued to the version: "2.5.1-1234" as both texts.
    if (result.version != result.build)
        return result;
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('+'), QLatin1Char('_')}) {
        if (!result.version.contains(separator))
            continue;
        const QStringList pieces = result.version.split(separator);
        result.version = pieces.first();
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            if (containsNumericCharacter(pieces.at(i))) {
                result.build = pieces.at(i);
                break;
            }
        }
        break;
    }
    return result;
}

std::optional<QString> UpdaterAppVersionReader::halionModuleCacheVersion()
{
    return halionModuleCacheVersion(PathsGenerator::GetInstance().buildUserLibraryDirectory()
                                    + QStringLiteral("/Preferences/HALion Sonic Standalone/Module Cache.xml"));
}

std::optional<QString> UpdaterAppVersionReader::halionModuleCacheVersion(const QString &path)
{
    // Another program writes the cache: only a regular file is read (a pipe would keep the reader
    // waiting), into a buffer as large as what it holds.
    const platform::Result<QByteArray> read = platform::FileSystem::readFile(path, MaxModuleCacheBytes);
    if (!read)
        return std::nullopt;
    const QByteArray &data = *read;

    // The one strict XML reader loads no document type definition and refuses every entity of
    // the document's own, so a cache file cannot pull in other files or grow by entities.
    pugi::xml_document document;
    if (!platform::readXmlDocument(data, document, {.keepWhitespaceText = true}).ok())
        return std::nullopt;
    try {
        const pugi::xpath_node item =
            document.select_node("//item[string[@name='Group' and @value='Components/HALion Sonic']]");
        if (!item || !item.node() || item.node().type() != pugi::node_element)
            return std::nullopt;
        const pugi::xpath_node version = item.node().select_node(".//string[@name='BundleVersion']");
        if (!version || !version.node() || version.node().type() != pugi::node_element)
            return std::nullopt;
        const pugi::xml_attribute value = version.node().attribute("value");
        if (!value)
            return std::nullopt;
        return QString::fromUtf8(value.value());
    } catch (const pugi::xpath_exception &) {
        return std::nullopt;
    }
}

} // namespace purgo
