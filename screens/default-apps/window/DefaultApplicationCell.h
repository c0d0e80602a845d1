#pragma once

#include "screens/default-apps/window/OpenWithInterfaces.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/default-apps/DefaultApplicationsContainer.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo::openwith {
class ExpansionTextField;
} // namespace purgo::openwith

namespace purgo {

class DefaultApplicationCell;

/// One row of the document-type list: the extension text, the kind, the type's icon, the default
/// application's name, the number of applications that can open the type, and a button, shown
/// while the pointer is over the row, that shows all files of the type. The cell listens to its
/// type, so a new default shows at once; configured for another type, it listens to that one
/// only, and a cell that goes leaves its type's listeners.
///
/// Main thread only; the delegate is held weakly.
class DefaultApplicationCell final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultApplicationCell)

public:
    static inline const QString Identifier = QStringLiteral("DefaultApplicationCell");

    explicit DefaultApplicationCell(QWidget *parent = nullptr);
    ~DefaultApplicationCell() override;

    [[nodiscard]] DefaultApplicationCellDelegate *delegate() const { return m_delegate.lock().get(); }
    void setDelegate(const std::weak_ptr<DefaultApplicationCellDelegate> &delegate) { m_delegate = delegate; }

    [[nodiscard]] openwith::ExpansionTextField *extensionField() const { return m_extensionField; }
    [[nodiscard]] openwith::ExpansionTextField *descriptionField() const { return m_descriptionField; }
    [[nodiscard]] Button *showInFinderButton() const { return m_showInFinderButton; }
    [[nodiscard]] TQTextField *applicationsCountLabel() const { return m_applicationsCountLabel; }
    [[nodiscard]] TQTextField *selectedAppNameLabel() const { return m_selectedAppNameLabel; }
    [[nodiscard]] ImageView *iconImgView() const { return m_iconImgView; }

    [[nodiscard]] const DefaultApplicationsContainerPtr &container() const { return m_container; }
    /// Moves the cell's listener from the type it showed to `container`.
    void setContainer(const DefaultApplicationsContainerPtr &container);
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    /// The palette case of the count's colour now (276 selected, 274 otherwise).
    [[nodiscard]] int countColour() const { return m_isSelected ? 276 : 274; }

    void configureWithContainer(const DefaultApplicationsContainerPtr &container);
    void didPressOnShowInFinderButton();
    void refreshContent();
    void refreshCountLabel();
    void containerDidChangeDefaultApplication();
    void updateShowAllFilesButtonVisibility();

    void awakeFromNib() override;
    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Listener;
    void layoutContent();

    std::weak_ptr<DefaultApplicationCellDelegate> m_delegate;
    std::shared_ptr<Listener> m_listener;
    DefaultApplicationsContainerPtr m_container;
    bool m_isSelected = false;
    openwith::ExpansionTextField *m_extensionField;
    openwith::ExpansionTextField *m_descriptionField;
    Button *m_showInFinderButton;
    TQTextField *m_applicationsCountLabel;
    TQTextField *m_selectedAppNameLabel;
    ImageView *m_iconImgView;
};

} // namespace purgo
