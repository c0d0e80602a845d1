#pragma once

#include "screens/helper/blocks/HelperBlockListeners.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "engine/helper/model/HelperFeature.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAbstractScrollArea;
class QTableView;
class QVariantAnimation;

namespace purgo {
class Button;
class ColoredView;
class CustomButton;
class ImageView;
class PGProgressIndicator;
class TQTextField;
} // namespace purgo

namespace purgo::helper {

class HelperSectionActionButton;
class ScrolledRowsTracker;

/// One feature block of the helper window: a rounded panel with a header (the feature's icon and
/// title, a green badge of new items that hides every new mark when pressed, a one-line
/// description, an information line that gives way to a spinning indicator while the feature is
/// scanned, an optional section action button and the expand button) and, below a thin
/// separator, the list, at most six rows high. The rows come from its list configurator; every
/// decision about items is its listener's. A new block is scanning, disabled and collapsed.
///
/// Heights are the "constraint constants" of the description: `heightConstant` is the block's
/// height (animated over 0.2 s when asked), the header reaches down to `separatorTop`, the
/// separator is `separatorHeight` thick and the list starts at `scrollViewTop`.
class HelperDefaultBlockVC final : public ViewController,
                                   public ListConfiguratorChangesListener,
                                   public ScrolledRowsTrackerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperDefaultBlockVC)

public:
    static constexpr int maxVisibleRows = 6;
    static constexpr double listBottomInset = 7.0;
    static constexpr double separatorTopConstant = 58.0;
    static constexpr double scrollViewTopConstant = 59.0;
    static constexpr qint64 expandAnimationMs = 200;

    explicit HelperDefaultBlockVC(QObject *parent = nullptr);
    ~HelperDefaultBlockVC() override;

    void loadView() override;
    void viewDidLoad() override;

    void setListener(const std::weak_ptr<HelperDefaultBlockVCListener> &listener) { m_listener = listener; }
    /// Not owned; the presenter keeps it alive as long as this view.
    void setListConfigurator(ListConfigurator *configurator);
    [[nodiscard]] ListConfigurator *listConfigurator() const;

    [[nodiscard]] std::optional<HelperFeature> blockType() const { return m_blockType; }
    void setBlockType(HelperFeature feature);
    void updateScanningState(bool scanning);
    void setFeatureInfo(const QString &text, bool isEmpty);
    void showActionButton(const QString &title, std::function<void()> action);
    void setExpanded(bool expanded, bool animated);
    /// The block's height for the list collapsed or expanded.
    [[nodiscard]] double blockHeight(bool expanded) const;

    [[nodiscard]] bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool scanning) { m_isScanning = scanning; }
    [[nodiscard]] qint64 newCount() const { return m_newCount; }
    void setNewCount(qint64 count);
    void setLaunchAction(std::function<void()> action) { m_launchAction = std::move(action); }
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    [[nodiscard]] bool isDisabled() const { return m_isDisabled; }
    [[nodiscard]] ScrolledRowsTracker *tracker() const;

    // The constants of the layout.
    [[nodiscard]] double heightConstant() const { return m_heightConstant; }
    [[nodiscard]] double separatorHeight() const { return m_separatorHeight; }
    [[nodiscard]] double scrollViewTop() const { return scrollViewTopConstant; }
    [[nodiscard]] double separatorTop() const { return separatorTopConstant; }
    [[nodiscard]] bool actionButtonShown() const { return m_actionBtnLeadingConstraintActive; }
    [[nodiscard]] bool badgeShown() const { return m_titleToBadgeHorizontalConstraintActive; }

    // The views (tests, the presenters).
    [[nodiscard]] ColoredView *rootView() const;
    [[nodiscard]] QTableView *tableView() const;
    [[nodiscard]] TQTextField *titleLabel() const;
    [[nodiscard]] TQTextField *descriptionLabel() const;
    [[nodiscard]] TQTextField *featureInfoLabel() const;
    [[nodiscard]] PGProgressIndicator *progressIndicator() const;
    [[nodiscard]] HelperSectionActionButton *actionButton() const;
    [[nodiscard]] Button *expandCollapseBtn() const;
    [[nodiscard]] QString expandCollapseIconName() const { return m_arrowImageName; }
    [[nodiscard]] ColoredView *separator() const;
    [[nodiscard]] TQTextField *badgeLabel() const;

    // Actions of the view.
    void onExpandCollapseBtnPressed();
    void onHideAllNewLabelsPressed();
    void onLaunchButtonPressed();
    void actionBtnPressed();
    void didBecomeActive();
    void onScreenChanged();

    // ListConfiguratorChangesListener, ScrolledRowsTrackerDelegate
    void listSizeDidChange() override;
    void rowsDidScrollOut(const std::set<int> &rows) override;

    /// The separator's thickness on the block's screen: 0.5 on a screen of scale above 1 or
    /// without a screen, else 1.0.
    [[nodiscard]] static double separatorThickness(std::optional<double> devicePixelRatio);
    void updateSeparatorThickness();

    /// The view was shown or is about to hide (the root view tells).
    void viewDidAppear();
    void viewWillDisappear();

private:
    void buildView();
    void layoutHeader();
    void updateTitle();
    void updateBadge();
    void applyHeight(double height, bool animated);
    void adjustColumnWidths();

    std::weak_ptr<HelperDefaultBlockVCListener> m_listener;
    ListConfigurator *m_listConfigurator = nullptr;
    EmptyListConfigurator m_emptyConfigurator;
    std::optional<HelperFeature> m_blockType;
    bool m_isDisabled = false;
    bool m_isScanning = false;
    qint64 m_newCount = 0;
    bool m_subscribedOnScreenChanges = false;
    std::function<void()> m_actionBtnBlock;
    std::function<void()> m_launchAction;
    bool m_isExpanded = true;
    std::unique_ptr<ScrolledRowsTracker> m_tracker;
    bool m_actionBtnLeadingConstraintActive = false;
    bool m_titleToBadgeHorizontalConstraintActive = false;
    double m_heightConstant = 0.0;
    double m_separatorHeight = 1.0;
    int m_descriptionWidth = 0;
    QString m_arrowImageName;
    QString m_featureInfoText;
    bool m_featureInfoEmpty = true;
    platform::ObserverToken m_activeObserver;

    QPointer<ColoredView> m_root;
    QPointer<QTableView> m_tableView;
    QPointer<TQTextField> m_titleLabel;
    QPointer<TQTextField> m_descriptionLabel;
    QPointer<TQTextField> m_featureInfoLabel;
    QPointer<PGProgressIndicator> m_progressIndicator;
    QPointer<HelperSectionActionButton> m_actionButton;
    QPointer<ImageView> m_iconImgView;
    QPointer<Button> m_expandCollapseBtn;
    QPointer<ImageView> m_expandCollapseIcon;
    QPointer<ColoredView> m_separator;
    QPointer<CustomButton> m_hideNewLabelBtn;
    QPointer<ColoredView> m_badgeContainer;
    QPointer<TQTextField> m_badgeLabel;
    QPointer<CustomButton> m_launchButton;
    QPointer<QVariantAnimation> m_heightAnimation;
};

} // namespace purgo::helper
