#pragma once

#include "toolkit/cocoa/LayerAnimations.h"
#include "platform/animation/Layer.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace purgo {
class LayerHostView;
}

namespace purgo::animations {

/// Gives the scanning animation the application icons it throws out of its folder.
class ScanningAnimationViewDelegate
{
public:
    virtual ~ScanningAnimationViewDelegate() = default;
    /// Up to `maxCount` icons (fewer or none are fine).
    [[nodiscard]] virtual QList<QIcon> scanningAnimationViewWithAppsIconsWithMaxCount(qint64 maxCount) = 0;
};

/// What the details pane shows while applications and their service files are scanned: an
/// open folder pops up, two circles pulse and ripple behind it, and five application icons fly
/// out of it, drop back in and come out again with new icons, without end. 588 × 592 points,
/// flipped; not a scene (no texts, colours or appliers).
///
/// The pane makes the view, sets its delegate and calls `setupLayers` once. Each call builds a
/// new picture in place of the last one; the circles and icons repeat through seven
/// `RepeatingAnimationsManager`s, and each icon asks the delegate for a new icon once per
/// cycle, after it has dropped back into the folder.
class ScanningAnimationView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanningAnimationView)

public:
    using ManagerPtr = std::shared_ptr<RepeatingAnimationsManager>;

    explicit ScanningAnimationView(QWidget *parent = nullptr);
    /// The picture leaves with its chains ended.
    ~ScanningAnimationView() override;

    /// Held weakly.
    [[nodiscard]] std::shared_ptr<ScanningAnimationViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ScanningAnimationViewDelegate> &delegate) { m_delegate = delegate; }

    /// Builds the picture on a new root layer (the last one leaves, its animations and managers
    /// end) and starts all its animations.
    void setupLayers();
    /// The folder's back and front halves with their animations, on the current root layer.
    void setupFolderLayers();
    void addFolderBackAnimations(double speed, const platform::LayerPtr &layer);
    void addFolderFrontAnimations(double speed, const platform::LayerPtr &layer);
    /// Up to `maxCount` icons of the delegate, each reduced to its 128 × 128-pixel pictures;
    /// none without a delegate.
    [[nodiscard]] QList<QIcon> appsIcons(qint64 maxCount);

    /// The managers of the current picture: the outer circle's, the inner circle's, icons 1 to 5.
    [[nodiscard]] const std::vector<ManagerPtr> &appIconsAnimationManagers() const
    {
        return m_appIconsAnimationManagers;
    }
    /// The root layer of the current picture; null before the first `setupLayers`.
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_root; }
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }

    [[nodiscard]] QSize sizeHint() const override { return {588, 592}; }
    [[nodiscard]] static bool isFlipped() { return true; }
    [[nodiscard]] static bool wantsDefaultClipping() { return false; }

    /// Design times are divided by this speed factor.
    static constexpr double Speed = 1.3;
    static constexpr double repeatingIntervalForAppIcons = 1.915734 / Speed;
    static constexpr double circlesZPosition = 0;
    static constexpr double folderBottomZPosition = 1;
    static constexpr double applicationsZPosition = 2;
    static constexpr double folderTopZPosition = 3;

    /// The images the view shows.
    [[nodiscard]] static const QStringList &imageNames();
    static const QString IconLayerName;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupCircles();
    void setupIcon(int number, const QIcon &icon);
    void endPicture();

    std::weak_ptr<ScanningAnimationViewDelegate> m_delegate;
    std::vector<ManagerPtr> m_appIconsAnimationManagers;
    platform::LayerPtr m_root;
    quint64 m_generation = 0;
    LayerHostView *m_host = nullptr; // Owned as a child widget.
};

} // namespace purgo::animations
