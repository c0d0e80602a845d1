#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo::test {

/// Bytes from a hexadecimal text with spaces, as the published vector files write them.
QByteArray fromHexWithSpaces(const QString &text);

/// `count` bytes of a fixed pseudo-random sequence (compressible data would hide slicing bugs).
QByteArray pseudoRandomBytes(qsizetype count, quint32 seed);

} // namespace purgo::test
