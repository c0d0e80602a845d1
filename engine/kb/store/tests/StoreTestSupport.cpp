/*
 * Helpers for the store tests: one decodes spaced hex, one makes repeatable bytes from a seed, and
 * one runs the pack tool as a child process.
 */
#include "engine/kb/store/tests/StoreTestSupport.h"

#include "platform/ProcessRunner.h"

#include <chrono>

namespace purgo::test {

QByteArray fromHexWithSpaces(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    return QByteArray::fromHex(compact.toLatin1());
}

QByteArray pseudoRandomBytes(qsizetype count, quint32 seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Zero would stay zero through the shifts below, so seed 0 runs as 1. With seed 1 the first
    // state is 270369 (0x42021), giving byte 0x21.
    quint32 state = seed ? seed : 1;
    for (qsizetype i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

int runTool(const QStringList &arguments, QByteArray *output)
{
    // Through the process runner, which also starts children under ThreadSanitizer.
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const platform::ProcessResult tool = platform::ProcessRunner::run(QStringLiteral(PURGO_KB_PACK_TOOL), arguments, options);
    if (tool.error || tool.timedOut)
        return -1;
    if (output)
        *output = tool.standardOutput;
    // A crash also gives -1, but `output` is already filled by then.
    return tool.exitStatus == platform::ProcessResult::ExitStatus::NormalExit ? tool.exitCode : -1;
}

} // namespace purgo::test
