#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace purgo::platform {

/// Reads which processors an executable is built for from its Mach-O header: a thin file
/// (32- or 64-bit, either byte order) holds one processor type, a universal ("fat") file one per
/// slice. Only the headers are read, at most `HeaderReadSize` bytes of a file.
///
/// Processor types are the header's numbers: 7 i386, 16777223 x86-64, 18 PowerPC, 12 ARM,
/// 16777228 64-bit ARM, … (the 64-bit types carry the flag 16777216).
///
/// Input from outside: every size and offset is checked against the data and the file's size;
/// anything else is an InvalidData error. Thread-safe (no state).
///
///     const auto types = MachO::architecturesOfFile(bundle.executablePath());
///     if (types && types->contains(MachO::CpuTypeX86_64)) ...
class MachO final
{
public:
    MachO() = delete;

    static constexpr qint32 CpuArchAbi64 = 0x01000000;
    static constexpr qint32 CpuTypeI386 = 7;
    static constexpr qint32 CpuTypeX86_64 = CpuTypeI386 | CpuArchAbi64;
    static constexpr qint32 CpuTypePowerPC = 18;
    static constexpr qint32 CpuTypePowerPC64 = CpuTypePowerPC | CpuArchAbi64;
    static constexpr qint32 CpuTypeArm = 12;
    static constexpr qint32 CpuTypeArm64 = CpuTypeArm | CpuArchAbi64;

    /// More slices than this are not a universal file (Java class files share its magic).
    static constexpr int MaxSlices = 64;
    static constexpr qint64 HeaderReadSize = 4096;

    /// The processor types of the file whose first bytes are `head` and whose whole size is
    /// `fileSize`, in slice order.
    [[nodiscard]] static Result<QList<qint32>> architectures(const QByteArray &head, qint64 fileSize);
    /// The same for a file on disk (a symbolic link is followed, as a loader would).
    [[nodiscard]] static Result<QList<qint32>> architecturesOfFile(const QString &path);
};

} // namespace purgo::platform
