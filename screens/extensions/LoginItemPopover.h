#pragma once

#include "toolkit/cocoa/Popover.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextViewContainer.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace purgo {

/// The content of the popover beside an application login item's switch: after switching on,
/// that the program runs but will not start at login; after switching off, that it stopped but
/// will start at login, with a link to the system's Login Items settings. Made anew for every
/// popover; the main window's and the menu-bar helper's startup lists both show it.
///
///     auto content = std::make_shared<LoginItemPopupVC>(QStringLiteral("LoginItemPopupVC"), true);
///     content->view();
class LoginItemPopupVC final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginItemPopupVC)

public:
    /// The address of the system's Login Items settings the link opens.
    static inline const QString loginItemsSettingsAddress =
        QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
    /// Opens the link's address; `platform::Workspace::openURL` unless a test sets another.
    [[nodiscard]] static std::function<bool(const QUrl &)> &urlOpener();

    explicit LoginItemPopupVC(const QString &nibName = QStringLiteral("LoginItemPopupVC"), bool isItemWasEnabled = false);
    ~LoginItemPopupVC() override;

    [[nodiscard]] bool isItemWasEnabled() const { return m_isItemWasEnabled; }
    [[nodiscard]] TQUnsmoothableTextViewContainer *textViewContainer() const { return m_textViewContainer; }

    void loadView() override;
    void viewDidLoad() override;

private:
    class LinkHandler;

    bool m_isItemWasEnabled = false;
    QPointer<TQUnsmoothableTextViewContainer> m_textViewContainer;
    std::shared_ptr<LinkHandler> m_linkHandler;
};

/// The transient popover that shows a `LoginItemPopupVC`; it keeps its content controller. Shown
/// with `showLoginItemPopover`, it closes itself 10 seconds later at the latest (a click outside
/// closes it earlier); the scheduled close keeps it alive until then.
class LoginItemPopover final : public Popover
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginItemPopover)

public:
    /// Seconds until the popover closes by itself.
    static constexpr qint64 closeDelayMs = 10'000;

    explicit LoginItemPopover(QWidget *parent = nullptr) : Popover(parent) {}

    /// Builds the popover with its content for `isItemWasEnabled`, shows it below `rect` of
    /// `view` and schedules its close on the main queue (the default clock). `hideAnchor` is
    /// kept as the popover's "shouldHideAnchor" (our popovers draw no arrow). Main thread.
    [[nodiscard]] static std::shared_ptr<LoginItemPopover> showLoginItemPopover(QWidget *view, bool hideAnchor,
                                                                                bool isItemWasEnabled, const QRectF &rect);

    [[nodiscard]] const std::shared_ptr<LoginItemPopupVC> &content() const { return m_content; }

private:
    std::shared_ptr<LoginItemPopupVC> m_content;
};

} // namespace purgo
