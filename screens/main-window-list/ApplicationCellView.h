#pragma once

#include "screens/main-window-list/AppsListCellInterfaces.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace purgo {

class ApplicationCellView;
class Button;
class CheckboxWithAccentBackground;
class CustomDisclosureButton;
class PGProgressIndicator;
class TQTextField;
class ValueTracker;

/// The row of one entry of the applications or remains list: check box, disclosure button of a
/// group, icon, name with the "New" badge, date of last use, the security warning, the group's
/// application count or the permissions count, and the size (a spinner while it is counted).
/// Host, delegate and item are held weakly.
class ApplicationCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationCellView)

public:
    static inline const QString Identifier = QStringLiteral("AppListMainCell");
    static inline const QString GroupItemIdentifier = QStringLiteral("AppListMainCell_GroupItem");
    /// The extra height of a group's last member.
    static constexpr double lastCellInGroupVerticalCorection = 12.0;

    explicit ApplicationCellView(bool groupItem, QWidget *parent = nullptr);
    ~ApplicationCellView() override;

    void setHost(ApplicationCellHost *host) { m_host = host; }
    void setDelegate(ApplicationCellViewDelegate *delegate) { m_delegate = delegate; }
    void displayAppsContainer(const AppsContainerPtr &item, bool isLeftOvers);
    [[nodiscard]] AppsContainerPtr appItem() const { return m_appItem.lock(); }

    [[nodiscard]] bool isCheckboxVisible() const { return m_isCheckboxVisible; }
    /// Animated, the icon and the texts slide over to their new place in 0.3 s while a shown
    /// check box fades in; otherwise everything moves at once.
    void setIsCheckboxVisible(bool visible, bool animated);
    /// How far the content still stands from its laid-out place during the slide (0 at rest).
    [[nodiscard]] double checkboxSlideOffset() const { return m_slideOffset; }
    /// The accessibility children, in reading and navigation order: the check box (when shown),
    /// the icon, the disclosure button (when shown), the name, the size and the date, and the
    /// extra info (only with the disclosure button).
    [[nodiscard]] QList<QWidget *> accessibilityChildren() const;
    /// The row became the selected one: the "New" badge goes for good.
    void wasSelected() { newImageClick(); }
    void onSelectedAppItemDidChanged();
    [[nodiscard]] QWidget *getSecurityPopoverOwnerView() const;
    [[nodiscard]] bool isUserSelectedCell() const;
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    /// Shows what the entry holds now (its size as soon as it is known), laid out again when
    /// that changed its place.
    void refreshShownValues();

    /// Made when first shown or asked for.
    [[nodiscard]] CheckboxWithAccentBackground *checkbox() const;
    [[nodiscard]] TQTextField *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] TQTextField *dateLabel() const { return m_dateLabel; }
    [[nodiscard]] TQTextField *sizeLabel() const { return m_sizeLabel; }
    [[nodiscard]] TQTextField *extraInfoLabel() const { return m_extraInfoLabel; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] Button *newestItemBadge() const { return m_badge; }
    /// None until the cell first shows a group.
    [[nodiscard]] CustomDisclosureButton *disclosureButton() const { return m_disclosure; }
    [[nodiscard]] QLabel *iconView() const { return m_iconView; }
    [[nodiscard]] QLabel *insecurityImageView() const { return m_insecurityView; }
    [[nodiscard]] const QString &cachedOnCheckboxImageName() const { return m_cachedOnCheckboxImageName; }
    /// Where the name column ends, from the right edge (only grows, shared through the tracker).
    [[nodiscard]] double nameLabelContainerTrailingToCell() const { return m_nameTrailing; }
    /// 0 or −6 (a group's last member).
    [[nodiscard]] double itemsYCenterOffset() const { return m_yCenter; }

    [[nodiscard]] static const std::shared_ptr<ValueTracker> &sizeLabelMaxWidthTracker();
    /// Remembers the item; a different one than before posts
    /// "OneClickUninstallAppItemChangedNotification".
    static void setOneClickUninstallAppItem(const AppsContainerPtr &item);
    [[nodiscard]] static QString OneClickUninstallAppItemChangedNotificationName();
    /// The red of the size of the row a one-click uninstall would remove.
    [[nodiscard]] static QColor selectedSizeColor();

    void setBackgroundStyle(BackgroundStyle style) override;
    /// Resets the check box from the model.
    void updateCheckbox();
    void newImageClick();
    void checkboxClicked();
    void hoverChanged(bool inside);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Links;
    void updateLabels();
    void updateSizeColor();
    void updateIcon(bool force);
    void updateExpandColapseButtonState();
    void makeDisclosureButton();
    CheckboxWithAccentBackground *makeCheckbox();
    void updateSecurityState();
    void layoutContent();
    void postAccessibilityLayoutChanged();
    void onMaxSizeWidth(double width);

    std::shared_ptr<Links> m_links;
    const bool m_groupItem;
    ApplicationCellHost *m_host = nullptr;
    ApplicationCellViewDelegate *m_delegate = nullptr;
    std::weak_ptr<AppsContainer> m_appItem;
    bool m_isSelected = false;
    bool m_isGroupContainer = false;
    bool m_isLeftOvers = false;
    bool m_isCheckboxVisible = true;
    bool m_insecure = false;
    bool m_checkboxEnabled = true;
    /// While `displayAppsContainer` sets the parts: laid out once when it is done.
    bool m_layoutDeferred = false;
    double m_nameTrailing = 120;
    double m_yCenter = 0;
    double m_slideOffset = 0;
    QPointer<QVariantAnimation> m_slide;
    QString m_cachedOnCheckboxImageName;
    CheckboxWithAccentBackground *m_checkbox = nullptr;
    CustomDisclosureButton *m_disclosure = nullptr;
    QLabel *m_iconView = nullptr;
    TQTextField *m_nameLabel = nullptr;
    TQTextField *m_dateLabel = nullptr;
    TQTextField *m_sizeLabel = nullptr;
    TQTextField *m_extraInfoLabel = nullptr;
    /// What a label's text was last made from, and the text made: the same value in the same
    /// style and appearance makes the same text, so a reload that shows the entry again
    /// leaves the label as it is.
    struct StyledLabelText
    {
        QString value;
        int colour = -1;
        int style = -1;
        TextAlignment alignment = TextAlignment::natural;
        int appearance = -1;
        bool interpolation = false;
        AttributedString made;
    };
    void setStyledText(TQTextField *label, StyledLabelText &last, const QString &value, int colour, int style, TextAlignment alignment);
    /// Makes `last` the styled text of the value in that colour, style and alignment (styled again only when one changed).
    static void restyle(StyledLabelText &last, const QString &value, int colour, int style, TextAlignment alignment);
    StyledLabelText m_nameText;
    StyledLabelText m_dateText;
    StyledLabelText m_sizeText;
    StyledLabelText m_extraText;
    /// The image the icon view's picture was made from, and whether as the remains icon.
    struct ShownIcon
    {
        qint64 key = 0;
        bool remains = false;
    };
    std::optional<ShownIcon> m_shownIcon;
    PGProgressIndicator *m_progressIndicator = nullptr;
    Button *m_badge = nullptr;
    QLabel *m_insecurityView = nullptr;
    QWidget *m_insecurityHover = nullptr;
};

/// The row behind an entry's cell: its rounded card, the group frame of a group and its
/// members, the selection and the separators inside a group.
class ApplicationRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationRowView)

public:
    static inline const QString Identifier = QStringLiteral("NotGroupRow");
    explicit ApplicationRowView(QWidget *parent = nullptr) : TableRowView(parent) {}

    [[nodiscard]] ApplicationCellView *cellView() const;
    /// 0 single, 1 top of a group frame, 2 middle, 3 bottom.
    [[nodiscard]] int backgroundType() const;
    [[nodiscard]] bool nextRowSelected() const { return m_nextRowSelected; }
    void setNextRowSelected(bool selected);
    /// Emphasised: the list has the keyboard focus.
    void setEmphasized(bool emphasized);
    [[nodiscard]] bool isEmphasized() const { return m_emphasized; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    /// What `drawRect` shows for a row of `bounds` in that state, drawn directly.
    static void drawBackground(QPainter &painter, const QRectF &bounds, CellBackgroundType type, bool selected, bool emphasized,
                               bool nextRowSelected);
    /// How often a row's background was copied from its kept picture.
    [[nodiscard]] static qint64 pictureCopies();

private:
    bool m_nextRowSelected = false;
    bool m_emphasized = true;
};

/// The row behind a section header.
class ApplicationGroupRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationGroupRowView)

public:
    static inline const QString Identifier = QStringLiteral("GroupRow");
    explicit ApplicationGroupRowView(QWidget *parent = nullptr) : TableRowView(parent) { setGroupRowStyle(true); }
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
