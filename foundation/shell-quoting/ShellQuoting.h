#pragma once

#include <QtCore/QString>

// Text operations that make a value safe to paste into a shell command or an AppleScript
// statement. Pure functions; none fails.
//
// Usage:
//   // a path as one unquoted shell word
//   QString cmd = "cp -p " + shellWord(src) + ' ' + shellWord(dst);
//   // a name inside an AppleScript statement
//   QString as = "tell application " + appleScriptStringLiteral(name) + " to quit";
//
// A leading "-" is not escaped (the shell passes it on as it is): callers pass absolute paths
// or put "--" before the words.

namespace purgo {

/// Every backslash doubled, then every double quote preceded by a backslash; a line feed is
/// written as "\n" and a carriage return as "\r". The result may stand between double quotes in
/// an AppleScript statement (see appleScriptStringLiteral()), and it is the first step of
/// shellWord(). A value that stands between double quotes in a shell command takes
/// escapedForShellDoubleQuotes() instead.
[[nodiscard]] QString escapedForDoubleQuotes(const QString &text);

/// The form for a value between double quotes in a shell command: as escapedForDoubleQuotes()
/// for backslashes and double quotes, and every "$" and "`" preceded by a backslash as well.
/// Line breaks stay as they are (inside shell double quotes they are plain text).
[[nodiscard]] QString escapedForShellDoubleQuotes(const QString &text);

/// Makes the output of escapedForDoubleQuotes() (or escapedForShellDoubleQuotes()) one unquoted
/// shell word that the shell reads back as the original text: every space, "(", ")", "&" and
/// every other character special in an unquoted word (and a leading "=", which zsh expands to a
/// command's path) gets a backslash before it; the backslash
/// pairs of the input are copied unchanged, except "\n" and "\r", which become a line feed or
/// carriage return inside single quotes. A backslash that ends the text stands for itself.
[[nodiscard]] QString escapedShellWord(const QString &escapedText);

/// The text between two double-quote characters, unchanged inside.
[[nodiscard]] QString doubleQuoted(const QString &text);

/// escapedShellWord(escapedForDoubleQuotes(text)): any text as one shell word ("''" for an
/// empty text, which would otherwise vanish from the command).
[[nodiscard]] QString shellWord(const QString &text);

/// doubleQuoted(escapedForDoubleQuotes(text)): any text as an AppleScript string literal. The
/// literal holds no line break, so it cannot end a here-document that carries the script.
[[nodiscard]] QString appleScriptStringLiteral(const QString &text);

/// doubleQuoted(escapedForShellDoubleQuotes(text)): any text as a double-quoted shell word.
[[nodiscard]] QString shellDoubleQuoted(const QString &text);

} // namespace purgo
