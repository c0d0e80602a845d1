#include "privileged-helper/pkgtool/PackageTool.h"

#include "privileged-helper/service/PackageInspection.h"
#include "updates/install/internal/TreeCopy.h"

#include "platform/ArchiveExtractor.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cstdio>
#include <sys/stat.h>

namespace purgo {

namespace {

constexpr qint64 MaxPackageInfoBytes = 1024 * 1024;
const QStringList applicationFolders{QStringLiteral("/Applications"), QStringLiteral("/Library/Input Methods")};

struct Failure
{
    QString message;
};

/// The logical path is an application folder or leads to one ("/", "/Library").
bool leadsToApplicationFolder(const QString &logical)
{
    for (const QString &folder : applicationFolders)
        if (platform::SystemRoot::isInside(folder, logical))
            return true;
    return false;
}

bool insideApplicationFolder(const QString &logical)
{
    for (const QString &folder : applicationFolders)
        if (platform::SystemRoot::isStrictlyInside(logical, folder))
            return true;
    return false;
}

QString logicalPath(const QString &location, const QByteArray &member)
{
    QString name = QString::fromUtf8(member);
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    return QDir::cleanPath(location + QLatin1Char('/') + name);
}

/// One component of a package: its folder in the expanded package and its install location.
struct Component
{
    QString folder;
    QString location;
};

/// The components of an expanded package, or why it is refused.
std::variant<QList<Component>, Failure> componentsOf(const QString &expanded)
{
    QStringList folders;
    if (QFileInfo::exists(expanded + QStringLiteral("/PackageInfo")))
        folders << expanded;
    const QStringList subfolders = QDir(expanded).entryList({QStringLiteral("*.pkg")}, QDir::Dirs | QDir::NoSymLinks, QDir::Name);
    for (const QString &sub : subfolders)
        folders << expanded + QLatin1Char('/') + sub;
    QList<Component> components;
    for (const QString &folder : folders) {
        if (QFileInfo::exists(folder + QStringLiteral("/Scripts")))
            return Failure{QStringLiteral("package scripts are not run")};
        const std::optional<QString> info = PackageInspection::readUtf8File(folder + QStringLiteral("/PackageInfo"), MaxPackageInfoBytes);
        if (!info)
            return Failure{QStringLiteral("no readable PackageInfo in ") + QFileInfo(folder).fileName()};
        if (PackageTool::namesScripts(*info))
            return Failure{QStringLiteral("package scripts are not run")};
        const std::optional<QString> location = PackageTool::installLocation(*info);
        if (!location)
            return Failure{QStringLiteral("the install location is not an absolute path")};
        if (QFileInfo::exists(folder + QStringLiteral("/Payload")))
            components << Component{folder, *location};
    }
    if (folders.isEmpty())
        return Failure{QStringLiteral("the package has no components")};
    return components;
}

/// The payload's entries that lie outside the application folders (nothing is written).
QStringList entriesOutside(const Component &component, const QString &scratch)
{
    QStringList outside;
    platform::ArchiveExtractor::Options listing;
    listing.skipResourceForkFolder = false;
    listing.memberFilter = [&](const QByteArray &name) {
        const QString logical = logicalPath(component.location, name);
        if (!insideApplicationFolder(logical) && !leadsToApplicationFolder(logical))
            outside << logical;
        return false;
    };
    const platform::Result<void> listed = platform::ArchiveExtractor::extract(component.folder + QStringLiteral("/Payload"), scratch, listing);
    if (!listed)
        outside << QStringLiteral("(unreadable payload: ") + listed.error().message() + QLatin1Char(')');
    return outside;
}

/// Puts the unpacked item `source` (logical path `logical`) in place below `volume`: folders
/// that lead to the application folders or below them (not bundles) are merged, everything else
/// replaces what is there.
std::optional<Failure> place(const QString &source, const QString &logical, const QString &volume)
{
    const QFileInfo info(source);
    const QString target = volume == QLatin1String("/") ? logical : volume + logical;
    const bool mergeFolder = info.isDir() && !info.isSymLink() && !logical.endsWith(QLatin1String(".app"));
    if (mergeFolder) {
        struct stat st{};
        if (::lstat(QFile::encodeName(target).constData(), &st) != 0) {
            if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0)
                return Failure{QStringLiteral("cannot make ") + logical};
        } else if (!S_ISDIR(st.st_mode)) {
            return Failure{logical + QStringLiteral(" is not a folder")};
        }
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed = place(source + QLatin1Char('/') + child, logical + QLatin1Char('/') + child, volume))
                return failed;
        return std::nullopt;
    }
    if (!insideApplicationFolder(logical))
        return Failure{QStringLiteral("payload entry outside the application folders: ") + logical};
    // What is there moves aside first, and goes only once the new item is in place.
    const QString aside = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".replaced");
    struct stat st{};
    const bool existed = ::lstat(QFile::encodeName(target).constData(), &st) == 0;
    if (existed) {
        QDir(aside).removeRecursively();
        QFile::remove(aside);
        if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) != 0)
            return Failure{QStringLiteral("cannot replace ") + logical};
    }
    if (const platform::Result<void> moved = internal::moveTree(source, target); !moved) {
        if (existed)
            (void)::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData());
        return Failure{QStringLiteral("cannot install ") + logical + QStringLiteral(": ") + moved.error().message()};
    }
    if (existed) {
        if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
            QDir(aside).removeRecursively();
        else
            QFile::remove(aside);
    }
    return std::nullopt;
}

std::optional<Failure> installPackage(const QString &package, const QString &volume)
{
    if (!QDir::isAbsolutePath(volume) || !QFileInfo(volume).isDir())
        return Failure{QStringLiteral("no volume at ") + volume};
    const ScratchFolder scratch(QStringLiteral("pkgtool-"));
    if (scratch.path().isEmpty())
        return Failure{QStringLiteral("cannot make a scratch folder")};
    const QString expanded = scratch.path() + QStringLiteral("/expanded");
    QDir().mkpath(expanded);
    platform::ArchiveExtractor::Options options;
    options.skipResourceForkFolder = false;
    if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(package, expanded, options); !unpacked)
        return Failure{QStringLiteral("cannot read the package: ") + unpacked.error().message()};
    const std::variant<QList<Component>, Failure> components = componentsOf(expanded);
    if (const Failure *failed = std::get_if<Failure>(&components))
        return *failed;

    // Every entry of every payload is checked before anything is installed.
    for (const Component &component : std::get<QList<Component>>(components)) {
        const QStringList outside = entriesOutside(component, scratch.path());
        if (!outside.isEmpty())
            return Failure{QStringLiteral("payload entry outside the application folders: ") + outside.first()};
    }
    int index = 0;
    for (const Component &component : std::get<QList<Component>>(components)) {
        const QString payload = scratch.path() + QStringLiteral("/payload-") + QString::number(index++);
        QDir().mkpath(payload);
        platform::ArchiveExtractor::Options unpack;
        unpack.skipResourceForkFolder = false;
        if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(component.folder + QStringLiteral("/Payload"), payload, unpack);
            !unpacked)
            return Failure{QStringLiteral("cannot read the payload: ") + unpacked.error().message()};
        // The install location leads the way: every folder down to it is made when missing.
        QString location = QDir::cleanPath(component.location);
        if (std::optional<Failure> failed = place(payload, location, volume))
            return failed;
    }
    return std::nullopt;
}

QByteArray line(const QString &text)
{
    return text.toUtf8() + '\n';
}

} // namespace

std::optional<QString> PackageTool::installLocation(const QString &packageInfo)
{
    static const QRegularExpression attribute(QStringLiteral(R"re(<pkg-info\b[^>]*\binstall-location="([^"]*)")re"));
    const QRegularExpressionMatch match = attribute.match(packageInfo);
    if (!match.hasMatch())
        return QStringLiteral("/");
    const QString location = match.captured(1);
    if (!location.startsWith(QLatin1Char('/')) || location.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(location);
}

bool PackageTool::namesScripts(const QString &packageInfo)
{
    static const QRegularExpression scripts(QStringLiteral(R"re(<(preinstall|postinstall|preupgrade|postupgrade)\b)re"));
    return scripts.match(packageInfo).hasMatch();
}

int PackageTool::run(const QStringList &arguments, QByteArray *output, QByteArray *errorOutput)
{
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--expand")) {
        const QString destination = arguments[2];
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
            *errorOutput += line(QStringLiteral("Error: ") + destination + QStringLiteral(" already exists"));
            return 1;
        }
        if (::mkdir(QFile::encodeName(destination).constData(), 0755) != 0) {
            *errorOutput += line(QStringLiteral("Error: cannot make ") + destination);
            return 1;
        }
        if (const platform::Result<void> expanded = PackageInspection::expandTableOfContents(arguments[1], destination); !expanded) {
            *errorOutput += line(QStringLiteral("Error: cannot expand ") + arguments[1] + QStringLiteral(": ") + expanded.error().message());
            return 1;
        }
        return 0;
    }
    if (arguments.size() == 4 && arguments[0] == QLatin1String("-pkg") && arguments[2] == QLatin1String("-target")) {
        *output += line(QStringLiteral("installer: Package name is ") + QFileInfo(arguments[1]).fileName());
        if (const std::optional<Failure> failed = installPackage(arguments[1], arguments[3])) {
            *errorOutput += line(QStringLiteral("installer: ") + failed->message);
            return 1;
        }
        *output += line(QStringLiteral("installer: The install was successful."));
        return 0;
    }
    *errorOutput += line(QStringLiteral("usage: purgo-pkgtool --expand <package> <folder>\n"
                                        "       purgo-pkgtool -pkg <package> -target <volume>"));
    return 2;
}

} // namespace purgo
