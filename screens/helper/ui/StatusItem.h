#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace purgo::helper {

/// The helper's item in the desktop's status area: an image, a tool tip, the rectangle the
/// helper window opens under, a highlight while the window shows, and a signal for a press of
/// the left button (the only press that acts).
class StatusItem : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItem)

public:
    explicit StatusItem(QObject *parent = nullptr) : QObject(parent) {}

    /// The image before tinting (a template image is tinted when shown).
    [[nodiscard]] virtual QImage image() const = 0;
    virtual void setImage(const QImage &image) = 0;
    [[nodiscard]] virtual QString toolTip() const = 0;
    virtual void setToolTip(const QString &toolTip) = 0;
    /// Global coordinates, y down.
    [[nodiscard]] virtual QRect anchorRect() const = 0;
    [[nodiscard]] virtual bool isHighlighted() const = 0;
    virtual void setHighlighted(bool highlighted) = 0;

signals:
    void pressed();
};

/// The status image for a badge count: the plain icon below 1; else the badge icon followed, 2
/// points on, by the count (at most "99") in a monospaced-digit medium 14-point font, black, the
/// text 2 points above the bottom. Null when the badge icon is missing. Untinted.
[[nodiscard]] QImage composeStatusImage(qint64 badgeCount, const QImage &icon, const QImage &notificationIcon);
/// The text of the badge: the number up to 99, "99" from 100 on.
[[nodiscard]] QString badgeText(qint64 badgeCount);
/// A template image in a colour: every pixel takes `colour`, keeping its own opacity.
[[nodiscard]] QImage tintedTemplateImage(const QImage &image, const QColor &colour);

/// The item as a tray icon. It has no context menu; a trigger (the press) emits `pressed`, the
/// other activations do nothing. The anchor is the icon's geometry, or a 1 × 1 rectangle at the
/// pointer when the host gives none.
class TrayStatusItem final : public StatusItem
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayStatusItem)

public:
    explicit TrayStatusItem(QObject *parent = nullptr);
    ~TrayStatusItem() override;

    [[nodiscard]] QImage image() const override { return m_image; }
    void setImage(const QImage &image) override;
    [[nodiscard]] QString toolTip() const override;
    void setToolTip(const QString &toolTip) override;
    [[nodiscard]] QRect anchorRect() const override;
    [[nodiscard]] bool isHighlighted() const override { return m_highlighted; }
    void setHighlighted(bool highlighted) override { m_highlighted = highlighted; }

    void show();

private:
    QSystemTrayIcon *m_icon;
    QImage m_image;
    bool m_highlighted = false;
};

/// The small window that stands for the item where the desktop has no tray: frameless, on top of
/// other windows, taking no focus, at the top right of the primary screen's available area. A
/// left press emits `pressed` at once; it is drawn highlighted while the helper window shows.
class StatusWindowItem final : public StatusItem
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusWindowItem)

public:
    static constexpr int margin = 4;
    static constexpr int padding = 4;

    explicit StatusWindowItem(QObject *parent = nullptr);
    ~StatusWindowItem() override;

    [[nodiscard]] QImage image() const override { return m_image; }
    void setImage(const QImage &image) override;
    [[nodiscard]] QString toolTip() const override;
    void setToolTip(const QString &toolTip) override;
    [[nodiscard]] QRect anchorRect() const override;
    [[nodiscard]] bool isHighlighted() const override { return m_highlighted; }
    void setHighlighted(bool highlighted) override;

    /// Shows the window at its place.
    void show();
    [[nodiscard]] QWidget *window() const { return m_window; }

private:
    class ItemWindow;
    void place();

    QPointer<QWidget> m_window;
    QImage m_image;
    bool m_highlighted = false;
};

/// The status item of the program: the tray icon when the desktop has a tray, else the status
/// window; while the window stands in, the tray is looked for again every 10 s of the main
/// queue's clock, and the item moves there once one appears (autostart often runs before the
/// panel). Image, tool tip and highlight move with it.
class AdaptiveStatusItem final : public StatusItem
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveStatusItem)

public:
    static constexpr qint64 trayCheckIntervalMs = 10'000;
    /// Whether the desktop has a tray now (default: `QSystemTrayIcon::isSystemTrayAvailable`).
    using TrayTest = std::function<bool()>;
    /// Makes the tray item (default: a `TrayStatusItem`, shown).
    using TrayMaker = std::function<std::unique_ptr<StatusItem>()>;

    explicit AdaptiveStatusItem(TrayTest trayTest = {}, TrayMaker trayMaker = {}, QObject *parent = nullptr);
    ~AdaptiveStatusItem() override;

    [[nodiscard]] QImage image() const override { return m_current->image(); }
    void setImage(const QImage &image) override { m_current->setImage(image); }
    [[nodiscard]] QString toolTip() const override { return m_current->toolTip(); }
    void setToolTip(const QString &toolTip) override { m_current->setToolTip(toolTip); }
    [[nodiscard]] QRect anchorRect() const override { return m_current->anchorRect(); }
    [[nodiscard]] bool isHighlighted() const override { return m_current->isHighlighted(); }
    void setHighlighted(bool highlighted) override { m_current->setHighlighted(highlighted); }

    /// The item in use.
    [[nodiscard]] StatusItem *current() const { return m_current.get(); }
    [[nodiscard]] bool usesTray() const { return m_usesTray; }

private:
    void use(std::unique_ptr<StatusItem> item, bool tray);
    void scheduleTrayCheck();

    TrayTest m_trayTest;
    TrayMaker m_trayMaker;
    std::unique_ptr<StatusItem> m_current;
    bool m_usesTray = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace purgo::helper
