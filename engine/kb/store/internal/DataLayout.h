#pragma once

#include <QtCore/QByteArray>

#include <array>
#include <optional>

/// The private layout of the enciphered data files: how an archive is shaken and where the 16
/// key bytes sit among the envelope's leading bytes. The decoder and the tool that writes the
/// files share these definitions; changing any of them makes every existing file unreadable.
namespace purgo::internal {

/// The ZIP local-file-header signature that a shaken archive leaves out.
inline constexpr std::array<char, 4> ZipSignature{'P', 'K', 3, 4};

/// Shaking: the archive bytes after the signature get their bit order reversed at every
/// `BitStride`-th position (from 0), are dealt round-robin into `SliceCount` slices (the first
/// `length % SliceCount` slices one byte longer) and stored slice after slice in `StoredOrder`,
/// the slices named in `ReversedSlices` back to front.
inline constexpr int SliceCount = 7;
inline constexpr std::array<int, SliceCount> StoredOrder{4, 1, 6, 0, 3, 5, 2};
inline constexpr std::array<bool, SliceCount> ReversedSlices{false, true, false, false, true, false, true};
inline constexpr int BitStride = 5;

/// Key bytes: 16 of them, at these ascending positions of the key-carrying envelope; the long
/// layout for envelopes of at least `KeyLayoutThreshold` bytes (key bytes included).
inline constexpr int KeyByteCount = 16;
inline constexpr qsizetype KeyLayoutThreshold = 512;
inline constexpr std::array<int, KeyByteCount> LongKeyPositions{
    7, 19, 23, 42, 51, 68, 77, 90, 111, 126, 139, 151, 170, 188, 203, 241};
inline constexpr std::array<int, KeyByteCount> ShortKeyPositions{
    2, 5, 11, 13, 20, 26, 31, 37, 40, 47, 53, 58, 62, 71, 79, 86};

/// The archive bytes after the signature, shaken. `archive` must begin with the signature.
[[nodiscard]] std::optional<QByteArray> shake(const QByteArray &archive);
/// The inverse of `shake`: the archive with its signature. Slice buffers are wiped.
[[nodiscard]] QByteArray unshake(const QByteArray &shaken);

/// The key bytes and the envelope taken apart, or nothing when the input is too short for its
/// layout. The caller wipes both.
struct KeyedEnvelope
{
    QByteArray key;
    QByteArray envelope;
};
[[nodiscard]] std::optional<KeyedEnvelope> splitKeyBytes(const QByteArray &combined);
/// `key` (16 bytes) put at its positions among the bytes of `envelope`.
[[nodiscard]] std::optional<QByteArray> insertKeyBytes(const QByteArray &envelope, const QByteArray &key);

} // namespace purgo::internal
