#pragma once

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/PaddedButtonCells.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>

#include <memory>
#include <optional>

class QScrollArea;

namespace purgo {

class BorderedView;

/// A setting's control: the box shows the setting's value, a click writes the box's state to it,
/// and every later change of the setting (another window, the reset of all settings) shows in
/// the box. The box holds the setting while it lives.
///
///     bindCheckbox(*showBadge, HelperSettings::settings().allowShowNewUpdatesBadge);
void bindCheckbox(TQCheckboxButton &box, const PreferenceItem<bool>::Ptr &setting);

/// Shows the item at `path` in the file manager.
void revealPathInFinder(const QString &path);

/// The reveal button's image in a state (0 normal, 1 hovered, 2 pressed).
[[nodiscard]] QImage revealInFinderImage(int state);

/// Whether the running system counts as macOS 15 or later (the cells' paddings depend on it).
[[nodiscard]] bool preferencesSystemIs15OrLater();

/// The toolbar's tab cell: image 8 points lower, title 1 point lower.
class PreferencesTabCell : public ButtonCellWithPadding
{
public:
    void awakeFromNib() override;
};

/// The preferences' check box cell: the package's narrow cell with its own paddings.
class PreferencesCheckboxButtonCell : public TQPreferencesCheckboxButtonP8605Cell
{
public:
    void awakeFromNib() override { applyPaddings(preferencesSystemIs15OrLater()); }
    void applyPaddings(bool macOS15OrLater);
};

/// The preferences' radio button cell.
class PreferencesRadioButtonCellsWithPaddings : public TQButtonCellWithPaddingLocal
{
public:
    void awakeFromNib() override { applyPaddings(preferencesSystemIs15OrLater()); }
    void applyPaddings(bool macOS15OrLater);
};

/// The Helper tab's check box cell.
class HelperCheckboxCell : public PreferencesCheckboxButtonCell
{
public:
    void awakeFromNib() override { applyHelperPaddings(preferencesSystemIs15OrLater()); }
    void applyHelperPaddings(bool macOS15OrLater);
};

/// A preferences check box: the images "checkbox0" and "checkbox1" with a padded cell.
class PreferencesCheckbox : public TQCheckboxButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesCheckbox)

public:
    /// `cell` null: a `PreferencesCheckboxButtonCell`.
    explicit PreferencesCheckbox(QWidget *parent = nullptr, std::unique_ptr<ButtonCellWithPadding> cell = {});
    /// The title in the check-box title style (both states).
    void setStyledTitle(const QString &title, const std::shared_ptr<MarkupStyleBridge> &style);
    /// The base's size with room for the cell's title padding.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
};

/// A radio button whose title is styled and whose image follows its state ("radiobutton1" on,
/// "radiobutton0" off).
class TQPreferencesRadioButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesRadioButton)

public:
    explicit TQPreferencesRadioButton(QWidget *parent = nullptr);

    [[nodiscard]] const std::shared_ptr<MarkupStyleBridge> &textStyle() const { return m_style; }
    /// How often the attributed title was built (tests of the rebuild rules).
    [[nodiscard]] int titleBuilds() const { return m_titleBuilds; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void setState(int state) override;
    void setTitle(const QString &title) override;
    void setEnabled(bool enabled) override;

private:
    void rebuildTitle();

    std::shared_ptr<MarkupStyleBridge> m_style;
    int m_titleBuilds = 0;
};

/// The rounded, gradient-bordered background of a tab bar.
class PreferencesTabbarBackgroundView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesTabbarBackgroundView)

public:
    using View::View;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The settings' action button ("pref_button" images, the design's settings button style).
class SettingsActionButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsActionButton)

public:
    using HoverCustomButton::HoverCustomButton;
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    /// The state's image stretched over the button as its face, the title over it.
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] QSize sizeHint() const override;

private:
    ImagesSet m_faces;
};

/// A plain preferences button: baseline 2, colour 4F6BB3, indents 20.
class PreferencesButton : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesButton)

public:
    using CustomButton::CustomButton;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The plus button under the preferences' lists.
class PreferencesPlusCustomButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesPlusCustomButton)

public:
    using HoverCustomButton::HoverCustomButton;
    void awakeFromNib() override;
};

/// The minus button under the preferences' lists.
class PreferencesMinusCustomButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesMinusCustomButton)

public:
    using HoverCustomButton::HoverCustomButton;
    void awakeFromNib() override;
};

/// An entry cell of the preferences' lists: icon, shortened path, and a "Show in Finder" button
/// shown only under the pointer and only for a path that exists.
class PrefsTableCellView : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefsTableCellView)

public:
    explicit PrefsTableCellView(QWidget *parent = nullptr);

    QPointer<QWidget> imageView;
    QPointer<TQTextField> textField;
    QPointer<HoverCustomButton> openButton;

    [[nodiscard]] const std::optional<QString> &revealPath() const { return m_revealPath; }
    [[nodiscard]] QImage icon() const { return m_icon; }
    void configureWithWithName(const std::optional<QString> &name, const QImage &icon, const std::optional<QString> &revealPath);
    void openButtonPressed();

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;
    /// Keeps the normal style so the text keeps its colours in a selected row.
    void setBackgroundStyle(BackgroundStyle style) override;

private:
    std::optional<QString> m_revealPath;
    QImage m_icon;
};

/// A list row that draws its own selection and a one-point separator (0 none, 1 top, 2 bottom).
class PrefsTableRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefsTableRowView)

public:
    using TableRowView::TableRowView;

    [[nodiscard]] quint32 separator() const { return m_separator; }
    void setSeparator(quint32 separator);
    [[nodiscard]] bool isPreviousRowSelected() const { return m_previousSelected; }
    void setPreviousRowSelected(bool selected);
    [[nodiscard]] bool isNextRowSelected() const { return m_nextSelected; }
    void setNextRowSelected(bool selected);
    /// The separator's rectangle (top-down coordinates); none when no line is drawn.
    [[nodiscard]] std::optional<QRectF> separatorRect() const;

    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    quint32 m_separator = 0;
    bool m_previousSelected = false;
    bool m_nextSelected = false;
};

/// A section title cell of the skip list.
class PrefsTableGroupCellView : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefsTableGroupCellView)

public:
    explicit PrefsTableGroupCellView(QWidget *parent = nullptr);
    QPointer<TQTextField> titleField;
    void configureWithString(const QString &title);
};

/// A section row of the skip list: the common section drawing, no separator.
class PrefsTableGroupRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefsTableGroupRowView)

public:
    using TableRowView::TableRowView;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The parts of a list tab: a title, the framed list in a scroll area, the plus and minus buttons
/// and the hint beside them.
struct PreferencesListFrame
{
    TQTextField *title = nullptr;
    BorderedView *box = nullptr;
    QScrollArea *scroll = nullptr;
    PreferencesPlusCustomButton *plus = nullptr;
    PreferencesMinusCustomButton *minus = nullptr;
    TQTextField *hint = nullptr;
};
/// Lays a list tab out in `pane` around `table`: the title text in the title style, the hint text
/// (its `mono` parts in the monospaced font) in the hint style; the minus button starts disabled.
[[nodiscard]] PreferencesListFrame buildPreferencesListFrame(QWidget *pane, QWidget *table, const QString &titleText,
                                                             const QString &hintText);

/// The selected rows of a preferences list: a click selects its row, a click with Ctrl, Cmd or
/// Shift adds or drops it; rows the filter refuses are never selected. The table itself keeps only
/// one row, so the row views are drawn from this set.
class TableRowsSelection final
{
public:
    using RowFilter = std::function<bool(int row)>;

    explicit TableRowsSelection(RowFilter selectable) : m_selectable(std::move(selectable)) {}

    [[nodiscard]] const QSet<int> &rows() const { return m_rows; }
    void set(QSet<int> rows);
    void clear() { m_rows.clear(); }
    /// The table's selection moved to `row` (−1: none) with the keyboard's modifiers now.
    void tableSelected(int row);
    /// Gives the row views of `table` (the made ones) their selected and neighbour flags.
    void apply(TableView &table) const;

private:
    RowFilter m_selectable;
    QSet<int> m_rows;
};

} // namespace purgo
