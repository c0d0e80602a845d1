/*
 * Answers which application bundles carry an identifier from an index in memory, built by reading
 * the registry file, walking the standard folders and reading the Info.plist of the bundles found.
 * A look-up takes the lock of the shared state, compares a fresh stamp with the index's own once a
 * second has passed since the last check, rebuilds if they differ, and copies the paths out.
 * Registration changes the file instead, under a file lock, and then drops the index so that the
 * next look-up sees the new entry. Building and checking must record the same things in the same
 * order, or their stamps would not match.
 */
#include "platform/LaunchServices.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/ExclusiveFileLock.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace purgo::platform {

namespace {

const QString kRegistryApplications = QStringLiteral("Applications");

/// What the index was built from: the root, and the modification times of every folder walked
/// and of the registry file. Any change makes a new index.
struct RegistryStamp
{
    // Root and home are compared too, because the same logical folders lead to other places under
    // another root or home.
    QString root;
    QString home;
    // Path and modification time in milliseconds: the folders in the order walked, then the
    // registry file. The order counts when two stamps are compared.
    QList<std::pair<QString, qint64>> times;

    friend bool operator==(const RegistryStamp &, const RegistryStamp &) = default;
};

struct RegistryIndex
{
    RegistryStamp stamp;
    /// Lower-case identifier → bundle paths: registered ones first, then the walked ones.
    QHash<QString, QStringList> byIdentifier;
};

struct RegistryState
{
    std::mutex lock;
    // Empty before the first look-up and after invalidate().
    std::optional<RegistryIndex> index;
    // Restarted after a check that was due. While it is invalid, the next look-up counts as due.
    QElapsedTimer lastValidation;
};

RegistryState &registryState()
{
    static RegistryState state;
    return state;
}

// Gives -1 when the facts of the path cannot be had, so a folder or registry file that appears or
// disappears later changes the stamp as well.
qint64 modificationStamp(const QString &path)
{
    const auto facts = FileSystem::facts(path);
    return facts ? facts->modificationDate.toMSecsSinceEpoch() : -1;
}

// The order decides which bundle comes first when two folders hold the same identifier: one in
// "/Applications" precedes one in "~/Applications".
QStringList standardFolders()
{
    return {SystemRoot::resolve(QStringLiteral("/Applications")), SystemRoot::resolve(QStringLiteral("/System/Applications")),
            SystemRoot::resolve(QStringLiteral("~/Applications"))};
}

bool isApplicationBundle(const QString &path, bool isDirectory)
{
    return isDirectory && path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

QStringList walkApplicationFolders(RegistryStamp &stamp);

/// The login items an application carries ("Contents/Library/LoginItems/*.app").
QStringList embeddedLoginItems(const QString &application)
{
    QStringList found;
    const QDir folder(application + QStringLiteral("/Contents/Library/LoginItems"));
    for (const QFileInfo &item : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (isApplicationBundle(item.filePath(), item.isDir() && !item.isSymLink()))
            found.append(item.filePath());
    }
    return found;
}

/// Application bundles of the standard folders, two levels deep, then the login items inside
/// them (after every application, so that an application of the folders comes first for an
/// identifier both carry); the folders walked go into the stamp.
QStringList walkStandardFolders(RegistryStamp &stamp)
{
    QStringList found = walkApplicationFolders(stamp);
    QStringList embedded;
    for (const QString &application : std::as_const(found))
        embedded += embeddedLoginItems(application);
    return found + embedded;
}

// Lists bundles at the top of a standard folder and in its direct subfolders:
// "Applications/Tools/A.app" is found, "Applications/Tools/More/A.app" is not. Both the index and
// the check go through here, which keeps their folder entries in the same order.
QStringList walkApplicationFolders(RegistryStamp &stamp)
{
    QStringList found;
    for (const QString &top : standardFolders()) {
        // The time is taken before the folder is listed, so a change during the listing leaves an
        // older time in the stamp and shows up at the next check.
        stamp.times.append({top, modificationStamp(top)});
        const QDir topDir(top);
        for (const QFileInfo &child : topDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            // QFileInfo::isDir() follows links, hence the second test: a link to a folder is
            // neither taken as a bundle nor entered.
            const bool isDirectory = child.isDir() && !child.isSymLink();
            if (isApplicationBundle(child.filePath(), isDirectory)) {
                found.append(child.filePath());
                continue;
            }
            if (!isDirectory)
                continue;
            // Subfolders need a time of their own, since adding a bundle to one does not change
            // the modification time of its parent.
            stamp.times.append({child.filePath(), modificationStamp(child.filePath())});
            const QDir sub(child.filePath());
            for (const QFileInfo &grandchild : sub.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                if (isApplicationBundle(grandchild.filePath(), grandchild.isDir() && !grandchild.isSymLink()))
                    found.append(grandchild.filePath());
            }
        }
    }
    return found;
}

// A registry that cannot be read counts as empty here, so the standard folders are still indexed.
// Entries that are not strings, or are empty, are skipped; the others turn from logical into
// physical paths.
QStringList registeredPaths(const QString &registry)
{
    QStringList paths;
    const auto root = PropertyList::readDictionaryFile(registry);
    if (!root)
        return paths;
    for (const QVariant &entry : root->value(kRegistryApplications).toList()) {
        if (entry.typeId() == QMetaType::QString && !entry.toString().isEmpty())
            paths.append(SystemRoot::toPhysical(entry.toString()));
    }
    return paths;
}

// Repeats the folder walk without opening an Info.plist, which makes a check much cheaper than a
// build.
RegistryStamp currentStamp()
{
    RegistryStamp stamp;
    stamp.root = SystemRoot::root();
    stamp.home = SystemRoot::home();
    walkApplicationFolders(stamp);
    stamp.times.append({LaunchServices::registryPath(), modificationStamp(LaunchServices::registryPath())});
    return stamp;
}

RegistryIndex buildIndex()
{
    RegistryIndex index;
    index.stamp.root = SystemRoot::root();
    index.stamp.home = SystemRoot::home();
    const QStringList registered = registeredPaths(LaunchServices::registryPath());
    const QStringList walked = walkStandardFolders(index.stamp);
    index.stamp.times.append({LaunchServices::registryPath(), modificationStamp(LaunchServices::registryPath())});
    const QStringList paths = registered + walked;
    // The Info.plists are read on a few threads (most of the time goes there); the index is
    // then filled in the paths' order.
    std::vector<QString> identifiers(std::size_t(paths.size()));
    // Runs on several threads at once. They share no element: the vector has its full size
    // beforehand, and each thread writes the slots of its own range. A slot left empty means that
    // there is no identifier to index.
    const auto read = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (FileSystem::isDirectory(paths.at(i))) // else a registered bundle that is gone
                identifiers[std::size_t(i)] = Bundle(paths.at(i)).bundleIdentifier().toLower();
        }
    };
    const qsizetype perThread = 64;
    // One thread for fewer than 128 paths, four at most. With 200 paths, 200 / 64 gives 3 threads
    // and a rounded-up share of 67: the ranges are 0–67, 67–134 and 134–200, the last one cut by
    // std::min.
    const qsizetype threads = std::clamp<qsizetype>(paths.size() / perThread, 1, 4);
    std::vector<std::thread> helpers;
    const qsizetype share = (paths.size() + threads - 1) / threads;
    for (qsizetype t = 1; t < threads; ++t)
        helpers.emplace_back(read, std::min(paths.size(), t * share), std::min(paths.size(), (t + 1) * share));
    // The calling thread takes the first share itself. The helpers must be joined before the
    // identifiers are read below.
    read(0, std::min(paths.size(), share));
    for (std::thread &helper : helpers)
        helper.join();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QString &identifier = identifiers[std::size_t(i)];
        if (identifier.isEmpty())
            continue;
        QStringList &found = index.byIdentifier[identifier];
        // A bundle that is both registered and in a standard folder occurs twice in the paths; it
        // keeps its earlier, registered place.
        if (!found.contains(path))
            found.append(path);
    }
    return index;
}

} // namespace

QString LaunchServices::registryPath()
{
    return SystemRoot::resolve(RegistryLogicalPath);
}

QList<QUrl> LaunchServices::applicationURLsForBundleIdentifier(const QString &bundleIdentifier)
{
    QList<QUrl> urls;
    if (bundleIdentifier.isEmpty())
        return urls;
    QStringList paths;
    {
        RegistryState &state = registryState();
        std::lock_guard guard(state.lock);
        // Look-ups at 0, 400 and 1100 ms after a check: the first two use the index as it is, the
        // third compares stamps.
        const bool due = !state.lastValidation.isValid() || state.lastValidation.elapsed() >= 1000;
        // Tested on every look-up, without waiting for the second to pass, as an index of another
        // root or home would give paths from the wrong tree.
        const bool otherTree = state.index
            && (state.index->stamp.root != SystemRoot::root() || state.index->stamp.home != SystemRoot::home());
        if (!state.index || otherTree || (due && !(currentStamp() == state.index->stamp)))
            state.index = buildIndex();
        // Started after the check or rebuild, so the time that work took does not count towards
        // the second.
        if (due)
            state.lastValidation.start();
        // A copy, so the URLs can be made after the lock is released.
        paths = state.index->byIdentifier.value(bundleIdentifier.toLower());
    }
    for (const QString &path : std::as_const(paths))
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

Result<void> LaunchServices::registerApplication(const QString &bundlePath)
{
    const QString registry = registryPath();
    // Taken before the file is read and kept until the function returns, so that two registrations
    // cannot both start from the same old array and lose an entry.
    internal::ExclusiveFileLock lock(registry);
    if (lock.error())
        return *lock.error();
    QVariantMap root;
    // A missing file starts an empty dictionary, but one that exists and cannot be read ends the
    // call, since writing would replace its contents.
    if (QFileInfo::exists(registry)) {
        auto read = PropertyList::readDictionaryFile(registry);
        if (!read)
            return read.error();
        root = *read;
    }
    QVariantList entries = root.value(kRegistryApplications).toList();
    // The file holds logical paths, so the duplicate test has to compare in that form too.
    const QString logical = SystemRoot::toLogical(bundlePath);
    if (!entries.contains(QVariant(logical)))
        entries.append(logical);
    root.insert(kRegistryApplications, entries);
    auto written = PropertyList::writeFile(registry, root, PropertyList::Format::Xml);
    // Without this, a look-up within the same second could still answer from the old index.
    if (written)
        invalidate();
    return written;
}

// Takes the state's lock, which is not recursive, so it must not be called while that lock is
// held. Clearing the timer makes the next look-up build the index and start a new second.
void LaunchServices::invalidate()
{
    RegistryState &state = registryState();
    std::lock_guard guard(state.lock);
    state.index.reset();
    state.lastValidation.invalidate();
}

} // namespace purgo::platform
