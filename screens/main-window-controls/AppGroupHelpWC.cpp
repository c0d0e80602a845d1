/*
 * Builds the bubble's window once and reuses it for each message. Showing fades it in and makes it
 * key, then sets the text, sizes the window to it and places it. The shown flag keeps a second
 * call from fading in again. It is cleared when hideItself finishes its fade, or through
 * setVisible when the window has closed itself.
 */
#include "screens/main-window-controls/AppGroupHelpWC.h"

#include "screens/main-window-controls/AllowRemovingWindow.h"
#include "screens/main-window-controls/FloatingWindows.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/StyledText.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace purgo {

namespace {

constexpr int MessageWidth = 260;

} // namespace

AppGroupHelpView::AppGroupHelpView(QWidget *parent)
    : RoundedFillView(DynamicColor(QColor::fromRgbF(241 / 255.0, 243 / 255.0, 247 / 255.0, 1.0)), parent)
{
}

AppGroupHelpWC::AppGroupHelpWC() : WindowController(new AllowRemovingWindow)
{
    auto *background = new AppGroupHelpView;
    auto *layout = new QHBoxLayout(background);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(8);
    m_messageLabel = new QLabel(background);
    m_messageLabel->setTextFormat(Qt::PlainText); // a failure message is shown as it stands
    m_messageLabel->setWordWrap(true);
    // The fixed width makes long messages grow downwards only. With margins, spacing and button
    // the bubble is 14 + 260 + 8 + 16 + 10 = 308 wide.
    m_messageLabel->setFixedWidth(MessageWidth);
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(62 / 255.0, 62 / 255.0, 62 / 255.0, 1.0));
    m_messageLabel->setPalette(palette);
    m_closeButton = new Button(background);
    m_closeButton->setFixedSize(16, 16);
    layout->addWidget(m_messageLabel, 1, Qt::AlignTop);
    layout->addWidget(m_closeButton, 0, Qt::AlignTop);
    connect(m_closeButton, &Button::activated, this, [this] { closeButtonPressed(); });
    helpWindow()->setContentView(background);
    windowDidLoad();
}

AppGroupHelpWC &AppGroupHelpWC::sharedController()
{
    // Created at the first call and never deleted, so no destructor runs at exit.
    static auto *controller = new AppGroupHelpWC; // lives to the end of the process
    return *controller;
}

Window *AppGroupHelpWC::helpWindow() const
{
    return static_cast<Window *>(window());
}

void AppGroupHelpWC::windowDidLoad()
{
    disableTitledFor10_14(helpWindow());
}

void AppGroupHelpWC::showControllerAtPosition(const QPoint &)
{
    if (m_visible)
        return;
    m_visible = true;
    Window *window = helpWindow();
    internal::fadeIn(window, [window] {
        if (QWidget *content = window->contentView())
            content->update();
    });
    // Key while it shows, so that a click anywhere else closes it.
    window->makeKeyWindow();
}

void AppGroupHelpWC::showControllerAtPosition(const QPoint &position, const std::optional<QString> &message)
{
    // Only an absent message is refused; an empty one still shows the bubble.
    if (!message)
        return;
    // Returns early if the bubble is already shown; the steps below run either way and update it.
    showControllerAtPosition(position);
    m_messageLabel->setText(*message);
    internal::setCloseButtonImages(m_closeButton);
    Window *window = helpWindow();
    // The size the new text needs, at once (the wrapped label's height for its width).
    if (QLayout *layout = window->contentView()->layout()) {
        // Makes the layout take in the new text before its sizes are read.
        layout->activate();
        const int width = layout->sizeHint().width();
        window->resize(width, layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height());
    }
    // Comes after the resize, because the origin depends on the window's final size.
    window->setFrameOrigin(internal::originAbovePoint(position, window->size()));
}

void AppGroupHelpWC::hideItself()
{
    Window *window = helpWindow();
    internal::fadeOut(window, [this, window] {
        window->close();
        // Cleared only once the fade is over, so the bubble counts as shown until then.
        m_visible = false;
    });
}

} // namespace purgo
