#include "engine/files/SimpleSizeCalculation.h"

#include "engine/files/PathsGenerator.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {

namespace {

/// One folder being walked: its entries (read from the disk through its open descriptor, or
/// as the applications search's walk kept them) and the next one to look at.
struct WalkFrame
{
    internal::Directory dir;
    std::shared_ptr<const internal::KeptFolder> kept;
    dev_t device = 0; // of a kept folder
    QByteArray path;
    int depth = 0;
    const SimpleFileTree::Folder *folder = nullptr; // the folder's record in a tree; made on first need
    std::vector<internal::RawEntry> entries;
    std::size_t next = 0;

    [[nodiscard]] std::size_t count() const { return kept ? kept->size() : entries.size(); }
};

bool openWalkFrame(internal::Directory dir, QByteArray path, int depth, std::vector<WalkFrame> &stack)
{
    if (!dir.isOpen())
        return false;
    WalkFrame frame;
    frame.dir = std::move(dir);
    frame.path = std::move(path);
    frame.depth = depth;
    // An unreadable folder contributes what could be listed.
    (void)frame.dir.readAll(&frame.entries);
    stack.push_back(std::move(frame));
    return true;
}

void keptWalkFrame(std::shared_ptr<const internal::KeptFolder> kept, dev_t device, QByteArray path, int depth, std::vector<WalkFrame> &stack)
{
    WalkFrame frame;
    frame.kept = std::move(kept);
    frame.device = device;
    frame.path = std::move(path);
    frame.depth = depth;
    stack.push_back(std::move(frame));
}

/// The tree's record of the folder of `stack[index]`, made with those of the folders around it
/// on first need. Each frame lies above the frame of its folder's parent.
const SimpleFileTree::Folder *folderOf(std::vector<WalkFrame> &stack, std::size_t index, SimpleFileTree &tree)
{
    WalkFrame &frame = stack[index];
    if (!frame.folder) {
        if (index == 0) {
            frame.folder = tree.addFolder(nullptr, frame.path);
        } else {
            const SimpleFileTree::Folder *parent = folderOf(stack, index - 1, tree);
            const qsizetype slash = frame.path.lastIndexOf('/');
            frame.folder = tree.addFolder(parent, QByteArray::fromRawData(frame.path.constData() + slash + 1, frame.path.size() - slash - 1));
        }
    }
    return frame.folder;
}

/// What the processor of a calculation holds as its worker: the calculation itself would hold
/// its own processor through it and never be freed.
class SizeCalculationWorker final : public ObjectProcessorWorker
{
public:
    explicit SizeCalculationWorker(std::weak_ptr<SimpleSizeCalculation> calculation)
        : m_calculation(std::move(calculation))
    {
    }

    void performWorkForObject(const std::any &object) override
    {
        if (const auto calculation = m_calculation.lock())
            calculation->performWorkForObject(object);
    }

private:
    std::weak_ptr<SimpleSizeCalculation> m_calculation;
};

} // namespace

std::uint64_t FolderSizeWalk::sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                           const std::function<bool()> &isCancelled)
{
    return sizeOfFolder(path, tree, skipTrashLog, isCancelled, false);
}

std::uint64_t FolderSizeWalk::sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                           const std::function<bool()> &isCancelled, bool useKeptFolders)
{
    return sizeOfFolder(path, tree, skipTrashLog, isCancelled, useKeptFolders ? KeptListings::taken : KeptListings::unused);
}

std::uint64_t FolderSizeWalk::sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                           const std::function<bool()> &isCancelled, KeptListings keptListings,
                                           std::int64_t *entries)
{
    if (entries)
        *entries = 0;
    bool useKeptFolders = keptListings != KeptListings::unused;
    const auto takeKept = [leave = keptListings == KeptListings::leftInPlace](internal::KeptFolders &kept, dev_t device, ino_t inode) {
        return leave ? kept.find(device, inode) : kept.take(device, inode);
    };
    std::vector<WalkFrame> stack;
    const QByteArray root = QFile::encodeName(path);
    if (root.isEmpty())
        return 0;
    internal::KeptFolders &keptFolders = internal::KeptFolders::shared();
    useKeptFolders = useKeptFolders && !keptFolders.isEmpty();
    if (useKeptFolders) {
        struct stat st {};
        if (::lstat(root.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (std::shared_ptr<const internal::KeptFolder> kept = takeKept(keptFolders, st.st_dev, st.st_ino))
                keptWalkFrame(std::move(kept), st.st_dev, root, 0, stack);
        }
    }
    if (stack.empty() && !openWalkFrame(internal::Directory::openPath(root), root, 0, stack))
        return 0;
    std::uint64_t total = 0;
    std::int64_t counted = 0;
    // A tree or a count follows what lies inside packages and backups; a bare size does not.
    const bool listing = tree || entries;
    bool skipping = false;
    int skipDepth = 0;
    while (!stack.empty()) {
        WalkFrame &frame = stack.back();
        if (frame.next >= frame.count()) {
            stack.pop_back();
            continue;
        }
        const std::size_t index = frame.next++;
        QByteArray name;
        mode_t mode = 0;
        std::uint64_t blocks = 0;
        dev_t device = 0;
        ino_t inode = 0;
        bool mayBeKept = useKeptFolders;
        if (frame.kept) {
            const internal::KeptFolder::Entry &entry = frame.kept->entry(index);
            name = QByteArray::fromRawData(frame.kept->name(entry), qsizetype(std::strlen(frame.kept->name(entry))));
            if (skipTrashLog && name == ".DS_Store")
                continue;
            if (isCancelled && isCancelled())
                return 0;
            if (entry.mode == 0)
                continue; // gone when it was read
            mode = mode_t(entry.mode & ~internal::KeptFolder::OtherDevice);
            blocks = entry.blocks();
            device = frame.device;
            inode = ino_t(entry.inode());
            // A folder on another device was not entered by the walk.
            mayBeKept = mayBeKept && !(entry.mode & internal::KeptFolder::OtherDevice);
        } else {
            name = frame.entries[index].name;
            if (skipTrashLog && name == ".DS_Store")
                continue;
            if (isCancelled && isCancelled())
                return 0;
            struct stat st {};
            if (::fstatat(frame.dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            mode = st.st_mode;
            blocks = std::uint64_t(st.st_blocks);
            device = st.st_dev;
            inode = st.st_ino;
        }
        const bool isDir = S_ISDIR(mode);
        const int depth = frame.depth + 1;
        const QByteArray full = frame.path + '/' + name;
        QString fullPath;
        if (isDir)
            fullPath = QFile::decodeName(full);
        // A folder's own allocation never counts; a folder hard link is not entered.
        const bool descend = isDir && !platform::FileSystem::isDirectoryHardLink(fullPath);
        if (!isDir)
            total += blocks * 512;

        if (listing && !(skipping && depth > skipDepth)) {
            // Packages and backups are single entries of the tree; their contents still count.
            if (isDir && (platform::FileSystem::isPackage(fullPath)
                          || PathsGenerator::isBackupDirectoryOrInBackupDirectory(fullPath))) {
                skipDepth = depth;
                skipping = true;
            } else {
                skipping = false;
            }
            // The entries of one folder share its record; no URL is made per folder.
            const bool package = isDir && skipping && skipDepth == depth;
            if (tree) {
                tree->addEntry(isDir, S_ISLNK(mode), name, folderOf(stack, stack.size() - 1, *tree));
                if (package)
                    tree->notePackage();
            }
            // The files a user counts: files and packages, never folders.
            if (entries && name != ".DS_Store" && (!isDir || package))
                ++counted;
        }

        if (descend) {
            // `frame` is not used after a push, which may move it.
            std::shared_ptr<const internal::KeptFolder> kept;
            if (mayBeKept)
                kept = takeKept(keptFolders, device, inode);
            if (kept) {
                keptWalkFrame(std::move(kept), device, full, depth, stack);
            } else {
                internal::Directory child = frame.dir.isOpen() ? frame.dir.openChild(name, full) : internal::Directory::openPath(full);
                (void)openWalkFrame(std::move(child), full, depth, stack);
            }
        }
    }
    if (tree)
        tree->squeeze();
    if (entries)
        *entries = counted;
    return total;
}

void FolderSizeWalk::releaseKeptFolders()
{
    internal::KeptFolders::shared().clear(true);
}

std::uint64_t FolderSizeWalk::sizeOfFile(const QString &path)
{
    struct stat st {};
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &st) != 0)
        return 0;
    return std::uint64_t(st.st_blocks) * 512;
}

std::shared_ptr<SimpleSizeCalculation> SimpleSizeCalculation::GetInstance()
{
    // Leaked on purpose: its workers may still be measuring while the process ends.
    static const auto *instance = new std::shared_ptr<SimpleSizeCalculation>(make());
    return *instance;
}

std::shared_ptr<SimpleSizeCalculation> SimpleSizeCalculation::make()
{
    auto calculation = std::make_shared<SimpleSizeCalculation>(Private{});
    calculation->m_pProcessor = ObjectsProcessor::make(4, calculation, true);
    calculation->m_pProcessor->getController().start();
    return calculation;
}

std::shared_ptr<ObjectProcessorWorker> SimpleSizeCalculation::createWorker()
{
    return std::make_shared<SizeCalculationWorker>(weak_from_this());
}

void SimpleSizeCalculation::addTask(const SimpleSizeCalculationTaskPtr &task)
{
    if (task)
        m_pProcessor->addObject(task);
}

void SimpleSizeCalculation::cancelAllTasks()
{
    m_pProcessor->cancelAllObjects();
}

void SimpleSizeCalculation::performWorkForObject(const std::any &object)
{
    const auto *held = std::any_cast<SimpleSizeCalculationTaskPtr>(&object);
    if (!held || !*held)
        return;
    const SimpleSizeCalculationTaskPtr task = *held;
    std::uint64_t size = 0;
    // A file, a package or a link is one file; a folder counts the files it holds.
    std::int64_t deepCount = 1;
    const QFileInfo info(task->itemPath);
    if (!task->itemPath.isEmpty() && platform::FileSystem::exists(task->itemPath)) {
        if (!info.isDir()) {
            size = sizeOfFile(task->itemPath);
        } else {
            // The list gives a package or a backup folder no tree: one entry, as a link is (the
            // walk does not open a link).
            const bool countsInside = task->countsEntries && !info.isSymLink() && !platform::FileSystem::isPackage(task->itemPath)
                                      && !PathsGenerator::isBackupDirectoryOrInBackupDirectory(task->itemPath);
            std::int64_t entries = 0;
            size = FolderSizeWalk::sizeOfFolder(task->itemPath, nullptr, task->measuresAsTheList, {},
                                                FolderSizeWalk::KeptListings::unused, countsInside ? &entries : nullptr);
            if (countsInside)
                deepCount = entries;
        }
    }
    task->setItemDeepCount(deepCount);
    task->setItemSize(size);
    if (task->listener)
        platform::onMain([task] {
            if (task->listener)
                task->listener->onSimpleSizeCalculationTaskComplete(task);
        });
}

std::uint64_t SimpleSizeCalculation::fastFolderSizeOfItemWithPath(const QString &path)
{
    return FolderSizeWalk::sizeOfFolder(path, nullptr, false, {});
}

} // namespace purgo
