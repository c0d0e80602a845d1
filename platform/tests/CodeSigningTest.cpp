/*
 * Builds small bundles in a temporary folder and checks three things against them: the signature
 * read from a bundle's record, the status codes of the tool's logic called in-process, and the
 * checks that start the tool as a separate program. makeBundle writes the record, and the other
 * calls find it again from the bundle path alone. The tool path is state outside the fixture, so a
 * test that calls CodeSigning::check sets it first and TearDown clears it for the next one.
 */
#include "platform/CodeSigning.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cerrno>
#include <csignal>

using namespace purgo::platform;

namespace {

class CodeSigningTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { CodeSigning::setToolPath({}); }

    /// A bundle with a signing record, or unsigned when `requirements` is nothing.
    QString makeBundle(const QString &name, const std::optional<QStringList> &requirements, bool sandboxed = false)
    {
        const QString bundle = m_dir.path() + '/' + name;
        QDir().mkpath(bundle + "/Contents/MacOS");
        // An empty list still writes a record, so that bundle is signed but carries no
        // requirement; only nothing at all leaves the bundle unsigned.
        if (requirements) {
            QVariantMap record{{"Requirements", *requirements},
                               {"Certificates", QStringList{"Developer ID Application: Example (AB12CD34EF)",
                                                            "Developer ID Certification Authority", "Root CA"}},
                               {"TeamIdentifier", "AB12CD34EF"}};
            if (sandboxed)
                record.insert("Entitlements", QVariantMap{{"com.apple.security.app-sandbox", true}});
            EXPECT_TRUE(PropertyList::writeFile(CodeSigning::recordPath(bundle), record, PropertyList::Format::Xml).ok());
        }
        return bundle;
    }

    QTemporaryDir m_dir;
};

bool processIsGone(qint64 pid)
{
    // The runner reaps its child; a stopped grandchild goes to init, which reaps it soon after.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as
        // gone: a process of another user fails with EPERM and still runs, and one not yet reaped
        // still answers, hence the polling.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST_F(CodeSigningTest, RecordGivesTheSignature)
{
    const QString signedApp = makeBundle("Signed.app", QStringList{"anchor apple generic", "notarized"}, true);
    const auto signature = CodeSigning::signature(signedApp);
    ASSERT_TRUE(signature.has_value());
    EXPECT_TRUE(signature->satisfies("notarized"));
    // A requirement is compared whole: the record holds "anchor apple generic", and its beginning
    // "anchor apple" must not count as met.
    EXPECT_FALSE(signature->satisfies("anchor apple"));
    EXPECT_EQ(signature->certificates.value(0), "Developer ID Application: Example (AB12CD34EF)");
    EXPECT_EQ(signature->teamIdentifier, "AB12CD34EF");
    EXPECT_TRUE(signature->isSandboxed());
    EXPECT_EQ(CodeSigning::recordPath(signedApp), signedApp + "/Contents/_CodeSignature/SigningInfo.plist");

    EXPECT_FALSE(CodeSigning::signature(makeBundle("Unsigned.app", std::nullopt)).has_value());
    EXPECT_FALSE(CodeSigning::signature(QString()).has_value());
    const QString damaged = makeBundle("Damaged.app", std::nullopt);
    purgo::test::writeFile(CodeSigning::recordPath(damaged), "not a property list");
    EXPECT_FALSE(CodeSigning::signature(damaged).has_value());
    // Without a Contents folder the record is expected directly below the bundle.
    const QString flat = m_dir.path() + "/Flat.bundle";
    QDir().mkpath(flat);
    EXPECT_EQ(CodeSigning::recordPath(flat), flat + "/_CodeSignature/SigningInfo.plist");
}

TEST_F(CodeSigningTest, ToolAnswersFromTheRecord)
{
    const QString app = makeBundle("App.app", QStringList{"anchor apple", "notarized"});
    const QString unsignedApp = makeBundle("Plain.app", std::nullopt);
    struct Row
    {
        const char *name;
        QStringList arguments; // the bundle path is appended
        QString bundle;
        int status;
    };
    // The statuses told apart here are 0 for verified, 1 for unsigned, 2 for arguments that cannot
    // be used and 3 for a requirement that is not met. An unsigned bundle gives 1 even when a
    // requirement is passed.
    const Row rows[] = {
        {"requirement met", {"--verify", "-R=anchor apple"}, app, 0},
        {"requirement in the next argument", {"--verify", "-R", "=anchor apple"}, app, 0},
        {"requirement not met", {"--verify", "-R=anchor apple generic and certificate leaf[x] exists"}, app, 3},
        {"no strict check changes nothing", {"--verify", "--no-strict", "-R=anchor apple"}, app, 0},
        {"notarisation by test requirement", {"--verify", "--check-notarization", "--test-requirement==notarized"}, app, 0},
        {"every requirement must hold", {"--verify", "-R=anchor apple", "-R=other"}, app, 3},
        {"plain verification", {"--verify"}, app, 0},
        {"unsigned", {"--verify"}, unsignedApp, 1},
        {"unsigned with a requirement", {"--verify", "-R=anchor apple"}, unsignedApp, 1},
        {"no verify", {"-R=anchor apple"}, app, 2},
        {"unknown option", {"--verify", "--deep-magic"}, app, 2},
        {"two paths", {"--verify", unsignedApp}, app, 2},
        {"missing requirement", {"--verify", "-R"}, QString(), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList arguments = row.arguments;
        // The row with a bare "-R" has no bundle, because an appended path would be taken as the
        // missing requirement.
        if (!row.bundle.isEmpty())
            arguments.append(row.bundle);
        QString message;
        EXPECT_EQ(CodeSigning::runTool(arguments, &message), row.status);
        EXPECT_FALSE(message.isEmpty());
    }
}

TEST_F(CodeSigningTest, ChecksRunTheToolWithThePathAsOneArgument)
{
    CodeSigning::setToolPath(QStringLiteral(PURGO_CODESIGN_TOOL));
    for (const QString &name : purgo::test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString app = makeBundle(name + ".app", QStringList{"anchor apple"});
        EXPECT_TRUE(CodeSigning::check({"--verify", "-R=anchor apple"}, app));
        // Both answers matter: a name that was split or changed on its way would lose the record
        // and fail the check above, and this one shows that not everything passes.
        EXPECT_FALSE(CodeSigning::check({"--verify", "-R=notarized"}, app));
    }
    EXPECT_FALSE(CodeSigning::check({"--verify"}, makeBundle("Unsigned.app", std::nullopt)));

    // Both bundles have a record, so it is the tool path, missing or relative, that has to fail
    // these checks.
    CodeSigning::setToolPath(m_dir.path() + "/no-such-tool");
    EXPECT_FALSE(CodeSigning::check({"--verify"}, makeBundle("Any.app", QStringList{})));
    CodeSigning::setToolPath("relative/purgo-codesign");
    EXPECT_FALSE(CodeSigning::check({"--verify"}, makeBundle("Other.app", QStringList{})));
}

TEST_F(CodeSigningTest, AToolThatHangsFailsTheCheckAndLeavesNothingRunning)
{
    // The tool starts a child that would outlive it, notes both ids, then waits for ever.
    const QString pids = m_dir.path() + "/pids";
    const QString tool = m_dir.path() + "/hanging-codesign";
    // In the script $$ is the shell's own id and $! that of the sleep in the background.
    purgo::test::writeFile(tool, QStringLiteral("#!/bin/sh\nsleep 600 &\necho $$ $! > '%1'\nwait\n").arg(pids).toUtf8());
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CodeSigning::setToolPath(tool);

    // The script ignores its arguments, so any folder serves as the bundle. The two seconds must
    // be long enough for the shell to note the ids.
    EXPECT_FALSE(CodeSigning::check({"--verify"}, m_dir.path(), std::chrono::milliseconds(2000)));
    const QList<QByteArray> ids = purgo::test::readFile(pids).trimmed().split(' ');
    // Splitting an empty file gives one empty item, so this stops the test before the second id is
    // read.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_TRUE(processIsGone(ids.at(0).toLongLong())) << "the tool";
    EXPECT_TRUE(processIsGone(ids.at(1).toLongLong())) << "the tool's child";
}
