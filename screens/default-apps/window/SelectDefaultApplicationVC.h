#pragma once

#include "screens/default-apps/window/OpenWithInterfaces.h"
#include "screens/main-window-controls/AppMenuGeneralFileMenuDelegate.h"
#include "screens/main-window-controls/HeaderView.h"
#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/default-apps/DefaultApplicationsContainer.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "screens/default-apps/window/SelectDefaultApplicationCells.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>

namespace purgo {
class StackViewBGWithRoundedCorners;
class ViewBGWithRoundedCorners;
} // namespace purgo

namespace purgo {
class SystemAlert;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;
} // namespace purgo

namespace purgo {

class StandardAlertBuilder;
class SelectDefaultApplicationVC;

/// How the chooser shows an application's bundle and its information window; the defaults use
/// the file manager, tests replace them.
struct ChooserFileActions
{
    std::function<void(const QUrl &url)> revealUrl;
    std::function<void(const QString &path)> showInfo;
};

/// The right pane of the Open With window: for one document type, the box with its default
/// application, the header of the list, the list of every application that can open the type
/// (the default first, marked with a check) and, when only one can, a sentence saying so. The
/// user makes another application the default by double-clicking its row, pressing Return or
/// keypad Enter, the context menu's "Set as Default" or the window's action button; the type
/// writes the change to the system, the pane refreshes and tells the user. A change the system
/// refuses leaves everything as it was and shows the error on the window instead.
///
/// The type is held weakly; the list built from it stays until the next type is set. Main thread
/// only.
///
///     auto chooser = std::make_shared<SelectDefaultApplicationVC>(u"SelectDefaultApplicationVC"_s);
///     chooser->setDelegate(window); chooser->setBottomBar(window);
///     chooser->setTypeItem(container);
class SelectDefaultApplicationVC final : public MoveResponderSupportViewController,
                                         public BottomBarStateConfigurator,
                                         public AppMenuGeneralFileMenuDelegate,
                                         public TableViewDelegate,
                                         public std::enable_shared_from_this<SelectDefaultApplicationVC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectDefaultApplicationVC)

public:
    explicit SelectDefaultApplicationVC(const QString &nibName = QStringLiteral("SelectDefaultApplicationVC"));
    ~SelectDefaultApplicationVC() override;

    /// The process-wide file actions (tests replace them).
    [[nodiscard]] static ChooserFileActions &fileActions();
    /// The bundle path of the application with the identifier: the first the system registry
    /// knows; empty for none.
    [[nodiscard]] static QString applicationPathForBundleID(const QString &bundleID);

    void loadView() override;
    void viewDidLoad() override;

    [[nodiscard]] SelectDefaultApplicationVCDelegate *delegate() const { return m_delegate.lock().get(); }
    void setDelegate(const std::weak_ptr<SelectDefaultApplicationVCDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] OpenWithBottomBarUpdate *bottomBar() const { return m_bottomBar.lock().get(); }
    void setBottomBar(const std::weak_ptr<OpenWithBottomBarUpdate> &bottomBar) { m_bottomBar = bottomBar; }

    [[nodiscard]] DefaultApplicationsContainerPtr typeItem() const { return m_typeItem.lock(); }
    /// Stores the type weakly, takes its applications in display order and refreshes.
    void setTypeItem(const DefaultApplicationsContainerPtr &type);
    [[nodiscard]] const QList<DefaultApplicationItemPtr> &applications() const { return m_applications; }

    void changeDefaultApplicationAtRow(int row);
    void changeDefaultApplicationForSelectedRow();
    void changeDefaultApplicationByDoubleClick();
    void updateContent();
    void showDefaultApplicationChangedAlert();

    // The context menu's actions on the clicked row.
    void showInApplicationsAction();
    void showInFinderAction();
    void getInfoMenuItemAction();
    /// Rebuilds the context menu for the table's clicked row (the menu's opening, and the tests').
    void menuWillOpen();

    // BottomBarStateConfigurator
    QString actionTitle() override;
    bool isActionEnabled() override;
    std::shared_ptr<ScanProgressItem> scanProgressItem() override { return nullptr; }
    bool selectedFilesInfoIsVisible() override { return false; }
    std::int64_t bottomBarBottomAnalyticsIdentifier() override { return 4; }
    std::optional<QString> warningText() override { return std::nullopt; }
    [[nodiscard]] static QSet<QString> possibleActionTitles();
    void performBottomBarAction();

    // AppMenuGeneralFileMenuDelegate
    bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    // TableViewDelegate
    int numberOfRows(const TableView &table) const override;
    QWidget *viewForCell(TableView &table, int column, int row) override;
    double heightOfRow(const TableView &, int) const override { return 48.0; }
    TableRowView *rowViewForRow(TableView &table, int row) override;

    // MoveResponderSupportViewController
    void makeFirstResponder() override;
    bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

    // The parts of the pane.
    [[nodiscard]] IgnoreEmptyAreaEventsTableView *tableView() const { return m_tableView; }
    [[nodiscard]] TQTextField *headerDescriptionLabel() const { return m_headerDescriptionLabel; }
    [[nodiscard]] ImageView *defApplicationImgView() const { return m_defApplicationImgView; }
    [[nodiscard]] ImageView *fileTypeImgView() const { return m_fileTypeImgView; }
    [[nodiscard]] ImageView *smallAppImgView() const { return m_smallAppImgView; }
    [[nodiscard]] openwith::ExpansionTextField *singleAppLabel() const { return m_singleAppLabel; }
    [[nodiscard]] TQTextField *nativeHeaderTitle() const { return m_nativeHeaderTitle; }
    [[nodiscard]] TQTextField *nativeHeaderFileFormats() const { return m_nativeHeaderFileFormats; }
    [[nodiscard]] TQTextField *nativeHeaderDescription() const { return m_nativeHeaderDescription; }
    [[nodiscard]] openwith::ExpansionTextField *headerLabel() const { return m_headerLabel; }
    [[nodiscard]] HeaderView *applicationsListHeader() const { return m_applicationsListHeader; }
    [[nodiscard]] QMenu *contextMenu() const { return m_contextMenu; }
    [[nodiscard]] const std::shared_ptr<StandardAlertBuilder> &alertBuilder() const { return m_alertBuilder; }
    /// The warning sheet of the last refused change while it shows.
    [[nodiscard]] const SystemAlertPtr &errorAlert() const { return m_errorAlert; }

    /// `extensions` joined with ", ", a line break after every twelfth separator.
    [[nodiscard]] static QString extensionsToolTip(const QStringList &extensions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    [[nodiscard]] bool isDefaultItem(const DefaultApplicationItemPtr &item) const;
    [[nodiscard]] DefaultApplicationItemPtr itemAt(int row) const;
    void revealInFinderForRow(int row);
    void getInfoForRow(int row);
    void showRefusedChange(const platform::Error &error);
    void updateRowNeighbours();
    void showContextMenu(const QPoint &position);
    void layoutContent();

    std::weak_ptr<SelectDefaultApplicationVCDelegate> m_delegate;
    std::weak_ptr<OpenWithBottomBarUpdate> m_bottomBar;
    std::weak_ptr<DefaultApplicationsContainer> m_typeItem;
    QList<DefaultApplicationItemPtr> m_applications;
    std::shared_ptr<StandardAlertBuilder> m_alertBuilder;
    SystemAlertPtr m_errorAlert;

    QPointer<QWidget> m_root;
    QPointer<TQTextField> m_headerDescriptionLabel;
    QPointer<ImageView> m_defApplicationImgView;
    QPointer<ImageView> m_fileTypeImgView;
    QPointer<ImageView> m_smallAppImgView;
    QPointer<openwith::ExpansionTextField> m_singleAppLabel;
    QPointer<TQTextField> m_nativeHeaderTitle;
    QPointer<TQTextField> m_nativeHeaderFileFormats;
    QPointer<ViewBGWithRoundedCorners> m_nativeHeaderFileFormatsBG;
    QPointer<TQTextField> m_nativeHeaderDescription;
    QPointer<StackViewBGWithRoundedCorners> m_nativeHeaderBG;
    QPointer<openwith::ExpansionTextField> m_headerLabel;
    QPointer<HeaderView> m_applicationsListHeader;
    QPointer<IgnoreEmptyAreaEventsTableView> m_tableView;
    QPointer<QWidget> m_scrollArea;
    QPointer<QMenu> m_contextMenu;
};

} // namespace purgo
