#pragma once

#include "screens/details/TreeItemCellViewDisplayItem.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "foundation/utilities/ValueTracker.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>

namespace purgo {

class MessagePopoverController;

class AppDependencyGroup;
class AppDependencyItem;
using AppDependencyGroupPtr = std::shared_ptr<AppDependencyGroup>;
using AppDependencyItemPtr = std::shared_ptr<AppDependencyItem>;
class Button;
class CheckboxWithAccentBackground;
class CustomDisclosureButton;
class PGProgressIndicator;
class TQTextField;
class AppDependenceCellView;
class AppDependenceHeaderCellView;

/// A three-state check box with the application's pictures, or drawn ones where they are missing.
[[nodiscard]] CheckboxWithAccentBackground *makeRemainsCheckbox(QWidget *parent);
/// The picture of that check-box state (off 0, on 1, mixed −1) as `makeRemainsCheckbox` shows it.
[[nodiscard]] QImage remainsCheckboxImage(int state);
/// An expand button with the application's pictures, or drawn triangles where they are missing.
[[nodiscard]] CustomDisclosureButton *makeRemainsDisclosureButton(QWidget *parent);
/// A hidden 16-point hover button with the "show in Finder" arrow (a drawn one where missing).
[[nodiscard]] Button *makeRevealHoverButton(QWidget *parent);
/// Shows `image` at `side` points in the label (drawn at twice the pixels); none clears it.
void setCellIcon(QLabel *label, const QImage &image, int side);
/// The image of that name among the main bundle's, else one of `side` points drawn by `draw`.
[[nodiscard]] QImage namedImageOrDrawn(const QString &name, const std::function<void(QPainter &)> &draw, int side = 16);

/// The outline of the remains view and of the review list: no disclosure triangles (the cells
/// carry their own buttons), Left and Right Arrow close and open the selected row, and Return,
/// Enter, space, Tab, Left and Right Arrow otherwise go to the events delegate.
class CustomOutlineView : public EventHandleOutlineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomOutlineView)

public:
    explicit CustomOutlineView(QWidget *parent = nullptr);

    /// Opens or closes `item` after writing the state into its model (with the subtree when
    /// `children`); items without such a state only open or close.
    void setItemExpanded(const OutlineItem &item, bool expanded, bool children);
    /// The row holding `button` opens or closes; with Option held its whole subtree.
    void expandButtonPressed(QWidget *button, bool withSubtree);

    /// Writes an item's open state into the model; set by the data source.
    std::function<void(const OutlineItem &item, bool expanded, bool children)> writeExpansion;
};

/// What an item cell asks the remains view.
class AppDependenceCellViewDelegate
{
public:
    virtual ~AppDependenceCellViewDelegate() = default;
    /// True when the view handled the press (the model's notice then sets the check box).
    [[nodiscard]] virtual bool appdependenceCellViewPerformSelectToRemoveAction(AppDependenceCellView &cell) = 0;
    virtual void appdependenceCellViewDidChangeExpandButton(AppDependenceCellView &cell) = 0;
    virtual void openFolderButtonPressed(AppDependenceCellView &cell) = 0;
};

/// What a group header cell asks the remains view.
class AppDependenceHeaderCellViewDelegate
{
public:
    virtual ~AppDependenceHeaderCellViewDelegate() = default;
    [[nodiscard]] virtual bool headerCellViewPerformCheckBoxAction(AppDependenceHeaderCellView &cell) = 0;
    [[nodiscard]] virtual bool headerCellViewIsVisibleToUser(AppDependenceHeaderCellView &cell) = 0;
    virtual void headerCellViewDidChangeExpandButton(AppDependenceHeaderCellView &cell) = 0;
};

/// The row of one related item: check box, icon, name, version, the folder that holds it, its
/// size (a spinner while it is calculated), an expand button for folders and a hover button.
class AppDependenceCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenceCellView)

public:
    static inline const QString Identifier = QStringLiteral("MainCell");
    explicit AppDependenceCellView(QWidget *parent = nullptr);
    ~AppDependenceCellView() override;

    void display(const AppDependencyItemPtr &item, AppDependenceCellViewDelegate *delegate);
    void setSelectable(bool selectable);
    [[nodiscard]] bool selectable() const { return m_selectable; }
    void updateCheckbox();

    [[nodiscard]] AppDependencyItemPtr depItem() const { return m_depItem.lock(); }
    [[nodiscard]] std::int32_t depType() const { return m_depType; }
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const { return m_checkbox; }
    [[nodiscard]] CustomDisclosureButton *expandButton() const { return m_expandButton; }
    [[nodiscard]] Button *openButton() const { return m_openButton; }
    [[nodiscard]] TQTextField *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] TQTextField *sizeLabel() const { return m_sizeLabel; }
    [[nodiscard]] TQTextField *versionLabel() const { return m_versionLabel; }
    [[nodiscard]] QLabel *pathLabel() const { return m_pathLabel; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    /// The distance of the hover button from the trailing edge; only grows.
    [[nodiscard]] double openButtonTrailingToSuperView() const { return m_openButtonTrailing; }

    /// Shared by every item cell: the widest size label, the hover-button column.
    [[nodiscard]] static const std::shared_ptr<ValueTracker> &sizeLabelMaxWidthTracker();
    [[nodiscard]] static const std::shared_ptr<ValueTracker> &openButtonTrailingToCellTracker();

    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Links;
    void updateComponent(int component, const std::optional<QString> &text);
    void updateHoverButton();
    void layoutContent();
    void checkboxPressed();

    std::shared_ptr<Links> m_links;
    bool m_selectable = true;
    bool m_isCellSelected = false;
    std::int32_t m_depType = 0;
    AppDependenceCellViewDelegate *m_delegate = nullptr;
    std::weak_ptr<AppDependencyItem> m_depItem;
    QString m_version;
    QString m_size;
    double m_openButtonTrailing = 12;
    QLabel *m_iconView = nullptr;
    TQTextField *m_nameLabel = nullptr;
    TQTextField *m_sizeLabel = nullptr;
    TQTextField *m_versionLabel = nullptr;
    QLabel *m_pathLabel = nullptr;
    CustomDisclosureButton *m_expandButton = nullptr;
    Button *m_openButton = nullptr;
    PGProgressIndicator *m_progressIndicator = nullptr;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
};

/// The header row of one kind of files (or of the supported document types): three-state check
/// box, name, "n files and m folders", an expand button and a question button on hover.
class AppDependenceHeaderCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenceHeaderCellView)

public:
    static inline const QString Identifier = QStringLiteral("GroupCell");
    explicit AppDependenceHeaderCellView(QWidget *parent = nullptr);
    ~AppDependenceHeaderCellView() override;

    /// No group: the supported-document-types header (no check box).
    void display(const AppDependencyGroupPtr &group, AppDependenceHeaderCellViewDelegate *delegate);
    void setName(const std::optional<QString> &name, const std::optional<QString> &info);
    void setSelectable(bool selectable);
    void updateCheckbox();
    void updateToolTip();

    [[nodiscard]] AppDependencyGroupPtr depGroup() const { return m_group.lock(); }
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const { return m_checkbox; }
    [[nodiscard]] CustomDisclosureButton *expandButton() const { return m_expandButton; }
    [[nodiscard]] Button *questionButton() const { return m_questionButton; }
    [[nodiscard]] TQTextField *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] TQTextField *infoLabel() const { return m_infoLabel; }
    /// The explanation popover of the question button: made at its first press, dropped when the
    /// cell shows another group.
    [[nodiscard]] const std::shared_ptr<MessagePopoverController> &popoverController() const { return m_popover; }

    static inline const QString VisibilityNotification = QStringLiteral("AppDependenciesVC.isVisibleToUser");

    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Links;
    void layoutContent();
    void checkboxPressed();
    void questionButtonPressed();
    void dropPopover();

    std::shared_ptr<Links> m_links;
    std::shared_ptr<MessagePopoverController> m_popover;
    bool m_selectable = true;
    AppDependenceHeaderCellViewDelegate *m_delegate = nullptr;
    std::weak_ptr<AppDependencyGroup> m_group;
    double m_questionTrailing = 12;
    TQTextField *m_nameLabel = nullptr;
    TQTextField *m_infoLabel = nullptr;
    CustomDisclosureButton *m_expandButton = nullptr;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
    Button *m_questionButton = nullptr;
};

/// The row of one entry inside a folder item (also of the review list and the extension files):
/// icon with alias badge, title, version and the path line, and a reveal button on hover.
class TreeItemCellView : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreeItemCellView)

public:
    static inline const QString Identifier = QStringLiteral("AppDependenceTreeItemCellIdentifier");
    explicit TreeItemCellView(QWidget *parent = nullptr);

    void configureWithDisplayItem(const TreeItemCellViewDisplayItemPtr &item);
    /// The review panel's title style.
    void removeLisConfigureWithDisplayItem(const TreeItemCellViewDisplayItemPtr &item);

    [[nodiscard]] bool canDisplayRevealInFinderButton() const { return m_canReveal; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] Button *openButton() const { return m_openButton; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel *pathLabel() const { return m_pathLabel; }
    [[nodiscard]] QLabel *aliasIconView() const { return m_aliasIconView; }
    [[nodiscard]] QLabel *versionLabel() const { return m_versionLabel; }
    void revealInFinderButtonPressed();

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    /// Where the "open" button's right edge goes, in the cell's coordinates; the title and the
    /// path end left of the button. The base keeps the button 30 points inside the row's frame.
    [[nodiscard]] virtual int openButtonRight() const;
    /// Places the icon, the texts and the button again.
    void layoutContent();

private:
    void configure(const TreeItemCellViewDisplayItemPtr &item, bool reviewStyle);

    bool m_canReveal = false;
    std::optional<QString> m_path;
    QLabel *m_iconView = nullptr;
    QLabel *m_aliasIconView = nullptr;
    TQTextField *m_titleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_pathLabel = nullptr;
    Button *m_openButton = nullptr;
};

class AppItemSupportedFileType;

/// The row of one declared document type: its icon, "description (.ext, .ext)" and a search
/// button on hover (never for the any-file type "*"). The row keeps its text colours when selected.
class AppDependenceExtCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDependenceExtCellView)

public:
    static inline const QString Identifier = QStringLiteral("AppDependenceSupportedFilesCellIdentifier");
    explicit AppDependenceExtCellView(QWidget *parent = nullptr);

    void configWithSupporttedFileType(const std::shared_ptr<AppItemSupportedFileType> &type);
    void updateDisplaingTitleWith(const std::optional<QString> &title);

    [[nodiscard]] Button *questionButton() const { return m_questionButton; }
    [[nodiscard]] TQTextField *titleField() const { return m_titleField; }
    [[nodiscard]] QLabel *iconView() const { return m_iconView; }
    [[nodiscard]] const QStringList &extensions() const { return m_extensions; }
    [[nodiscard]] const QString &ext() const { return m_ext; }
    [[nodiscard]] const std::shared_ptr<AppItemSupportedFileType> &fileType() const { return m_type; }

    void setBackgroundStyle(BackgroundStyle style) override;
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

signals:
    void questionButtonPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Links;
    void updateQuestionButton();
    void layoutContent();
    void setIconImage(const QImage &image);

    std::shared_ptr<Links> m_links;
    std::shared_ptr<AppItemSupportedFileType> m_type;
    QStringList m_extensions;
    QString m_ext;
    double m_questionTrailing = 12;
    QLabel *m_iconView = nullptr;
    TQTextField *m_titleField = nullptr;
    Button *m_questionButton = nullptr;
};

/// The group row of the supported document types: the section box, filled by the selection.
class AppDependenceExtRowView final : public TableRowView
{
    Q_OBJECT
public:
    using TableRowView::TableRowView;
    void drawSectionWithFillColor(QPainter &painter, const std::optional<DynamicColor> &fill);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// A group row: the section box, filled by the selection.
class AppDependenceHeaderRowView final : public TableRowView
{
    Q_OBJECT
public:
    using TableRowView::TableRowView;
    qint64 rowIndex = 0;
    bool rowBeforeSelectedRow = false;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// An item row: the selection card and the separator below it.
class AppDependenceRowView final : public TableRowView
{
    Q_OBJECT
public:
    using TableRowView::TableRowView;
    qint64 rowIndex = 0;
    bool rowBeforeGroupRow = false;
    bool rowBeforeSelectedRow = false;
    /// The row's object: an item whose row is open draws no separator.
    AppDependencyItemPtr item;
    bool itemIsNoDependencyItem = false;
    [[nodiscard]] bool drawsSeparator() const;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// A folder-entry row: the separator only below the last entry of an opened item.
class TreeItemRowView final : public TableRowView
{
    Q_OBJECT
public:
    using TableRowView::TableRowView;
    bool rowBeforeGroupRow = false;
    bool rowBeforeSectionRow = false;
    bool rowBeforeSelectedRow = false;
    [[nodiscard]] bool drawsSeparator() const;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
