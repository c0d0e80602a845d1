#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace purgo::test {

/// Bytes from a hexadecimal text with spaces, as the published vector files write them.
QByteArray fromHexWithSpaces(const QString &text);

/// `count` bytes of a fixed pseudo-random sequence (compressible data would hide slicing bugs).
QByteArray pseudoRandomBytes(qsizetype count, quint32 seed);

/// Runs purgo-kb-pack with `arguments`; its exit code, or -1 when it could not run or did not
/// end within a minute. Its standard output goes to `output` when given.
int runTool(const QStringList &arguments, QByteArray *output = nullptr);

} // namespace purgo::test
