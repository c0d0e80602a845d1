#pragma once

#include "toolkit/cocoa/Popover.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/cocoa/View.h"

#include "foundation/utilities/MessagePopoverInfo.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace purgo {

class DarkBlueUnderlineTitleButton;
class PopoverBackgroundView;

/// Width of a message popover's text column.
enum class MessagePopoverControllerWidthType : int { wide = 0 };

/// A transient popover that explains something next to a control: a message, an optional
/// sub-message and an optional link button. Callers keep the controller, show `popover` next to
/// their control (`Popover::showRelativeToRect`) and `close` it. The popover is a window without
/// a parent and lives as long as its controller: releasing the controller deletes it (so do not
/// release the last reference from inside one of the popover's own signals).
///
/// The popover's content comes from the forms "MessagePopover" and "MessagePopoverUrlSupport"
/// (with the link button), registered at the first popover; without them the factories give
/// null. Texts are styled in the application's current appearance ("b" tags
/// bold).
class MessagePopoverController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessagePopoverController)

public:
    using WidthType = MessagePopoverControllerWidthType;

    /// Deletes the popover with its content.
    ~MessagePopoverController() override;

    [[nodiscard]] static std::shared_ptr<MessagePopoverController>
    createPopoverWithMessage(const QString &message, const std::optional<QString> &submessage);
    [[nodiscard]] static std::shared_ptr<MessagePopoverController>
    createPopoverWith(WidthType width, const QString &message, const std::optional<QString> &submessage);
    /// From a popover record (its message and link; no sub-message); null without a record.
    [[nodiscard]] static std::shared_ptr<MessagePopoverController>
    createPopoverWithInfo(const std::optional<MessagePopoverInfoImpl> &info);
    /// The factory itself.
    [[nodiscard]] static std::shared_ptr<MessagePopoverController>
    makePopover(const QString &message, const std::optional<QString> &submessage, const std::optional<QString> &url,
                const std::optional<QString> &urlText, std::optional<WidthType> width);

    /// The text column's width for a width type: 320 points, 450 when wide.
    [[nodiscard]] static double widthConstant(std::optional<WidthType> width);

    /// Closes the popover when it is shown.
    void close();
    /// Opens the link: only a valid http or https address (the address comes from downloaded
    /// data); anything else does nothing. The popover stays open.
    void didPressOnUrlButton();
    /// The link button's title colour (palette `hint_txt_link`).
    void awakeFromNib();

    // Outlets, filled by the form.
    QPointer<Popover> popover;
    QPointer<TQTextView> messageField;
    QPointer<TQTextView> submessageField;
    /// The text column, whose fixed width is the message width.
    QPointer<QWidget> messageWidth;
    QPointer<DarkBlueUnderlineTitleButton> urlButton;
    /// The gap between message and sub-message: shown exactly while there is a sub-message.
    QPointer<QWidget> submessageTopConstraint;

    [[nodiscard]] const std::optional<QString> &urlString() const { return m_urlString; }

private:
    MessagePopoverController() = default;
    std::optional<QString> m_urlString;
};

/// Registers (again) the two popover forms with the form registry; the first popover does it.
void registerMessagePopoverForms();

/// The popover's content view: when it first enters a window it puts a `PopoverBackgroundView`
/// below everything in the popover window.
class PopoverContentViewWithColoredBackground : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverContentViewWithColoredBackground)

public:
    explicit PopoverContentViewWithColoredBackground(QWidget *parent = nullptr) : View(parent) {}
    void viewDidMoveToWindow() override;
    [[nodiscard]] PopoverBackgroundView *backgroundView() const { return m_backgroundView; }

private:
    QPointer<PopoverBackgroundView> m_backgroundView;
};

/// Fills its whole bounds with palette `hint_bg_state` in the application's appearance.
class PopoverBackgroundView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopoverBackgroundView)

public:
    explicit PopoverBackgroundView(QWidget *parent = nullptr) : View(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
