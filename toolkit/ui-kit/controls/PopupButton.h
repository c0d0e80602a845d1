#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/View.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QMenu>

#include <optional>
#include <variant>

namespace purgo {

class NSHoveredView;

/// The application's drop-down chooser: a rounded box in its own colours showing the selected
/// entry's title at the left and an arrow (its hover picture while the pointer is over the box) at
/// the right; a press opens its menu below the box. The selected entry is ticked in the menu; a
/// pick selects it, then emits `action` (during which `clickedItemIndex` is the picked index, −1
/// at all other times). An index outside the entries shows an empty title and ticks none.
/// Subviews, hover tracking and the menu exist after `awakeFromNib`.
class TQPopupButton : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPopupButton)

public:
    /// One entry: an item with a title and optional identifier, or a separator line (which takes
    /// an index like any entry).
    struct Item
    {
        QString title;
        std::optional<QString> identifier;
    };
    struct Separator
    {
    };
    using ItemType = std::variant<Item, Separator>;

    explicit TQPopupButton(QWidget *parent = nullptr);
    ~TQPopupButton() override;

    [[nodiscard]] const QVariantMap &titleAttributes() const { return m_titleAttributes; }
    void setTitleAttributes(const QVariantMap &attributes) { m_titleAttributes = attributes; }
    [[nodiscard]] const DynamicColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const DynamicColor &colour);
    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour);

    [[nodiscard]] ImageView *imageView() const { return m_imageView; }
    /// The shown title.
    [[nodiscard]] AttributedString title() const;
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] int clickedItemIndex() const { return m_clickedItemIndex; }
    [[nodiscard]] int indexOfSelectedItem() const { return m_indexOfSelectedItem; }
    /// Selects the entry (updates the title and the ticks).
    void setIndexOfSelectedItem(int index);
    [[nodiscard]] QMenu *privateMenu() const { return m_privateMenu; }
    /// The menu once set up, else null.
    [[nodiscard]] QMenu *menu() const { return m_menuSet ? m_privateMenu : nullptr; }

    QAction *addItem(const ItemType &item);
    QAction *addItem(const QString &title) { return addItem(Item{title, std::nullopt}); }
    void removeAllItems();
    /// The entry at `index` of the menu; null without a menu or outside the entries.
    [[nodiscard]] QAction *item(int index) const;
    /// The action of every entry.
    void onMenuItemPressed(QAction *item);

    void awakeFromNib() override;
    void layoutView() override;
    void viewDidMoveToWindow() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    /// Where a press opens the menu: the control's lower-left corner, in global coordinates.
    [[nodiscard]] QPoint menuLocation() const;

signals:
    /// The control's action: an entry was picked.
    void action();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    /// A secondary click shows the same menu.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateTitle();
    void updateItemStates();

    QVariantMap m_titleAttributes;
    DynamicColor m_backgroundColor;
    double m_radius = 4.0;
    double m_borderWidth = 0.0;
    DynamicColor m_borderColor = QColor(Qt::transparent);
    ImageView *m_imageView;
    View *m_titleLabel;
    bool m_isHovered = false;
    int m_clickedItemIndex = -1;
    int m_indexOfSelectedItem = -1;
    QPointer<QMenu> m_privateMenu;
    bool m_menuSet = false;
    NSHoveredView *m_hoveredView = nullptr;
};

} // namespace purgo
