/*
 * Turns the actions of the alert and of the instruction popup into text: eventName() gives the
 * usage-event name, describe() a readable form for logs. Each conversion is a switch over the
 * action's kind, with a further choice by reason where the kind is close. Some of the popup's
 * texts also depend on whether the settings button was pressed before. Nothing is stored, so the
 * calls may come in any order.
 */
#include "toolkit/common-controls/diskaccess/DiskAccessActions.h"

namespace purgo {

namespace {

// "DragIcon" becomes "DragIconAfterOpenSettings" when the flag is set and stays as it is
// otherwise. The base text is read as Latin-1.
QString withOpenSettings(const char *base, bool didClickOpenSettings)
{
    QString name = QString::fromLatin1(base);
    if (didClickOpenSettings)
        name += QStringLiteral("AfterOpenSettings");
    return name;
}

QString alertReasonName(TQDiskAccessAlertCloseReason reason)
{
    switch (reason) {
    case TQDiskAccessAlertCloseReason::accessReceived:
        return QStringLiteral("accessReceived");
    case TQDiskAccessAlertCloseReason::closeBtnClicked:
        return QStringLiteral("closeBtnClicked");
    }
    // The switch has no default, so compilers can warn about an unhandled enumerator; a value
    // outside the enum yields a null string.
    return {};
}

QString popupReasonName(TQDiskAccessInstructionPopupCloseReason reason)
{
    switch (reason) {
    case TQDiskAccessInstructionPopupCloseReason::accessReceived:
        return QStringLiteral("accessReceived");
    case TQDiskAccessInstructionPopupCloseReason::closeBtnClicked:
        return QStringLiteral("closeBtnClicked");
    case TQDiskAccessInstructionPopupCloseReason::closeLabelClicked:
        return QStringLiteral("closeLabelClicked");
    }
    return {};
}

} // namespace

// An empty result means a kind or reason outside the enums, as the listed ones all have a name.
QString TQDiskAccessAlertAction::eventName() const
{
    switch (kind) {
    case Kind::shown:
        return QStringLiteral("Shown");
    case Kind::readMore:
        return QStringLiteral("ReadMoreBtn");
    case Kind::openSettings:
        return QStringLiteral("OpenSettingsBtn");
    case Kind::close:
        switch (reason) {
        case TQDiskAccessAlertCloseReason::accessReceived:
            return QStringLiteral("CloseWithFDA");
        case TQDiskAccessAlertCloseReason::closeBtnClicked:
            // The alert has one dismiss reason for its round button and its text button.
            return QStringLiteral("CloseWithLabelBtn");
        }
        break;
    }
    return {};
}

QString TQDiskAccessInstructionPopupAction::eventName() const
{
    switch (kind) {
    case Kind::firstShown:
        return QStringLiteral("Shown");
    case Kind::readMore:
        return QStringLiteral("ReadMoreBtn");
    case Kind::openSettings:
        return QStringLiteral("OpenSettingsBtn");
    case Kind::dragIcon:
        return withOpenSettings("DragIcon", didClickOpenSettings);
    case Kind::close:
        switch (reason) {
        case TQDiskAccessInstructionPopupCloseReason::accessReceived:
            // Detected access keeps one name whether or not the settings button was pressed; the
            // two user dismissals below take the suffix.
            return QStringLiteral("CloseWithFDA");
        case TQDiskAccessInstructionPopupCloseReason::closeBtnClicked:
            return withOpenSettings("CloseWithRoundBtn", didClickOpenSettings);
        case TQDiskAccessInstructionPopupCloseReason::closeLabelClicked:
            return withOpenSettings("CloseWithLabelBtn", didClickOpenSettings);
        }
        break;
    }
    return {};
}

QString describe(const TQDiskAccessAlertAction &action)
{
    switch (action.kind) {
    case TQDiskAccessAlertAction::Kind::shown:
        return QStringLiteral("shown");
    case TQDiskAccessAlertAction::Kind::readMore:
        return QStringLiteral("readMore");
    case TQDiskAccessAlertAction::Kind::openSettings:
        return QStringLiteral("openSettings");
    case TQDiskAccessAlertAction::Kind::close:
        return QStringLiteral("close(%1)").arg(alertReasonName(action.reason));
    }
    return {};
}

QString describe(const TQDiskAccessInstructionPopupAction &action)
{
    // Worked out for every kind, but used by dragIcon and close alone.
    const QString after = action.didClickOpenSettings ? QStringLiteral("afterOpenSettings") : QStringLiteral("before");
    switch (action.kind) {
    case TQDiskAccessInstructionPopupAction::Kind::firstShown:
        return QStringLiteral("firstShown");
    case TQDiskAccessInstructionPopupAction::Kind::readMore:
        return QStringLiteral("readMore");
    case TQDiskAccessInstructionPopupAction::Kind::openSettings:
        return QStringLiteral("openSettings");
    case TQDiskAccessInstructionPopupAction::Kind::dragIcon:
        return QStringLiteral("dragIcon(%1)").arg(after);
    case TQDiskAccessInstructionPopupAction::Kind::close:
        // Both values go in with one arg() call, which fills the markers in a single pass: a
        // text-button dismissal without the settings button gives "close(closeLabelClicked,
        // before)".
        return QStringLiteral("close(%1, %2)").arg(popupReasonName(action.reason), after);
    }
    return {};
}

} // namespace purgo
