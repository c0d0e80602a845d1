#pragma once

#include "platform/Dispatch.h"
#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// The shell command that restarts the system's icon service.
class TerminateIconProcessBashScript final : public BashScript
{
public:
    [[nodiscard]] bool requireAdminPrivileges() const override { return false; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    void setAllowBackgroundBuild(bool allow) { m_allowBackgroundBuild = allow; }
    [[nodiscard]] QString buildScript() const override;

private:
    bool m_allowBackgroundBuild = true;
};

/// Loads file-type icons off the main thread with a time limit of 0.6 seconds. An extension
/// whose icon did not arrive in time is answered with the generic icon from then on, and the
/// icon service is restarted 3 seconds after the last such time-out.
///
/// Requests come from the main thread; the callback may run on a worker or on the main thread,
/// and twice for one request when the work finishes after its time-out.
///
///     DocumentTypesIconsLoader::shared().loadIconForExt(u"pdf"_s, [](const QImage &icon, const QString &ext) { ... });
class DocumentTypesIconsLoader final : public std::enable_shared_from_this<DocumentTypesIconsLoader>
{
    struct Private { explicit Private() = default; };

public:
    using IconProvider = std::function<QImage(const QString &extension)>;
    using Completion = std::function<void(const QImage &icon, const QString &extension)>;
    /// Runs the restart of the icon service with the script's text.
    using ServiceRestarter = std::function<void(const std::shared_ptr<TerminateIconProcessBashScript> &script)>;

    static constexpr double IconTimeoutSeconds = 0.6;
    static constexpr qint64 RestartDelayMs = 3000;

    explicit DocumentTypesIconsLoader(Private);
    [[nodiscard]] static std::shared_ptr<DocumentTypesIconsLoader> make();

    [[nodiscard]] static std::shared_ptr<DocumentTypesIconsLoader> shared();
    static void setShared(std::shared_ptr<DocumentTypesIconsLoader> loader);
    /// The workspace icon of an empty file type, made once.
    [[nodiscard]] static QImage defaultFileIcon();

    void loadIconForExt(const QString &extension, Completion completion);
    /// Restarts the icon service now.
    void terminateIconService();

    [[nodiscard]] QSet<QString> extensionsWithBrokenIcons() const;
    /// Waits until every queued request has finished its work; false on time-out.
    [[nodiscard]] bool waitUntilIdle(int timeoutMs);

    /// Where icons come from (default: the workspace icon of the file type, whose null image
    /// stands for an icon without a bitmap).
    void setIconProvider(IconProvider provider);
    /// What a restart does with the script. By default nothing runs: this system's icons come
    /// from the workspace stand-in, which keeps no cache to clear, so no process is killed.
    void setServiceRestarter(ServiceRestarter restarter);
    /// The queue of the time-out checks and of the delayed restart (default: the main queue).
    void setCheckQueue(platform::DispatchQueue queue);

private:
    void scheduleRestart();

    platform::OperationQueue m_operationsQueue;
    mutable std::mutex m_syncLock; // orders reads by running requests against additions by time-outs
    QSet<QString> m_extensionsWithBrokenIcons;
    std::shared_ptr<TerminateIconProcessBashScript> m_lastScript;
    IconProvider m_iconProvider;
    ServiceRestarter m_restarter;
    platform::DispatchQueue m_checkQueue = platform::DispatchQueue::main();
    quint64 m_restartGeneration = 0; // read and written on the check queue only
};

} // namespace purgo
