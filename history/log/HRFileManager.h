#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Measures the allocated size of a folder's contents.
class LightDirSizeCalculator
{
public:
    virtual ~LightDirSizeCalculator() = default;
    /// The summed allocated size of the files below `path`; 0 when it cannot be read.
    [[nodiscard]] virtual quint64 calculateSizeOfDirectory(const QString &path) = 0;
};
using LightDirSizeCalculatorPtr = std::shared_ptr<LightDirSizeCalculator>;

/// The folder measurement used until the leftover search's own calculator is installed: a walk
/// that adds the allocated size of every file below the folder. Symbolic links add nothing and
/// are not followed; folders of other volumes and ".DS_Store" files are skipped. With the time
/// limit, every folder is opened and read through the time-limited performer with 1.0 second
/// each; a folder that takes longer adds nothing.
class WalkingDirSizeCalculator final : public LightDirSizeCalculator
{
public:
    explicit WalkingDirSizeCalculator(bool withTimeout) : m_withTimeout(withTimeout) {}
    [[nodiscard]] quint64 calculateSizeOfDirectory(const QString &path) override;
    [[nodiscard]] bool withTimeout() const { return m_withTimeout; }

    /// The time limit of each folder read, in seconds.
    static constexpr double FolderTimeLimit = 1.0;

private:
    const bool m_withTimeout;
};

/// The history's file service.
class HRFileManager
{
public:
    virtual ~HRFileManager() = default;
    /// 0 for no path or an empty one; otherwise `size(of:)` of its file URL.
    [[nodiscard]] virtual platform::Result<quint64> sizeOfPath(const std::optional<QString> &path) = 0;
    /// The folder's direct entries, hidden ones left out; empty on error.
    [[nodiscard]] virtual QList<QUrl> contentsOfDirectory(const QUrl &at) = 0;
    /// Something is at the path; a symbolic link counts as itself (dangling or not).
    [[nodiscard]] virtual bool fileExists(const QUrl &at) = 0;
    /// A folder's contents measured by the folder-size calculator, a file's allocated size; an
    /// error when nothing is at the path.
    [[nodiscard]] virtual platform::Result<quint64> size(const QUrl &of) = 0;
    /// Moves the item to its Trash; a failure is dropped.
    virtual void moveToTrash(const QUrl &url) = 0;
};

/// The file service on the real file system. Stateless; every call may come from any thread.
class HRFileManagerImpl final : public HRFileManager
{
public:
    /// Makes the calculator of one measurement; `withTimeout` for folders inside
    /// "/Library/Containers/" or "/Library/Group Containers/".
    using CalculatorFactory = std::function<LightDirSizeCalculatorPtr(bool withTimeout)>;

    [[nodiscard]] platform::Result<quint64> sizeOfPath(const std::optional<QString> &path) override;
    [[nodiscard]] QList<QUrl> contentsOfDirectory(const QUrl &at) override;
    [[nodiscard]] bool fileExists(const QUrl &at) override;
    [[nodiscard]] platform::Result<quint64> size(const QUrl &of) override;
    void moveToTrash(const QUrl &url) override;

    /// `sizeOfPath`, 0 on any error.
    [[nodiscard]] quint64 sizeOfPathUnthrowable(const std::optional<QString> &path);

    /// True when a folder at `path` is measured with the time limit.
    [[nodiscard]] static bool needsTimeLimit(const QString &path);
    /// Installs the folder-size calculator (start-up wiring); an empty function restores the
    /// walking one.
    static void setCalculatorFactory(CalculatorFactory factory);
};

} // namespace purgo
