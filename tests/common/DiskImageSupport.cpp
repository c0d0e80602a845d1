/*
 * Builds UDIF images and gzip streams in memory, and measures from a background thread how large a
 * folder grows. An image is laid out as compressed data, then the property list with the block
 * table, then a 512-byte trailer, so later parts can record sizes and offsets of earlier ones. The
 * numbers in the table and trailer are written big-endian through the two append helpers. The
 * sampler's thread walks the folder again and again and keeps the maxima, which may be read only
 * once that thread has been joined.
 */
#include "tests/common/DiskImageSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QtEndian>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace purgo::test {

namespace {

void appendBigEndian32(QByteArray &out, quint32 value)
{
    const quint32 be = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&be), 4);
}

void appendBigEndian64(QByteArray &out, quint64 value)
{
    const quint64 be = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&be), 8);
}

} // namespace

/// A UDIF image of one partition holding `volume` (a raw HFS+ or APFS volume, a whole number of
/// sectors), as the disk-image tools write one: zlib chunks of 1 MiB, zero chunks where a piece
/// holds only zeros, the block table in the property list and the "koly" trailer; no checksums.
QByteArray udifImage(const QByteArray &volume, const char *partitionType)
{
    const quint64 sectors = quint64(volume.size()) / 512;
    struct Chunk
    {
        quint32 type;
        quint64 first, count, offset, length;
    };
    // Sector numbers and counts refer to the volume, offset and length to `data`. A volume of 2.5
    // MiB has 5120 sectors and gives pieces of 2048, 2048 and 1024 sectors, then the end entry.
    QList<Chunk> chunks;
    QByteArray data;
    constexpr quint64 perChunk = 2048;
    for (quint64 first = 0; first < sectors; first += perChunk) {
        const quint64 count = qMin(perChunk, sectors - first);
        const QByteArray piece = volume.mid(qsizetype(first * 512), qsizetype(count * 512));
        // A piece of zeros adds nothing to `data`; its entry alone stands for the sectors.
        if (piece.count('\0') == piece.size()) {
            chunks << Chunk{0x00000002, first, count, quint64(data.size()), 0};
            continue;
        }
        const QByteArray compressed = qCompress(piece).mid(4); // a zlib stream without Qt's length
        // The offset is the size of `data` before this piece is appended, so the entry has to be
        // made first.
        chunks << Chunk{0x80000005, first, count, quint64(data.size()), quint64(compressed.size())};
        data += compressed;
    }
    // The end entry covers no sectors and starts one past the last; an empty volume has this entry
    // alone.
    chunks << Chunk{0xffffffff, sectors, 0, quint64(data.size()), 0};

    QByteArray table("mish");
    appendBigEndian32(table, 1);
    appendBigEndian64(table, 0);
    appendBigEndian64(table, sectors);
    appendBigEndian64(table, 0);
    appendBigEndian32(table, 0x208);
    appendBigEndian32(table, 0);
    table += QByteArray(24 + 136, '\0'); // reserved, no checksum
    // The count includes the end entry. The header before the entries takes 204 bytes, and each
    // entry adds 40.
    appendBigEndian32(table, quint32(chunks.size()));
    for (const Chunk &chunk : chunks) {
        appendBigEndian32(table, chunk.type);
        appendBigEndian32(table, 0);
        appendBigEndian64(table, chunk.first);
        appendBigEndian64(table, chunk.count);
        appendBigEndian64(table, chunk.offset);
        appendBigEndian64(table, chunk.length);
    }
    const QByteArray name = "whole disk (" + QByteArray(partitionType) + " : 0)";
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>resource-fork</key>\n<dict>\n"
                           "<key>blkx</key>\n<array>\n<dict>\n<key>Attributes</key>\n<string>0x0050</string>\n<key>CFName</key>\n<string>"
                           + name + "</string>\n<key>Data</key>\n<data>" + table.toBase64()
                           + "</data>\n<key>ID</key>\n<string>0</string>\n<key>Name</key>\n<string>" + name
                           + "</string>\n</dict>\n</array>\n</dict>\n</dict>\n</plist>\n";

    QByteArray trailer("koly");
    appendBigEndian32(trailer, 4);
    appendBigEndian32(trailer, 512);
    appendBigEndian32(trailer, 1);
    appendBigEndian64(trailer, 0);
    appendBigEndian64(trailer, 0);
    appendBigEndian64(trailer, quint64(data.size()));
    appendBigEndian64(trailer, 0);
    appendBigEndian64(trailer, 0);
    appendBigEndian32(trailer, 1);
    appendBigEndian32(trailer, 1);
    trailer += QByteArray(16 + 8 + 128, '\0'); // segment identifier, data checksum
    // The property list follows the data directly, so its offset equals the data's length.
    appendBigEndian64(trailer, quint64(data.size()));
    appendBigEndian64(trailer, quint64(xml.size()));
    trailer += QByteArray(120 + 8 + 128, '\0'); // reserved, master checksum
    appendBigEndian32(trailer, 1);
    appendBigEndian64(trailer, sectors);
    trailer += QByteArray(12, '\0');
    // The fields must add up to exactly 512 bytes; any field added or widened above has to be
    // taken from the padding.
    EXPECT_EQ(trailer.size(), 512);
    return data + xml + trailer;
}

QByteArray udifTrailer()
{
    QByteArray trailer("koly");
    appendBigEndian32(trailer, 4);
    appendBigEndian32(trailer, 512);
    // The three fields above take 12 bytes, and 500 zeros fill the trailer up to 512.
    return trailer + QByteArray(500, '\0');
}

QByteArray udifTrailerOnly()
{
    return QByteArray(4096, 'u') + udifTrailer();
}

QByteArray gzipOfZeros(int mebibytes)
{
    QByteArray out;
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // header and trailer.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray block(1024 * 1024, '\0');
    QByteArray piece(256 * 1024, '\0');
    // One pass more than there are mebibytes: the last has no input and finishes the stream, so 0
    // still gives a complete, empty gzip stream.
    for (int i = 0; i <= mebibytes; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
        stream.avail_in = i < mebibytes ? uInt(block.size()) : 0;
        // A full output buffer may mean more is pending, so deflate runs again until it leaves
        // room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(piece.data());
            stream.avail_out = uInt(piece.size());
            deflate(&stream, i < mebibytes ? Z_NO_FLUSH : Z_FINISH);
            out.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}


namespace {

/// Adds what is below the folder open as `dirFd` to `most`.
void measure(int dirFd, FolderSampler::Most &most, int depth)
{
    // closedir closes the descriptor it was given, so the stream gets a duplicate and `dirFd`
    // stays open for the calls below and for the caller.
    DIR *dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st{};
        // The folder may change during the walk; an entry that is gone by now is skipped.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++most.items;
        if (S_ISREG(st.st_mode))
            most.bytes += qMax<qint64>(st.st_size, qint64(st.st_blocks) * 512);
        // The depth limit bounds recursion and the descriptors held open on the way down; a folder
        // at the limit is counted but not entered.
        if (S_ISDIR(st.st_mode) && depth < 64) {
            const int child = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                measure(child, most, depth + 1);
                ::close(child);
            }
        }
    }
    ::closedir(dir);
}

} // namespace

// The thread starts during member initialisation, so `m_thread` has to stay the last member
// declared: the others must exist before the lambda uses them.
FolderSampler::FolderSampler(const QString &folder)
    : m_folder(QFile::encodeName(folder)), m_thread([this] {
          while (!m_stop.load()) {
              Most now;
              // Opened anew on each pass, so the folder need not exist yet; a pass that cannot
              // open it counts as zero.
              const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
              if (fd >= 0) {
                  measure(fd, now, 0);
                  ::close(fd);
              }
              // Each maximum is kept by itself: passes of 10 bytes in 1 item and 4 bytes in 3
              // items give 10 bytes and 3 items.
              m_most.bytes = qMax(m_most.bytes, now.bytes);
              m_most.items = qMax(m_most.items, now.items);
              std::this_thread::sleep_for(std::chrono::microseconds(500));
          }
      })
{
}

FolderSampler::~FolderSampler()
{
    (void)stop();
}

FolderSampler::Most FolderSampler::stop()
{
    // The flag must be set before the join, or the loop would never end. Joining also makes the
    // thread's last writes to `m_most` visible here.
    m_stop = true;
    // False once joined, so the destructor can call this again after an explicit stop.
    if (m_thread.joinable())
        m_thread.join();
    return m_most;
}

} // namespace purgo::test
