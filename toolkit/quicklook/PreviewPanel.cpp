/*
 * Keeps one tool window per process that shows a file as an application, picture, text or plain
 * type icon. A call to makeKeyAndOrderFront() asks the control hook who supplies the items,
 * reloads the current one through showItem(), and only then shows and places the window.
 * showItem() tries the kinds from most to least specific, and a kind that cannot be read falls
 * through to the next. The kind it settles on is kept in m_kind, which shownText() relies on.
 * Closing hides the panel rather than destroying it, so its controller and index survive until the
 * next opening.
 */
#include "toolkit/quicklook/PreviewPanel.h"

#include "foundation/utilities/WorkspaceIcons.h"
#include "platform/Bundle.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMimeDatabase>
#include <QtCore/QStringDecoder>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QLabel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace purgo::platform {

namespace {

// The QPointer turns null when the panel is destroyed, so the next sharedPreviewPanel() builds a
// new one instead of returning a dangling pointer.
QPointer<PreviewPanel> &sharedPanel()
{
    static QPointer<PreviewPanel> panel;
    return panel;
}

std::function<void(PreviewPanel &)> &controlHook()
{
    static std::function<void(PreviewPanel &)> hook;
    return hook;
}

/// "Version 2.1 (2104)": the short version, with the build number where it says more.
QString versionLine(const platform::Bundle &bundle)
{
    const QString shortVersion = bundle.shortVersionString().trimmed();
    const QString build = bundle.bundleVersion().trimmed();
    if (shortVersion.isEmpty() && build.isEmpty())
        return {};
    // One number is enough when the other is missing or equal: an empty short version with build
    // 2104 gives "Version 2104", and 2.1 with build 2.1 gives "Version 2.1".
    if (shortVersion.isEmpty() || build.isEmpty() || build == shortVersion)
        return QStringLiteral("Version %1").arg(shortVersion.isEmpty() ? build : shortVersion);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the short
    // version is not taken for a placeholder.
    return QStringLiteral("Version %1 (%2)").arg(shortVersion, build);
}

} // namespace

PreviewPanel *PreviewPanel::sharedPreviewPanel()
{
    if (!sharedPanel()) {
        // The pointer is stored before the hook runs, so a hook that calls sharedPreviewPanel()
        // itself gets this panel and does not create a second one.
        sharedPanel() = new PreviewPanel;
        if (controlHook())
            controlHook()(*sharedPanel());
    }
    return sharedPanel();
}

bool PreviewPanel::sharedPreviewPanelExists()
{
    return !sharedPanel().isNull();
}

void PreviewPanel::setControlHook(std::function<void(PreviewPanel &)> hook)
{
    controlHook() = std::move(hook);
}

PreviewPanel::PreviewPanel() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("PreviewPanel"));
    // The hidden or shown panel does not count when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    // Without a window manager the panel has no title bar: its own bar holds the title and Close.
    auto *bar = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("PreviewPanelClose"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    // An empty space as wide as the Close button balances it on the left, which keeps the title
    // centred in the whole bar.
    bar->addSpacing(m_close->sizeHint().width());
    bar->addWidget(m_title, 1);
    bar->addWidget(m_close);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_details = new QLabel(this);
    m_details->setAlignment(Qt::AlignCenter);
    // Room for the three lines showItem() writes at most, so the picture area keeps its height
    // when fewer are shown.
    m_details->setMinimumHeight(m_details->fontMetrics().lineSpacing() * 3 + 6);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Without focus the text view cannot swallow Space and Escape; they reach keyPressEvent() of
    // the panel.
    m_text->setFocusPolicy(Qt::NoFocus);
    layout->addLayout(bar);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_details);
    m_text->hide();
}

void PreviewPanel::reloadData()
{
    const int count = m_dataSource ? m_dataSource->numberOfPreviewItemsInPreviewPanel(*this) : 0;
    // The items may have become fewer since the last load: index 3 with 2 items falls back to 0.
    // With no items a null item is shown, which clears the panel.
    if (m_index >= count)
        m_index = 0;
    showItem(count > 0 ? m_dataSource->previewItemAtIndex(*this, m_index) : nullptr);
}

void PreviewPanel::makeKeyAndOrderFront()
{
    if (controlHook())
        controlHook()(*this);
    reloadData();
    const bool opening = !isVisible();
    // Only a real opening records the window to return to and moves the panel. A call while it is
    // already visible reloads and raises it where the user left it.
    if (opening) {
        QWidget *active = QApplication::activeWindow();
        m_returnTo = active != this ? active : nullptr;
    }
    show();
    if (opening) {
        // Centred over the window it previews for, kept inside the screen's free area (its frame
        // is known once it is shown).
        QScreen *screen = m_returnTo ? m_returnTo->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(m_returnTo ? m_returnTo->frameGeometry().center() : area.center());
        if (area.isValid()) {
            // Right and bottom are limited first, left and top last, so a panel larger than the
            // area keeps its top left corner on screen. For an area from 0 to 799, a 520 wide
            // frame centred at 700 spans 441 to 960 and is moved to 280 to 799.
            frame.moveRight(std::min(frame.right(), area.right()));
            frame.moveBottom(std::min(frame.bottom(), area.bottom()));
            frame.moveLeft(std::max(frame.left(), area.left()));
            frame.moveTop(std::max(frame.top(), area.top()));
        }
        move(frame.topLeft());
    }
    raise();
    activateWindow();
}

void PreviewPanel::orderOut()
{
    hide();
}

// Takes the place of the non-virtual QWidget::close() for calls within the class. The active state
// is read before hiding, since a hidden window is no longer active; if the user was working in
// another window, focus stays there.
void PreviewPanel::close()
{
    const bool wasActive = isActiveWindow();
    orderOut();
    if (wasActive && m_returnTo && m_returnTo->isVisible())
        m_returnTo->activateWindow();
}

QString PreviewPanel::shownTitle() const
{
    return m_title->text();
}

QString PreviewPanel::shownText() const
{
    // For "image" and "none" the details label is empty, so the result is an empty string.
    return m_kind == QStringLiteral("text") ? m_text->toPlainText() : m_details->text();
}

void PreviewPanel::showItem(const PreviewItemPtr &item)
{
    // Everything from the previous item is reset first, because each branch below sets only what
    // it needs and the text branch swaps the picture for the text view.
    m_picture->clear();
    m_text->clear();
    m_details->clear();
    m_imageSize = {};
    m_text->hide();
    m_picture->show();
    if (!item) {
        m_kind = QStringLiteral("none");
        m_title->clear();
        return;
    }
    m_title->setText(item->previewItemTitle());
    setWindowTitle(item->previewItemTitle());
    const QString path = item->previewItemURL().toLocalFile();
    const QFileInfo info(path);

    // An application: its own icon, its kind and its version, never a plain folder.
    if (info.isDir() && !info.isSymLink() && info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        m_kind = QStringLiteral("application");
        const QImage icon = WorkspaceIcons::iconForFile(path);
        m_picture->setPixmap(QPixmap::fromImage(icon.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        const platform::BundlePtr bundle = platform::Bundle::atPath(path);
        QStringList lines{info.fileName(), QStringLiteral("Application")};
        // A bundle without version numbers adds an empty line, which trimmed() removes again
        // below.
        if (bundle)
            lines << versionLine(*bundle);
        m_details->setText(lines.join(QStringLiteral("\n")).trimmed());
        return;
    }

    // An image, read no larger than the limit.
    QImageReader reader(path);
    if (info.isFile() && reader.canRead()) {
        const QSize size = reader.size();
        // The size is checked before any pixels are decoded, which bounds the memory used. A side
        // of 4096 passes; 4097, or a format that cannot tell its size, goes on to the later kinds.
        if (size.isValid() && size.width() <= MaxImageSide && size.height() <= MaxImageSide) {
            const QImage image = reader.read();
            if (!image.isNull()) {
                m_kind = QStringLiteral("image");
                // The size of the file's picture, not of the scaled one: 4000 by 3000 is reported
                // as such but drawn at 426 by 320.
                m_imageSize = image.size();
                m_picture->setPixmap(QPixmap::fromImage(image.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                return;
            }
        }
    }
    // A UTF-8 text: its beginning.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    if (info.isFile() && mime.inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(MaxTextBytes);
            // Stateful: a character cut at the limit is no error.
            QStringDecoder decoder(QStringDecoder::Utf8);
            // Decoding happens on conversion to QString, so hasError() has to be asked after this
            // line.
            const QString text = decoder.decode(head);
            if (!decoder.hasError()) {
                m_kind = QStringLiteral("text");
                m_picture->hide();
                m_text->show();
                m_text->setPlainText(text);
                return;
            }
        }
    }
    // Anything else: the icon of its type with name, kind and size.
    m_kind = QStringLiteral("icon");
    m_picture->setPixmap(QFileIconProvider().icon(info).pixmap(128, 128));
    const QString size = info.isFile() ? QLocale().formattedDataSize(info.size()) : QString();
    m_details->setText(QStringList{info.fileName(), mime.comment(), size}.join(QStringLiteral("\n")).trimmed());
}

void PreviewPanel::keyPressEvent(QKeyEvent *event)
{
    // Space closes it as it opened it, Escape as any panel; the delegate never keeps them.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // With a modifier such as Shift these keys are not closing keys and go to the delegate like
    // any other.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) && modifiers == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    if (m_delegate && m_delegate->previewPanelHandleEvent(*this, *event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace purgo::platform
