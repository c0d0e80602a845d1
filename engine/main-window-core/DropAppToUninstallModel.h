#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace purgo {

/// Whether the program can reach a path now (read and search without asking for more access).
/// The default asks the operating system; start-up wiring may set the access manager's answer.
class PathAccessibility
{
public:
    virtual ~PathAccessibility() = default;
    [[nodiscard]] virtual bool isPathAccessible(const QString &path) const = 0;

    /// The process-wide answer; by default `access(path, R_OK | X_OK)` succeeds.
    [[nodiscard]] static std::shared_ptr<const PathAccessibility> shared();
    /// Replaces it; null restores the default.
    static void setShared(std::shared_ptr<const PathAccessibility> accessibility);
};

/// The drop model of the main window: whether dragged paths are applications to uninstall.
/// A drop is accepted only when every item is an application bundle, or an alias (a symbolic
/// link) whose target is an application bundle inside the system tree that can be read now and
/// lies in no Trash. Any refused item refuses the whole drop.
///
///     DropAppToUninstallModel model;
///     if (model.setPaths(dropped)) uninstall(model.paths());
class DropAppToUninstallModel
{
public:
    /// The key of the one resource value read from an item that is no bundle.
    static inline const QString IsAliasFileKey = QStringLiteral("NSURLIsAliasFileKey");

    DropAppToUninstallModel() = default;
    virtual ~DropAppToUninstallModel() = default;
    DropAppToUninstallModel(const DropAppToUninstallModel &) = delete;
    DropAppToUninstallModel &operator=(const DropAppToUninstallModel &) = delete;

    [[nodiscard]] const QSet<QString> &keys() const { return m_keys; }
    /// The application paths of the last accepted drop, in drop order (aliases as their targets).
    [[nodiscard]] const QStringList &paths() const { return m_paths; }

    /// True when the drop is accepted; `paths` then holds one path per item. An empty list
    /// answers false and leaves `paths` as it was; any other refusal leaves it empty.
    [[nodiscard]] bool setPaths(const QStringList &paths);

    /// Hands every collected path, none included, to the shared drag-and-drop manager's
    /// uninstall requests and forgets them; true when there was at least one.
    bool uninstallCollectedPaths();
    /// Forgets the collected paths: a drag that starts or leaves without a drop, so that a later
    /// drop never hands over the files of an earlier drag.
    void clearCollectedPaths() { m_paths.clear(); }

private:
    /// The application the item stands for, or empty when it is refused.
    [[nodiscard]] QString acceptedPath(const QString &path) const;

    QSet<QString> m_keys{IsAliasFileKey};
    QStringList m_paths;
};

} // namespace purgo
