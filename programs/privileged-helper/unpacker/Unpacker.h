#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace purgo {

/// The unpacker root runs over a user's bytes without root's rights ("purgo-unpacker"): every
/// parse of an archive, a package or a property list that root needs happens here, in a process
/// of a user of its own (`ConfinedUnpacker` starts it), never in root's. Its input comes as
/// descriptors from 3 on, its folder as its working folder:
///
///     purgo-unpacker archive <max bytes>                        unpacks the archive (3) into "."
///     purgo-unpacker plists <count> <key>...                    reads the property lists 3 ... 3 + count - 1
///     purgo-unpacker package-listing <identifier> <max bytes>   lists the package (3), its scratch in "."
///     purgo-unpacker package-unpack <max bytes>                 unpacks every component's payload of the package (3) into "."
///     purgo-unpacker table-of-contents                          expands the package's (3) table of contents into "."
///
/// The reply (`UnpackerReply`) goes to the standard output: "written" (bytes) or "refused" (an
/// `ArchiveExtractor` code and message) for an archive; "file", "string" and "item" for each
/// property list (by its index: its top-level texts and arrays of texts for the keys asked);
/// for a package the applications its PackageInfo files declare with the identifier, its
/// Distribution's application paths, why it cannot be installed or its components, their
/// payloads' members, and the records of each declared application (labels "app<n>.info" and
/// "app<n>.record"); an unpacking names each component's tree ("payload-<n>"). Exit status 0
/// with a reply, 2 for arguments it does not understand.
class Unpacker final
{
public:
    Unpacker() = delete;

    /// The longest property list read.
    static constexpr qint64 MaxPlistBytes = 4 * 1024 * 1024;

    /// Runs one request; the exit status.
    [[nodiscard]] static int run(const QStringList &arguments, QByteArray *reply, QByteArray *errorOutput);
};

} // namespace purgo
