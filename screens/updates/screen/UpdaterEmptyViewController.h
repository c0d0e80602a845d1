#pragma once

#include "engine/updates-discovery/UpdatesManager.h"

#include "toolkit/animations/BaseEmptyTabAnimationView.h"
#include "toolkit/animations/EmptyViewCheckboxImages.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LottieAnimation.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace purgo::animations {
class ArrowGenerator;
using ArrowGeneratorPtr = std::shared_ptr<ArrowGenerator>;
class FlippedView;
} // namespace purgo::animations

namespace purgo {

class AnimationPlayerView;
class CheckboxWithAccentBackground;
class TQTextField;
class UpdaterViewVerticalSelectedArrowContainerManager;

/// Told by the illustration after it was rebuilt for another appearance.
class UpdaterEmptyViewDelegate
{
public:
    virtual ~UpdaterEmptyViewDelegate() = default;
    virtual void updaterEmptyViewDidChangeAppearance() = 0;
};

/// The check-marks illustration of the updates empty state: the Lottie document
/// "updater_empty_checkmarks" (its "_dark" twin in the dark appearance) of the main bundle,
/// centred 24 points below the middle. The first start in the process plays the introduction
/// (up to the marker "circles", else 0.35) and then loops the rest; once an introduction has
/// completed in a window, every later start goes straight to the loop. 588 × 592 points.
class UpdaterEmptyView final : public QWidget, public animations::BaseEmptyTabAnimationView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterEmptyView)

public:
    static inline const QString AnimationName = QStringLiteral("updater_empty_checkmarks");
    static constexpr double FallbackLoopStart = 0.35;
    static constexpr double VerticalOffset = 24.0;

    explicit UpdaterEmptyView(QWidget *parent = nullptr);
    ~UpdaterEmptyView() override;

    [[nodiscard]] std::shared_ptr<UpdaterEmptyViewDelegate> delegate() const { return m_delegate.lock(); }
    /// Held weakly.
    void setDelegate(const std::weak_ptr<UpdaterEmptyViewDelegate> &delegate) { m_delegate = delegate; }

    // BaseEmptyTabAnimationView: the speed is kept, the set-up does nothing.
    void setupScene(double) override {}
    [[nodiscard]] double speedK() const override { return m_speedK; }
    void setSpeedK(double speedK) override { m_speedK = speedK; }

    [[nodiscard]] const std::optional<bool> &isDarkValue() const { return m_isDarkValue; }
    [[nodiscard]] AnimationPlayerView *animationView() const;
    [[nodiscard]] bool startedAnimation() const { return m_startedAnimation; }

    /// Reads the appearance; another one than stored (or the first) rebuilds the player.
    void updateAppearance();
    /// Starts playback once per player.
    void startAnimation();
    /// Where the loop starts in `animation`: the marker "circles", else 0.35.
    [[nodiscard]] static double loopStart(const platform::LottieAnimation &animation);

    /// The process-wide mark that an introduction completed in a window.
    [[nodiscard]] static bool introductionPlayed();
    static void setIntroductionPlayedForTesting(bool played);

    [[nodiscard]] QSize sizeHint() const override { return QSize(588, 592); }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePlayer();

    std::weak_ptr<UpdaterEmptyViewDelegate> m_delegate;
    double m_speedK = 1.0;
    std::optional<bool> m_isDarkValue;
    QPointer<AnimationPlayerView> m_animationView;
    bool m_startedAnimation = false;
};

/// The middle of the updates empty-tab scene: the illustration and, by the state of the last
/// search for updates, the select-all block (check box, its title, a hint and an arrow that
/// points at the list, or at the Update button once everything is ticked) or a message (no
/// Internet connection, or everything is up to date).
///
/// Made from the form "UpdaterEmptyViewController"; the scene embeds it. Main thread only.
class UpdaterEmptyViewController final : public ViewController,
                                         public UpdatesManagerListener,
                                         public UpdaterEmptyViewDelegate,
                                         public animations::EmptyViewCheckboxImages,
                                         public std::enable_shared_from_this<UpdaterEmptyViewController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterEmptyViewController)

public:
    using ManagerSource = std::function<std::shared_ptr<UpdatesManager>()>;

    /// Made with its view loaded; the manager is the program's unless a test gives another.
    [[nodiscard]] static std::shared_ptr<UpdaterEmptyViewController> make(ManagerSource managerSource = {});

    explicit UpdaterEmptyViewController(const QString &nibName = QStringLiteral("UpdaterEmptyViewController"));
    ~UpdaterEmptyViewController() override;

    [[nodiscard]] const std::shared_ptr<UpdatesManager> &updatesManager() const { return m_updatesManager; }
    [[nodiscard]] UpdaterEmptyView *updaterEmptyView() const;

    /// Hides everything, then shows the block the scan state asks for.
    void refreshState();
    /// Reads the selection state; a new one redraws the arrow; the check box follows.
    void onSelectionUpdated();
    /// Replaces the arrow by the one the selection state asks for, and sets the hint.
    void redrawArrow();
    /// The check box: toggles the selection of all updates.
    void onCheckBoxPressed();
    /// The view has appeared in its host (the scene calls it too).
    void viewDidAppear();
    void viewDidDisappear();

    // UpdatesManagerListener
    void updatesManagerStateDidChange() override { refreshState(); }
    // UpdaterEmptyViewDelegate: the arrows take the new appearance.
    void updaterEmptyViewDidChangeAppearance() override;
    // EmptyViewCheckboxImages
    void setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage) override;

    [[nodiscard]] UpdatesManager::SelectionState selectionState() const { return m_selectionState; }
    [[nodiscard]] const platform::LayerPtr &arrow() const { return m_arrow; }
    [[nodiscard]] const animations::ArrowGeneratorPtr &arrowManagerVertical() const { return m_arrowManagerVertical; }
    [[nodiscard]] const animations::ArrowGeneratorPtr &arrowManagerHorizontal() const { return m_arrowManagerHorizontal; }
    [[nodiscard]] UpdaterViewVerticalSelectedArrowContainerManager *selectedArrowContainerManager();
    [[nodiscard]] CheckboxWithAccentBackground *checkBox() const;
    [[nodiscard]] TQTextField *checkBoxTitle() const;
    [[nodiscard]] TQTextField *checkboxDescriptionLabel() const;
    [[nodiscard]] QWidget *emptyStateInfoContainer() const;
    [[nodiscard]] TQTextField *emptyStateTitleLabel() const;
    [[nodiscard]] TQTextField *emptyStateDescriptionLabel() const;
    [[nodiscard]] animations::FlippedView *arrowContainer() const;
    /// How many arrows were made (tests).
    [[nodiscard]] int arrowsMade() const { return m_arrowsMade; }

    void loadView() override;
    void viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCheckboxImages();
    void layoutContent();
    void setHint(const QString &text);

    std::shared_ptr<UpdatesManager> m_updatesManager;
    animations::ArrowGeneratorPtr m_arrowManagerVertical;
    animations::ArrowGeneratorPtr m_arrowManagerHorizontal;
    platform::WatchedPointer<UpdaterEmptyView> m_emptyView;
    QPointer<CheckboxWithAccentBackground> m_checkBox;
    QPointer<TQTextField> m_checkBoxTitle;
    QPointer<TQTextField> m_checkboxDescriptionLabel;
    QPointer<QWidget> m_emptyStateInfoContainer;
    QPointer<TQTextField> m_emptyStateTitleLabel;
    QPointer<TQTextField> m_emptyStateDescriptionLabel;
    QPointer<animations::FlippedView> m_arrowContainer;
    std::unique_ptr<UpdaterViewVerticalSelectedArrowContainerManager> m_selectedArrowContainerManager;
    platform::LayerPtr m_arrow;
    UpdatesManager::SelectionState m_selectionState = UpdatesManager::SelectionState::emptyList;
    std::optional<QHash<int, QImage>> m_checkboxStatesImages;
    std::optional<QImage> m_checkboxState0WithAccent;
    platform::ObserverToken m_selectionObserver;
    int m_arrowsMade = 0;
};

} // namespace purgo
