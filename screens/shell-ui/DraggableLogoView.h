#pragma once

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"


#include "platform/Bundle.h"

#include <QtCore/QSizeF>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// The program's icon that the user drags into a privacy list of the system settings (full disk
/// access, automation): it shows the icon of `bundle` and a drag offers the bundle's file URL,
/// for linking only. The grant-access windows place one at the icon size they choose.
///
/// Layer-backed on request: an animation under "transform.translation.y" on its layer lifts the
/// drawn icon by the presented value. GUI thread.
///
///     auto *logo = new DraggableLogoView(QSizeF(146, 146));
///     logo->setBundle(platform::Bundle::mainBundle());
class DraggableLogoView final : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DraggableLogoView)

public:
    /// As loaded from a form: the main bundle, no icon size, no image until `setBundle`.
    explicit DraggableLogoView(QWidget *parent = nullptr);
    /// The plain view, then `iconSize` set to `iconSize`.
    explicit DraggableLogoView(const QSizeF &iconSize, QWidget *parent = nullptr);
    ~DraggableLogoView() override;

    [[nodiscard]] const std::optional<QSizeF> &iconSize() const { return m_iconSize; }
    /// Takes effect at the next `setBundle`.
    void setIconSize(std::optional<QSizeF> size) { m_iconSize = size; }

    [[nodiscard]] const platform::BundlePtr &bundle() const { return m_bundle; }
    /// Stores the bundle and shows its icon ("CFBundleIconFile"), or the running program's icon
    /// when it has none, at `iconSize` when that is set.
    void setBundle(platform::BundlePtr bundle);

    /// What a drag offers to any destination: linking only, never a copy or a move.
    [[nodiscard]] Qt::DropActions sourceOperationMask() const { return Qt::LinkAction; }
    /// The data of a new drag: the bundle's file URL, written when the destination asks for it
    /// (owned by the caller, or by the drag it is given to).
    [[nodiscard]] TQLogoDragMimeData *makeDragData() const;
    /// The bundle's location as a file URL (a folder: it ends with a slash).
    [[nodiscard]] QUrl bundleUrl() const;

    /// The backing layer, made on the first request; animations on it move the drawn icon.
    [[nodiscard]] bool wantsLayer() const { return m_layer != nullptr; }
    void setWantsLayer(bool wants);
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    /// How far up the icon is drawn at media time `mediaTime` (0 without a layer).
    [[nodiscard]] double translationY(double mediaTime) const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void beginDrag();

    std::optional<QSizeF> m_iconSize;
    platform::BundlePtr m_bundle;
    platform::LayerPtr m_layer;
    QTimer m_frameTimer;
};

} // namespace purgo
