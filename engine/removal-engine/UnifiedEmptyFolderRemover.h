#pragma once

#include "engine/removal-engine/UnifiedRemover.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Removes the folders that a removal left empty, at the end of the removal.
///
/// A candidate counts as empty when, read from the disk now, it holds nothing but Finder's own
/// files (".DS_Store", a custom folder icon "Icon\r"); a sub-folder, a hidden file, or any folder
/// inside that cannot be read (the candidate itself included) makes it not empty, and a
/// candidate that is a symbolic link is left alone. The empty ones become related items of the
/// "Application Support" group and go through a `UnifiedRemover` of their own, to the Trash or
/// permanently, logged under the context followed by "_empty_folder".
///
///     auto remover = std::make_shared<UnifiedEmptyFolderRemover>(folders);
///     remover->setContext(context);
///     remover->removePermanently(false, [] { ... });
class UnifiedEmptyFolderRemover final
{
public:
    explicit UnifiedEmptyFolderRemover(std::optional<QStringList> folders) : m_folders(std::move(folders)) {}

    [[nodiscard]] const std::optional<QString> &context() const { return m_context; }
    void setContext(const std::optional<QString> &context) { m_context = context; }
    [[nodiscard]] const std::optional<QStringList> &folders() const { return m_folders; }
    /// The remover of the last run (null before one was needed).
    [[nodiscard]] const std::shared_ptr<UnifiedRemover> &unifiedRemover() const { return m_unifiedRemover; }

    /// Removes the empty candidates; `completion` runs once: at once when there is nothing to
    /// remove, else when the remover finished (on the main thread).
    void removePermanently(bool permanently, std::function<void()> completion);

    /// True when `folder` is a real folder (not a link) holding nothing but Finder's own files,
    /// every folder inside readable.
    [[nodiscard]] static bool isEmptyFolder(const QString &folder);
    /// The context text of the removal log.
    [[nodiscard]] static QString logContext(const std::optional<QString> &context);

    /// The group type of the items ("Application Support").
    static constexpr std::int32_t ApplicationSupportGroupType = 3;

private:
    const std::optional<QStringList> m_folders;
    std::shared_ptr<UnifiedRemover> m_unifiedRemover;
    std::optional<QString> m_context;
};

} // namespace purgo
