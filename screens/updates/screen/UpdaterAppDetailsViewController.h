#pragma once


#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <memory>
#include <vector>

namespace purgo {

/// What the details pane's uninstall button does now.
enum class UpdaterUninstallAction {
    /// The applications list does not know the application: nothing can be done.
    none,
    /// The whole application with its service files.
    uninstall,
    /// The list holds several copies of the application: only this bundle.
    deleteSingleBinary,
};

/// The pane's uninstall link: the link colours in the third footnote style, the pointing hand.
class UpdaterUninstallBtn final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterUninstallBtn)

public:
    explicit UpdaterUninstallBtn(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    void awakeFromNib() override;
};

/// The screen's update-styled button (the "update_app" images, light text, dimmed while
/// disabled); it has no behaviour of its own.
class UpdaterUpdateBtn final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterUpdateBtn)

public:
    explicit UpdaterUpdateBtn(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    [[nodiscard]] CustomButtonStyleModifierPtr defaultStateModifier(State state) const override;
    void awakeFromNib() override;
};

/// The right pane of the updates screen: the focused update's icon and name, the installed and
/// offered versions, size, date, place, where the application came from, the release notes, and
/// a link that uninstalls the application (or deletes only this copy) through the applications
/// list. Setting no item leaves the content as it was (the main window shows the empty state
/// then). Vendors' release notes and names show as written: their markup is escaped.
///
///     auto pane = UpdaterAppDetailsViewController::make();
///     pane->setUninstallPerformer(appsBar);
///     pane->setItem(update);
///
/// Main thread only.
class UpdaterAppDetailsViewController final : public ViewController,
                                              public UpdaterDetailsPane,
                                              public std::enable_shared_from_this<UpdaterAppDetailsViewController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterAppDetailsViewController)

public:
    static inline const QString HeaderClassName = QStringLiteral("DefaultHeaderControllerWithContactUsAndNews");

    /// Made with its view loaded.
    [[nodiscard]] static std::shared_ptr<UpdaterAppDetailsViewController> make();

    explicit UpdaterAppDetailsViewController(const QString &nibName = QStringLiteral("UpdaterAppDetailsViewController"));
    ~UpdaterAppDetailsViewController() override;

    // UpdaterDetailsPane
    [[nodiscard]] ViewControllerPtr viewController() override { return shared_from_this(); }
    [[nodiscard]] UpdaterItemPtr item() const override { return m_item; }
    /// Every store refreshes, also of the same item; none changes nothing shown.
    void setItem(const UpdaterItemPtr &item) override;
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) override { m_bottomBar = std::move(bottomBar); }
    void setUninstallPerformer(std::weak_ptr<UpdaterAppUnistallPerformer> performer) override
    {
        m_uninstallPerformer = std::move(performer);
    }

    [[nodiscard]] UpdaterUninstallAction uninstallAction() const { return m_uninstallAction; }
    /// Recomputes the action from the applications list and configures the button.
    void validateUninstallButton();
    /// The button's action.
    void onUninstallBtnPressed();
    /// What the button may do for `item`, by the applications list.
    [[nodiscard]] static UpdaterUninstallAction uninstallActionFor(const UpdaterItemPtr &item);
    /// `date` in the medium style of `locale` ("Jan 5, 2024"), without a time.
    [[nodiscard]] static QString mediumDateText(const QDate &date, const QLocale &locale = QLocale());

    [[nodiscard]] QWidget *headerView() const;
    [[nodiscard]] TQTextField *appNameLabel() const { return m_appNameLabel; }
    [[nodiscard]] TQTextField *currentVersionNameLabel() const { return m_currentVersionNameLabel; }
    [[nodiscard]] TQTextField *latestVersionNameLabel() const { return m_latestVersionNameLabel; }
    [[nodiscard]] TQTextField *updateSizeNameLabel() const { return m_updateSizeNameLabel; }
    [[nodiscard]] TQTextField *pathNameLabel() const { return m_pathNameLabel; }
    [[nodiscard]] TQTextField *updateDateNameLabel() const { return m_updateDateNameLabel; }
    [[nodiscard]] TQTextField *currentVersionValueLabel() const { return m_currentVersionValueLabel; }
    [[nodiscard]] TQTextField *latestVersionValueLabel() const { return m_latestVersionValueLabel; }
    [[nodiscard]] TQTextField *updateSizeValueLabel() const { return m_updateSizeValueLabel; }
    [[nodiscard]] TQTextField *updateDateValueLabel() const { return m_updateDateValueLabel; }
    [[nodiscard]] TQTextField *pathValueLabel() const { return m_pathValueLabel; }
    [[nodiscard]] TQTextField *applicationSourceLabel() const { return m_applicationSourceLabel; }
    [[nodiscard]] TQTextField *whatsNewLabel() const { return m_whatsNewLabel; }
    [[nodiscard]] NSUnsmoothableTextView *descriptionTextView() const { return m_descriptionTextView; }
    [[nodiscard]] UpdaterUninstallBtn *uninstallBtn() const { return m_uninstallBtn; }
    [[nodiscard]] ImageView *imageView() const { return m_imageView; }
    [[nodiscard]] ColoredView *separatorView() const { return m_separatorView; }
    /// How many refreshes ran (tests).
    [[nodiscard]] int refreshCount() const { return m_refreshCount; }

    void loadView() override;
    void viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void configureButton();
    void layoutContent();

    std::weak_ptr<UpdaterAppUnistallPerformer> m_uninstallPerformer;
    std::weak_ptr<BottomBarRefreshProtocol> m_bottomBar;
    ViewControllerPtr m_headerController;
    QPointer<QWidget> m_root;
    QPointer<TQTextField> m_appNameLabel;
    QPointer<ColoredView> m_separatorView;
    QPointer<ColoredView> m_separatorView1;
    QPointer<TQTextField> m_currentVersionNameLabel;
    QPointer<TQTextField> m_latestVersionNameLabel;
    QPointer<TQTextField> m_updateSizeNameLabel;
    QPointer<TQTextField> m_pathNameLabel;
    QPointer<TQTextField> m_updateDateNameLabel;
    QPointer<TQTextField> m_currentVersionValueLabel;
    QPointer<TQTextField> m_latestVersionValueLabel;
    QPointer<TQTextField> m_updateSizeValueLabel;
    QPointer<TQTextField> m_updateDateValueLabel;
    QPointer<TQTextField> m_pathValueLabel;
    QPointer<TQTextField> m_applicationSourceLabel;
    QPointer<TQTextField> m_whatsNewLabel;
    QPointer<NSUnsmoothableTextView> m_descriptionTextView;
    QPointer<QScrollArea> m_notesScroll;
    QPointer<UpdaterUninstallBtn> m_uninstallBtn;
    QPointer<ImageView> m_imageView;
    UpdaterItemPtr m_item;
    UpdaterUninstallAction m_uninstallAction = UpdaterUninstallAction::none;
    std::vector<platform::ObserverToken> m_observers;
    int m_refreshCount = 0;
};

} // namespace purgo
