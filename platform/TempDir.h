#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace purgo::platform {

/// A file made by `TempDir::createFile`, open for reading and writing.
struct TempFile
{
    QString path;
    std::shared_ptr<QFile> file;
};

/// "The temporary folder" of this process: a private folder of the user's.
///
/// Its base is $XDG_RUNTIME_DIR when that is a real folder owned by us with no group or other
/// permissions, else QDir::tempPath(). In the base the folder "purgo-<uid>-XXXXXX" is made with
/// mkdtemp on first use (mode 0700, owner and mode checked), once per process, and removed with
/// what it holds when the process exits normally. Files and folders inside get fresh random
/// names; an existing path is never reused and a link is never followed.
/// Thread-safe.
class TempDir final
{
public:
    TempDir() = delete;

    /// The private folder, created on first use.
    [[nodiscard]] static Result<QString> path();

    /// A new empty file "<prefix>XXXXXXXXXXXX<suffix>" made with O_CREAT|O_EXCL|O_NOFOLLOW, mode
    /// 0600. A "/" in prefix or suffix becomes "_".
    [[nodiscard]] static Result<TempFile> createFile(const QString &prefix = {},
                                                     const QString &suffix = {});

    /// A new empty folder "<prefix>XXXXXX" (mkdtemp, mode 0700).
    [[nodiscard]] static Result<QString> createFolder(const QString &prefix = {});

    /// Checks that `path` is a real folder (not a link) owned by the effective user with no
    /// group or other permissions.
    [[nodiscard]] static Result<void> verifyPrivateFolder(const QString &path);

    /// Removes the current folder and forgets it, so that the next use reads the environment
    /// again and makes a new one (tests).
    static void reset();
};

} // namespace purgo::platform
