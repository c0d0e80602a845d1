#include "foundation/shell-quoting/ShellQuoting.h"

#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

struct Row
{
    const char *name;
    QString input;
    QString expected;
};

TEST(ShellQuoting, ExactOutputsForTheListedCharacters)
{
    const Row dq[] = {
        {"empty", QString(), QString()},
        {"plain", QStringLiteral("Safari"), QStringLiteral("Safari")},
        {"backslash then quote", QStringLiteral("\\\""), QStringLiteral("\\\\\\\"")},
        {"quotes", QStringLiteral("a \"b\""), QStringLiteral("a \\\"b\\\"")},
        {"dollar untouched", QStringLiteral("$x`y`"), QStringLiteral("$x`y`")},
        {"line breaks", QStringLiteral("a\nb\rc"), QStringLiteral("a\\nb\\rc")},
    };
    for (const Row &row : dq) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(escapedForDoubleQuotes(row.input), row.expected);
    }

    const Row word[] = {
        {"empty", QString(), QString()},
        {"plain", QStringLiteral("/Applications/Safari.app"), QStringLiteral("/Applications/Safari.app")},
        {"spaces parens ampersand", QStringLiteral("/A b/c (d) & e"),
         QStringLiteral("/A\\ b/c\\ \\(d\\)\\ \\&\\ e")},
        {"other specials", QStringLiteral(";|<>$`'*?[]{}#~!^\t"),
         QStringLiteral("\\;\\|\\<\\>\\$\\`\\'\\*\\?\\[\\]\\{\\}\\#\\~\\!\\^\\\t")},
        {"pairs copied", QStringLiteral("a\\\\b\\\"c"), QStringLiteral("a\\\\b\\\"c")},
        {"escaped line break", QStringLiteral("a\\nb"), QStringLiteral("a'\n'b")},
        {"leading equals sign", QStringLiteral("=ls=x"), QStringLiteral("\\=ls=x")},
    };
    for (const Row &row : word) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(escapedShellWord(row.input), row.expected);
    }

    // Five characters longer: one backslash before each of the five, nothing else changed.
    const QString path = QStringLiteral("/Apps/My App(Beta)&Co Ltd");
    EXPECT_EQ(escapedShellWord(path).size(), path.size() + 5);

    EXPECT_EQ(doubleQuoted(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(doubleQuoted(QStringLiteral("a\\\"b")), QStringLiteral("\"a\\\"b\""));
    EXPECT_EQ(escapedForShellDoubleQuotes(QStringLiteral("\\\"$`\n")),
              QStringLiteral("\\\\\\\"\\$\\`\n"));
}

QStringList roundTripNames()
{
    QStringList names = test::hostileNames();
    names << QStringLiteral("a  b\t\tc") << QStringLiteral("trailing\\") << QStringLiteral("\\")
          << QStringLiteral("\\n is not a line break") << QStringLiteral("cr\rhere")
          << QStringLiteral("\n") << QStringLiteral("~tilde") << QStringLiteral("#hash")
          << QStringLiteral("!bang^caret") << QStringLiteral("{a,b}") << QStringLiteral("'")
          << QStringLiteral("\"") << QStringLiteral("it's \"both\"") << QStringLiteral("'\\''")
          << QStringLiteral("\\\"$(touch pwned)\\\"") << QStringLiteral("${IFS}x")
          << QStringLiteral("a=b") << QStringLiteral("`touch pwned`") << QStringLiteral("*")
          << QStringLiteral("/Applications/My App (Beta) & Co.app") << QStringLiteral("\\\n")
          << QStringLiteral("x\\") + QString::fromUcs4(U"\U0001F600") << QStringLiteral("EOF")
          << QStringLiteral("a\nEOF\nb") << QStringLiteral("=ls") << QStringLiteral("=no-such-command")
          << QStringLiteral("x=ls") << QString();
    return names;
}

// The shells that scripts are run with: sh, and bash and zsh where they are installed.
QStringList shells()
{
    QStringList found{QStringLiteral("/bin/sh")};
    for (const char *shell : {"/bin/bash", "/bin/zsh"}) {
        if (QFile::exists(QString::fromLatin1(shell)))
            found << QString::fromLatin1(shell);
    }
    return found;
}

// Runs a script text with `shell` (argv, no shell in between) in `dir` and returns its output.
QByteArray runShell(const QString &shell, const QString &script, const QString &dir)
{
    platform::ProcessOptions options;
    options.workingDirectory = dir;
    options.timeout = std::chrono::seconds(30);
    const platform::ProcessResult sh = platform::ProcessRunner::run(shell, {QStringLiteral("-c"), script}, options);
    EXPECT_TRUE(sh.succeeded()) << "exit " << sh.exitCode << ": " << sh.standardError.constData();
    return sh.standardOutput;
}

QByteArray runSh(const QString &script, const QString &dir)
{
    return runShell(QStringLiteral("/bin/sh"), script, dir);
}

class ShellRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Files that an unescaped glob or brace would match, so a missed escape shows.
        for (const char *name : {"a", "ab", "globxya", "x"})
            test::writeFile(m_dir.filePath(QString::fromLatin1(name)), "x");
    }
    void TearDown() override
    {
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
    }

    QTemporaryDir m_dir;
};

// Every name spliced into a script as one word comes back as exactly one argument, byte for
// byte, and runs nothing.
TEST_F(ShellRoundTrip, ShellWordReachesTheShellAsOneWord)
{
    for (const QString &shell : shells()) {
        SCOPED_TRACE(shell.toStdString());
        for (const QString &name : roundTripNames()) {
            SCOPED_TRACE(name.toStdString());
            const QString script = QStringLiteral("printf '[%s]' ") + shellWord(name);
            EXPECT_EQ(runShell(shell, script, m_dir.path()), '[' + name.toUtf8() + ']');
        }
    }
}

// The two steps as the callers write them: escapedForDoubleQuotes, then escapedShellWord;
// also after the shell's double-quote form, and between double quotes in a shell command.
TEST_F(ShellRoundTrip, CallerCompositionsReachTheShellUnchanged)
{
    for (const QString &shell : shells()) {
        SCOPED_TRACE(shell.toStdString());
        for (const QString &name : roundTripNames()) {
            if (name.isEmpty())
                continue; // an empty word vanishes from a command; shellWord() covers it
            SCOPED_TRACE(name.toStdString());
            QString script = QStringLiteral("printf '[%s]' ") + escapedShellWord(escapedForDoubleQuotes(name))
                + QLatin1Char(' ') + escapedShellWord(escapedForShellDoubleQuotes(name))
                + QLatin1Char(' ') + shellDoubleQuoted(name);
            const QByteArray one = '[' + name.toUtf8() + ']';
            EXPECT_EQ(runShell(shell, script, m_dir.path()), one + one + one);
        }
    }
}

// Reads an AppleScript string literal the way AppleScript does (\\, \", \n, \r, \t).
QString readAppleScriptLiteral(const QString &literal, bool *ok)
{
    *ok = literal.size() >= 2 && literal.startsWith(QLatin1Char('"')) && literal.endsWith(QLatin1Char('"'));
    QString out;
    for (qsizetype i = 1; *ok && i < literal.size() - 1; ++i) {
        QChar c = literal.at(i);
        if (c == QLatin1Char('"')) {
            *ok = false; // an unescaped quote would end the literal early
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= literal.size() - 1) {
                *ok = false;
                break;
            }
            const QChar e = literal.at(++i);
            out += e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('r') ? QChar('\r')
                 : e == QLatin1Char('t') ? QChar('\t') : e;
        } else {
            out += c;
        }
    }
    return out;
}

// The literal holds no line break, so the script text can travel in a here-document whose
// end marker is a line "EOF" without a name ending it early.
TEST_F(ShellRoundTrip, AppleScriptLiteralSurvivesAHereDocument)
{
    for (const QString &name : roundTripNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString literal = appleScriptStringLiteral(name);
        EXPECT_FALSE(literal.contains(QLatin1Char('\n')) || literal.contains(QLatin1Char('\r')));
        const QString script = QStringLiteral("cat <<'EOF'\ntell application ") + literal
            + QStringLiteral(" to quit\nEOF\n");
        const QByteArray out = runSh(script, m_dir.path());
        const QString expectedLine = QStringLiteral("tell application ") + literal + QStringLiteral(" to quit\n");
        ASSERT_EQ(QString::fromUtf8(out), expectedLine);
        bool ok = false;
        EXPECT_EQ(readAppleScriptLiteral(literal, &ok), name);
        EXPECT_TRUE(ok);
    }
}

} // namespace
} // namespace purgo
