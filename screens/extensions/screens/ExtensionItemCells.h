#pragma once

#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/extensions/model/ExtGroupTypes.h"
#include "engine/extensions/model/ExtensionDependencyItem.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace purgo::extensions {
class GenericExtItem;
using GenericExtItemPtr = std::shared_ptr<GenericExtItem>;
} // namespace purgo::extensions

namespace purgo {

class Button;
class CheckboxWithAccentBackground;
class CustomDisclosureButton;
class MessagePopoverController;
class PGProgressIndicator;
class TQTextField;

/// The row of one extension item: check box (or the information button of an item that cannot
/// be removed), expand button, icon, name, shortened path, size (a spinner while it is counted,
/// re-checked every 0.25 s), "New" badge, and the reveal button under the pointer (a preference
/// pane's settings button always). It follows its item's changes on the main queue.
class AppDepExtensionsCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDepExtensionsCellView)

public:
    static inline const QString Identifier = QStringLiteral("DepExtCell");

    explicit AppDepExtensionsCellView(QWidget *parent = nullptr);
    ~AppDepExtensionsCellView() override;

    /// The name sorts have no section titles: the expand button moves in by 9 points.
    void configureWithGroupSort(extensions::ExtGroupSortType sort);
    std::function<void(AppDepExtensionsCellView &)> onExpandPressed;
    std::function<void(AppDepExtensionsCellView &, bool selected)> onCheckboxPressed;
    void setExtensionItem(const extensions::GenericExtItemPtr &item, bool expanded);
    [[nodiscard]] extensions::GenericExtItemPtr extItem() const { return m_item.lock(); }
    void updateState(bool expanded);
    /// The row became the selected one: the badge goes.
    void wasSelected();
    void newestBadgeClick();
    void infoButtonPressed();
    /// Type 0 (second button) and type 1 (first button).
    void firstUserActionButtonPressed();
    void secondUserActionButtonPressed();
    void updateSizeLabel();
    /// Follows the item's selection mark.
    void updateCheckbox();

    void setBackgroundStyle(BackgroundStyle style) override;
    void prepareForReuse() override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

    [[nodiscard]] CheckboxWithAccentBackground *checkBoxButton() const { return m_checkbox; }
    [[nodiscard]] Button *infoButton() const { return m_infoButton; }
    [[nodiscard]] Button *newestItemBadge() const { return m_badge; }
    [[nodiscard]] Button *userActionFirstButton() const { return m_firstButton; }
    [[nodiscard]] Button *userActionSecondButton() const { return m_secondButton; }
    [[nodiscard]] TQTextField *nameLabel() const { return m_name; }
    [[nodiscard]] TQTextField *sizeLabel() const { return m_size; }
    [[nodiscard]] TQTextField *pathLabel() const { return m_path; }
    [[nodiscard]] PGProgressIndicator *sizeCalculationProgressIndicator() const { return m_spinner; }
    [[nodiscard]] CustomDisclosureButton *expandButton() const { return m_expand; }
    [[nodiscard]] int updateSizeLabelIndex() const { return m_sizeIndex; }
    [[nodiscard]] double expandButtonLeading() const { return m_expandLeading; }
    [[nodiscard]] bool isPreferencePane() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Listener;
    void layoutContent();
    void revealItem();
    void manageItem();
    void updatePathColour();
    void setHoverButtonsVisible(bool hovered);

    std::weak_ptr<extensions::GenericExtItem> m_item;
    std::shared_ptr<Listener> m_listener;
    std::shared_ptr<MessagePopoverController> m_popover;
    int m_sizeIndex = 0;
    bool m_isSelected = false;
    double m_expandLeading = 0.0;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
    Button *m_infoButton = nullptr;
    CustomDisclosureButton *m_expand = nullptr;
    QLabel *m_icon = nullptr;
    TQTextField *m_name = nullptr;
    TQTextField *m_path = nullptr;
    TQTextField *m_size = nullptr;
    PGProgressIndicator *m_spinner = nullptr;
    Button *m_badge = nullptr;
    Button *m_firstButton = nullptr;
    Button *m_secondButton = nullptr;
};

/// The row of one file of an item: icon, name, shortened path and the reveal button.
class ExtItemDependencyCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtItemDependencyCellView)

public:
    static inline const QString Identifier = QStringLiteral("ExtItemDependencyCell");

    explicit ExtItemDependencyCellView(QWidget *parent = nullptr);
    void configure(const extensions::ExtensionDependencyItemPtr &item);
    std::function<void(ExtItemDependencyCellView &)> onRevealPressed;
    [[nodiscard]] const extensions::ExtensionDependencyItemPtr &item() const { return m_item; }
    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    extensions::ExtensionDependencyItemPtr m_item;
    bool m_isSelected = false;
    QLabel *m_icon = nullptr;
    TQTextField *m_text = nullptr;
    Button *m_reveal = nullptr;
};

/// The background of a section title row.
class ExtensionsSectionRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtensionsSectionRowView)

public:
    explicit ExtensionsSectionRowView(QWidget *parent = nullptr) : TableRowView(parent) { setGroupRowStyle(true); }
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The row of an item or of a file: its selected card and the separator under it.
class AppDepExtensionsRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDepExtensionsRowView)

public:
    explicit AppDepExtensionsRowView(bool dependencyRow, QWidget *parent = nullptr)
        : TableRowView(parent), m_dependencyRow(dependencyRow)
    {
    }
    bool shouldDisplaySeparator = true;
    bool isLastInSection = false;
    bool nextRowSelected = false;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    [[nodiscard]] bool isEmphasized() const;
    bool m_dependencyRow = false;
};

} // namespace purgo
