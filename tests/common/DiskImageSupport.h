#pragma once

// Disk images for tests, made byte by byte: UDIF images around a volume (or any bytes), the
// UDIF trailer alone, and gzip streams of zeros; and a watch on the folder one unpacks into.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <thread>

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

/// The most a folder held while it was watched: measured over and over, from its start until
/// `stop`, from a thread of its own (never through a link).
class FolderSampler
{
public:
    struct Most
    {
        qint64 bytes = 0; ///< its files' lengths or blocks, whichever is more
        qint64 items = 0;
    };

    explicit FolderSampler(const QString &folder);
    ~FolderSampler();
    FolderSampler(const FolderSampler &) = delete;
    FolderSampler &operator=(const FolderSampler &) = delete;

    Most stop();

private:
    QByteArray m_folder;
    std::atomic_bool m_stop{false};
    Most m_most; // written by the thread until it is joined
    std::thread m_thread;
};

} // namespace purgo::test
