/*
 * Decides, with root's rights, whether an update bundle may take an installed application's place.
 * One path reads the public keys out of the installed bundle through descriptors and checks the
 * archive's signature against them. The other compares the signing records of both bundles, then
 * requires a verified archive, sufficient rights of the user's own, or an authenticated
 * administrator. The result of the first path reaches the second only as the flag
 * `verifiedByInstalledKey`, so the archive has to be checked before `check` is called. No state is
 * kept between calls.
 */
#include "programs/privileged-helper/service/BundleUpdatePolicy.h"

#include "platform/CodeSigning.h"
#include "platform/OwnedFd.h"
#include "platform/PropertyList.h"
#include "engine/updates-install/UpdateSignatures.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace purgo {

namespace {

const QString policyDomain = QStringLiteral("UpdaterXPCService");

platform::Error refusal(const QString &why)
{
    return platform::Error(policyDomain, 106, why);
}

/// The groups of the user: the primary one and those the group database lists.
std::vector<gid_t> groupsOf(const QString &name, gid_t primaryGroup)
{
    std::vector<gid_t> groups(64);
    const QByteArray user = name.toLocal8Bit();
    // `getgrouplist` returns -1 when the array is too short, so the lookup is repeated with a
    // larger one; after four failures only the primary group counts.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = int(groups.size());
        if (::getgrouplist(user.constData(), primaryGroup, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        // The needed size normally comes back in `count`; if it is no larger than the array,
        // doubling still makes the next attempt differ.
        groups.resize(size_t(count) > groups.size() ? size_t(count) : groups.size() * 2);
    }
    return {primaryGroup};
}

/// `wanted` (some of S_IWOTH, S_IXOTH in the "others" position) is granted to the user on an
/// item with these facts, by the owner, group or others bits as the system chooses them.
bool granted(const struct stat &st, const BundleUpdatePolicy::User &user, const std::vector<gid_t> &groups, mode_t wanted)
{
    // The first class that matches decides alone, as in the kernel. With write and search wanted
    // (03), an owner facing mode 0577 needs 0300 but has only 0100, so the answer is false
    // although others have every bit.
    if (st.st_uid == user.uid)
        return (st.st_mode & (wanted << 6)) == (wanted << 6);
    for (const gid_t group : groups)
        if (group == st.st_gid)
            return (st.st_mode & (wanted << 3)) == (wanted << 3);
    return (st.st_mode & wanted) == wanted;
}

/// The longest Info.plist root reads for the keys.
constexpr qint64 MaxKeysPlistBytes = 4 * 1024 * 1024;

using PolicyFd = platform::OwnedFd;

/// The item open as `fd` is of the kind `type` (S_IFDIR, S_IFREG), owned by root and writable by
/// nobody else.
bool onlyRootChanges(int fd, mode_t type)
{
    struct stat st{};
    // A negative descriptor gives false, so callers can pass on a failed open unchecked.
    return fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == type && st.st_uid == 0
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Opens `name` below `folderFd` without following a link when it is a `type` only root changes;
/// else -1.
int openGuarded(int folderFd, const char *name, mode_t type)
{
    // Without O_NONBLOCK, opening a fifo that has no writer would hang here before its type could
    // be refused.
    const int flags = type == S_IFDIR ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK;
    PolicyFd fd(::openat(folderFd, name, flags | O_NOFOLLOW | O_CLOEXEC));
    // The check is made on the open descriptor, so the item judged is the very one read later.
    if (!onlyRootChanges(fd.fd, type))
        return -1;
    // Taking the descriptor out of `fd` keeps the destructor from closing it; the caller now owns
    // it.
    return std::exchange(fd.fd, -1);
}

/// Up to `limit` bytes of the regular file open as `fd`; nothing when it holds more or cannot
/// be read.
std::optional<QByteArray> readBounded(int fd, qint64 limit)
{
    QByteArray bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        // Checked before appending: exactly `limit` bytes pass, one more gives nothing, and a
        // truncated file is never returned.
        if (bytes.size() + n > limit)
            return std::nullopt;
        bytes.append(buffer.data(), qsizetype(n));
    }
}

} // namespace

BundleUpdatePolicy::InstalledKeys BundleUpdatePolicy::installedKeys(int bundleFd)
{
    if (!onlyRootChanges(bundleFd, S_IFDIR))
        return {};
    const PolicyFd contents(openGuarded(bundleFd, "Contents", S_IFDIR));
    const PolicyFd plist(contents.fd < 0 ? -1 : openGuarded(contents.fd, "Info.plist", S_IFREG));
    if (plist.fd < 0)
        return {};
    const std::optional<QByteArray> bytes = readBounded(plist.fd, MaxKeysPlistBytes);
    if (!bytes)
        return {};
    const platform::Result<QVariantMap> info = platform::PropertyList::readDictionary(*bytes);
    if (!info)
        return {};
    InstalledKeys keys;
    keys.ed = UpdateSignatures::edPublicKey(*info);
    // The lambda borrows `contents`, which must stay open until this call returns.
    keys.dsa = UpdateSignatures::dsaPublicKey(*info, [&contents](const QString &name) -> std::optional<QByteArray> {
        const PolicyFd resources(openGuarded(contents.fd, "Resources", S_IFDIR));
        const PolicyFd file(resources.fd < 0 ? -1 : openGuarded(resources.fd, QFile::encodeName(name).constData(), S_IFREG));
        if (file.fd < 0)
            return std::nullopt;
        return readBounded(file.fd, UpdateSignatures::MaxDsaKeyFileBytes);
    });
    return keys;
}

BundleUpdatePolicy::ArchiveVerdict BundleUpdatePolicy::checkArchive(const InstalledKeys &keys, int archiveFd,
                                                                    const UpdaterXPCProtocol::ArchiveSignatures &signatures)
{
    // An EdDSA key settles the matter here: a missing or failing EdDSA signature is refused, with
    // no fall back to DSA.
    if (!keys.ed.isEmpty())
        return !signatures.edSignature.isEmpty() && UpdateSignatures::verifyEdSignature(archiveFd, keys.ed, signatures.edSignature)
                   ? ArchiveVerdict::verified
                   : ArchiveVerdict::refused;
    // A DSA key that is named but unreadable is present and empty, so it ends in `refused`, not in
    // `noKey`.
    if (keys.dsa)
        return !keys.dsa->isEmpty() && !signatures.dsaSignature.isEmpty()
                       && UpdateSignatures::verifyDsaSignature(archiveFd, *keys.dsa, signatures.dsaSignature)
                   ? ArchiveVerdict::verified
                   : ArchiveVerdict::refused;
    return ArchiveVerdict::noKey;
}

bool BundleUpdatePolicy::hasSignatureFor(const InstalledKeys &keys, const UpdaterXPCProtocol::ArchiveSignatures &signatures)
{
    // Keeps the same order of keys as `checkArchive`; a change to one needs the same change in the
    // other.
    if (!keys.ed.isEmpty())
        return !signatures.edSignature.isEmpty();
    return keys.dsa && !keys.dsa->isEmpty() && !signatures.dsaSignature.isEmpty();
}

bool BundleUpdatePolicy::mayReplace(const QString &installed, const User &user)
{
    // The order matters: the right-hand side may ask the user to authenticate, so it runs only
    // when their own rights fall short.
    return userCanReplace(installed, user) || user.authenticatedAdministrator();
}

platform::Error BundleUpdatePolicy::cannotReplace(const QString &installed)
{
    return refusal(QStringLiteral("the user cannot replace ") + installed + QStringLiteral(" and is no administrator"));
}

bool BundleUpdatePolicy::isAdministrator(const QString &name, gid_t primaryGroup)
{
    const std::vector<gid_t> groups = groupsOf(name, primaryGroup);
    for (const char *administrators : {"sudo", "admin"}) {
        struct group entry{};
        struct group *found = nullptr;
        std::array<char, 16384> buffer{};
        // A group that does not exist or cannot be looked up is passed over, so failure never
        // makes an administrator.
        if (::getgrnam_r(administrators, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            continue;
        for (const gid_t group : groups)
            if (group == found->gr_gid)
                return true;
    }
    return false;
}

bool BundleUpdatePolicy::userCanReplace(const QString &path, const User &user)
{
    struct stat item{};
    struct stat folder{};
    // `lstat` judges a link itself, not its target; a containing folder that is a link therefore
    // fails the S_ISDIR test.
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0
        || ::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    const std::vector<gid_t> groups = groupsOf(user.name, user.gid);
    if (!granted(folder, user, groups, S_IWOTH | S_IXOTH))
        return false;
    // In a sticky folder only the owner of the item or of the folder may rename it. With a
    // root-owned folder of mode 1777 and a root-owned item, user 1000 passes the test above and is
    // refused here.
    if ((folder.st_mode & S_ISVTX) != 0 && item.st_uid != user.uid && folder.st_uid != user.uid)
        return false;
    // A folder moved to another folder has its ".." rewritten: that takes write on it too.
    return !S_ISDIR(item.st_mode) || granted(item, user, groups, S_IWOTH);
}

platform::Result<void> BundleUpdatePolicy::check(const QString &installed, const QString &update, const User &user,
                                                 bool verifiedByInstalledKey)
{
    // Signing identity comes first, so neither a verified key nor an administrator overrides a
    // mismatch, and nobody is asked to authenticate for an update that would be refused anyway.
    // Without a record on the installed application there is nothing to compare.
    const std::optional<platform::CodeSignature> before = platform::CodeSigning::signature(installed);
    if (before) {
        const std::optional<platform::CodeSignature> after = platform::CodeSigning::signature(update);
        if (!after)
            return refusal(QStringLiteral("the update is not signed like the installed application"));
        if (after->teamIdentifier != before->teamIdentifier)
            return refusal(QStringLiteral("the update is signed by another team"));
        // `value(0)` gives an empty string when there are no certificates, so a record with a leaf
        // never matches one without.
        const QString leafBefore = before->certificates.value(0);
        if (after->certificates.value(0) != leafBefore)
            return refusal(QStringLiteral("the update is signed with another certificate"));
    }
    // A verified archive short-circuits `mayReplace`, and with it any request to authenticate.
    if (verifiedByInstalledKey || mayReplace(installed, user))
        return {};
    return cannotReplace(installed);
}

} // namespace purgo
