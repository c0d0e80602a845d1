/*
 * Gives the review list its sheet host and the cells for its update rows. The list asks for a
 * cell, then has it configured with an item and an error handler; a forwarder carries the press of
 * the error mark back to that handler. The forwarder's lifetime is tied to the cell through a
 * child object.
 */
#include "screens/details/RemainsOutlineCells.h"
#include "programs/purgo/wiring/ReviewWiring.h"

#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/extensions/UnremovedInfo.h"
#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"
#include "screens/updates/SelectedFilesApplicationUpdateCell.h"

#include <QtCore/QObject>

namespace purgo {

namespace {

/// Hands a press of an update cell's error mark to the review list. A child of the cell keeps
/// it alive (the cell holds its listener weakly); configuring the cell again replaces it.
class UpdateCellErrorForwarder final : public SelectedFilesApplicationUpdateCellListener
{
public:
    explicit UpdateCellErrorForwarder(std::function<void(QWidget *)> onErrorButton) : m_onErrorButton(std::move(onErrorButton)) {}

    void applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell) override
    {
        // Passes the button itself, so the handler receives the widget that was pressed. An empty
        // handler makes the press do nothing.
        if (cell && m_onErrorButton)
            m_onErrorButton(cell->resultBtn());
    }

private:
    std::function<void(QWidget *)> m_onErrorButton;
};

// Ties the forwarder to Qt's ownership: the cell is the parent, so destroying the cell deletes the
// holder and releases its forwarder. The fixed object name is how `configure` finds the holder
// again.
class ForwarderHolder final : public QObject
{
public:
    static inline const QString Name = QStringLiteral("reviewUpdateCellListener");

    ForwarderHolder(QObject *cell, std::shared_ptr<UpdateCellErrorForwarder> forwarder) : QObject(cell), forwarder(std::move(forwarder))
    {
        setObjectName(Name);
    }

    std::shared_ptr<UpdateCellErrorForwarder> forwarder;
};

} // namespace

void wireReview()
{
    SelectedFilesVC::Environment environment;
    environment.makeAlertSheetHost = [](QWidget *window) -> std::shared_ptr<AlertSheetHost> {
        return std::make_shared<WindowAlertSheetHost>(window);
    };
    SelectedFilesVC::setDefaultEnvironment(std::move(environment));

    auto &cells = ReviewUpdateRowCells::shared();
    cells.makeCell = [](QWidget *parent) -> TableCellView * {
        auto *cell = SelectedFilesApplicationUpdateCell::make(parent);
        if (cell)
            cell->setObjectName(ReviewUpdateRowCells::Identifier);
        return cell;
    };
    cells.configure = [](TableCellView *view, const std::shared_ptr<UpdateAppDisplayItem> &item,
                         std::function<void(QWidget *)> onErrorButton) {
        // A null view or a cell of another class is left untouched.
        auto *cell = qobject_cast<SelectedFilesApplicationUpdateCell *>(view);
        if (!cell)
            return;
        // A reused cell still carries the holder of its former row. Removing it first keeps one
        // holder per cell: after three configurations there is one, not three, and the handlers of
        // the earlier rows are released. On first use nothing is found, and deleting null is
        // harmless.
        delete cell->findChild<QObject *>(ForwarderHolder::Name, Qt::FindDirectChildrenOnly);
        auto forwarder = std::make_shared<UpdateCellErrorForwarder>(std::move(onErrorButton));
        // Not leaked: the cell owns the holder as its parent. Without the holder the forwarder
        // would expire at the end of this function, since the cell's own reference is weak.
        new ForwarderHolder(cell, forwarder);
        cell->setListener(forwarder);
        cell->configureWithItem(item);
    };
    cells.notUpdatedInfo = [](const std::shared_ptr<UpdateAppDisplayItem> &item, QWidget *window) -> OperationErrorInfoPtr {
        return NotUpdatedApplicationInfoBuilder::make(item, window)->build();
    };
}

} // namespace purgo
