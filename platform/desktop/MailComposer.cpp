#include "platform/desktop/MailComposer.h"

#include "platform/ProcessRunner.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <chrono>

Q_LOGGING_CATEGORY(lcMailComposer, "purgo.platform.mail")

namespace purgo::platform {

namespace {

QMutex toolLock;
QString toolOverride; // guarded by toolLock

const QString &defaultAttachingTool()
{
    static const QString path = QStringLiteral("/usr/bin/xdg-email");
    return path;
}

QString withCrlfLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// An address goes to the tool as its last argument and into the "mailto:" path: one that starts
// with a dash could be read as an option, and control characters have no place in it.
bool isAcceptableAddress(const QString &address)
{
    if (address.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

Result<void> openMailto(const MailDraft &draft)
{
    if (!Workspace::openURL(MailComposer::mailtoURL(draft)))
        return Error::platform(Error::NotConnected, QStringLiteral("no mail program accepted the message"));
    return {};
}

} // namespace

QByteArray MailComposer::encodeHeaderValue(const QString &text)
{
    // Everything but the unreserved characters is encoded, so "&", "#", "%", "?", "=" and "+"
    // can neither end the value nor start another header.
    return QUrl::toPercentEncoding(withCrlfLineBreaks(text));
}

QUrl MailComposer::mailtoURL(const MailDraft &draft)
{
    // The address keeps "@" and the few characters an address needs; the rest is encoded.
    QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(draft.to, QByteArrayLiteral("@+!*'$;:"));
    QByteArrayList headers;
    if (!draft.subject.isEmpty())
        headers.append(QByteArrayLiteral("subject=") + encodeHeaderValue(draft.subject));
    if (!draft.body.isEmpty())
        headers.append(QByteArrayLiteral("body=") + encodeHeaderValue(draft.body));
    if (!headers.isEmpty())
        encoded += '?' + headers.join('&');
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void MailComposer::setAttachingTool(const QString &program)
{
    const QMutexLocker locker(&toolLock);
    toolOverride = program;
}

QString MailComposer::attachingTool()
{
    const QMutexLocker locker(&toolLock);
    return toolOverride.isEmpty() ? defaultAttachingTool() : toolOverride;
}

Result<void> MailComposer::compose(const MailDraft &draft)
{
    if (!isAcceptableAddress(draft.to))
        return Error::platform(Error::InvalidData, QStringLiteral("the recipient address is not usable"));
    if (draft.attachments.isEmpty())
        return openMailto(draft);

    const QString tool = attachingTool();
    std::optional<Error> toolError;
    if (!QFileInfo(tool).isExecutable()) {
        toolError = Error::platform(Error::NotFound, QStringLiteral("no mail tool that takes attachments"));
    } else {
        QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject,
                              QStringLiteral("--body"), draft.body};
        for (const QString &file : draft.attachments)
            arguments << QStringLiteral("--attach") << file;
        arguments << draft.to;
        ProcessOptions options;
        options.timeout = std::chrono::seconds(10);
        const ProcessResult result = ProcessRunner::run(tool, arguments, options);
        if (result.succeeded())
            return {};
        toolError = Error::platform(Error::ProcessFailed,
                                    result.timedOut ? QStringLiteral("the mail tool timed out")
                                                    : QStringLiteral("the mail tool failed with code %1")
                                                          .arg(result.exitCode));
    }
    // Only what went wrong is logged, never the message or the file names.
    qCWarning(lcMailComposer).noquote()
        << QStringLiteral("attachments could not be handed to the mail program (%1); opening the message without them")
               .arg(toolError->message());
    const Result<void> opened = openMailto(draft);
    if (!opened)
        return Error(Error::PlatformDomain, Error::NotConnected, opened.error().message(), *toolError);
    return Error(Error::PlatformDomain, Error::Unsupported,
                 QStringLiteral("the message was opened without its attachments"), *toolError);
}

} // namespace purgo::platform
