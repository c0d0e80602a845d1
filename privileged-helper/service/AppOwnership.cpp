#include "privileged-helper/service/AppOwnership.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

// nftw takes a plain function; one walk at a time carries its values here.
std::mutex g_walkLock;
uid_t g_uid = 0;
gid_t g_gid = 0;
mode_t g_mode = 0;
bool g_setMode = false;

int visit(const char *path, const struct stat *st, int, struct FTW *)
{
    (void)::fchownat(AT_FDCWD, path, g_uid, g_gid, AT_SYMLINK_NOFOLLOW);
    if (g_setMode && !S_ISLNK(st->st_mode))
        (void)::fchmodat(AT_FDCWD, path, g_mode, 0);
    return 0;
}

void walk(const QString &path, uid_t uid, gid_t gid, std::optional<mode_t> mode)
{
    std::lock_guard guard(g_walkLock);
    g_uid = uid;
    g_gid = gid;
    g_setMode = mode.has_value();
    g_mode = mode.value_or(0);
    // Depth first, children before their folder, links never followed, one file system.
    (void)::nftw(QFile::encodeName(path).constData(), &visit, 32, FTW_PHYS | FTW_DEPTH | FTW_MOUNT);
}

} // namespace

std::optional<AppOwnership> AppOwnership::of(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return AppOwnership{quint32(st.st_uid), quint32(st.st_gid), quint16(st.st_mode & 07777)};
}

void AppOwnership::apply(const QString &path, const AppOwnership &ownership)
{
    walk(path, uid_t(ownership.owner), gid_t(ownership.group), mode_t(ownership.permissions & ~(S_ISUID | S_ISGID)));
}

void AppOwnership::applyUser(const QString &path, uid_t uid, gid_t gid)
{
    walk(path, uid, gid, std::nullopt);
}

} // namespace purgo
