#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

namespace purgo::platform {

class PreviewPanel;

/// One file the panel previews.
class PreviewItem
{
public:
    virtual ~PreviewItem() = default;
    [[nodiscard]] virtual QUrl previewItemURL() const = 0;
    [[nodiscard]] virtual QString previewItemTitle() const = 0;
};
using PreviewItemPtr = std::shared_ptr<PreviewItem>;

/// What the panel previews: a count and the items by index.
class PreviewPanelDataSource
{
public:
    virtual ~PreviewPanelDataSource() = default;
    [[nodiscard]] virtual int numberOfPreviewItemsInPreviewPanel(const PreviewPanel &panel) const = 0;
    [[nodiscard]] virtual PreviewItemPtr previewItemAtIndex(const PreviewPanel &panel, int index) const = 0;
};

/// Offered every key press inside the panel first; true keeps it from the panel.
class PreviewPanelDelegate
{
public:
    virtual ~PreviewPanelDelegate() = default;
    [[nodiscard]] virtual bool previewPanelHandleEvent(PreviewPanel &panel, const QKeyEvent &event) = 0;
};

/// The preview panel: one tool window shared by the process. It shows the current item of its
/// data source: an image (read with QImageReader, at most 4096 pixels a side), the first
/// 256 KiB of a UTF-8 text, an application bundle's own icon with its name, kind and version, or
/// else the type icon with the name, kind and size.
///
/// Space and Escape close it (before the delegate sees them), as does its Close button; the
/// window that was active when it opened is active again. It opens centred over that window,
/// inside the screen's free area, so that it never covers a menu bar where no window manager
/// places it.
///
/// Who controls it is decided when it is created or shown: the control hook (the application
/// delegate's forwarding) is asked, and the controller sets itself as data source and delegate.
///
///     PreviewPanel::setControlHook([](PreviewPanel &p) { controller.beginPreviewPanelControl(p); });
///     PreviewPanel::sharedPreviewPanel()->makeKeyAndOrderFront();
class PreviewPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPanel)

public:
    static constexpr int MaxImageSide = 4096;
    static constexpr qint64 MaxTextBytes = 256 * 1024;

    /// The shared panel, created on first use.
    [[nodiscard]] static PreviewPanel *sharedPreviewPanel();
    [[nodiscard]] static bool sharedPreviewPanelExists();
    /// Called with the panel when it is created and before it is shown: the controller takes it.
    static void setControlHook(std::function<void(PreviewPanel &panel)> hook);

    void setDataSource(PreviewPanelDataSource *dataSource) { m_dataSource = dataSource; }
    [[nodiscard]] PreviewPanelDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(PreviewPanelDelegate *delegate) { m_delegate = delegate; }
    [[nodiscard]] PreviewPanelDelegate *delegate() const { return m_delegate; }

    /// Reads the items again and shows the current one.
    void reloadData();
    [[nodiscard]] int currentPreviewItemIndex() const { return m_index; }
    void makeKeyAndOrderFront();
    void orderOut();

    /// What is shown: "image", "text", "application", "icon" or "none".
    [[nodiscard]] const QString &shownKind() const { return m_kind; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize shownImageSize() const { return m_imageSize; }
    [[nodiscard]] QPushButton *closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PreviewPanel();
    void showItem(const PreviewItemPtr &item);
    void close();

    PreviewPanelDataSource *m_dataSource = nullptr;
    PreviewPanelDelegate *m_delegate = nullptr;
    int m_index = 0;
    QString m_kind = QStringLiteral("none");
    QSize m_imageSize;
    QLabel *m_title = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_details = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_close = nullptr;
    QPointer<QWidget> m_returnTo; // the window active when the panel opened
};

} // namespace purgo::platform
