#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo {

/// Byte and name helpers shared by the decoder of the enciphered data files and by the tool
/// that writes them.
class DataChangeCommon final
{
public:
    DataChangeCommon() = delete;

    /// "_", the name of the archive member that carries a layer.
    [[nodiscard]] static QString innerFileName();

    /// Two upper-case hexadecimal digits per byte ("%02X").
    [[nodiscard]] static QString hexStringFromData(const QByteArray &data);

    /// Reverses the byte order of `data` in place; the scratch copy is zeroed afterwards.
    static void revertData(QByteArray &data);

    /// The byte with its eight bits in reverse order (bit 0 becomes bit 7).
    [[nodiscard]] static quint8 reverseChar(quint8 value);

    /// Appends `length` bytes of `source` from `start` to `target` (clamped to `source`).
    static void appendToData(QByteArray &target, qsizetype start, qsizetype length,
                             const QByteArray &source);

    /// Overwrites the bytes of `data` with zeros and empties it. Only the caller's own buffer is
    /// wiped: keep decoded bytes in buffers that are not shared with other QByteArray copies.
    static void wipe(QByteArray &data);
};

} // namespace purgo
