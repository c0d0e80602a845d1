#pragma once

#include "screens/main-window-dnd/DropAppToUninstallHost.h"
#include "screens/main-window-dnd/DropAppViews.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <memory>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace purgo {

class DropAppToUninstallModel;

/// The overlay that draws nothing and accepts drops inside a rectangle given at creation.
class DropAppTransparentView final : public DropAppView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropAppTransparentView)

public:
    /// `dropRect` in the view's own coordinates.
    DropAppTransparentView(const QRect &frame, const QRectF &dropRect, QWidget *parent = nullptr);

    QRectF dropRect() const override { return m_dropRect; }
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QRectF m_dropRect;
};

/// Receives the drags over the applications screen: application bundles and their aliases from
/// the file manager ("text/uri-list") and rows of the applications list ("text/plain", the row's
/// `dndParametersString`: the domain identifier's unique identifier, then "|" and the bundle
/// path when there is one). It is no widget over the columns, so clicks, scrolls and hovering
/// reach them as before: it filters the drag events of the screen's view, shows the host's
/// overlay raised over `frame` while a drag is on, and hands a drop inside the overlay's drop
/// area to the shared drag-and-drop manager.
///
///     auto *receiver = new DropAppToUninstallView(splitView->geometry(), screenView, screen);
class DropAppToUninstallView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropAppToUninstallView)

public:
    /// Watches `view` (which it lets accept drops) and lives as long as it. `host` must outlive it.
    DropAppToUninstallView(const QRect &frame, QWidget *view, DropAppToUninstallHost *host);
    ~DropAppToUninstallView() override;

    [[nodiscard]] QRect frame() const { return m_frame; }
    /// The columns' area moved (the screen's layout changed).
    void setFrame(const QRect &frame) { m_frame = frame; }

    /// The overlay of the current drag; null between drags.
    [[nodiscard]] DropAppView *dragView() const { return m_dragView; }
    [[nodiscard]] DropAppToUninstallModel &model() const { return *m_model; }

    /// Shows the host's overlay (built on first need) for a list row or for files.
    void showDragViewForInnderDnd(bool isInnerDnD);
    /// Tells the overlay to go and removes it `animationDuration` seconds later.
    void disposeDragView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] Qt::DropAction draggingEntered(const QMimeData &data);
    [[nodiscard]] Qt::DropAction draggingUpdated(const QMimeData &data);
    void draggingExited();
    [[nodiscard]] bool performDragOperation(const QMimeData &data, const QPoint &position);

    QRect m_frame;
    QPointer<QWidget> m_view;
    DropAppToUninstallHost *m_host;
    std::unique_ptr<DropAppToUninstallModel> m_model;
    QPointer<DropAppView> m_dragView;
};

} // namespace purgo
