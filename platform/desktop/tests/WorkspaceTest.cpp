/*
 * Tests address filtering and application launching with harmless replacements for real programs.
 * The address tests route every scheme they use to a recorder, so both forwarded and withheld
 * addresses can be observed. The launch tests build small bundles whose executable is a shell
 * script that reports how it was started. As launched programs are detached, that report comes
 * back through a file, which the tests poll for.
 */
#include "platform/desktop/Workspace.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtGui/QDesktopServices>

namespace purgo::platform {
namespace {

/// Stands in for the desktop's programs: records every address handed to it.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Schemes that must be refused get a handler as well: if one were passed on by mistake,
        // the recorder would show it.
        for (const char *scheme : {"http", "https", "mailto", "macappstores", "file", "x-apple.systempreferences"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
    }
    void TearDown() override
    {
        // The recorder is destroyed with the fixture, so no handler may point to it afterwards.
        for (const char *scheme : {"http", "https", "mailto", "macappstores", "file", "x-apple.systempreferences"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    UrlRecorder m_recorder;
};

TEST_F(WorkspaceTest, OnlyWebAndMailAddressesReachTheDesktop)
{
    struct Row
    {
        const char *url;
        bool opened;
    };
    // The upper-case row shows that the case of the scheme does not matter. The empty row gives an
    // invalid address.
    const Row rows[] = {
        {"https://example.org/page?q=1", true},
        {"http://example.org", true},
        {"HTTPS://example.org/upper", true},
        {"mailto:someone@example.org", true},
        {"macappstores://apps.apple.com/app/id0", false},
        {"x-apple.systempreferences:com.apple.preference.security", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        // One recorder serves all rows, so each must start from an empty list.
        m_recorder.urls.clear();
        const QUrl url(QString::fromLatin1(row.url));
        EXPECT_EQ(Workspace::openURL(url), row.opened);
        if (row.opened)
            EXPECT_EQ(m_recorder.urls, QList<QUrl>{url});
        else
            EXPECT_TRUE(m_recorder.urls.isEmpty()) << "nothing reaches the desktop";
    }
}

class LaunchTest : public ::testing::Test
{
protected:
    /// A bundle whose executable writes its argument count, working folder and arguments to `m_out`.
    QString makeBundle(const QString &name, const QString &executableName, bool executable = true)
    {
        const QString bundle = m_dir.filePath(name);
        const auto written = PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                     QVariantMap{{"CFBundleExecutable", executableName}},
                                                     PropertyList::Format::Xml);
        EXPECT_TRUE(written.ok());
        // A name with a slash leads out of Contents/MacOS, so only the Info dictionary is written
        // and no script.
        if (executableName.contains(QLatin1Char('/')))
            return bundle;
        // The script writes to a ".tmp" file and then renames it, so the output file appears only
        // once it is complete. The waiting side tests for nothing but its existence.
        const QString exe = bundle + QStringLiteral("/Contents/MacOS/") + executableName;
        // The count and folder on the first line, then every argument ended by a NUL.
        test::writeFile(exe, QStringLiteral("#!/bin/sh\n{ echo \"$#:$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '%1.tmp' && mv '%1.tmp' '%1'\n")
                                 .arg(m_out)
                                 .toUtf8());
        if (executable)
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bundle;
    }

    QByteArray waitForOutput()
    {
        // The launched process is no child object that could be waited for, so the file is polled
        // every 10 ms for up to ten seconds.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(m_out) && !deadline.hasExpired())
            QThread::msleep(10);
        // Trimming turns "0:/\n" into "0:/". A NUL is not white space, so the terminator of a last
        // argument survives.
        return test::readFile(m_out).trimmed();
    }

    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it: members are initialized in order of
    // declaration.
    QString m_out = m_dir.filePath(QStringLiteral("launched.txt"));
};

TEST_F(LaunchTest, StartsTheNamedExecutableWithoutArguments)
{
    for (const QString &name : test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        // All rounds share one output file; a leftover would end the next wait at once with the
        // previous result.
        QFile::remove(m_out);
        // A slash inside the name would create a subfolder instead of one bundle folder, so it is
        // replaced.
        const QString bundle = makeBundle(QStringLiteral("b-") + QString(name).replace(QLatin1Char('/'), QLatin1Char('_'))
                                              + QStringLiteral(".app"),
                                          QStringLiteral("Tool"));
        const Result<qint64> pid = Workspace::launchApplication(QUrl::fromLocalFile(bundle));
        ASSERT_TRUE(pid.ok()) << pid.error().toString().toStdString();
        EXPECT_GT(*pid, 0);
        // Zero arguments, and the root as working folder, whatever folder the test itself runs in.
        EXPECT_EQ(waitForOutput(), QByteArray("0:/"));
    }
}

TEST_F(LaunchTest, PassesEachArgumentAsGiven)
{
    const QString bundle = makeBundle(QStringLiteral("Args.app"), QStringLiteral("Tool"));
    QStringList arguments{QStringLiteral("initialSection:3"), QStringLiteral("useUnusedGrouping")};
    for (const QString &name : test::hostileNames())
        arguments.append(name);
    const Result<qint64> pid = Workspace::launchApplication(QUrl::fromLocalFile(bundle), arguments);
    ASSERT_TRUE(pid.ok()) << pid.error().toString().toStdString();
    const QByteArray output = waitForOutput();
    // Only the first line break ends the report's head; later ones can belong to the arguments.
    const qsizetype lineEnd = output.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    // With two arguments the head would read "2:/". The count is taken by the script itself, so it
    // exposes split or lost arguments.
    EXPECT_EQ(output.left(lineEnd), QByteArray::number(arguments.size()) + ":/");
    QStringList received;
    // The rest "a\0b\0" splits into "a", "b" and an empty piece, which is removed before the
    // comparison.
    for (const QByteArray &part : output.mid(lineEnd + 1).split('\0'))
        received.append(QString::fromUtf8(part));
    received.removeLast(); // after the last NUL
    EXPECT_EQ(received, arguments);
}

TEST_F(LaunchTest, RefusesWhatItCannotStart)
{
    struct Row
    {
        const char *what;
        QUrl url;
        int code;
    };
    // The script is written in full but without its execute permission, so only that check can
    // refuse it.
    const QString notExecutable = makeBundle(QStringLiteral("Plain.app"), QStringLiteral("Tool"), false);
    const QString leaving = makeBundle(QStringLiteral("Leaving.app"), QStringLiteral("../../../bin/sh"));
    const QString missing = makeBundle(QStringLiteral("Missing.app"), QStringLiteral("Gone"));
    // The Info dictionary still names the file, so the bundle itself is found and the launch fails
    // on its executable.
    QFile::remove(missing + QStringLiteral("/Contents/MacOS/Gone"));
    const Row rows[] = {
        {"no folder", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("None.app"))), Error::NotFound},
        {"not executable", QUrl::fromLocalFile(notExecutable), Error::NotFound},
        {"executable outside the bundle", QUrl::fromLocalFile(leaving), Error::NotFound},
        {"executable missing", QUrl::fromLocalFile(missing), Error::NotFound},
        {"not a file URL", QUrl(QStringLiteral("https://example.org/App.app")), Error::InvalidData},
    };
    // Each row must report its code: a wrong kind of address is InvalidData, anything absent or
    // not startable is NotFound.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Result<qint64> pid = Workspace::launchApplication(row.url);
        ASSERT_FALSE(pid.ok());
        EXPECT_EQ(pid.error().code(), row.code);
    }
    EXPECT_FALSE(QFile::exists(m_out));
}

} // namespace
} // namespace purgo::platform

#include "WorkspaceTest.moc"
