#pragma once

#include "screens/history/HRRestorationInterfaces.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "engine/history/model/HRDateGroups.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationRows.h"
#include "toolkit/cocoa/OutlineView.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QtWidgets/QScrollArea>

/// The right pane of the history window: the sessions of the chosen day as an outline (a row per
/// session, its logged items below), under an overlay while the window scans or restores or has
/// nothing to show.
///
///     auto files = std::make_shared<HRRestorationViewController>();
///     files->setListener(windowController);
///     files->groupSelected(group); // shows the day's sessions, all expanded
namespace purgo {

class HRRestorationViewController;

/// The outline's data source and the cells' listener. The pane owns it; it refers back to the
/// pane weakly, so closing the window frees both.
class HRRestorationViewControllerDelegate final : public OutlineViewDataSource,
                                                  public HRRestorationFileCellViewListener,
                                                  public HRSessionCellViewListener,
                                                  public std::enable_shared_from_this<HRRestorationViewControllerDelegate>
{
public:
    static inline const QString fileCellIdentifier = QStringLiteral("fileCellIdentifier");
    static inline const QString sessionCellIdentifier = QStringLiteral("sessionCellIdentifier");
    static inline const QString badObject = QStringLiteral("badObject");

    /// Sets the pane's outline indentation to 8 points.
    explicit HRRestorationViewControllerDelegate(HRRestorationViewController *controller);
    ~HRRestorationViewControllerDelegate() override;

    [[nodiscard]] HRRestorationViewController *controller() const { return m_controller; }
    [[nodiscard]] const std::shared_ptr<HRLogsListProxy> &list() const { return m_list; }
    /// Reloads the outline (horizontal grid lines in a clear colour).
    void setList(std::shared_ptr<HRLogsListProxy> list);

    /// The outline items of the view models (identity is the address).
    [[nodiscard]] static OutlineItem itemOf(const HRRemovalLogSessionViewModelPtr &session);
    [[nodiscard]] static OutlineItem itemOf(const HRLogViewModelPtr &log);
    [[nodiscard]] HRRemovalLogSessionViewModelPtr sessionOf(const OutlineItem &item) const;
    [[nodiscard]] HRLogViewModelPtr logOf(const OutlineItem &item) const;
    /// The child returned where none can exist: the text "badObject".
    [[nodiscard]] static const OutlineItem &badObjectItem();

    // OutlineViewDataSource
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    [[nodiscard]] bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] bool shouldExpandItem(const OutlineItem &) const { return true; }
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    [[nodiscard]] double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;

    // HRRestorationFileCellViewListener
    void fileCellCheckboxPressed(HRRestorationFileCellView &cell) override;
    void fileCellShowInFinder(HRRestorationFileCellView &cell) override;
    void fileCellRestore(HRRestorationFileCellView &cell) override;
    // HRSessionCellViewListener
    void sessionCellCheckboxPressed(HRSessionCellView &cell) override;
    void cellViewExpandedStateChanged(HRSessionCellView &cell, bool expanded) override;

    /// Marks every file row after which no file row follows as the last of its section.
    void updateLastInSectionMarks();

private:
    void index();

    QPointer<HRRestorationViewController> m_controller;
    std::shared_ptr<HRLogsListProxy> m_list;
    QHash<const void *, HRRemovalLogSessionViewModelPtr> m_sessions;
    QHash<const void *, HRLogViewModelPtr> m_logs;
    QSet<const void *> m_lastLogs; // the last item of each session: the last row of its section
};
using HRRestorationViewControllerDelegatePtr = std::shared_ptr<HRRestorationViewControllerDelegate>;

class HRRestorationViewController final : public MoveResponderSupportViewController, public HRGroupSelectionListener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRRestorationViewController)

public:
    static inline const QString nibName = QStringLiteral("HRRestorationViewController");

    explicit HRRestorationViewController(QObject *parent = nullptr);
    ~HRRestorationViewController() override;

    [[nodiscard]] QWidget *progressView() const { return m_progressView; }
    [[nodiscard]] QWidget *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] HRStyledLabel *progressLabel() const { return m_progressLabel; }
    [[nodiscard]] RestorationOutlineView *outlineView() const { return m_outlineView; }
    [[nodiscard]] QScrollArea *scrollView() const { return m_scrollView; }
    [[nodiscard]] std::shared_ptr<HRRestorationViewControllerListener> listener() const { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRRestorationViewControllerListener> &listener) { m_listener = listener; }
    [[nodiscard]] const HRRestorationViewControllerDelegatePtr &delegate() const { return m_delegate; }

    void showList(const std::shared_ptr<HRLogsListProxy> &list);
    void attachActionPerformers(const QList<HRRemovalLogSessionViewModelPtr> &sessions);
    void showProgress(const QString &text, bool animated);
    void hideProgress();
    /// Whether the overlay covers the outline.
    [[nodiscard]] bool isShowingProgress() const;

    // HRGroupSelectionListener
    void groupSelected(const HRRemovalLogGroupViewModelPtr &group) override;
    void noGroupSelected() override;
    void restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group) override;
    void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override;

    /// Return or keypad Enter with a selected row ticks or unticks the selected rows together.
    bool keyDown(const QKeyEvent &event);
    /// Ticks or unticks the files of `rows` (sessions cover their own files) together.
    void toggleSelection(const QList<int> &rows);
    void makeFirstResponder() override;

    void loadView() override;
    void viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncExpansion();

    QPointer<QWidget> m_progressView;
    QPointer<QWidget> m_progressIndicator;
    QPointer<HRStyledLabel> m_progressLabel;
    platform::WatchedPointer<RestorationOutlineView> m_outlineView;
    QPointer<QScrollArea> m_scrollView;
    std::weak_ptr<HRRestorationViewControllerListener> m_listener;
    HRRestorationViewControllerDelegatePtr m_delegate;
};

} // namespace purgo
