#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"

#include "toolkit/cocoa/ImageView.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <memory>

namespace purgo::platform {
class Bundle;
using BundlePtr = std::shared_ptr<Bundle>;
class KeyframeAnimation;
class Layer;
using LayerPtr = std::shared_ptr<Layer>;
} // namespace purgo::platform

namespace purgo {

/// Hears about drags of a `TQDraggableLogoView`.
class TQDraggableLogoViewListener
{
public:
    virtual ~TQDraggableLogoViewListener() = default;
    /// A drag of the icon has begun.
    virtual void logoDragDidBegin() = 0;
    /// A drag of the icon has ended and the program now has Full Disk Access.
    virtual void logoDragDidGrantAccess() = 0;
};

/// The data a logo drag offers: the bundle's location as a file URL ("text/uri-list"), written
/// only when the drop target asks for it.
class TQLogoDragMimeData final : public QMimeData
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQLogoDragMimeData)

public:
    explicit TQLogoDragMimeData(QUrl bundleUrl) : m_bundleUrl(std::move(bundleUrl)) {}

    [[nodiscard]] const QUrl &bundleUrl() const { return m_bundleUrl; }
    [[nodiscard]] QStringList formats() const override;
    [[nodiscard]] bool hasFormat(const QString &mimeType) const override;
    /// How many times the data was asked for.
    [[nodiscard]] int provideCount() const { return m_provided; }

protected:
    [[nodiscard]] QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QUrl m_bundleUrl;
    mutable int m_provided = 0;
};

/// A bundle's location as a file URL (a folder: it ends with a slash); empty without a bundle.
[[nodiscard]] QUrl logoBundleUrl(const platform::BundlePtr &bundle);
/// Runs a link-only drag of `data` from `view` (it takes `data`), the view's image as shown as the
/// dragged picture; the drop's action.
Qt::DropAction execLogoDrag(ImageView *view, QMimeData *data);

/// The application's icon that the user drags into the system's Full Disk Access list: it shows
/// the icon of `bundle`, an open hand over it, and a drag offers the bundle's file URL for
/// linking. The listener hears when a drag begins and when one ended with access granted (the
/// drag's end asks the same probe as the disk-access timer, wherever the drop landed).
class TQDraggableLogoView : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDraggableLogoView)

public:
    /// No listener; the main bundle; no image until `setBundle`.
    explicit TQDraggableLogoView(QWidget *parent = nullptr);
    ~TQDraggableLogoView() override;

    [[nodiscard]] std::shared_ptr<TQDraggableLogoViewListener> listener() const { return m_listener.lock(); }
    void setListener(std::weak_ptr<TQDraggableLogoViewListener> listener) { m_listener = std::move(listener); }

    [[nodiscard]] const platform::BundlePtr &bundle() const { return m_bundle; }
    /// Stores the bundle and shows its icon (`bundleIcon`), or the application's icon when it has
    /// none.
    void setBundle(platform::BundlePtr bundle);

    /// The probe asked when a drag ends; null: `defaultFullDiskAccessProbe()`.
    void setProbe(FullDiskAccessProbe probe);

    /// The image "CFBundleIconFile" names in the bundle's resources, when Qt can read it; else null.
    [[nodiscard]] static QImage bundleIcon(const platform::Bundle &bundle);
    /// The application's own icon (the window icon of the program); null when it has none.
    [[nodiscard]] static QImage applicationIcon();

    /// A press in an inactive window starts a drag at once.
    [[nodiscard]] bool acceptsFirstMouse() const { return true; }
    /// What a drag of the icon allows: linking.
    [[nodiscard]] Qt::DropActions sourceOperationMask() const { return Qt::LinkAction; }
    /// The bundle's location as a file URL (a folder: it ends with a slash).
    [[nodiscard]] QUrl bundleUrl() const;
    /// The data of a new drag (owned by the caller, or by the drag it is given to).
    [[nodiscard]] TQLogoDragMimeData *makeDragData() const;

    /// The drag session's hooks: a drag begins, and a drag ended (anywhere, also cancelled).
    void draggingSessionWillBegin(const QPoint &screenPoint);
    void draggingSessionEnded(const QPoint &screenPoint, Qt::DropAction operation);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    /// Runs the drag from a press: the icon at the view's size, the bundle's URL, link only.
    void beginDrag();

    std::weak_ptr<TQDraggableLogoViewListener> m_listener;
    platform::BundlePtr m_bundle;
    FullDiskAccessProbe m_probe;
};

/// The draggable icon with an endless bounce that draws the eye: four bounces falling off,
/// then a rest, every 1.2 seconds.
class TQJumpingDraggableLogoView : public TQDraggableLogoView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQJumpingDraggableLogoView)

public:
    /// The layer key and key path of the bounce.
    static inline const QString bounceKey = QStringLiteral("transform.translation.y");

    explicit TQJumpingDraggableLogoView(QWidget *parent = nullptr);

    [[nodiscard]] bool isAnimating() const { return m_isAnimating; }
    /// Only the flag: a running bounce keeps running (a host that hides the icon clears it so
    /// that its next start begins the bounce anew).
    void setIsAnimating(bool animating) { m_isAnimating = animating; }
    /// Starts the bounce for the rest of the view's life. On a view that already bounces the new
    /// animation takes the place of the old one under its key.
    void startJumping();

    /// The view's backing layer (made by `startJumping`), or null.
    [[nodiscard]] const platform::LayerPtr &layer() const { return m_layer; }
    /// The bounce's 172 heights in points: four falling parabolas, then 60 at rest.
    [[nodiscard]] static QList<double> bounceValues();
    /// The bounce: "transform.translation.y" through `bounceValues()`, evenly spaced over 1.2 s,
    /// repeated for ever.
    [[nodiscard]] static std::shared_ptr<platform::KeyframeAnimation> makeBounceAnimation();
    /// How far up the icon is drawn at media time `mediaTime`.
    [[nodiscard]] double bounceOffset(double mediaTime) const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_isAnimating = false;
    platform::LayerPtr m_layer;
    QTimer m_frameTimer;
};

} // namespace purgo
