#include "programs/privileged-helper/pkgtool/PackageTool.h"

#include "programs/privileged-helper/service/ConfinedUnpacker.h"
#include "programs/privileged-helper/service/DescriptorTree.h"
#include "programs/privileged-helper/service/PackageInspection.h"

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

/// One component of a package: where it installs, and the folder that holds its unpacked payload.
struct Component
{
    QString location;
    QString unpacked;
};

/// A bundle of the payload (`source`) that takes the place of one on the volume at `logical`:
/// the one there must carry the same identifier, or none.
struct Replacement
{
    QString logical;
    QString source;
};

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

/// The logical path of the first item below the unpacked folder `source` (logical path `logical`)
/// that is no folder, by name, depth first: what a folder that may not be written would bring;
/// nothing when it holds none.
std::optional<QString> firstItemBelow(const QString &source, const QString &logical, int depth = 0)
{
    const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &child : children) {
        const QFileInfo info(source + QLatin1Char('/') + child);
        if (!info.isDir() || info.isSymLink() || depth >= MaxDepth)
            return logical + QLatin1Char('/') + child;
        if (std::optional<QString> item = firstItemBelow(info.filePath(), logical + QLatin1Char('/') + child, depth + 1))
            return item;
    }
    return std::nullopt;
}

/// Checks the unpacked item `source` (logical path `logical`) against the volume before
/// anything is written: merged folders must be real folders on the volume where they exist,
/// every other item lies in an application folder and is allowed, and its links stay there. A
/// bundle that would replace one on the volume goes into `replacements` (their identifiers are
/// compared once every item was walked).
std::optional<Failure> check(int volumeFd, const QString &source, const QString &logical, const Allowed &allowed,
                             QList<Replacement> &replacements, int depth = 0)
{
    if (depth > MaxDepth)
        return Failure{QStringLiteral("the payload is nested too deeply")};
    if (isMergedFolder(source, logical)) {
        if (!allowed.permits(logical))
            return Failure{allowed.refusal() + firstItemBelow(source, logical).value_or(logical)};
        if (openFolder(volumeFd, logical, nullptr) == Probe::NotAFolder)
            return Failure{QStringLiteral("a link or file stands in the way at ") + logical};
        const QStringList children = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed =
                    check(volumeFd, source + QLatin1Char('/') + child, logical + QLatin1Char('/') + child, allowed, replacements, depth + 1))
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
    if (parent.fd >= 0 && logical.endsWith(QLatin1String(".app")))
        replacements << Replacement{logical, source};
    return std::nullopt;
}

/// A bundle never replaces a bundle with another identifier: the records of both, as the
/// unpacker read them, the one on the volume opened from its top without following a link.
std::optional<Failure> checkReplacements(int volumeFd, const QList<Replacement> &replacements)
{
    if (replacements.isEmpty())
        return std::nullopt;
    std::vector<Fd> held;
    QList<int> fds;
    for (const Replacement &replacement : replacements) {
        Fd parent;
        Fd existing;
        if (openFolder(volumeFd, QFileInfo(replacement.logical).path(), &parent) == Probe::Folder)
            existing = Fd(::openat(parent.fd, QFile::encodeName(QFileInfo(replacement.logical).fileName()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Fd source(::open(QFile::encodeName(replacement.source).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        fds << existing.fd << source.fd;
        held.push_back(std::move(existing));
        held.push_back(std::move(source));
    }
    // A bundle that cannot be opened has no records: nothing there to keep, or nothing to vouch.
    QList<int> open;
    for (const int fd : std::as_const(fds))
        if (fd >= 0)
            open << fd;
    const platform::Result<QList<BundleRecords>> read = ConfinedUnpacker::readBundles(open, {});
    if (!read || read->size() != open.size())
        return Failure{QStringLiteral("cannot read the applications' records: ") + (read ? QString() : read.error().message())};
    QHash<int, QString> identifiers;
    for (qsizetype i = 0; i < open.size(); ++i)
        identifiers.insert(open[i], read->at(i).identifier);
    for (qsizetype i = 0; i < replacements.size(); ++i) {
        const QString before = identifiers.value(fds[2 * i]);
        if (!before.isEmpty() && before != identifiers.value(fds[2 * i + 1]))
            return Failure{QStringLiteral("would replace another application (") + before + QStringLiteral(") at ") + replacements[i].logical};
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
    const QStringList parts = componentsOfPath(component.location);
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

std::optional<Failure> checkComponent(int volumeFd, const Component &component, const Allowed &allowed, QList<Replacement> &replacements)
{
    if (!allowed.permits(component.location))
        return Failure{allowed.refusal() + component.location};
    if (component.location == QLatin1String("/")) {
        const QStringList children = QDir(component.unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &child : children)
            if (std::optional<Failure> failed =
                    check(volumeFd, component.unpacked + QLatin1Char('/') + child, QLatin1Char('/') + child, allowed, replacements))
                return failed;
        return std::nullopt;
    }
    if (openFolder(volumeFd, QFileInfo(component.location).path(), nullptr) == Probe::NotAFolder)
        return Failure{QStringLiteral("a link or file stands in the way of ") + component.location};
    // A location inside an application that is already there would change a bundle whose
    // identifier nothing here can vouch for; only a whole bundle replaces one.
    QString prefix;
    const QStringList parts = componentsOfPath(component.location);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += QLatin1Char('/') + parts[i];
        if (prefix.endsWith(QLatin1String(".app")) && openFolder(volumeFd, prefix, nullptr) != Probe::Missing)
            return Failure{QStringLiteral("would write inside the application at ") + prefix};
    }
    return check(volumeFd, component.unpacked, component.location, allowed, replacements);
}

std::optional<Failure> installPackage(const QString &package, const QString &volume, const Allowed &allowed)
{
    if (!QDir::isAbsolutePath(volume) || !QFileInfo(volume).isDir())
        return Failure{QStringLiteral("no volume at ") + volume};
    const Fd volumeFd(::open(QFile::encodeName(volume).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (volumeFd.fd < 0)
        return Failure{QStringLiteral("no volume at ") + volume};
    const Fd packageFd(::open(QFile::encodeName(package).constData(), O_RDONLY | O_CLOEXEC));
    if (packageFd.fd < 0)
        return Failure{QStringLiteral("cannot read the package: cannot open ") + package};
    const ScratchFolder scratch(QStringLiteral("pkgtool-"));
    const QString unpackedFolder = scratch.path() + QStringLiteral("/unpacked");
    if (scratch.path().isEmpty() || ::mkdir(QFile::encodeName(unpackedFolder).constData(), 0700) != 0)
        return Failure{QStringLiteral("cannot make a scratch folder")};

    // The package's payloads, unpacked by the unpacker (as a user of its own when this runs as
    // root) and taken over as trees this process checks before anything is installed.
    platform::ArchiveLimits limits;
    const platform::Result<PackageListing> listing = ConfinedUnpacker::unpackPackage(packageFd.fd, unpackedFolder, limits, {});
    if (!listing)
        return Failure{QStringLiteral("cannot read the package: ") + listing.error().message()};
    if (!listing->refusal.isEmpty())
        return Failure{listing->refusal};
    if (listing->scripts)
        return Failure{QStringLiteral("package scripts are not run")};
    QList<Component> components;
    for (const PackageListing::Component &component : listing->components) {
        if (component.payload)
            components << Component{component.location, unpackedFolder + QLatin1Char('/') + component.tree};
    }

    // Every item of every payload is checked, against the volume as well, before anything is
    // installed.
    QList<Replacement> replacements;
    for (const Component &component : std::as_const(components))
        if (std::optional<Failure> failed = checkComponent(volumeFd.fd, component, allowed, replacements))
            return failed;
    if (std::optional<Failure> failed = checkReplacements(volumeFd.fd, replacements))
        return failed;
    for (const Component &component : std::as_const(components))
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
        // Private while the unpacker writes into it; the caller's to read once it is done.
        if (::mkdir(QFile::encodeName(destination).constData(), 0700) != 0) {
            *errorOutput += line(QStringLiteral("Error: cannot make ") + destination);
            return 1;
        }
        const Fd packageFd(::open(QFile::encodeName(arguments[1]).constData(), O_RDONLY | O_CLOEXEC));
        const platform::Result<void> expanded = packageFd.fd < 0
            ? platform::Result<void>(platform::Error::platform(platform::Error::NotFound, QStringLiteral("cannot open it")))
            : ConfinedUnpacker::expandTableOfContents(packageFd.fd, destination, {});
        if (!expanded) {
            *errorOutput += line(QStringLiteral("Error: cannot expand ") + arguments[1] + QStringLiteral(": ") + expanded.error().message());
            return 1;
        }
        (void)::chmod(QFile::encodeName(destination).constData(), 0755);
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
