#pragma once

#include "screens/updates/screen/UpdaterListInterfaces.h"
#include "engine/updates-core/UpdaterItem.h"

#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace purgo {

/// The row of one found update: check box, icon, name, the installed version, an arrow, the
/// offered version, and a badge for iOS (type 5) and Homebrew (type 6) applications. The cell
/// listens to its item, so a selection made anywhere shows at once; a reused cell moves its
/// listening to the new item. Names and versions show as written (their markup characters
/// escaped).
///
/// Made from the form "UpdaterAppItemCell" (`registerNib`). Main thread only.
class UpdaterAppItemCell final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterAppItemCell)

public:
    static inline const QString NibName = QStringLiteral("UpdaterAppItemCell");
    static constexpr double RowHeight = 64.0;
    /// Registers the form with `NibRegistry` (once).
    static void registerNib();
    /// A new cell from the form.
    [[nodiscard]] static UpdaterAppItemCell *make(QWidget *parent = nullptr);

    explicit UpdaterAppItemCell(QWidget *parent = nullptr);
    ~UpdaterAppItemCell() override;

    [[nodiscard]] std::shared_ptr<UpdaterAppItemCellDelegate> delegate() const { return m_delegate.lock(); }
    /// Held weakly.
    void setDelegate(const std::weak_ptr<UpdaterAppItemCellDelegate> &delegate) { m_delegate = delegate; }

    [[nodiscard]] const UpdaterItemPtr &item() const { return m_item; }
    /// Moves the item listening from the previous item to `item`.
    void setItem(const UpdaterItemPtr &item);
    /// Shows `item`: icon, name, versions, accessibility labels, check box and badge.
    void configureWithItem(const UpdaterItemPtr &item);
    /// The check box's action: tells the delegate with the cell's item.
    void onCheckBoxButton();
    void checkBoxButtonPressed() { onCheckBoxButton(); }
    /// Enabled exactly when the item can be updated (alpha 1.0, else 0.8); on when selected.
    void refreshCheckbox();
    void updateCheckbox() { refreshCheckbox(); }

    [[nodiscard]] CheckboxWithAccentBackground *checkBoxBtn() const { return m_checkBoxBtn; }
    [[nodiscard]] SelfDrawImgView *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] TQTextField *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] TQTextField *versionLabel() const { return m_versionLabel; }
    [[nodiscard]] TQTextField *availableVersionLabel() const { return m_availableVersionLabel; }
    [[nodiscard]] ColoredView *badgeView() const { return m_badgeView; }
    [[nodiscard]] TQTextField *badgeLabel() const { return m_badgeLabel; }
    [[nodiscard]] ImageView *arrowImageView() const { return m_arrowImageView; }

    void awakeFromNib() override;
    void layoutView() override;

private:
    class ItemListener;
    static void fillForm(UpdaterAppItemCell &cell);
    void configureBadge(UpdaterItemType type);

    std::weak_ptr<UpdaterAppItemCellDelegate> m_delegate;
    QPointer<CheckboxWithAccentBackground> m_checkBoxBtn;
    QPointer<SelfDrawImgView> m_iconImgView;
    QPointer<TQTextField> m_nameLabel;
    QPointer<TQTextField> m_versionLabel;
    QPointer<TQTextField> m_availableVersionLabel;
    QPointer<ColoredView> m_badgeView;
    QPointer<TQTextField> m_badgeLabel;
    QPointer<ImageView> m_arrowImageView;
    /// The arrow between the versions, tinted for the appearance shown.
    void tintArrow();
    UpdaterItemPtr m_item;
    std::shared_ptr<ItemListener> m_itemListener;
};

class UpdaterSectionCellView;

/// The header row of a section: a three-state check box that selects or deselects the whole
/// section, the title and a disclosure triangle. It listens to its section and follows its
/// state and expansion.
///
/// Made from the form "UpdaterSectionCellView" (`registerNib`). Main thread only.
class UpdaterSectionCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterSectionCellView)

public:
    static inline const QString NibName = QStringLiteral("UpdaterSectionCellView");
    static constexpr double RowHeight = 36.0;
    static void registerNib();
    [[nodiscard]] static UpdaterSectionCellView *make(QWidget *parent = nullptr);

    explicit UpdaterSectionCellView(QWidget *parent = nullptr);
    ~UpdaterSectionCellView() override;

    [[nodiscard]] std::shared_ptr<UpdaterSectionCellViewListener> listener() const { return m_listener.lock(); }
    /// Held weakly.
    void setListener(const std::weak_ptr<UpdaterSectionCellViewListener> &listener) { m_listener = listener; }

    [[nodiscard]] const UpdatesSectionPtr &section() const { return m_section; }
    /// The cell becomes the section's listener.
    void setSection(const UpdatesSectionPtr &section);
    void configureWithSection(const UpdatesSectionPtr &section);
    /// The triangle: asks the listener to toggle the section (nothing without both).
    void onExpandCollapsePressed();
    /// The check box: the user changed the selection, then the section is selected, or
    /// deselected when it was on.
    void onCheckBoxPressed();
    /// The triangle shows the expansion, the check box the state.
    void refreshControls();

    [[nodiscard]] CheckboxWithAccentBackground *checkBoxBtn() const { return m_checkBoxBtn; }
    [[nodiscard]] CustomDisclosureButton *triangleBtn() const { return m_triangleBtn; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }

    void awakeFromNib() override;
    void layoutView() override;

private:
    class SectionListener;
    static void fillForm(UpdaterSectionCellView &cell);

    std::weak_ptr<UpdaterSectionCellViewListener> m_listener;
    QPointer<CheckboxWithAccentBackground> m_checkBoxBtn;
    QPointer<CustomDisclosureButton> m_triangleBtn;
    QPointer<TQTextField> m_titleLabel;
    UpdatesSectionPtr m_section;
    std::shared_ptr<SectionListener> m_sectionListener;
};

/// The row behind an update's cell: the startup-programs rows' card and selection.
class UpdaterItemRowView final : public StartupItemRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterItemRowView)

public:
    static inline const QString Identifier = QStringLiteral("UpdaterItemRowView");
    explicit UpdaterItemRowView(QWidget *parent = nullptr) : StartupItemRowView(parent) { setObjectName(Identifier); }
};

/// The picture of an update's application: its own image file when it can be read, else the
/// picture of its path.
[[nodiscard]] QImage updaterIconImage(const UpdaterItem &item);

/// `text` as written (markup escaped) in palette colour `colour`, text style `style`.
[[nodiscard]] AttributedString updaterStyledText(const QString &text, FigmaColor colour, FigmaTextStyle style,
                                                 TextAlignment alignment = TextAlignment::left,
                                                 LineBreakMode mode = LineBreakMode::byTruncatingTail);

} // namespace purgo
