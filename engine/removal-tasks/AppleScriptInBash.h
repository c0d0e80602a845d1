#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Builds shell text that pipes AppleScript into `osascript` through a quoted here-document.
/// Every append adds its text and one line feed. The error handler writes any AppleScript error
/// of its try block as an error block ("TQERROR;1;<number>", message, "TQERROREND") that the task
/// runner turns into an error of the task's result.
///
///     const QString text = AppleScriptInBash::build([&](AppleScriptInBash &as) {
///         as.tryBlock([&] {
///             as.tellFinderBlock([&] { as.appendLine("reveal (param as POSIX file)"); });
///         });
///     });
///
/// Values placed in statements go through appleScriptStringLiteral() (foundation/shell-quoting/ShellQuoting.h).
class AppleScriptInBash
{
public:
    using Body = std::function<void()>;

    /// Appends to `str`, which must outlive the builder.
    explicit AppleScriptInBash(QString &str) : m_str(str) {}
    virtual ~AppleScriptInBash() = default;

    [[nodiscard]] const QString &str() const { return m_str; }

    virtual void appendLine(const QString &line);
    void beginOsascriptHereDocument();
    void endHereDocument();
    void appendTry();
    void appendErrorReport();
    void appendTellFinder();
    void appendTellSystemPreferences();
    void appendTellNotes();
    void appendEndTell();
    virtual void appendActivate();

    virtual void tryBlock(const Body &body);
    virtual void tellFinderBlock(const Body &body);
    virtual void tellSystemPreferencesBlock(const Body &body);
    virtual void tellSystemEventsBlock(const Body &body);
    virtual void tellNotesBlock(const Body &body);

    /// A new text: the here-document start, what `body` appends, the here-document end.
    [[nodiscard]] static QString build(const std::function<void(AppleScriptInBash &)> &body);

    /// The fixed lines (decoded): 1 here-document start … 12 "activate".
    [[nodiscard]] static QString snippet(int line);

private:
    void appendSnippet(int line) { appendLine(snippet(line)); }
    void block(int opening, const Body &body);

    QString &m_str;
};

/// Texts the program stores as Base64 of their UTF-8 bytes.
class ASText final
{
public:
    ASText() = delete;
    /// The text, or nothing when `base64` is not valid Base64 or its bytes are not UTF-8.
    [[nodiscard]] static std::optional<QString> decode(const QString &base64);
};

} // namespace purgo
