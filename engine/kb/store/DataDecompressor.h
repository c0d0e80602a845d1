#pragma once

#include <QtCore/QByteArray>

#include <optional>

namespace purgo {

/// The decoder of every enciphered data file of the suite: the rule file "auth.cer", the
/// leftover-names table "remN.cer" and the data files of other subsystems.
///
/// Layers of a stored file, outermost first: a shaken ZIP archive; the ZIP archive whose member
/// "_" holds a key-carrying envelope; the envelope with 16 key bytes at fixed positions; the
/// encrypted envelope (RNCryptor, password = the key bytes as upper-case hexadecimal); the
/// decrypted bytes, again a shaken ZIP archive; its member "_", the document.
///
/// Archives are read in memory, never unpacked to disk. Every intermediate plaintext buffer is
/// wiped as soon as the next layer exists. Every operation gives nothing on any failure and is
/// safe to call from several threads at once.
///
///     if (const auto document = DataDecompressor::decompressData(fileBytes)) {
///         parse(*document);
///         DataChangeCommon::wipe(*document);
///     }
class DataDecompressor final
{
public:
    DataDecompressor() = delete;

    /// The innermost document bytes. The caller wipes them once used.
    [[nodiscard]] static std::optional<QByteArray> decompressData(const QByteArray &data);

    /// A shaken archive back to the ZIP archive with its signature.
    [[nodiscard]] static std::optional<QByteArray> unshakeZipData(const QByteArray &data);
    /// The bytes of the archive's member "_".
    [[nodiscard]] static std::optional<QByteArray> unzippedData(const QByteArray &data);
    /// The key-carrying envelope decrypted. Fewer than 16 bytes give nothing at once.
    [[nodiscard]] static std::optional<QByteArray> decodeData(const QByteArray &data);
    /// A new buffer holding `length` bytes of `data` from `start`; nothing when out of range.
    [[nodiscard]] static std::optional<QByteArray> dataFromData(const QByteArray &data, qsizetype start,
                                                                qsizetype length);
};

/// The inverse of DataDecompressor, used by the tool that writes the data files: each call
/// draws fresh key bytes, salts and IV, so two encodings of one document differ.
class DataCompressor final
{
public:
    DataCompressor() = delete;

    /// The stored form of `document`.
    [[nodiscard]] static std::optional<QByteArray> compressData(const QByteArray &document);

    /// A ZIP archive with its signature, shaken.
    [[nodiscard]] static std::optional<QByteArray> shakeZipData(const QByteArray &archive);
    /// A ZIP archive whose member "_" holds `data`.
    [[nodiscard]] static std::optional<QByteArray> zippedData(const QByteArray &data);
    /// `data` encrypted under fresh key bytes, which are put at their positions.
    [[nodiscard]] static std::optional<QByteArray> encodeData(const QByteArray &data);
};

} // namespace purgo
