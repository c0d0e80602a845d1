/*
 * Measures the allocated size of files and folders, and can list a folder's entries in a tree on
 * the way. FolderSizeWalk does the measuring with an explicit stack of open folders instead of
 * recursion. SimpleSizeCalculation queues tasks on a processor, which hands each one to
 * performWorkForObject; the size is stored in the task there and its listener is told on the main
 * queue.
 */
#include "leftovers/files/SimpleSizeCalculation.h"

#include "leftovers/files/PathsGenerator.h"
#include "leftovers/files/SimpleFileTree.h"
#include "leftovers/files/internal/DirectoryReader.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {

namespace {

/// One folder being walked: its open descriptor, its entries and the next one to look at.
struct WalkFrame
{
    // Stays open while the folder's descendants are walked, since entries are looked up relative
    // to it.
    internal::Directory dir;
    QByteArray path;
    int depth = 0;
    QUrl url; // the folder's URL, shared by its entries in a tree; made on first need
    std::vector<internal::RawEntry> entries;
    std::size_t next = 0;
};

// Returns false and pushes nothing when the folder could not be opened, so the walk goes on with
// the parent's next entry.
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

} // namespace

std::uint64_t FolderSizeWalk::sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                           const std::function<bool()> &isCancelled)
{
    std::vector<WalkFrame> stack;
    const QByteArray root = QFile::encodeName(path);
    // An empty path or a folder that cannot be opened measures 0, the same as an empty folder.
    if (root.isEmpty() || !openWalkFrame(internal::Directory::openPath(root), root, 0, stack))
        return 0;
    std::uint64_t total = 0;
    bool skipping = false;
    int skipDepth = 0;
    while (!stack.empty()) {
        // This reference is good only until the stack changes. A sub-folder's frame is pushed on
        // top, so its whole content is walked before the parent's next entry.
        WalkFrame &frame = stack.back();
        if (frame.next >= frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        const internal::RawEntry &entry = frame.entries[frame.next++];
        if (skipTrashLog && entry.name == ".DS_Store")
            continue;
        // A cancelled walk returns 0, not the part summed so far. The question is asked for each
        // entry, so it should be cheap.
        if (isCancelled && isCancelled())
            return 0;
        struct stat st {};
        if (::fstatat(frame.dir.fd(), entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        const bool isDir = S_ISDIR(st.st_mode);
        const int depth = frame.depth + 1;
        const QByteArray full = frame.path + '/' + entry.name;
        QString fullPath;
        if (isDir)
            fullPath = QFile::decodeName(full);
        // A folder's own allocation never counts; a folder hard link is not entered.
        const bool descend = isDir && !platform::FileSystem::isDirectoryHardLink(fullPath);
        // st_blocks counts units of 512 bytes: a 100-byte file that occupies 8 blocks adds 4096. A
        // link adds its own blocks, not its target's, and a file with several hard links below the
        // folder counts once per name.
        if (!isDir)
            total += std::uint64_t(st.st_blocks) * 512;

        // A package at depth 2 is added and sets `skipDepth` to 2, so its entries at depth 3 and
        // below stay out of the tree. The next entry at depth 2 or less passes the test and ends
        // the skipping. This relies on the depth-first order.
        if (tree && !(skipping && depth > skipDepth)) {
            // Packages and backups are single entries of the tree; their contents still count.
            if (isDir && (platform::FileSystem::isPackage(fullPath)
                          || PathsGenerator::isBackupDirectoryOrInBackupDirectory(fullPath))) {
                skipDepth = depth;
                skipping = true;
            } else {
                skipping = false;
            }
            // The entries of one folder share its URL; no URL is parsed per entry.
            if (frame.url.isEmpty())
                frame.url = QUrl::fromLocalFile(QFile::decodeName(frame.path));
            tree->addItem(std::make_shared<const SimpleFileTreeItem>(isDir, S_ISLNK(st.st_mode), QFile::decodeName(entry.name),
                                                                     frame.url));
        }

        if (descend) {
            internal::Directory child = frame.dir.openChild(entry.name, full);
            // `frame` is not used after the push, which may move it.
            (void)openWalkFrame(std::move(child), full, depth, stack);
        }
    }
    return total;
}

// Does not follow a link, and gives 0 when the item cannot be read.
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
    static const std::shared_ptr<SimpleSizeCalculation> instance = make();
    return instance;
}

// The processor takes a pointer to the calculation, so it is made after the object rather than in
// its constructor. It is set before the object is handed out, which lets the other methods use it
// unchecked.
std::shared_ptr<SimpleSizeCalculation> SimpleSizeCalculation::make()
{
    auto calculation = std::make_shared<SimpleSizeCalculation>(Private{});
    calculation->m_pProcessor = ObjectsProcessor::make(4, calculation, true);
    calculation->m_pProcessor->getController().start();
    return calculation;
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

// The object must hold exactly a SimpleSizeCalculationTaskPtr. With another type the pointer form
// of any_cast gives null instead of throwing, and the object is dropped without a report.
void SimpleSizeCalculation::performWorkForObject(const std::any &object)
{
    const auto *held = std::any_cast<SimpleSizeCalculationTaskPtr>(&object);
    if (!held || !*held)
        return;
    const SimpleSizeCalculationTaskPtr task = *held;
    std::uint64_t size = 0;
    const QFileInfo info(task->itemPath);
    // An empty or missing path still completes, with size 0, so its listener is not left waiting.
    if (!task->itemPath.isEmpty() && platform::FileSystem::exists(task->itemPath))
        size = info.isDir() ? fastFolderSizeOfItemWithPath(task->itemPath) : sizeOfFile(task->itemPath);
    task->setItemSize(size);
    // The size is set before this hand-off, so the listener finds it in the task. The block holds
    // the task alive and checks the listener again, as it may have been cleared meanwhile.
    if (task->listener)
        platform::onMain([task] {
            if (task->listener)
                task->listener->onSimpleSizeCalculationTaskComplete(task);
        });
}

std::uint64_t SimpleSizeCalculation::fastFolderSizeOfItemWithPath(const QString &path)
{
    // Builds no tree and counts ".DS_Store" files. No cancel check is passed, so a walk that has
    // begun runs to its end.
    return FolderSizeWalk::sizeOfFolder(path, nullptr, false, {});
}

} // namespace purgo
