#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace purgo::monitor {

/// The leftovers window: frameless and translucent, above other windows while floating, with no
/// task-bar entry (the monitor is an agent). It may always become the active window.
class RichNotificationWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RichNotificationWindow)

public:
    explicit RichNotificationWindow(QWidget *parent = nullptr);

    [[nodiscard]] static bool canBecomeKeyWindow() { return true; }
    [[nodiscard]] static bool canBecomeMainWindow() { return true; }

    /// Floating: stays above normal windows.
    [[nodiscard]] bool isFloating() const { return m_floating; }
    void setFloating(bool floating);

signals:
    void didResize();
    /// Escape was typed while the window had the keyboard: the offer is answered as its Ignore.
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_floating = false;
};

/// The window's rounded background: a 1-point rim drawn as a gradient around the filled inside,
/// clipped to the corner radius.
class RichNotificationView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RichNotificationView)

public:
    explicit RichNotificationView(QWidget *parent = nullptr) : View(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// A button whose whole title is drawn in one colour, grey unless set otherwise; a new title
/// returns to grey.
class GrayTextButton final : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrayTextButton)

public:
    /// sRGB 4C4E54, opaque.
    [[nodiscard]] static QColor grayColor();

    explicit GrayTextButton(QWidget *parent = nullptr);

    /// Colours the current title over its whole length (and raises it by 2 points).
    void setColor(const QColor &colour);
    void setTitle(const QString &title) override;
    void awakeFromNib() override;
};

} // namespace purgo::monitor
