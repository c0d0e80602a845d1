#pragma once

#include "screens/details-rightpane/AppDependenciesContainerController.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class DependenciesEmptySelectionBGView;
class DnDHintViewController;
class TQTextField;
namespace animations {
class ScanningAnimationView;
}

/// Where the scanning placeholder finds applications and folders; empty members take the shared
/// objects (the applications list, the light applications-folder scanner, the Trash folder of
/// the paths generator, the workspace's file icons).
struct ScanningStateEnvironment
{
    std::function<std::int64_t()> potentialRandomAppsCount;
    std::function<AppsContainerPtr()> randomApp;
    std::function<void(std::function<void()> completion)> rescanApplicationsFolder;
    std::function<std::optional<QString>()> randomApplicationPath;
    std::function<QIcon(const QString &path)> iconForFile;
    std::function<QString()> trashDirectory;
};

/// What the right pane shows while applications are scanned: the icon animation, a line naming
/// what is scanned right now (it follows the leftover search's folder reports), a hint to wait,
/// and the drag-and-drop hint. Reports may come from any thread; only the newest description is
/// applied, by at most one pending main-queue block.
///
/// Made by name ("DependenciesScanningStateViewController") by the right-pane container; on
/// loading it registers as the shared separator's folder listener.
class DependenciesScanningStateViewController final : public ViewController, public ScanningStatePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DependenciesScanningStateViewController)

public:
    /// What is being scanned.
    enum ScanningObject : int { applications = 0, serviceFiles = 1, folder = 2 };
    /// The animation sets up at once only above this many usable applications.
    static constexpr std::int64_t minimumRandomApps = 9;

    explicit DependenciesScanningStateViewController(
        const QString &nibName = QStringLiteral("DependenciesScanningStateViewController"));
    ~DependenciesScanningStateViewController() override;

    /// The environment of placeholders made from now on (tests); empty members: the defaults.
    static void setDefaultEnvironment(ScanningStateEnvironment environment);

    void loadView() override;
    void viewDidLoad() override;

    /// Chooses the description and shows it on the main queue; any thread, but only while the
    /// placeholder lives (the separator reaches it through its listener, which may outlive it).
    void setCurrentScanningObject(int kind, const std::optional<QString> &path = std::nullopt);
    /// The Trash folder counts as applications, any other folder is named.
    void setCurrentScanningDirectory(const QString &path);
    void onScanningDirectoryChangedWithDirectoryName(const QString &path) { setCurrentScanningDirectory(path); }
    void onStartSearchingForDependencies() { setCurrentScanningObject(serviceFiles); }
    /// Renders `text` (markup) into the line, cut in the middle when too long.
    void setDescriptiveTitle(const QString &text);
    /// Up to `maxCount` application icons for the animation.
    [[nodiscard]] QList<QIcon> scanningAnimationViewWithAppsIconsWithMaxCount(qint64 maxCount);

    /// The description text of a kind (markup, paths escaped).
    [[nodiscard]] static QString descriptionFor(int kind, const std::optional<QString> &path);

    // ScanningStatePage
    QWidget *dndHintContainer() const override { return m_dndHintContainer; }

    QPointer<TQTextField> textLabel;
    QPointer<TQTextField> descriptionLabel;
    QPointer<animations::ScanningAnimationView> scanningAnimationContainer;
    QPointer<DependenciesEmptySelectionBGView> bgView;
    [[nodiscard]] DnDHintViewController *dndHintViewController() const { return m_dndHintViewController.get(); }
    /// The line's text as last given (before cutting).
    [[nodiscard]] const QString &descriptiveTitle() const { return m_descriptiveTitle; }
    /// Main-queue blocks that applied a description (benchmarks, tests).
    [[nodiscard]] int appliedDescriptions() const { return m_appliedDescriptions; }
    /// The animation's layers were set up.
    [[nodiscard]] bool animationStarted() const { return m_animationStarted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;
    void startAnimation();
    void relayout();
    void showTitle();

    ScanningStateEnvironment m_environment;
    std::shared_ptr<Listener> m_listener;
    std::shared_ptr<DnDHintViewController> m_dndHintViewController;
    QPointer<QWidget> m_dndHintContainer;
    QString m_descriptiveTitle;
    QRect m_lineRect;
    int m_appliedDescriptions = 0;
    bool m_animationStarted = false;
};

} // namespace purgo
