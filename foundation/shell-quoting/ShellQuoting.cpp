#include "foundation/shell-quoting/ShellQuoting.h"

namespace purgo {

namespace {

// Characters that the shell treats specially in an unquoted word, besides the backslash and
// the line breaks, which escapedShellWord() handles on their own.
bool isShellSpecial(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case '(': case ')': case '&': case ';': case '|': case '<': case '>':
    case '$': case '`': case '\'': case '"': case '*': case '?': case '[': case ']': case '{':
    case '}': case '#': case '~': case '!': case '^':
        return true;
    default:
        return false;
    }
}

void appendQuotedLineBreak(QString &out, QChar c)
{
    out += QLatin1Char('\'');
    out += c;
    out += QLatin1Char('\'');
}

} // namespace

QString escapedForDoubleQuotes(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString escapedForShellDoubleQuotes(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': case '"': case '$': case '`':
            out += QLatin1Char('\\');
            out += c;
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString escapedShellWord(const QString &escapedText)
{
    QString out;
    out.reserve(escapedText.size() + 8);
    for (qsizetype i = 0; i < escapedText.size(); ++i) {
        const QChar c = escapedText.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 == escapedText.size()) {
                out += QLatin1String("\\\\");
                break;
            }
            const QChar next = escapedText.at(i + 1);
            if (next == QLatin1Char('n')) {
                appendQuotedLineBreak(out, QLatin1Char('\n'));
                ++i;
            } else if (next == QLatin1Char('r')) {
                appendQuotedLineBreak(out, QLatin1Char('\r'));
                ++i;
            } else if (next == QLatin1Char('\n') || next == QLatin1Char('\r')) {
                // Not a pair of ours: a backslash before a line break would join lines.
                out += QLatin1String("\\\\");
            } else {
                out += c;
                out += next;
                ++i;
            }
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            appendQuotedLineBreak(out, c);
        } else if (isShellSpecial(c) || (i == 0 && c == QLatin1Char('='))) {
            // A word that starts with "=" is a command look-up in zsh ("=ls" is "/usr/bin/ls").
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QString doubleQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString shellWord(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    return escapedShellWord(escapedForDoubleQuotes(text));
}

QString appleScriptStringLiteral(const QString &text)
{
    return doubleQuoted(escapedForDoubleQuotes(text));
}

QString shellDoubleQuoted(const QString &text)
{
    return doubleQuoted(escapedForShellDoubleQuotes(text));
}

} // namespace purgo
