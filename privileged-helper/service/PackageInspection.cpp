#include "privileged-helper/service/PackageInspection.h"

#include "platform/ArchiveExtractor.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <cstdlib>

namespace purgo {

namespace {

constexpr qint64 MaxDistributionBytes = 4 * 1024 * 1024;

bool strictlyInsideAny(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (platform::SystemRoot::isStrictlyInside(path, folder))
            return true;
    }
    return false;
}

} // namespace

QStringList PackageInspection::applicationFolders(const QString &userHome)
{
    QStringList folders{platform::SystemRoot::resolve(QStringLiteral("/Applications")),
                        platform::SystemRoot::resolve(QStringLiteral("/Library/Input Methods"))};
    if (!userHome.isEmpty())
        folders << QDir::cleanPath(userHome + QStringLiteral("/Applications"));
    return folders;
}

std::optional<QString> PackageInspection::distributionCustomLocation(const QString &text)
{
    static const QRegularExpression custom(QStringLiteral(R"re(customLocation="([^"]+)")re"));
    const QRegularExpressionMatch m = custom.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<QSet<QString>> PackageInspection::distributionAppPaths(const QString &text, const QStringList &folders)
{
    static const QRegularExpression pathAttribute(QStringLiteral(R"re(path="([^"]+\.app)")re"));
    const std::optional<QString> custom = distributionCustomLocation(text);
    QStringList formed;
    for (auto it = pathAttribute.globalMatch(text); it.hasNext();) {
        const QString s = it.next().captured(1);
        QString logical;
        if (s.startsWith(QLatin1Char('/')))
            logical = s;
        else if (s.startsWith(QLatin1String("Applications/")))
            logical = QLatin1Char('/') + s;
        else if (custom)
            logical = *custom + (custom->endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + s;
        else
            logical = QStringLiteral("/Applications/") + s;
        if (!logical.startsWith(QLatin1Char('/')) || logical.contains(QChar(0)))
            continue;
        const QString physical = platform::SystemRoot::resolve(QDir::cleanPath(logical));
        if (physical.endsWith(QLatin1String(".app")) && strictlyInsideAny(physical, folders) && !formed.contains(physical))
            formed << physical;
    }
    QSet<QString> kept;
    for (const QString &path : formed) {
        bool nested = false;
        for (const QString &other : formed)
            nested = nested || (other != path && platform::SystemRoot::isStrictlyInside(path, other));
        if (!nested)
            kept.insert(path);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

bool PackageInspection::isTableOfContentsMember(const QByteArray &name)
{
    if (name == "Distribution" || name == "PackageInfo")
        return true;
    // A component's own folder and its PackageInfo; never payloads, scripts or resources.
    const QList<QByteArray> parts = name.split('/');
    if (parts.size() == 1 || (parts.size() == 2 && parts[1].isEmpty()))
        return parts[0].endsWith(".pkg");
    return parts.size() == 2 && parts[0].endsWith(".pkg") && parts[1] == "PackageInfo";
}

platform::Result<void> PackageInspection::expandTableOfContents(const QString &packagePath, const QString &destination)
{
    platform::ArchiveExtractor::Options options;
    options.limits.maxTotalBytes = 64ll * 1024 * 1024;
    options.limits.maxEntries = 10000;
    options.memberFilter = &isTableOfContentsMember;
    return platform::ArchiveExtractor::extract(packagePath, destination, options);
}

namespace {

/// A private scratch folder, removed with what it holds when this goes.
struct Scratch
{
    QString folder;
    Scratch()
    {
        const platform::Result<QString> made = platform::TempDir::createFolder(QStringLiteral("pkg-expanded-"));
        if (made)
            folder = *made;
    }
    ~Scratch()
    {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
};

/// The UTF-8 text of a regular file (no link) up to the size limit; nothing otherwise.
std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)
        || file.size() > MaxDistributionBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QSet<QString>> PackageInspection::packageAppPaths(const QString &packagePath, const QStringList &folders)
{
    const Scratch scratch;
    if (scratch.folder.isEmpty() || !expandTableOfContents(packagePath, scratch.folder))
        return std::nullopt;
    const std::optional<QString> text = readText(scratch.folder + QStringLiteral("/Distribution"));
    if (!text)
        return std::nullopt;
    return distributionAppPaths(*text, folders);
}

bool PackageInspection::declaresBundleIdentifier(const QString &packageInfoText, const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    const QRegularExpression bundle(QStringLiteral(R"re(<bundle\b[^>]*\bid="%1")re")
                                        .arg(QRegularExpression::escape(identifier)));
    return bundle.match(packageInfoText).hasMatch();
}

bool PackageInspection::packageDeclaresBundleIdentifier(const QString &packagePath, const QString &identifier)
{
    const Scratch scratch;
    if (scratch.folder.isEmpty() || !expandTableOfContents(packagePath, scratch.folder))
        return false;
    QStringList infos{scratch.folder + QStringLiteral("/PackageInfo")};
    const QStringList components = QDir(scratch.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &component : components)
        infos << scratch.folder + QLatin1Char('/') + component + QStringLiteral("/PackageInfo");
    for (const QString &info : infos) {
        const std::optional<QString> text = readText(info);
        if (text && declaresBundleIdentifier(*text, identifier))
            return true;
    }
    return false;
}

std::optional<QString> PackageInspection::appDisplayName(const QString &bundlePath)
{
    const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
    if (!bundle)
        return std::nullopt;
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = bundle->objectForInfoDictionaryKey(QLatin1String(key));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString() + QStringLiteral(".app");
    }
    return std::nullopt;
}

QSet<QString> PackageInspection::expectedAppPaths(const QString &packagePath, const std::optional<QString> &displayName,
                                                  const QString &oldAppPath, const QStringList &folders)
{
    if (std::optional<QSet<QString>> paths = packageAppPaths(packagePath, folders))
        return *paths;
    const QString name = displayName.value_or(QFileInfo(oldAppPath).fileName());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString candidate = platform::SystemRoot::resolve(QStringLiteral("/Applications/") + name);
    if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
        return {candidate};
    return {};
}

} // namespace purgo
