#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace purgo::platform {

/// A message for the user's mail program to show.
struct MailDraft
{
    QString to;
    QString subject;
    QString body;
    /// Files to attach (absolute paths).
    QStringList attachments;
};

/// Hands a message to the user's mail program, which shows it for the user to preview and send;
/// nothing is sent from here.
///
/// Without attachments the message travels as a "mailto:" address (RFC 6068: subject and body
/// percent-encoded as UTF-8, line breaks as CRLF) opened through `Workspace::openURL`. A "mailto:"
/// address carries no file, so with attachments "xdg-email" is run as an argument vector (never a
/// shell): `xdg-email --utf8 --subject S --body B --attach FILE… ADDRESS`, limited to 10 seconds.
/// When that tool is missing or fails, the "mailto:" hand-off runs without the files and the
/// result is an `Unsupported` error saying so (the message was opened nonetheless).
///
/// Subject, body and file paths are never logged.
///
///     const auto handed = MailComposer::compose({address, subject, body, {}});
class MailComposer final
{
public:
    MailComposer() = delete;

    /// Opens the message in the mail program. InvalidData for an address that could be taken
    /// for an option or holds control characters; NotConnected when nothing accepted the message;
    /// Unsupported when only the "mailto:" hand-off (without the attachments) worked.
    [[nodiscard]] static Result<void> compose(const MailDraft &draft);

    /// The "mailto:" address of a message (its attachments are left out).
    [[nodiscard]] static QUrl mailtoURL(const MailDraft &draft);
    /// `text` percent-encoded for a "mailto:" header value: every byte of its UTF-8 form except
    /// the unreserved characters (letters, digits, "-", ".", "_", "~"), line breaks as CRLF.
    [[nodiscard]] static QByteArray encodeHeaderValue(const QString &text);

    /// The program run for messages with attachments ("/usr/bin/xdg-email"; tests put a fake in);
    /// empty restores the default.
    static void setAttachingTool(const QString &program);
    [[nodiscard]] static QString attachingTool();
};

} // namespace purgo::platform
