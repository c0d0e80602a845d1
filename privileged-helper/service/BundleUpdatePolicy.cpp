#include "privileged-helper/service/BundleUpdatePolicy.h"

#include "platform/CodeSigning.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <grp.h>
#include <sys/stat.h>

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
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = int(groups.size());
        if (::getgrouplist(user.constData(), primaryGroup, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        groups.resize(size_t(count) > groups.size() ? size_t(count) : groups.size() * 2);
    }
    return {primaryGroup};
}

/// `wanted` (some of S_IWOTH, S_IXOTH in the "others" position) is granted to the user on an
/// item with these facts, by the owner, group or others bits as the system chooses them.
bool granted(const struct stat &st, const BundleUpdatePolicy::User &user, const std::vector<gid_t> &groups, mode_t wanted)
{
    if (st.st_uid == user.uid)
        return (st.st_mode & (wanted << 6)) == (wanted << 6);
    for (const gid_t group : groups)
        if (group == st.st_gid)
            return (st.st_mode & (wanted << 3)) == (wanted << 3);
    return (st.st_mode & wanted) == wanted;
}

} // namespace

bool BundleUpdatePolicy::isAdministrator(const QString &name, gid_t primaryGroup)
{
    const std::vector<gid_t> groups = groupsOf(name, primaryGroup);
    for (const char *administrators : {"sudo", "admin"}) {
        struct group entry{};
        struct group *found = nullptr;
        std::array<char, 16384> buffer{};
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
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0
        || ::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    const std::vector<gid_t> groups = groupsOf(user.name, user.gid);
    if (!granted(folder, user, groups, S_IWOTH | S_IXOTH))
        return false;
    if ((folder.st_mode & S_ISVTX) != 0 && item.st_uid != user.uid && folder.st_uid != user.uid)
        return false;
    // A folder moved to another folder has its ".." rewritten: that takes write on it too.
    return !S_ISDIR(item.st_mode) || granted(item, user, groups, S_IWOTH);
}

platform::Result<void> BundleUpdatePolicy::check(const QString &installed, const QString &update, const User &user)
{
    const std::optional<platform::CodeSignature> before = platform::CodeSigning::signature(installed);
    if (before) {
        const std::optional<platform::CodeSignature> after = platform::CodeSigning::signature(update);
        if (!after)
            return refusal(QStringLiteral("the update is not signed like the installed application"));
        if (after->teamIdentifier != before->teamIdentifier)
            return refusal(QStringLiteral("the update is signed by another team"));
        const QString leafBefore = before->certificates.value(0);
        if (after->certificates.value(0) != leafBefore)
            return refusal(QStringLiteral("the update is signed with another certificate"));
    }
    if (user.administrator || userCanReplace(installed, user))
        return {};
    return refusal(QStringLiteral("the user cannot replace ") + installed + QStringLiteral(" and is no administrator"));
}

} // namespace purgo
