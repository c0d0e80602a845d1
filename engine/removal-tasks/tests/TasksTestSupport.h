#pragma once

#include "engine/removal-tasks/IDataDecoder.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace purgo::test {

/// The launch script's stored form is the implementer's; the test decoder accepts "PLAIN:".
class PrefixDecoder final : public IDataDecoder
{
public:
    std::optional<QByteArray> decompressData(const QByteArray &data) const override
    {
        if (!data.startsWith("PLAIN:"))
            return std::nullopt;
        return data.mid(6);
    }
};

/// Spins the event loop until `done` or about 20 seconds passed (a safety net, not a timing
/// check). True when `done` became true.
bool waitUntil(const std::function<bool()> &done, int limitMs = 20000);

/// Result of running shell text with /bin/bash.
struct BashRun
{
    int exitCode = -1;
    QByteArray output; ///< standard output and error
};
/// Runs `text` as a script file with /bin/bash in `folder` (the current folder of the script).
BashRun runBash(const QString &text, const QString &folder);
/// True when "bash -n" accepts `text`.
bool bashSyntaxOk(const QString &text, QString *diagnostics = nullptr);

/// The folder of the program's helpers in the build ("Purgo.app/Contents/MacOS").
QString helperProgramsDir();

/// The error handler that closes every try block of the AppleScript the tasks build.
QString errorHandlerText();

/// A temporary macOS-like tree with root and home set for the process, the task layer's helper
/// programs configured, and a main bundle with the launch-script resource.
class TasksFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString home() const { return root() + QStringLiteral("/Users/tester"); }
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    /// Makes the administrator runner elevate through a fake program, a /bin/sh script with
    /// `body`; the fixture that calls it resets the elevation program in its TearDown.
    void useElevation(const QString &body);

    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldRoot;
};

} // namespace purgo::test
