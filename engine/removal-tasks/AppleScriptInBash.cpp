#include "engine/removal-tasks/AppleScriptInBash.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

// The fixed lines, as stored: Base64 of their UTF-8 text, except the Notes line.
const char *const kStoredSnippets[] = {
    "b3Nhc2NyaXB0IDw8ICdFT0Yn",
    "RU9G",
    "dHJ5",
    "b24gZXJyb3IgZXJyb3JNZXNzYWdlIG51bWJlciBlcnJvck51bWJlcg==",
    "ICAgbG9nICgiVFFFUlJPUjsxOyIgJiBlcnJvck51bWJlciAmICJcbiIgJiBlcnJvck1lc3NhZ2UgJiAiXG5UUUVSUk9SRU5EIik=",
    "ZW5kIHRyeQ==",
    "dGVsbCBhcHBsaWNhdGlvbiAiRmluZGVyIg==",
    "dGVsbCBhcHBsaWNhdGlvbiAiU3lzdGVtIFByZWZlcmVuY2VzIg==",
    "dGVsbCBhcHBsaWNhdGlvbiAiU3lzdGVtIEV2ZW50cyI=",
    nullptr,
    "ZW5kIHRlbGw=",
    "YWN0aXZhdGU=",
};
constexpr int kNotesLine = 10;

} // namespace

std::optional<QString> ASText::decode(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString AppleScriptInBash::snippet(int line)
{
    if (line == kNotesLine)
        return QStringLiteral("tell application \"Notes\"");
    if (line < 1 || line > 12)
        return {};
    return ASText::decode(QString::fromLatin1(kStoredSnippets[line - 1])).value_or(QString());
}

void AppleScriptInBash::appendLine(const QString &line)
{
    m_str += line;
    m_str += QLatin1Char('\n');
}

void AppleScriptInBash::beginOsascriptHereDocument() { appendSnippet(1); }
void AppleScriptInBash::endHereDocument() { appendSnippet(2); }
void AppleScriptInBash::appendTry() { appendSnippet(3); }
void AppleScriptInBash::appendErrorReport()
{
    appendSnippet(4);
    appendSnippet(5);
    appendSnippet(6);
}
void AppleScriptInBash::appendTellFinder() { appendSnippet(7); }
void AppleScriptInBash::appendTellSystemPreferences() { appendSnippet(8); }
void AppleScriptInBash::appendTellNotes() { appendSnippet(10); }
void AppleScriptInBash::appendEndTell() { appendSnippet(11); }
void AppleScriptInBash::appendActivate() { appendSnippet(12); }

void AppleScriptInBash::tryBlock(const Body &body)
{
    appendTry();
    if (body)
        body();
    appendErrorReport();
}

void AppleScriptInBash::block(int opening, const Body &body)
{
    appendSnippet(opening);
    if (body)
        body();
    appendEndTell();
}

void AppleScriptInBash::tellFinderBlock(const Body &body) { block(7, body); }
void AppleScriptInBash::tellSystemPreferencesBlock(const Body &body) { block(8, body); }
void AppleScriptInBash::tellSystemEventsBlock(const Body &body) { block(9, body); }
void AppleScriptInBash::tellNotesBlock(const Body &body) { block(10, body); }

QString AppleScriptInBash::build(const std::function<void(AppleScriptInBash &)> &body)
{
    QString text;
    AppleScriptInBash builder(text);
    builder.beginOsascriptHereDocument();
    if (body)
        body(builder);
    builder.endHereDocument();
    return text;
}

} // namespace purgo
