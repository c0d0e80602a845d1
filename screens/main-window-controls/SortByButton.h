#pragma once

#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <optional>

namespace purgo {

class ImageView;
class TQTextField;

/// The small sort control under a list: a one-line title followed by a down arrow; a single
/// click pops the owner's menu up right under the button, its top-left corner at the button's
/// lower-left corner. The owner gives it its menu and its title; the button knows no sort
/// orders. It draws no background of its own.
///
///     auto *sort = new SortByButton(bar);
///     sort->awakeFromNib();
///     sort->setMenu(sortMenu);
///     sort->setAttributedTitle(title);
class SortByButton final : public NSViewWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SortByButton)

public:
    /// "Sort by Size": the title until the owner sets one.
    [[nodiscard]] static QString placeholderTitle();

    explicit SortByButton(QWidget *parent = nullptr);

    [[nodiscard]] ImageView *imageView() const { return m_imageView; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }

    [[nodiscard]] const std::optional<AttributedString> &attributedTitle() const { return m_attributedTitle; }
    /// Shows the title and makes its text the accessibility label; none keeps what was shown.
    void setAttributedTitle(const std::optional<AttributedString> &title);

    [[nodiscard]] QMenu *menu() const { return m_menu; }
    /// The button becomes the menu's delegate: closing it re-reads the pointer position.
    void setMenu(QMenu *menu);
    /// Pops the menu up under the button; nothing without a window or a menu.
    void showMenu();
    void menuDidClose();

    /// Loads the arrow and the title label and lays them out.
    void awakeFromNib() override;
    void layoutView() override;
    /// Wide enough for the whole title and the arrow, whatever size the button has now.
    [[nodiscard]] QSize sizeHint() const override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    /// The image area's size: the image's, 10 × 10 when it cannot be loaded.
    [[nodiscard]] QSizeF imageSize() const { return m_imageSize; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ImageView *m_imageView;
    TQTextField *m_titleLabel;
    std::optional<AttributedString> m_attributedTitle;
    QPointer<QMenu> m_menu;
    QMetaObject::Connection m_menuClosed;
    QSizeF m_imageSize{10, 10};
    int m_clickCount = 0;
};

} // namespace purgo
