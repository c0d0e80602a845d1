#pragma once

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/HoverCustomButton.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace purgo::extensions {
class StartupItemController;
using StartupItemControllerPtr = std::shared_ptr<StartupItemController>;
} // namespace purgo::extensions

namespace purgo {

class InformationTable;

/// The details' "Show Application" button: the design's startup-programs button style and its
/// three images ("startup_programs_open_app", "…_hovered", "…_clicked"), set when it is loaded.
class StartupItemsShowInApplicationSection final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemsShowInApplicationSection)

public:
    explicit StartupItemsShowInApplicationSection(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The right pane of the startup-programs screen: the screen header, the selected program's
/// large icon, name and kind, an "Information" table (parent application, creation date, size,
/// path; "-" when unknown) and "Show Application", which is hidden when no installed
/// application (or leftover) is found for the program. It listens to its one program and
/// refreshes on the main queue. Main thread only.
class StartupItemDetailsViewController final : public ViewController, public StartupDetailsPane
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemDetailsViewController)

public:
    /// Makes the pane's controller of an item; `StartupItemControllerImp::make` unless a test
    /// gives another.
    using ControllerMaker = std::function<extensions::StartupItemControllerPtr(const ExtItemPtr &)>;
    /// Finds the application (or leftover) a program belongs to: by bundle identifier of its
    /// application or path, then by its path, then by its application's path.
    using AppLookup = std::function<AppsContainerPtr(const extensions::StartupItemController &)>;

    [[nodiscard]] static std::shared_ptr<StartupItemDetailsViewController>
    make(std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate, ControllerMaker maker = {}, AppLookup lookup = {});

    explicit StartupItemDetailsViewController(const QString &nibName = QStringLiteral("StartupItemDetailsViewController"));
    ~StartupItemDetailsViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // StartupDetailsPane
    ViewControllerPtr viewController() override;
    ExtItemPtr item() const override { return m_item ? m_item->innerObject() : nullptr; }
    void setItem(const ExtItemPtr &item) override;
    void setBottomBar(std::weak_ptr<BottomBarRefreshProtocol> bottomBar) override { m_bottomBar = std::move(bottomBar); }

    /// Shows `controller` (none keeps the last contents); the pane listens to it alone.
    void setController(const extensions::StartupItemControllerPtr &controller);
    [[nodiscard]] const extensions::StartupItemControllerPtr &controller() const { return m_item; }
    void refresh();
    void onShowAppPressed();
    [[nodiscard]] const AppsContainerPtr &relatedApp() const { return m_relatedApp; }

    [[nodiscard]] StartupItemsShowInApplicationSection *showAppButton() const { return m_showAppButton; }
    /// The line under the box of icon, name and description.
    [[nodiscard]] QWidget *nativeHeaderSeparator() const { return m_nativeHeaderSeparator; }
    [[nodiscard]] TQTextField *itemTitleLabel() const { return m_itemTitleLabel; }
    [[nodiscard]] TQTextField *itemDescriptionLabel() const { return m_itemDescriptionLabel; }
    [[nodiscard]] const std::shared_ptr<InformationTable> &infoTableController() const { return m_infoTable; }

    /// The default lookup in the shared applications list.
    [[nodiscard]] static AppsContainerPtr findRelatedApp(const extensions::StartupItemController &item);
    /// "Today, 10:15", "Yesterday, 9:00" (in the words of the user's language) or the short
    /// date and time of the locale.
    [[nodiscard]] static QString formatCreationDate(const QDateTime &date, const QDateTime &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;
    void layoutContent();

    std::weak_ptr<StartupItemDetailsViewControllerDelegate> m_delegate;
    std::weak_ptr<BottomBarRefreshProtocol> m_bottomBar;
    ControllerMaker m_maker;
    AppLookup m_lookup;
    std::shared_ptr<Listener> m_listener;
    extensions::StartupItemControllerPtr m_item;
    AppsContainerPtr m_relatedApp;
    std::weak_ptr<StartupItemDetailsViewController> m_self;

    QPointer<QWidget> m_root;
    ViewControllerPtr m_header;
    QPointer<QWidget> m_nativeHeader;
    QPointer<QWidget> m_nativeHeaderSeparator;
    QPointer<QLabel> m_iconImageView;
    QPointer<TQTextField> m_itemTitleLabel;
    QPointer<TQTextField> m_itemDescriptionLabel;
    QPointer<TQTextField> m_informationLabel;
    QPointer<QWidget> m_infoTableView;
    QPointer<StartupItemsShowInApplicationSection> m_showAppButton;
    std::shared_ptr<InformationTable> m_infoTable;
};

} // namespace purgo
