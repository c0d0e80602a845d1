#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>

namespace purgo::platform {

/// 7-Zip's technical listing ("7zz l -slt"), as `DiskImage` reads it: the archives 7-Zip opened,
/// one inside the other, then one block of "Name = value" lines per member, and 7-Zip's own error
/// and warning lines wherever they stand. Names come from the image, so nothing is guessed: a
/// block that repeats a field, or a second "----------" line, makes the listing malformed.
///
///     const SevenZipListing listing = SevenZipListing::parse(run.standardOutput);
///     if (listing.malformed || listing.types != QList<QByteArray>{"Dmg", "HFS"}) ...;
struct SevenZipListing
{
    struct Member
    {
        QByteArray path; ///< empty when the block names none (a stream's only member)
        bool folder = false;
        bool link = false;
        bool otherKind = false; ///< a device, fifo or socket
        bool alternateStream = false;
        /// The size it states; none when its "Size = " line is missing or empty.
        std::optional<qint64> size;
        bool sizeUnreadable = false;
        /// The bytes it takes in the image ("Packed Size = "); 0 when not stated.
        qint64 packedSize = 0;
    };

    /// The types of the archives 7-Zip opened, outermost first ("Dmg", "HFS").
    QList<QByteArray> types;
    QList<Member> members;
    /// 7-Zip's own error and warning lines ("ERROR: …", "Open WARNING: …", a "WARNINGS:" block).
    QList<QByteArray> messages;
    /// A block repeats a field, or the member list is split twice: not a listing 7-Zip writes.
    bool malformed = false;
    /// The member list was reached (the "----------" line).
    bool listed = false;

    [[nodiscard]] static SevenZipListing parse(const QByteArray &output);
    /// 7-Zip's error and warning lines in any of its output (also standard error).
    [[nodiscard]] static QList<QByteArray> messagesIn(const QByteArray &output);
};

} // namespace purgo::platform
