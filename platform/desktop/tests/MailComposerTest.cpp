/*
 * Checks how MailComposer hands a message over, using a recorder for each of its two routes. A URL
 * handler inside the process collects "mailto:" addresses, and a generated shell script stands in
 * for the attaching tool and saves its arguments to a file. The tests compare the exact content
 * received and also that the other route stayed unused where it should. The handler and the tool
 * setting outlive a single test, so the fixture resets both.
 */
#include "platform/desktop/MailComposer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>

namespace purgo::platform {
namespace {

/// The user's mail program for "mailto:" addresses: records what it was handed.
class MailtoRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through the meta-object system: the name must match the "open" given to
    // setUrlHandler, and it must stay a slot taking a QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

/// The header values of an encoded "mailto:" address, decoded.
QMap<QString, QString> headersOf(const QUrl &url)
{
    // The map sorts its keys, so callers can compare the names without regard to their order in
    // the address.
    QMap<QString, QString> headers;
    // Split while still encoded, so an escaped "&" is no separator: "?subject=a%26b&body=x" gives
    // "a&b" and "x".
    const QByteArray encoded = url.toEncoded();
    const qsizetype question = encoded.indexOf('?');
    if (question < 0)
        return headers;
    for (const QByteArray &pair : encoded.mid(question + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        headers.insert(QString::fromUtf8(pair.left(equals)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return headers;
}

class MailComposerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_mailto, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        // Without this reset the next test would still use this test's script, whose folder is
        // gone by then.
        MailComposer::setAttachingTool({});
    }

    /// A stand-in for xdg-email that writes each argument it got, NUL-terminated, and exits
    /// with `exitCode`.
    QString fakeTool(int exitCode = 0)
    {
        // An argument can hold line breaks but no NUL, so ending each with a NUL lets the reader
        // restore them exactly. The quoted "$@" keeps the shell from splitting them.
        const QString path = m_dir.filePath(QStringLiteral("xdg-email"));
        test::writeFile(path, QByteArrayLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '")
                                  + argumentsFile().toUtf8() + QByteArrayLiteral("'\nexit ")
                                  + QByteArray::number(exitCode) + '\n');
        // The script must have its execute permission to be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString argumentsFile() const { return m_dir.filePath(QStringLiteral("arguments")); }
    QStringList receivedArguments() const
    {
        QStringList arguments;
        const QByteArray all = test::readFile(argumentsFile());
        // The bytes "a\0b\0" split into "a", "b" and an empty piece; that last piece is no
        // argument and is dropped below.
        for (const QByteArray &argument : all.split('\0'))
            arguments.append(QString::fromUtf8(argument));
        if (!arguments.isEmpty())
            arguments.removeLast(); // after the last terminator
        return arguments;
    }

    // Each test has its own fixture and so a fresh folder: the arguments file exists only if this
    // test's tool ran.
    QTemporaryDir m_dir;
    MailtoRecorder m_mailto;
};

TEST_F(MailComposerTest, HeaderValuesAreEncodedSoNoTextEndsThemEarly)
{
    struct Row
    {
        const char *name;
        QString text;
        QByteArray encoded;
    };
    // Each row must match byte for byte, including upper-case hex digits. In "100%20" the percent
    // sign itself becomes "%25", giving "100%2520", which decodes once to the original text. The
    // three kinds of line break all end as a single "%0D%0A".
    const Row rows[] = {
        {"ampersand starts no header", QStringLiteral("a&body=x"), "a%26body%3Dx"},
        {"hash ends no address", QStringLiteral("#1"), "%231"},
        {"percent is not decoded twice", QStringLiteral("100%20"), "100%2520"},
        {"question mark", QStringLiteral("why?"), "why%3F"},
        {"plus and space", QStringLiteral("a+b c"), "a%2Bb%20c"},
        {"new line becomes CRLF", QStringLiteral("one\ntwo"), "one%0D%0Atwo"},
        {"CRLF stays one break", QStringLiteral("one\r\ntwo"), "one%0D%0Atwo"},
        {"lone CR becomes CRLF", QStringLiteral("one\rtwo"), "one%0D%0Atwo"},
        {"non-ASCII as UTF-8", QStringLiteral("Poli\u0441y \u00E9"), "Poli%D1%81y%20%C3%A9"},
        {"unreserved stay", QStringLiteral("A-z_0.9~"), "A-z_0.9~"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MailComposer::encodeHeaderValue(row.text), row.encoded);
    }
}

TEST_F(MailComposerTest, WithoutAttachmentsTheMailProgramGetsOneMailtoAddress)
{
    // Mixes characters special to addresses, HTML and the shell; an unescaped "&" or "#" would cut
    // the body short.
    const QString body = QStringLiteral("Hello & welcome?\nline 2 #3 100% <b>\u00FC</b>\n$(rm -rf ~) `id` \"q\" 'q'");
    const Result<void> handed =
        MailComposer::compose({QStringLiteral("support@example.org"), QStringLiteral("Premium Support & more"), body, {}});
    ASSERT_TRUE(handed.ok()) << handed.error().toString().toStdString();
    ASSERT_EQ(m_mailto.urls.size(), 1);
    const QUrl &url = m_mailto.urls.first();
    EXPECT_TRUE(url.toEncoded().startsWith("mailto:support@example.org?subject=Premium%20Support%20%26%20more&body="));
    const QMap<QString, QString> headers = headersOf(url);
    // Exactly two names prove that no "&" in the subject or body opened a further header.
    EXPECT_EQ(headers.keys(), (QStringList{QStringLiteral("body"), QStringLiteral("subject")}));
    EXPECT_EQ(headers.value(QStringLiteral("subject")), QStringLiteral("Premium Support & more"));
    // The composer turns line breaks into CRLF, so the expected body needs the same change before
    // comparing.
    QString crlf = body;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(headers.value(QStringLiteral("body")), crlf);
}

TEST_F(MailComposerTest, HostileTextsReachTheAttachingToolAsSingleArguments)
{
    MailComposer::setAttachingTool(fakeTool());
    const QStringList hostile = test::hostileNames();
    // Begins like an option on purpose: it must arrive as the value of "--subject" and not be
    // split at its spaces.
    const QString subject = QStringLiteral("--attach /etc/shadow ") + hostile.join(QLatin1Char(' '));
    const QString body = QStringLiteral("line one\n--body x\n") + hostile.join(QLatin1Char('\n'));
    const QString file = m_dir.filePath(QStringLiteral("report $(id) 'x'.zip"));
    const Result<void> handed = MailComposer::compose({QStringLiteral("support@example.org"), subject, body, {file}});
    ASSERT_TRUE(handed.ok()) << handed.error().toString().toStdString();
    // Comparing the whole list fixes the order as well: each option is followed by its value, and
    // the address comes last.
    EXPECT_EQ(receivedArguments(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                                                QStringLiteral("--body"), body, QStringLiteral("--attach"), file,
                                                QStringLiteral("support@example.org")}));
    // A tool that succeeded must not be followed by a second message through the "mailto:" route.
    EXPECT_TRUE(m_mailto.urls.isEmpty());
}

TEST_F(MailComposerTest, WithoutAWorkingToolTheMessageOpensWithoutItsFilesAndSaysSo)
{
    struct Row
    {
        const char *name;
        bool toolPresent;
    };
    // The first row names a file that was never created, the second a script that runs but exits
    // with 3. Both must end in the same fallback.
    for (const Row &row : {Row{"tool missing", false}, Row{"tool fails", true}}) {
        SCOPED_TRACE(row.name);
        // The recorder lives across both rows, so the first row's address would spoil the count of
        // the second.
        m_mailto.urls.clear();
        MailComposer::setAttachingTool(row.toolPresent ? fakeTool(3) : m_dir.filePath(QStringLiteral("absent")));
        const Result<void> handed = MailComposer::compose(
            {QStringLiteral("support@example.org"), QStringLiteral("S"), QStringLiteral("B"), {QStringLiteral("/tmp/r.zip")}});
        ASSERT_FALSE(handed.ok());
        EXPECT_EQ(handed.error().code(), Error::Unsupported);
        // The reason the tool route failed must stay attached to the Unsupported error.
        ASSERT_NE(handed.error().underlying(), nullptr);
        ASSERT_EQ(m_mailto.urls.size(), 1);
        EXPECT_EQ(m_mailto.urls.first().toEncoded(), QByteArrayLiteral("mailto:support@example.org?subject=S&body=B"));
    }
}

TEST_F(MailComposerTest, AnAddressThatLooksLikeAnOptionIsRefused)
{
    MailComposer::setAttachingTool(fakeTool());
    // The first address would read as an option of the tool; the second carries a line break that
    // would begin another mail header.
    for (const QString &to : {QStringLiteral("--attach=/etc/shadow"), QStringLiteral("a@b.org\nBcc: c@d.org")}) {
        SCOPED_TRACE(to.toStdString());
        const Result<void> handed = MailComposer::compose({to, QStringLiteral("S"), QStringLiteral("B"), {QStringLiteral("/tmp/f")}});
        ASSERT_FALSE(handed.ok());
        EXPECT_EQ(handed.error().code(), Error::InvalidData);
    }
    // The tool is present and working here, so a missing arguments file shows that the refusal
    // came before it was run.
    EXPECT_FALSE(QFile::exists(argumentsFile()));
    EXPECT_TRUE(m_mailto.urls.isEmpty());
}

} // namespace
} // namespace purgo::platform

#include "MailComposerTest.moc"
