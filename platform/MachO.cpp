#include "platform/MachO.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

constexpr quint32 MhMagic = 0xfeedface;
constexpr quint32 MhMagic64 = 0xfeedfacf;
constexpr quint32 FatMagic = 0xcafebabe;
constexpr quint32 FatMagic64 = 0xcafebabf;
constexpr qint64 ThinHeaderSize = 28;
constexpr qint64 ThinHeader64Size = 32;
constexpr qint64 FatHeaderSize = 8;
constexpr qint64 FatArchSize = 20;
constexpr qint64 FatArch64Size = 32;

quint32 readBig32(const QByteArray &data, qint64 offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + offset);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 readLittle32(const QByteArray &data, qint64 offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + offset);
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

quint64 readBig64(const QByteArray &data, qint64 offset)
{
    return (quint64(readBig32(data, offset)) << 32) | readBig32(data, offset + 4);
}

Error notMachO(const QString &why)
{
    return Error::platform(Error::InvalidData, QStringLiteral("not a Mach-O executable: %1").arg(why));
}

Result<QList<qint32>> fatArchitectures(const QByteArray &head, qint64 fileSize, bool wide)
{
    if (head.size() < FatHeaderSize)
        return notMachO(QStringLiteral("truncated universal header"));
    const quint32 count = readBig32(head, 4);
    if (count == 0 || count > quint32(MachO::MaxSlices))
        return notMachO(QStringLiteral("%1 slices").arg(count));
    const qint64 entrySize = wide ? FatArch64Size : FatArchSize;
    const qint64 tableEnd = FatHeaderSize + qint64(count) * entrySize;
    if (tableEnd > head.size() || tableEnd > fileSize)
        return notMachO(QStringLiteral("the slice table passes the end of the file"));
    QList<qint32> types;
    types.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = FatHeaderSize + qint64(i) * entrySize;
        const qint32 cpuType = qint32(readBig32(head, entry));
        const quint64 offset = wide ? readBig64(head, entry + 8) : readBig32(head, entry + 8);
        const quint64 size = wide ? readBig64(head, entry + 16) : readBig32(head, entry + 12);
        // Compared without adding, so that huge values cannot wrap around.
        if (offset < quint64(tableEnd) || offset > quint64(fileSize) || size > quint64(fileSize) - offset)
            return notMachO(QStringLiteral("slice %1 lies outside the file").arg(i));
        types.append(cpuType);
    }
    return types;
}

} // namespace

Result<QList<qint32>> MachO::architectures(const QByteArray &head, qint64 fileSize)
{
    if (head.size() < 4 || fileSize < head.size())
        return notMachO(QStringLiteral("too short"));
    const quint32 big = readBig32(head, 0);
    if (big == FatMagic || big == FatMagic64)
        return fatArchitectures(head, fileSize, big == FatMagic64);
    const quint32 little = readLittle32(head, 0);
    for (const quint32 magic : {MhMagic, MhMagic64}) {
        if (big != magic && little != magic)
            continue;
        const qint64 headerSize = magic == MhMagic64 ? ThinHeader64Size : ThinHeaderSize;
        if (head.size() < headerSize)
            return notMachO(QStringLiteral("truncated header"));
        const quint32 cpuType = big == magic ? readBig32(head, 4) : readLittle32(head, 4);
        return QList<qint32>{qint32(cpuType)};
    }
    return notMachO(QStringLiteral("unknown magic number"));
}

Result<QList<qint32>> MachO::architecturesOfFile(const QString &path)
{
    // Opened without waiting, and read only when it is a regular file: a pipe or a device in
    // the place of an executable must not block the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Error::platform(Error::NotFound, QStringLiteral("cannot open %1").arg(path));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notMachO(QStringLiteral("%1 is not a regular file").arg(path));
    }
    QByteArray head(int(std::min<qint64>(HeaderReadSize, st.st_size)), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < head.size()) {
        const ssize_t n = ::read(fd, head.data() + filled, size_t(head.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += n;
    }
    ::close(fd);
    head.truncate(int(filled));
    return architectures(head, qint64(st.st_size));
}

} // namespace purgo::platform
