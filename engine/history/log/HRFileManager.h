#pragma once

#include "engine/files/LightDirSizeCalculator.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The folder measurement of the history is the leftover search's `LightDirSizeCalculator`.
using LightDirSizeCalculatorPtr = std::shared_ptr<LightDirSizeCalculator>;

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
    /// Replaces the folder-size calculator (tests); an empty function restores
    /// `LightDirSizeCalculator`.
    static void setCalculatorFactory(CalculatorFactory factory);
};

} // namespace purgo
