// The guidance windows' report vocabulary: the event text of every action, and value equality.

#include "toolkit/common-controls/diskaccess/DiskAccessActions.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using AlertAction = TQDiskAccessAlertAction;
using AlertReason = TQDiskAccessAlertCloseReason;
using PopupAction = TQDiskAccessInstructionPopupAction;
using PopupReason = TQDiskAccessInstructionPopupCloseReason;

// Each row pairs an action built by its factory with the exact event text it must report. The
// texts are spelled out here rather than derived, so a renamed event fails the test.
TEST(DiskAccessActionsTest, AlertEventNames)
{
    const struct
    {
        AlertAction action;
        const char *event;
    } rows[] = {
        {AlertAction::shown(), "Shown"},
        {AlertAction::readMore(), "ReadMoreBtn"},
        {AlertAction::openSettings(), "OpenSettingsBtn"},
        {AlertAction::close(AlertReason::accessReceived), "CloseWithFDA"},
        // One dismiss reason for the round button and the text button: the label's event.
        {AlertAction::close(AlertReason::closeBtnClicked), "CloseWithLabelBtn"},
    };
    for (const auto &row : rows) {
        // The rows share one expectation, so the trace is what tells which action failed.
        SCOPED_TRACE(describe(row.action).toStdString());
        EXPECT_EQ(row.action.eventName(), QString::fromLatin1(row.event));
    }
}

// The flag passed to dragIcon and close says whether the settings were opened earlier, and it
// normally adds "AfterOpenSettings" to the event. A grant is the exception: close(false,
// accessReceived) and close(true, accessReceived) both give "CloseWithFDA". Unlike the alert, the
// popup has separate events for the round button and the text button.
TEST(DiskAccessActionsTest, PopupEventNamesWithAndWithoutOpenSettings)
{
    const struct
    {
        PopupAction action;
        const char *event;
    } rows[] = {
        {PopupAction::firstShown(), "Shown"},
        {PopupAction::readMore(), "ReadMoreBtn"},
        {PopupAction::openSettings(), "OpenSettingsBtn"},
        {PopupAction::dragIcon(false), "DragIcon"},
        {PopupAction::dragIcon(true), "DragIconAfterOpenSettings"},
        {PopupAction::close(false, PopupReason::accessReceived), "CloseWithFDA"},
        {PopupAction::close(true, PopupReason::accessReceived), "CloseWithFDA"},
        {PopupAction::close(false, PopupReason::closeBtnClicked), "CloseWithRoundBtn"},
        {PopupAction::close(true, PopupReason::closeBtnClicked), "CloseWithRoundBtnAfterOpenSettings"},
        {PopupAction::close(false, PopupReason::closeLabelClicked), "CloseWithLabelBtn"},
        {PopupAction::close(true, PopupReason::closeLabelClicked), "CloseWithLabelBtnAfterOpenSettings"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(describe(row.action).toStdString());
        EXPECT_EQ(row.action.eventName(), QString::fromLatin1(row.event));
    }
}

// Equality looks at the kind first and then only at the fields that kind uses, so two actions that
// report the same thing stay equal whatever their unused fields hold.
TEST(DiskAccessActionsTest, ValuesCompareByTheirOwnFields)
{
    EXPECT_EQ(AlertAction::close(AlertReason::accessReceived), AlertAction::close(AlertReason::accessReceived));
    EXPECT_NE(AlertAction::close(AlertReason::accessReceived), AlertAction::close(AlertReason::closeBtnClicked));
    EXPECT_NE(AlertAction::shown(), AlertAction::readMore());
    // A reason that does not belong to the kind takes no part.
    AlertAction shown = AlertAction::shown();
    shown.reason = AlertReason::accessReceived;
    EXPECT_EQ(shown, AlertAction::shown());

    EXPECT_EQ(PopupAction::dragIcon(true), PopupAction::dragIcon(true));
    EXPECT_NE(PopupAction::dragIcon(true), PopupAction::dragIcon(false));
    // The two close fields are varied one at a time, here the reason and on the next line the
    // flag, so a comparison that skipped either one would be caught.
    EXPECT_NE(PopupAction::close(true, PopupReason::closeBtnClicked), PopupAction::close(true, PopupReason::closeLabelClicked));
    EXPECT_NE(PopupAction::close(false, PopupReason::closeBtnClicked), PopupAction::close(true, PopupReason::closeBtnClicked));
    PopupAction readMore = PopupAction::readMore();
    // The flag belongs to dragIcon and close. Set on a readMore action it must not break equality.
    readMore.didClickOpenSettings = true;
    EXPECT_EQ(readMore, PopupAction::readMore());
    // The description carries both the reason and the flag, which keeps failure traces unambiguous
    // where the event name alone would not be.
    EXPECT_EQ(describe(PopupAction::close(true, PopupReason::closeLabelClicked)),
              QStringLiteral("close(closeLabelClicked, afterOpenSettings)"));
}

} // namespace
} // namespace purgo
