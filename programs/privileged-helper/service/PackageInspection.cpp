#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/ArchiveExtractor.h"
#include "platform/OwnedFd.h"
#include "platform/SystemRoot.h"
#include "platform/TempDir.h"
#include "platform/XmlDocument.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

constexpr qint64 MaxDistributionBytes = 4 * 1024 * 1024;
constexpr qint64 MaxInfoPlistBytes = 4 * 1024 * 1024;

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

namespace {

/// A package's XML document (Distribution, PackageInfo) as the one strict XML reader reads it;
/// nothing when it refuses the text.
std::optional<pugi::xml_document> packageXml(const QString &text)
{
    std::optional<pugi::xml_document> document;
    document.emplace();
    if (!platform::readXmlDocument(text.toUtf8(), *document).ok())
        document.reset();
    return document;
}

/// Every element below `node` (itself left out), in document order.
template<typename Visit>
void eachElementBelow(const pugi::xml_node &node, Visit &&visit)
{
    pugi::xml_node at = node.first_child();
    while (at && at != node) {
        if (at.type() == pugi::node_element)
            visit(at);
        if (at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at && at != node && !at.next_sibling())
            at = at.parent();
        if (at && at != node)
            at = at.next_sibling();
    }
}

/// The first non-empty "customLocation" attribute of the document, in document order.
std::optional<QString> customLocationIn(const pugi::xml_node &document)
{
    std::optional<QString> location;
    eachElementBelow(document, [&](const pugi::xml_node &element) {
        const pugi::xml_attribute custom = element.attribute("customLocation");
        if (!location && custom && *custom.value())
            location = QString::fromUtf8(custom.value());
    });
    return location;
}

} // namespace

std::optional<QString> PackageInspection::distributionCustomLocation(const QString &text)
{
    const std::optional<pugi::xml_document> document = packageXml(text);
    return document ? customLocationIn(*document) : std::nullopt;
}

PackageInspection::DistributionPaths PackageInspection::distributionPaths(const QString &text)
{
    DistributionPaths paths;
    const std::optional<pugi::xml_document> document = packageXml(text);
    if (!document)
        return paths;
    paths.customLocation = customLocationIn(*document);
    eachElementBelow(*document, [&](const pugi::xml_node &element) {
        const QString path = QString::fromUtf8(element.attribute("path").value());
        if (path.size() > 4 && path.endsWith(QLatin1String(".app")))
            paths.values << path;
    });
    return paths;
}

std::optional<QSet<QString>> PackageInspection::distributionAppPaths(const QString &text, const QStringList &folders)
{
    return appPathsFrom(distributionPaths(text), folders);
}

std::optional<QSet<QString>> PackageInspection::appPathsFrom(const DistributionPaths &paths, const QStringList &folders)
{
    const std::optional<QString> &custom = paths.customLocation;
    QStringList formed;
    for (const QString &s : paths.values) {
        if (!s.endsWith(QLatin1String(".app")))
            continue;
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
        return !parts[0].isEmpty();
    return parts.size() == 2 && !parts[0].isEmpty() && parts[1] == "PackageInfo";
}

platform::Result<void> PackageInspection::expandTableOfContents(const QString &packagePath, const QString &destination)
{
    platform::ArchiveExtractor::Options options;
    options.limits.maxTotalBytes = 64ll * 1024 * 1024;
    options.limits.maxEntries = 10000;
    options.memberFilter = &isTableOfContentsMember;
    return platform::ArchiveExtractor::extract(packagePath, destination, options);
}

ScratchFolder::ScratchFolder(const QString &prefix)
{
    if (const platform::Result<QString> made = platform::TempDir::createFolder(prefix))
        m_path = *made;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

std::optional<QString> PackageInspection::readUtf8File(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool PackageInspection::declaresBundleIdentifier(const QString &packageInfoText, const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    const std::optional<pugi::xml_document> document = packageXml(packageInfoText);
    if (!document)
        return false;
    bool declares = false;
    eachElementBelow(*document, [&](const pugi::xml_node &element) {
        declares = declares || (std::strcmp(element.name(), "bundle") == 0 && QString::fromUtf8(element.attribute("id").value()) == identifier);
    });
    return declares;
}

QStringList PackageInspection::packageInfoTextsIn(const QString &folder)
{
    QStringList infos{folder + QStringLiteral("/PackageInfo")};
    const QStringList components = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &component : components)
        infos << folder + QLatin1Char('/') + component + QStringLiteral("/PackageInfo");
    QStringList texts;
    for (const QString &info : infos) {
        if (const std::optional<QString> text = readUtf8File(info, MaxDistributionBytes))
            texts << *text;
    }
    return texts;
}

namespace {

/// The install location of a PackageInfo tree (see `packageInfoInstallLocation`).
std::optional<QString> installLocationIn(const pugi::xml_document &document)
{
    const pugi::xml_node info = document.document_element();
    const pugi::xml_attribute attribute = std::strcmp(info.name(), "pkg-info") == 0 ? info.attribute("install-location") : pugi::xml_attribute();
    if (!attribute)
        return QStringLiteral("/");
    const QString location = QString::fromUtf8(attribute.value());
    if (!location.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(location);
}

} // namespace

std::optional<QString> PackageInspection::packageInfoInstallLocation(const QString &packageInfoText)
{
    const std::optional<pugi::xml_document> document = packageXml(packageInfoText);
    return document ? installLocationIn(*document) : std::nullopt;
}

QStringList PackageInspection::declaredBundlePaths(const QString &packageInfoText, const QString &identifier)
{
    QStringList paths;
    const std::optional<pugi::xml_document> document = identifier.isEmpty() ? std::nullopt : packageXml(packageInfoText);
    const std::optional<QString> location = document ? installLocationIn(*document) : std::nullopt;
    if (!location)
        return paths;
    eachElementBelow(*document, [&](const pugi::xml_node &element) {
        if (std::strcmp(element.name(), "bundle") != 0 || QString::fromUtf8(element.attribute("id").value()) != identifier)
            return;
        // Only the outermost bundles are applications; one inside a bundle is part of it.
        for (pugi::xml_node up = element.parent(); up; up = up.parent()) {
            if (up.type() == pugi::node_element && std::strcmp(up.name(), "bundle") == 0)
                return;
        }
        const QString path = QString::fromUtf8(element.attribute("path").value());
        if (path.isEmpty())
            return;
        QString relative = path;
        while (relative.startsWith(QLatin1String("./")))
            relative.remove(0, 2);
        // No ".." may climb out of the install location.
        if (relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return;
        const QString logical = QDir::cleanPath(*location + QLatin1Char('/') + relative);
        if (!logical.endsWith(QLatin1String(".app")) || paths.contains(logical))
            return;
        for (const QString &folder : {QStringLiteral("/Applications"), QStringLiteral("/Library/Input Methods")}) {
            if (platform::SystemRoot::isStrictlyInside(logical, folder)) {
                paths << logical;
                break;
            }
        }
    });
    return paths;
}

bool PackageInspection::namesScripts(const QString &packageInfoText)
{
    // A text the XML reader refuses cannot be shown to name none.
    const std::optional<pugi::xml_document> document = packageXml(packageInfoText);
    if (!document)
        return true;
    bool names = false;
    eachElementBelow(*document, [&](const pugi::xml_node &element) {
        for (const char *script : {"preinstall", "postinstall", "preupgrade", "postupgrade"})
            names = names || std::strcmp(element.name(), script) == 0;
    });
    return names;
}

namespace {

/// Why a Distribution has the installer act beyond the listing (see `distributionRefusal`),
/// gathered over the one strict XML reader's events; the first reason stops the reading.
class DistributionScriptCheck final : public platform::XmlEvents
{
public:
    explicit DistributionScriptCheck(const QStringList &components) : m_components(components) {}

    std::optional<QString> refusal;

    std::optional<platform::Error> declaration(const char *encoding) override
    {
        if (encoding && QLatin1StringView(encoding).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("declares another encoding than UTF-8"));
        return std::nullopt;
    }
    std::optional<platform::Error> doctype(const char *) override { return refuse(QStringLiteral("declares a document type")); }
    std::optional<platform::Error> processingInstruction(const char *) override
    {
        return refuse(QStringLiteral("holds a processing instruction"));
    }
    std::optional<platform::Error> startElement(const char *element, const char **attributes) override
    {
        // Attributes the installer evaluates as script: only the two constants are no program.
        static const QStringList evaluated{QStringLiteral("selected"),       QStringLiteral("enabled"),
                                           QStringLiteral("visible"),        QStringLiteral("start_selected"),
                                           QStringLiteral("start_enabled"),  QStringLiteral("start_visible"),
                                           QStringLiteral("active")};
        if (m_inReference)
            return refuse(QStringLiteral("holds an element inside a pkg-ref"));
        const QString name = QString::fromUtf8(element);
        if (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("carries scripts"));
        if (name.compare(QLatin1String("installation-check"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("volume-check"), Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("carries scripts (") + name + QLatin1Char(')'));
        for (const char **a = attributes; *a; a += 2) {
            const QString attributeName = QString::fromUtf8(a[0]);
            const QString value = QString::fromUtf8(a[1]).trimmed();
            if (attributeName.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
                || attributeName.compare(QLatin1String("allow-external-scripts"), Qt::CaseInsensitive) == 0)
                return refuse(QStringLiteral("carries scripts (") + attributeName + QLatin1Char(')'));
            if (evaluated.contains(attributeName, Qt::CaseInsensitive) && value != QLatin1String("true")
                && value != QLatin1String("false"))
                return refuse(QStringLiteral("carries scripts (") + attributeName + QStringLiteral("=\"") + value + QStringLiteral("\")"));
        }
        if (name == QLatin1String("pkg-ref")) {
            m_inReference = true;
            m_reference.clear();
        }
        return std::nullopt;
    }
    std::optional<platform::Error> text(std::string_view piece) override
    {
        if (m_inReference)
            m_reference.append(piece);
        return std::nullopt;
    }
    std::optional<platform::Error> endElement(const char *) override
    {
        if (!m_inReference)
            return std::nullopt;
        m_inReference = false;
        const QString content = QString::fromUtf8(m_reference.data(), qsizetype(m_reference.size())).trimmed();
        if (content.isEmpty())
            return std::nullopt;
        const QString named = content.startsWith(QLatin1Char('#'))
            ? QString::fromUtf8(QByteArray::fromPercentEncoding(content.mid(1).toUtf8()))
            : QString();
        if (named.isEmpty() || !m_components.contains(named))
            return refuse(QStringLiteral("names a component the package does not hold: ") + content);
        return std::nullopt;
    }

private:
    platform::Error refuse(const QString &why)
    {
        refusal = why;
        return platform::Error::platform(platform::Error::InvalidData, why);
    }

    const QStringList &m_components;
    bool m_inReference = false; // inside a pkg-ref, gathering its content
    std::string m_reference;
};

} // namespace

std::optional<QString> PackageInspection::distributionRefusal(const QString &text, const QStringList &components)
{
    DistributionScriptCheck check(components);
    const platform::Result<void> read = platform::readXml(text.toUtf8(), check);
    if (check.refusal)
        return check.refusal;
    if (!read) {
        // The reader's own words start "not well-formed XML: …".
        const QString why = read.error().message();
        return why.startsWith(QLatin1String("not well-formed XML")) ? QStringLiteral("is ") + why : QStringLiteral("cannot be read: ") + why;
    }
    return std::nullopt;
}

bool PackageInspection::Component::hasPayload() const
{
    return QFileInfo::exists(payload());
}

platform::Result<PackageInspection::Expanded> PackageInspection::expandPackage(const QString &packagePath, const QString &destination,
                                                                               qint64 maxBytes, qint64 *written)
{
    platform::ArchiveExtractor::Options options;
    options.skipResourceForkFolder = false;
    if (maxBytes >= 0)
        options.limits.maxTotalBytes = qMin(options.limits.maxTotalBytes, maxBytes);
    options.written = written;
    if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(packagePath, destination, options); !unpacked)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("cannot read the package: ") + unpacked.error().message());
    // Every folder that holds what the installer takes for a component is one, whatever its name:
    // at the top, or a folder at the top; deeper down, none is listed, so the package is refused.
    const auto holdsComponent = [](const QString &folder) {
        for (const char *member : {"/PackageInfo", "/Payload", "/Scripts"}) {
            const QFileInfo entry(folder + QLatin1String(member));
            if (entry.exists() || entry.isSymLink())
                return true;
        }
        return false;
    };
    QStringList folders;
    if (holdsComponent(destination))
        folders << destination;
    const QStringList subfolders = QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &sub : subfolders) {
        const QString folder = destination + QLatin1Char('/') + sub;
        if (holdsComponent(folder))
            folders << folder;
        QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (below.hasNext()) {
            const QString deeper = below.next();
            if (holdsComponent(deeper))
                return platform::Error::platform(platform::Error::InvalidData,
                                                 QStringLiteral("the package holds a component inside another folder: ")
                                                     + deeper.mid(destination.size() + 1));
        }
    }
    if (folders.isEmpty())
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package has no components"));
    // The Distribution has the installer act only on what is listed here.
    const QFileInfo distribution(destination + QStringLiteral("/Distribution"));
    if (distribution.exists() || distribution.isSymLink()) {
        const std::optional<QString> text = readUtf8File(distribution.filePath(), MaxDistributionBytes);
        if (!text)
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package's Distribution cannot be read"));
        QStringList names;
        for (const QString &folder : folders) {
            if (folder != destination)
                names << QFileInfo(folder).fileName();
        }
        if (const std::optional<QString> refusal = distributionRefusal(*text, names))
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the package's Distribution ") + *refusal);
    }
    Expanded expanded;
    for (const QString &folder : folders) {
        const std::optional<QString> info = readUtf8File(folder + QStringLiteral("/PackageInfo"), MaxDistributionBytes);
        if (!info)
            return platform::Error::platform(platform::Error::InvalidData,
                                             QStringLiteral("no readable PackageInfo in ") + QFileInfo(folder).fileName());
        const QFileInfo scripts(folder + QStringLiteral("/Scripts"));
        expanded.hasScripts = expanded.hasScripts || scripts.exists() || scripts.isSymLink() || namesScripts(*info);
        const std::optional<QString> location = packageInfoInstallLocation(*info);
        if (!location)
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the install location is not an absolute path"));
        expanded.components << Component{folder, *location};
    }
    return expanded;
}

QString PackageInspection::payloadEntryPath(const QString &location, const QByteArray &name)
{
    QString member = QString::fromUtf8(name);
    while (member.startsWith(QLatin1String("./")))
        member.remove(0, 2);
    return QDir::cleanPath(location + QLatin1Char('/') + member);
}

platform::Result<QStringList> PackageInspection::payloadEntries(const Component &component, const QString &scratch)
{
    QStringList entries;
    platform::ArchiveExtractor::Options listing;
    listing.skipResourceForkFolder = false;
    listing.memberFilter = [&](const QByteArray &name) {
        entries << payloadEntryPath(component.location, name);
        return false;
    };
    if (const platform::Result<void> listed = platform::ArchiveExtractor::extract(component.payload(), scratch, listing); !listed)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("unreadable payload: ") + listed.error().message());
    return entries;
}

platform::Result<QString> PackageInspection::unpackBundleRecords(const Component &component, const QString &bundle,
                                                                 const QString &destination)
{
    const QString location = component.location == QLatin1String("/") ? QString() : component.location;
    if (!platform::SystemRoot::isStrictlyInside(bundle, component.location))
        return platform::Error::platform(platform::Error::InvalidData, bundle + QStringLiteral(" is not in the component"));
    const QString relative = bundle.mid(location.size() + 1);
    // The application's folder and those that lead to it, as the payload holds them: each must be
    // a folder, never a link that would lead the installer's writes elsewhere.
    QStringList folders;
    for (const QString &part : relative.split(QLatin1Char('/')))
        folders << (folders.isEmpty() ? part : folders.last() + QLatin1Char('/') + part);
    QStringList wanted = folders;
    wanted << relative + QStringLiteral("/Contents/Info.plist") << relative + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist");
    platform::ArchiveExtractor::Options options;
    options.skipResourceForkFolder = false;
    options.limits.maxTotalBytes = 2 * MaxInfoPlistBytes;
    options.memberFilter = [&](const QByteArray &name) {
        return wanted.contains(payloadEntryPath(QStringLiteral("/"), name).mid(1));
    };
    if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(component.payload(), destination, options); !unpacked)
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("unreadable payload: ") + unpacked.error().message());
    for (const QString &folder : folders) {
        struct stat st{};
        if (::lstat(QFile::encodeName(destination + QLatin1Char('/') + folder).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            return platform::Error::platform(platform::Error::InvalidData,
                                             payloadEntryPath(component.location, QFile::encodeName(folder))
                                                 + QStringLiteral(" is no folder in the package"));
    }
    return destination + QLatin1Char('/') + relative;
}

QSet<QString> PackageInspection::expectedAppPaths(const std::optional<QSet<QString>> &packageAppPaths,
                                                  const std::optional<QString> &displayName, const QString &oldAppPath)
{
    if (packageAppPaths)
        return *packageAppPaths;
    const QString name = displayName.value_or(QFileInfo(oldAppPath).fileName());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    const QString candidate = platform::SystemRoot::resolve(QStringLiteral("/Applications/") + name);
    if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
        return {candidate};
    return {};
}

} // namespace purgo
