#pragma once

#include <QtCore/QString>

namespace purgo {

/// Why the full-disk-access alert closed: access was detected, or the user dismissed it (its
/// round close button and its text button alike).
enum class TQDiskAccessAlertCloseReason { accessReceived, closeBtnClicked };

/// What happened in the full-disk-access alert. A value: two actions are equal when their kind
/// is, and for `close` their reason too.
struct TQDiskAccessAlertAction
{
    enum class Kind { close, shown, readMore, openSettings };

    Kind kind = Kind::shown;
    /// Meaningful for `close` only.
    TQDiskAccessAlertCloseReason reason = TQDiskAccessAlertCloseReason::closeBtnClicked;

    [[nodiscard]] static TQDiskAccessAlertAction close(TQDiskAccessAlertCloseReason reason) { return {Kind::close, reason}; }
    [[nodiscard]] static TQDiskAccessAlertAction shown() { return {Kind::shown}; }
    [[nodiscard]] static TQDiskAccessAlertAction readMore() { return {Kind::readMore}; }
    [[nodiscard]] static TQDiskAccessAlertAction openSettings() { return {Kind::openSettings}; }

    /// The usage-event text of the action ("Shown", "CloseWithFDA", …).
    [[nodiscard]] QString eventName() const;

    friend bool operator==(const TQDiskAccessAlertAction &a, const TQDiskAccessAlertAction &b)
    {
        return a.kind == b.kind && (a.kind != Kind::close || a.reason == b.reason);
    }
};

/// Why the instruction popup closed: access detected, the round close button (or Escape), or
/// the "Use with Limited Access" text button.
enum class TQDiskAccessInstructionPopupCloseReason { accessReceived, closeBtnClicked, closeLabelClicked };

/// What happened in the instruction popup. `didClickOpenSettings` tells whether the user had
/// pressed the popup's open-settings button before; it belongs to `dragIcon` and `close`.
/// A value: fields that do not belong to the kind do not take part in comparisons.
struct TQDiskAccessInstructionPopupAction
{
    enum class Kind { dragIcon, close, firstShown, readMore, openSettings };

    Kind kind = Kind::firstShown;
    bool didClickOpenSettings = false;
    /// Meaningful for `close` only.
    TQDiskAccessInstructionPopupCloseReason reason = TQDiskAccessInstructionPopupCloseReason::closeBtnClicked;

    [[nodiscard]] static TQDiskAccessInstructionPopupAction dragIcon(bool didClickOpenSettings)
    {
        return {Kind::dragIcon, didClickOpenSettings};
    }
    [[nodiscard]] static TQDiskAccessInstructionPopupAction close(bool didClickOpenSettings,
                                                                  TQDiskAccessInstructionPopupCloseReason reason)
    {
        return {Kind::close, didClickOpenSettings, reason};
    }
    [[nodiscard]] static TQDiskAccessInstructionPopupAction firstShown() { return {Kind::firstShown}; }
    [[nodiscard]] static TQDiskAccessInstructionPopupAction readMore() { return {Kind::readMore}; }
    [[nodiscard]] static TQDiskAccessInstructionPopupAction openSettings() { return {Kind::openSettings}; }

    /// The usage-event text of the action ("DragIconAfterOpenSettings", …).
    [[nodiscard]] QString eventName() const;

    friend bool operator==(const TQDiskAccessInstructionPopupAction &a, const TQDiskAccessInstructionPopupAction &b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::dragIcon:
            return a.didClickOpenSettings == b.didClickOpenSettings;
        case Kind::close:
            return a.didClickOpenSettings == b.didClickOpenSettings && a.reason == b.reason;
        case Kind::firstShown:
        case Kind::readMore:
        case Kind::openSettings:
            return true;
        }
        return true;
    }
};

/// Who opened the instruction popup: the start-up sequence or an application screen
/// (`application`), or the alert's open-settings button (`alert`).
enum class TQDiskAccessInstructionPopupSource { application, alert };

/// Receives every action of the full-disk-access alert (held weakly by its presenter).
class TQDiskAccessAlertDelegate
{
public:
    virtual ~TQDiskAccessAlertDelegate() = default;
    virtual void onDiskAccessAlertAction(const TQDiskAccessAlertAction &action) = 0;
};

/// Receives every action of the instruction popup with the popup's source (held weakly by its
/// presenter).
class TQDiskAccessInstructionPopupDelegate
{
public:
    virtual ~TQDiskAccessInstructionPopupDelegate() = default;
    virtual void onDiskAccessInstructionPopupAction(const TQDiskAccessInstructionPopupAction &action,
                                                    TQDiskAccessInstructionPopupSource source) = 0;
};

/// Readable names for logs and test output ("close(accessReceived)", "dragIcon(afterOpenSettings)").
[[nodiscard]] QString describe(const TQDiskAccessAlertAction &action);
[[nodiscard]] QString describe(const TQDiskAccessInstructionPopupAction &action);

} // namespace purgo
