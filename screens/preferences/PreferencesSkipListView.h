#pragma once

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/HeightRestoreIdentifiable.h"
#include "toolkit/common-controls/windows/PreferencesViewProtocol.h"
#include "platform/NotificationCenter.h"
#include "screens/preferences/PreferencesControls.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <limits>
#include <memory>
#include <variant>

class QMimeData;
class QScrollArea;

namespace purgo {

class SkipLeftoverItem;
class SkipListItem;
class SkipListManager;
class UpdaterSkipItem;
namespace extensions {
class UserExtSkipItem;
}

/// One row of the skip list: a section title or an entry of one of the stores.
using SkipListRow = std::variant<QString, std::shared_ptr<const SkipListItem>, std::shared_ptr<const SkipLeftoverItem>,
                                 std::shared_ptr<extensions::UserExtSkipItem>, std::shared_ptr<const UpdaterSkipItem>>;

/// The Skip List tab: everything excluded from scanning in one table (folders, files and
/// applications of the general skip list, skipped remains, skipped extensions by group and the
/// applications left out of update checks). Adds go through an open panel or a drop of existing
/// files, removals through the minus button or the Delete key; each change goes to its own store
/// and the applications model shows again or hides what changed. GUI thread.
class PreferencesSkipListView : public NSViewWindowNotDraggableOldObjc,
                                public PreferencesViewProtocol,
                                public HeightRestoreIdentifiable,
                                public TableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesSkipListView)

public:
    static constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();

    explicit PreferencesSkipListView(QWidget *parent = nullptr);
    ~PreferencesSkipListView() override;

    QPointer<TableView> tableViewSkipList;
    QPointer<QScrollArea> m_scrollView;
    QPointer<PreferencesMinusCustomButton> m_removeButton;
    QPointer<PreferencesPlusCustomButton> addButton;
    QPointer<TQTextField> tableTitle;
    QPointer<TQTextField> instructionInTableFooterTextField;

    [[nodiscard]] const QList<SkipListRow> &rows() const { return m_arrSkipList; }
    [[nodiscard]] const QSet<int> &selectedRowIndexes() const { return m_selection.rows(); }
    /// Replaces the selection (rows outside the model or group rows are dropped).
    void selectRowIndexes(const QSet<int> &rows);

    void loadDefaultInformation() override;
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesSkipListView"); }

    void updateSettings();
    void updateRemoveButton();
    [[nodiscard]] qsizetype pathIndexInList(const QString &path, bool checkAsChild) const;
    void addPathesArrayToSkipList(const QStringList &paths);
    [[nodiscard]] static bool isAllowedPathForDrag(const QString &path);

    void onPreessAddButton();
    void onPressRemoveButton();

    // TableViewDelegate
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] bool isGroupRow(const TableView &table, int row) const override;
    [[nodiscard]] bool shouldSelectRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applySelection();
    [[nodiscard]] static QStringList droppedPaths(const QMimeData *data);

    QList<SkipListRow> m_arrSkipList;
    TableRowsSelection m_selection;
    std::shared_ptr<SkipListManager> m_skipListManager;
    platform::ObserverToken m_skipListObserver;
};

} // namespace purgo
