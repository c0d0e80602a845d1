#include "programs/privileged-helper/pkgtool/PackageTool.h"

#include "programs/privileged-helper/service/DescriptorTree.h"
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/ArchiveExtractor.h"
#include "platform/OwnedFd.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

constexpr int MaxDepth = 256;
const QStringList applicationFolders{QStringLiteral("/Applications"), QStringLiteral("/Library/Input Methods")};

struct Failure
{
    QString message;
};

using Fd = platform::OwnedFd;

/// The logical path is an application folder or leads to one ("/", "/Library").
bool leadsToApplicationFolder(const QString &logical)
{
    for (const QString &folder : applicationFolders)
        if (platform::SystemRoot::isInside(folder, logical))
            return true;
    return false;
}

/// The application folder that holds the logical path; empty when none does.
QString applicationFolderHolding(const QString &logical)
{
    for (const QString &folder : applicationFolders)
        if (platform::SystemRoot::isStrictlyInside(logical, folder))
            return folder;
    return {};
}

bool insideApplicationFolder(const QString &logical)
{
    return !applicationFolderHolding(logical).isEmpty();
}

/// What an installation may write: with no allowed paths, anything in the application folders;
/// with some, only those paths, what lies in them and the folders that lead to them.
struct Allowed
{
    QStringList paths;

    [[nodiscard]] bool permits(const QString &logical) const
    {
        if (paths.isEmpty())
            return insideApplicationFolder(logical) || leadsToApplicationFolder(logical);
        for (const QString &path : paths) {
            if (platform::SystemRoot::isInside(logical, path) || platform::SystemRoot::isInside(path, logical))
                return true;
        }
        return false;
    }
    [[nodiscard]] QString refusal() const
    {
        return paths.isEmpty() ? QStringLiteral("payload entry outside the application folders: ")
                               : QStringLiteral("payload entry outside the paths this installation may write: ");
    }
};

QStringList componentsOfPath(const QString &logical)
{
    return logical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

/// One component of a package and, once unpacked, the folder that holds its payload.
struct Component
{
    PackageInspection::Component inspected;
    QString unpacked;
};

/// The components of the package expanded into `expanded` that carry a payload, or why it is
/// refused.
std::variant<QList<Component>, Failure> componentsOf(const QString &package, const QString &expanded)
{
    const platform::Result<PackageInspection::Expanded> read = PackageInspection::expandPackage(package, expanded);
    if (!read)
        return Failure{read.error().message()};
    if (read->hasScripts)
        return Failure{QStringLiteral("package scripts are not run")};
    QList<Component> components;
    for (const PackageInspection::Component &component : read->components) {
        if (component.hasPayload())
            components << Component{component, {}};
    }
    return components;
}

/// The payload's entries that lie outside what may be written (nothing is written).
QStringList entriesOutside(const Component &component, const QString &scratch, const Allowed &allowed)
{
    const platform::Result<QStringList> entries = PackageInspection::payloadEntries(component.inspected, scratch);
    if (!entries)
        return {QStringLiteral("(") + entries.error().message() + QLatin1Char(')')};
    QStringList outside;
    for (const QString &logical : *entries) {
        if (!allowed.permits(logical))
            outside << logical;
    }
    return outside;
}

// --- The volume, by descriptors --------------------------------------------------------------
//
// Every folder on the volume is opened from the volume's top, one component at a time, with
// O_NOFOLLOW | O_DIRECTORY: a link on disk is never followed, whoever made it and whenever.

enum class Probe { Folder, Missing, NotAFolder };

/// Opens the folder at `logical` below the volume; `Missing` when a component is not there,
/// `NotAFolder` when one is a link or anything but a folder.
Probe openFolder(int volumeFd, const QString &logical, Fd *opened)
{
    Fd current(::dup(volumeFd));
    for (const QString &part : componentsOfPath(logical)) {
        Fd next(::openat(current.fd, QFile::encodeName(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0)
            return errno == ENOENT ? Probe::Missing : Probe::NotAFolder;
        current = std::move(next);
    }
    if (opened)
        *opened = std::move(current);
    return Probe::Folder;
}

/// Opens the folder `name` below `parentFd`, made (0755) when missing; -1 when a link or
/// anything but a folder is there.
Fd openOrMakeFolder(int parentFd, const QByteArray &name)
{
    Fd folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0 && errno == ENOENT && ::mkdirat(parentFd, name.constData(), 0755) == 0)
        folder = Fd(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder;
}

QString identifierAt(const QString &path)
{
    const Fd bundle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return bundle.fd < 0 ? QString() : PackageInspection::bundleIdentifierIn(bundle.fd);
}

/// A folder of the payload that is merged with what is on the volume rather than replacing it:
/// a real folder that is not a bundle.
bool isMergedFolder(const QString &source, const QString &logical)
{
    const QFileInfo info(source);
    return info.isDir() && !info.isSymLink() && !logical.endsWith(QLatin1String(".app"));
}

/// A link of the payload at `logical` with `target` stays inside the application folder that
/// holds it, taken as written (the placing never follows links; this keeps the links it
/// leaves from pointing anywhere else).
bool linkStaysInside(const QString &logical, const QString &target)
{
    const QString folder = applicationFolderHolding(logical);
    if (folder.isEmpty() || target.isEmpty())
        return false;
    const QString base = target.startsWith(QLatin1Char('/')) ? target : QFileInfo(logical).path() + QLatin1Char('/') + target;
    return platform::SystemRoot::isStrictlyInside(QDir::cleanPath(base), folder);
}

/// Every link below the unpacked item `source` (logical path `logical`) stays inside its
/// application folder; the first that does not, else nothing.
std::optional<QString> linkLeadingOutside(const QString &source, const QString &logical, int depth = 0)
{
    const QFileInfo info(source);
    if (info.isSymLink()) {
        const QByteArray bytes = QFile::encodeName(source);
        std::array<char, 4097> target{};
        const ssize_t length = ::readlink(bytes.constData(), target.data(), target.size() - 1);
        if (length < 0 || size_t(length) >= target.size() - 1
            || !linkStaysInside(logical, QFile::decodeName(QByteArray(target.data(), length))))
            return logical;
        return std::nullopt;
    }
    if (!info.isDir() || depth > MaxDepth)
        return std::nullopt;
    const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &child : children)
        if (std::optional<QString> found = linkLeadingOutside(source + QLatin1Char('/') + child, logical + QLatin1Char('/') + child, depth + 1))
            return found;
    return std::nullopt;
}

/// Checks the unpacked item `source` (logical path `logical`) against the volume before
/// anything is written: merged folders must be real folders on the volume where they exist,
/// every other item lies in an application folder and is allowed, its links stay there, and a
/// bundle never replaces a bundle with another identifier.
std::optional<Failure> check(int volumeFd, const QString &source, const QString &logical, const Allowed &allowed, int depth = 0)
{
    if (depth > MaxDepth)
        return Failure{QStringLiteral("the payload is nested too deeply")};
    if (isMergedFolder(source, logical)) {
        if (!allowed.permits(logical))
            return Failure{allowed.refusal() + logical};
        if (openFolder(volumeFd, logical, nullptr) == Probe::NotAFolder)
            return Failure{QStringLiteral("a link or file stands in the way at ") + logical};
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed = check(volumeFd, source + QLatin1Char('/') + child, logical + QLatin1Char('/') + child, allowed, depth + 1))
                return failed;
        return std::nullopt;
    }
    if (!insideApplicationFolder(logical))
        return Failure{QStringLiteral("payload entry outside the application folders: ") + logical};
    if (!allowed.permits(logical))
        return Failure{allowed.refusal() + logical};
    if (const std::optional<QString> link = linkLeadingOutside(source, logical))
        return Failure{QStringLiteral("a link that leads outside its application folder: ") + *link};
    Fd parent;
    if (openFolder(volumeFd, QFileInfo(logical).path(), &parent) == Probe::NotAFolder)
        return Failure{QStringLiteral("a link or file stands in the way of ") + logical};
    if (parent.fd >= 0 && logical.endsWith(QLatin1String(".app"))) {
        const Fd existing(::openat(parent.fd, QFile::encodeName(QFileInfo(logical).fileName()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const QString before = existing.fd < 0 ? QString() : PackageInspection::bundleIdentifierIn(existing.fd);
        if (!before.isEmpty() && before != identifierAt(source))
            return Failure{QStringLiteral("would replace another application (") + before + QStringLiteral(") at ") + logical};
    }
    return std::nullopt;
}

/// Puts the unpacked item `source` in place as `name` below `parentFd` (logical path
/// `logical`): folders that lead to the application folders or lie below them (not bundles) are
/// merged, everything else replaces what is there.
std::optional<Failure> place(int parentFd, const QString &source, const QString &logical, int depth = 0)
{
    if (depth > MaxDepth)
        return Failure{QStringLiteral("the payload is nested too deeply")};
    const QByteArray name = QFile::encodeName(QFileInfo(logical).fileName());
    if (isMergedFolder(source, logical)) {
        const Fd folder = openOrMakeFolder(parentFd, name);
        if (folder.fd < 0)
            return Failure{logical + QStringLiteral(" is not a folder")};
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed = place(folder.fd, source + QLatin1Char('/') + child, logical + QLatin1Char('/') + child, depth + 1))
                return failed;
        return std::nullopt;
    }
    if (!insideApplicationFolder(logical))
        return Failure{QStringLiteral("payload entry outside the application folders: ") + logical};
    // What is there moves aside first, and goes only once the new item is in place.
    const QByteArray aside = "." + name + ".replaced";
    const QByteArray incoming = "." + name + ".incoming";
    DescriptorTree::remove(parentFd, aside);
    struct stat st{};
    const bool existed = ::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && ::renameat(parentFd, name.constData(), parentFd, aside.constData()) != 0)
        return Failure{QStringLiteral("cannot replace ") + logical};
    bool moved = ::renameat(AT_FDCWD, QFile::encodeName(source).constData(), parentFd, name.constData()) == 0;
    if (!moved && errno == EXDEV) {
        DescriptorTree::remove(parentFd, incoming);
        moved = DescriptorTree::copy(source, parentFd, incoming) && ::renameat(parentFd, incoming.constData(), parentFd, name.constData()) == 0;
        if (!moved)
            DescriptorTree::remove(parentFd, incoming);
    }
    if (!moved) {
        if (existed)
            (void)::renameat(parentFd, aside.constData(), parentFd, name.constData());
        return Failure{QStringLiteral("cannot install ") + logical};
    }
    if (existed)
        DescriptorTree::remove(parentFd, aside);
    return std::nullopt;
}

/// Puts a component's unpacked payload at its install location: every folder down to the
/// location is made when missing, none is reached through a link.
std::optional<Failure> placeComponent(int volumeFd, const Component &component)
{
    const QStringList parts = componentsOfPath(component.inspected.location);
    Fd parent(::dup(volumeFd));
    QString logical;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        logical += QLatin1Char('/') + parts[i];
        Fd next = openOrMakeFolder(parent.fd, QFile::encodeName(parts[i]));
        if (next.fd < 0)
            return Failure{logical + QStringLiteral(" is not a folder")};
        parent = std::move(next);
    }
    if (!parts.isEmpty())
        return place(parent.fd, component.unpacked, QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // The location is the volume's top: its items go in one by one.
    const QStringList children = QDir(component.unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &child : children)
        if (std::optional<Failure> failed = place(parent.fd, component.unpacked + QLatin1Char('/') + child, QLatin1Char('/') + child))
            return failed;
    return std::nullopt;
}

std::optional<Failure> checkComponent(int volumeFd, const Component &component, const Allowed &allowed)
{
    if (!allowed.permits(component.inspected.location))
        return Failure{allowed.refusal() + component.inspected.location};
    if (component.inspected.location == QLatin1String("/")) {
        const QStringList children = QDir(component.unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed = check(volumeFd, component.unpacked + QLatin1Char('/') + child, QLatin1Char('/') + child, allowed))
                return failed;
        return std::nullopt;
    }
    if (openFolder(volumeFd, QFileInfo(component.inspected.location).path(), nullptr) == Probe::NotAFolder)
        return Failure{QStringLiteral("a link or file stands in the way of ") + component.inspected.location};
    // A location inside an application that is already there would change a bundle whose
    // identifier nothing here can vouch for; only a whole bundle replaces one.
    QString prefix;
    const QStringList parts = componentsOfPath(component.inspected.location);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += QLatin1Char('/') + parts[i];
        if (prefix.endsWith(QLatin1String(".app")) && openFolder(volumeFd, prefix, nullptr) != Probe::Missing)
            return Failure{QStringLiteral("would write inside the application at ") + prefix};
    }
    return check(volumeFd, component.unpacked, component.inspected.location, allowed);
}

std::optional<Failure> installPackage(const QString &package, const QString &volume, const Allowed &allowed)
{
    if (!QDir::isAbsolutePath(volume) || !QFileInfo(volume).isDir())
        return Failure{QStringLiteral("no volume at ") + volume};
    const Fd volumeFd(::open(QFile::encodeName(volume).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (volumeFd.fd < 0)
        return Failure{QStringLiteral("no volume at ") + volume};
    const ScratchFolder scratch(QStringLiteral("pkgtool-"));
    if (scratch.path().isEmpty())
        return Failure{QStringLiteral("cannot make a scratch folder")};
    const QString expanded = scratch.path() + QStringLiteral("/expanded");
    QDir().mkpath(expanded);
    std::variant<QList<Component>, Failure> found = componentsOf(package, expanded);
    if (const Failure *failed = std::get_if<Failure>(&found))
        return *failed;
    QList<Component> &components = std::get<QList<Component>>(found);

    // Every entry of every payload is checked, against the volume as well, before anything is
    // installed.
    for (const Component &component : components) {
        const QStringList outside = entriesOutside(component, scratch.path(), allowed);
        if (!outside.isEmpty())
            return Failure{allowed.refusal() + outside.first()};
    }
    int index = 0;
    for (Component &component : components) {
        component.unpacked = scratch.path() + QStringLiteral("/payload-") + QString::number(index++);
        QDir().mkpath(component.unpacked);
        platform::ArchiveExtractor::Options unpack;
        unpack.skipResourceForkFolder = false;
        if (const platform::Result<void> unpacked = platform::ArchiveExtractor::extract(component.inspected.payload(), component.unpacked, unpack);
            !unpacked)
            return Failure{QStringLiteral("cannot read the payload: ") + unpacked.error().message()};
        if (std::optional<Failure> failed = checkComponent(volumeFd.fd, component, allowed))
            return failed;
    }
    for (const Component &component : components)
        if (std::optional<Failure> failed = placeComponent(volumeFd.fd, component))
            return failed;
    return std::nullopt;
}

QByteArray line(const QString &text)
{
    return text.toUtf8() + '\n';
}

} // namespace

std::optional<QString> PackageTool::installLocation(const QString &packageInfo)
{
    return PackageInspection::packageInfoInstallLocation(packageInfo);
}

bool PackageTool::namesScripts(const QString &packageInfo)
{
    return PackageInspection::namesScripts(packageInfo);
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
    if (arguments.size() >= 4 && arguments.size() % 2 == 0 && arguments[0] == QLatin1String("-pkg")
        && arguments[2] == QLatin1String("-target")) {
        Allowed allowed;
        for (qsizetype i = 4; i < arguments.size(); i += 2) {
            const QString path = arguments[i + 1];
            if (arguments[i] != QLatin1String("-allow") || !insideApplicationFolder(path) || QDir::cleanPath(path) != path) {
                *errorOutput += line(QStringLiteral("installer: not a path an installation may write: ") + path);
                return 2;
            }
            allowed.paths << path;
        }
        *output += line(QStringLiteral("installer: Package name is ") + QFileInfo(arguments[1]).fileName());
        if (const std::optional<Failure> failed = installPackage(arguments[1], arguments[3], allowed)) {
            *errorOutput += line(QStringLiteral("installer: ") + failed->message);
            return 1;
        }
        *output += line(QStringLiteral("installer: The install was successful."));
        return 0;
    }
    *errorOutput += line(QStringLiteral("usage: purgo-pkgtool --expand <package> <folder>\n"
                                        "       purgo-pkgtool -pkg <package> -target <volume> [-allow <path>]..."));
    return 2;
}

} // namespace purgo
