#pragma once

// Disk images for tests, made byte by byte: UDIF images around a volume (or any bytes), the
// UDIF trailer alone, and gzip streams of zeros.

#include <QtCore/QByteArray>

namespace purgo::test {

/// A UDIF image of one partition holding `volume` (a raw HFS+ or APFS volume, or any bytes, a
/// whole number of sectors) named after `partitionType` ("Apple_HFS"), as the disk-image tools
/// write one: zlib chunks of 1 MiB, zero chunks where a piece holds only zeros, the block table in
/// the property list and the "koly" trailer; no checksums.
QByteArray udifImage(const QByteArray &volume, const char *partitionType);

/// The 512-byte "koly" trailer of a UDIF image alone (version 4), with nothing it points to.
QByteArray udifTrailer();

/// A file 7-Zip is never asked to read alone: only its "koly" trailer makes it a UDIF image.
QByteArray udifTrailerOnly();

/// A gzip stream of `mebibytes` MiB of zeros (a thousandth of that, or less).
QByteArray gzipOfZeros(int mebibytes);

} // namespace purgo::test
