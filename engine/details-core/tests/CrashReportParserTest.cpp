// The crash-report parser on reports written in the system's ".ips" layout: a fixture report and
// variations of it, a table of what is accepted and what is not, and the sandbox flag against
// applications on a small tree.
#include "engine/details-core/CrashReportParser.h"

#include "platform/CodeSigning.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// The path is compiled in from the source directory, so the tests need the source tree at run
// time. The file is read again on each call, which gives every caller its own copy to change.
QByteArray fixtureReport()
{
    return readFile(QStringLiteral(PURGO_SOURCE_DIR "/engine/details-core/tests/data/editor-crash.ips"));
}

/// The fixture with `from` replaced by `to` (which must occur).
QByteArray edited(const QByteArray &from, const QByteArray &to)
{
    QByteArray report = fixtureReport();
    // Without this check a search text that no longer matches would leave the fixture unchanged,
    // and a row expected to be accepted would pass without testing anything.
    EXPECT_TRUE(report.contains(from)) << from.constData();
    // Replaces every occurrence, so search texts carry enough neighbouring characters to hit only
    // the intended place.
    return report.replace(from, to);
}

/// The fixture with a different first-line terminator.
QByteArray withHeaderTerminator(const QByteArray &terminator)
{
    QByteArray report = fixtureReport();
    // Only the first line break is exchanged; the breaks inside the body stay as they are.
    const qsizetype end = report.indexOf('\n');
    return report.left(end) + terminator + report.mid(end + 1);
}

// The data is built while the table is initialised, before any row's trace is active. That is why
// edited() prints its own search text when it fails.
struct ParseCase
{
    const char *name;
    QByteArray data;
    bool accepted;
};

TEST(CrashReportParserTest, AcceptsOnlyCompleteCrashReports)
{
    // The header keeps its line break here; the "header only" row chops it off again.
    const QByteArray header = fixtureReport().left(fixtureReport().indexOf('\n') + 1);
    // The kind may be a string or a number, but its value must be exactly 309: 309.0 and 3.09e2
    // are the same number, 309.5 is not whole, and 2^63 is one more than the largest qint64,
    // 9223372036854775807. In the UTF-8 row, C3 opens a two-byte sequence and 28 cannot continue
    // it.
    const ParseCase cases[] = {
        {"fixture", fixtureReport(), true},
        {"kind as number", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":309,\"os"), true},
        {"kind 309.0", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":309.0,\"os"), true},
        {"kind 3.09e2", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":3.09e2,\"os"), true},
        // Numbers past qint64 are refused without converting them (undefined behaviour).
        {"kind 1e300", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":1e300,\"os"), false},
        {"kind -1e300", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":-1e300,\"os"), false},
        {"kind 2^63", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":9223372036854775808,\"os"), false},
        {"kind 309.5", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":309.5,\"os"), false},
        {"kind missing", edited("\"bug_type\":\"309\",", ""), false},
        {"empty header object", "{}\n" + fixtureReport().mid(fixtureReport().indexOf('\n') + 1), false},
        {"hang report 288", edited("\"bug_type\":\"309\",\"os", "\"bug_type\":\"288\",\"os"), false},
        {"CR LF after header", withHeaderTerminator("\r\n"), true},
        {"CR after header", withHeaderTerminator("\r"), true},
        // The separator ends the line but is no JSON white space, so the header does not parse.
        {"U+2028 after header", withHeaderTerminator("\xE2\x80\xA8"), false},
        {"procName a number", edited("\"procName\" : \"Editor\"", "\"procName\" : 7"), false},
        {"procPath missing", edited("\"procPath\" : \"\\/Applications\\/Editor.app\\/Contents\\/MacOS\\/Editor\",", ""), false},
        {"no CFBundleVersion", edited("\"CFBundleVersion\":\"3104\",", ""), false},
        {"bundleInfo with a number", edited("\"CFBundleVersion\":\"3104\"", "\"CFBundleVersion\":\"3104\",\"n\":1"), false},
        {"osVersion with a number", edited("\"releaseType\" : \"User\"", "\"releaseType\" : 1"), false},
        {"train missing", edited("\"train\" : \"macOS 14.4.1\",", ""), false},
        {"no fraction", edited("10:11:12.3456 +0200", "10:11:12 +0200"), false},
        {"three fraction digits", edited("10:11:12.3456 +0200", "10:11:12.345 +0200"), false},
        {"zone with a colon", edited("10:11:12.3456 +0200", "10:11:12.3456 +02:00"), false},
        {"no such day", edited("2024-05-02 10:11:12.3456", "2024-02-30 10:11:12.3456"), false},
        {"empty", QByteArray(), false},
        {"header only", header.chopped(1), false},
        {"header and line break only", header, false},
        {"invalid UTF-8", edited("\"parentProc\" : \"launchd\"", "\"parentProc\" : \"\xC3\x28\""), false},
        {"header an array", "[1]\n" + fixtureReport().mid(fixtureReport().indexOf('\n') + 1), false},
        {"body an array", header + "[{\"procName\":\"Editor\"}]", false},
        {"body cut short", fixtureReport().chopped(40), false},
    };
    for (const ParseCase &row : cases) {
        SCOPED_TRACE(row.name);
        // The URL only labels the report; the bytes are passed in, so no such file has to exist.
        const CrashReportIPSParserPtr report = CrashReportIPSParser::fromData(row.data, QUrl::fromLocalFile("/tmp/r.ips"));
        // A null pointer is the only sign of refusal. Comparing it with the flag catches reports
        // wrongly refused as well as those wrongly accepted.
        EXPECT_EQ(report != nullptr, row.accepted);
    }
}

TEST(CrashReportParserTest, ReadsTheFieldsOfTheFixture)
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral(PURGO_SOURCE_DIR "/engine/details-core/tests/data/editor-crash.ips"));
    const CrashReportIPSParserPtr report = CrashReportIPSParser::make(url);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->url(), url);
    EXPECT_EQ(report->bundleID(), QStringLiteral("com.quillory.editor"));
    // The fixture says 10:11:12.3456 +0200, which is 08:11:12 in UTC. The fourth fraction digit is
    // cut off, not rounded: .3456 becomes 345 ms, not 346.
    EXPECT_EQ(report->captureDate(), QDateTime(QDate(2024, 5, 2), QTime(8, 11, 12, 345), Qt::UTC));
    EXPECT_EQ(report->processName(), QStringLiteral("Editor"));
    // The file writes the slashes as \/, a JSON escape that parsing removes.
    EXPECT_EQ(report->processPath(), QStringLiteral("/Applications/Editor.app/Contents/MacOS/Editor"));
    EXPECT_EQ(report->macOSVersion(), QStringLiteral("14.4.1"));
    EXPECT_EQ(report->appVersion(), QStringLiteral("3.1"));
    EXPECT_EQ(report->buildVersion(), QStringLiteral("3104"));
    EXPECT_FALSE(report->isSandboxedApp());

    // The train loses every "macOS " and nothing else.
    const CrashReportIPSParserPtr plain =
        CrashReportIPSParser::fromData(edited("\"macOS 14.4.1\"", "\"14.5 (23F79) macOS macOS X\""), url);
    ASSERT_TRUE(plain);
    // Removing "macOS " twice from "14.5 (23F79) macOS macOS X" leaves "14.5 (23F79) X". The
    // remaining text is not checked for being a version number.
    EXPECT_EQ(plain->macOSVersion(), QStringLiteral("14.5 (23F79) X"));
}

TEST(CrashReportParserTest, CaptureTimeIsStrict)
{
    // A zone behind UTC adds time: 23:30 plus 1:30 is 01:00 on the next day, here also in the next
    // year.
    EXPECT_EQ(CrashReportIPSParser::parseCaptureTime(QStringLiteral("2024-12-31 23:30:00.0000 -0130")),
              QDateTime(QDate(2025, 1, 1), QTime(1, 0), Qt::UTC));
    // Each text has a single flaw: a trailing space, a T as separator, hour 24, a letter in the
    // fraction, the sign behind the zone, and a full-width digit 2, which counts as a digit in
    // Unicode but is not ASCII.
    for (const char *text : {"2024-05-02 10:11:12.3456 +0200 ", "2024-05-02T10:11:12.3456 +0200", "2024-05-02 24:11:12.3456 +0200",
                             "2024-05-02 10:11:12.34a6 +0200", "2024-05-02 10:11:12.3456 0200+", "２024-05-02 10:11:12.3456 +0200"}) {
        SCOPED_TRACE(text);
        // Decoding as UTF-8 matters for the last text, whose first character takes several bytes.
        EXPECT_FALSE(CrashReportIPSParser::parseCaptureTime(QString::fromUtf8(text)));
    }
}

TEST(CrashReportParserTest, FilesOverTheLimitAreNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ips"));
    writeFile(path, fixtureReport());
    // Shows that the file is accepted at its normal size, so neither its path nor its report is
    // what gets refused below.
    ASSERT_TRUE(CrashReportIPSParser::make(QUrl::fromLocalFile(path)));
    QFile file(path);
    // One byte over the limit is the smallest size that must be refused. QFile can resize by name,
    // without the file being open.
    ASSERT_TRUE(file.resize(CrashReportIPSParser::MaxFileBytes + 1)); // sparse: the report and zeros
    EXPECT_FALSE(CrashReportIPSParser::make(QUrl::fromLocalFile(path)));
    // A file that cannot be read gives null too, the same result as a refused report.
    EXPECT_FALSE(CrashReportIPSParser::make(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.ips")))));
}

// Places two small applications below a temporary system root, so a process path such as
// /Applications/Boxed.app in a report is looked up there and not on the machine running the test.
class CrashReportSandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is global to the process. TearDown resets it, so later tests do not keep
        // pointing at a directory that is deleted with the fixture.
        platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("Users/tester")));
        writeApp(QStringLiteral("Boxed"), true);
        writeApp(QStringLiteral("Open"), false);
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    // Writes a stub executable and a signing record. Both applications carry the sandbox
    // entitlement and differ only in its value, so finding the key is not enough: the parser has
    // to respect false.
    void writeApp(const QString &name, bool sandboxed)
    {
        const QString bundle = m_dir.filePath(QStringLiteral("Applications/%1.app").arg(name));
        writeFile(bundle + QStringLiteral("/Contents/MacOS/") + name, "#!");
        const QVariantMap record{{QStringLiteral("Requirements"), QStringList{QStringLiteral("anchor apple generic")}},
                                 {QStringLiteral("Entitlements"),
                                  QVariantMap{{QStringLiteral("com.apple.security.app-sandbox"), sandboxed}}}};
        // The record's directory is not created by writing the executable, so it is made here
        // before the property list is written.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(platform::CodeSigning::recordPath(bundle)).path()));
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::CodeSigning::recordPath(bundle), record,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
    }

    // Puts the path into the fixture report and returns the parsed flag. Plain slashes are fine,
    // since JSON does not require them to be escaped.
    static bool sandboxedFor(const QByteArray &procPath)
    {
        const CrashReportIPSParserPtr report = CrashReportIPSParser::fromData(
            edited("\\/Applications\\/Editor.app\\/Contents\\/MacOS\\/Editor\",", procPath + "\","), QUrl());
        EXPECT_TRUE(report) << procPath.constData();
        // False also covers a report that did not parse, but the expectation above has then
        // already failed the test, so an EXPECT_FALSE on this result cannot hide it.
        return report && report->isSandboxedApp();
    }

    QTemporaryDir m_dir;
};

TEST_F(CrashReportSandboxTest, SandboxFlagComesFromTheBundleSignature)
{
    // The first two paths name the bundle itself, the form for which a signature is found. The
    // last one points inside the same sandboxed Boxed.app and still gives false, so the flag is
    // not searched for in enclosing directories.
    EXPECT_TRUE(sandboxedFor("/Applications/Boxed.app"));
    EXPECT_FALSE(sandboxedFor("/Applications/Open.app"));
    // A deleted application: still a report, not sandboxed.
    EXPECT_FALSE(sandboxedFor("/Applications/Gone.app"));
    // The executable is a file, for which no bundle opens.
    EXPECT_FALSE(sandboxedFor("/Applications/Boxed.app/Contents/MacOS/Boxed"));
}

} // namespace
} // namespace purgo::test
