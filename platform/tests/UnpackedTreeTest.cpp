// Root's take-over of what an unpacker it does not trust left in a folder of its own.
#include "platform/UnpackedTree.h"

#include "platform/OwnedFd.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace purgo;
using namespace purgo::platform;

namespace {

/// A socket bound at `path` (left there when the descriptor closes).
bool bindSocket(const QString &path)
{
    const OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must be shorter than sun_path, so that the zeroed array keeps at least one zero
    // byte after it. A longer path gives false, which stops the test instead of binding a cut-off
    // name.
    if (socket.fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.cbegin(), name.cend(), address.sun_path);
    return ::bind(socket.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

} // namespace

// Builds a small bundle afresh for each row, puts one more item in it and hands the open folder to
// takeOver(), which must accept or refuse the tree as the row says. A plain file passes with mode
// 0755 and is refused with 04755, so there the extra bit decides, not the kind of item.
TEST(UnpackedTree, RootTakesOverOnlyFoldersPlainFilesAndLinksAndNoSetIdOrStickyBit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an unpacker's tree is root's to take over, and devices need root to make";
    // Each row adds one item to a plain bundle, as a subverted unpacker (or one that got round its
    // sandbox) could leave it.
    struct Row
    {
        const char *name;
        std::function<bool(const QByteArray &at)> make; ///< at "A.app/Contents/x"
        bool taken;
    };
    const auto file = [](const QByteArray &at, mode_t mode) {
        // The mode is set by fchmod() once the file exists, because the umask would cut a mode
        // given to open(). O_EXCL makes the row fail if something already has that name.
        const OwnedFd fd(::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return fd.fd >= 0 && ::fchmod(fd.fd, mode) == 0;
    };
    // The folder rows call chmod() after mkdir() for the same reason. The two link rows differ in
    // their target: "Info.plist" resolves to the file beside the link, while "/etc" leads out of
    // the tree.
    const std::vector<Row> rows = {
        {"a plain file", [&](const QByteArray &at) { return file(at, 0755); }, true},
        {"a set-user-ID file", [&](const QByteArray &at) { return file(at, 04755); }, false},
        {"a set-group-ID file", [&](const QByteArray &at) { return file(at, 02755); }, false},
        {"a sticky file", [&](const QByteArray &at) { return file(at, 01644); }, false},
        {"a sticky folder", [](const QByteArray &at) { return ::mkdir(at.constData(), 0755) == 0 && ::chmod(at.constData(), 01777) == 0; }, false},
        {"a set-group-ID folder", [](const QByteArray &at) { return ::mkdir(at.constData(), 0755) == 0 && ::chmod(at.constData(), 02755) == 0; }, false},
        {"a character device", [](const QByteArray &at) { return ::mknod(at.constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }, false},
        {"a block device", [](const QByteArray &at) { return ::mknod(at.constData(), S_IFBLK | 0600, ::makedev(7, 0)) == 0; }, false},
        {"a FIFO", [](const QByteArray &at) { return ::mkfifo(at.constData(), 0644) == 0; }, false},
        {"a socket", [](const QByteArray &at) { return bindSocket(QFile::decodeName(at)); }, false},
        {"a link inside", [](const QByteArray &at) { return ::symlink("Info.plist", at.constData()) == 0; }, true},
        {"a link to /etc", [](const QByteArray &at) { return ::symlink("/etc", at.constData()) == 0; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString top = temporary.path() + QStringLiteral("/tree");
        test::writeFile(top + QStringLiteral("/A.app/Contents/Info.plist"), "<plist/>");
        // Without this check a row whose item could not be made would go on to judge the plain
        // bundle alone.
        ASSERT_TRUE(row.make(QFile::encodeName(top + QStringLiteral("/A.app/Contents/x"))));
        const OwnedFd fd(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ASSERT_GE(fd.fd, 0);
        // The items were made by this process, so its own user and group are given as the
        // unpacker's.
        const Result<qint64> taken = UnpackedTree::takeOver(fd.fd, UnpackingUser{::geteuid(), ::getegid()}, ArchiveLimits{});
        EXPECT_EQ(taken.ok(), row.taken) << (taken ? std::string() : taken.error().message().toStdString());
        // A refusal has to name the item at fault by its path from the top of the tree.
        if (!taken)
            EXPECT_TRUE(taken.error().message().contains(QStringLiteral("A.app/Contents/x"))) << taken.error().message().toStdString();
    }
}
