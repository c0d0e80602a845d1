#include "platform/SevenZipListing.h"

#include <QtCore/QSet>

namespace purgo::platform {

namespace {

bool isMessageStart(const QByteArray &line)
{
    for (const char *start : {"ERROR", "Open ERROR", "System ERROR", "WARNING", "Open WARNING"}) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

/// The member's field `key` from the line "key = value": its value, or nothing.
std::optional<QByteArray> fieldValue(const QByteArray &line, const char *key)
{
    const QByteArray prefix = QByteArray(key) + " = ";
    if (line.startsWith(prefix))
        return line.mid(prefix.size());
    if (line == QByteArray(key) + " =")
        return QByteArray();
    return std::nullopt;
}

bool isMemberBlock(const QList<QByteArray> &block)
{
    for (const QByteArray &line : block) {
        for (const char *key : {"Path", "Size", "Packed Size", "Folder", "Mode"}) {
            if (fieldValue(line, key))
                return true;
        }
    }
    return false;
}

/// One member from its block; false when the block repeats a field.
bool readMember(const QList<QByteArray> &block, SevenZipListing::Member &member)
{
    QSet<QByteArray> seen;
    for (const QByteArray &line : block) {
        const qsizetype equals = line.indexOf(" = ");
        const QByteArray key = equals > 0 ? line.left(equals) : line.endsWith(" =") ? line.chopped(2) : QByteArray();
        if (key.isEmpty())
            continue;
        if (seen.contains(key))
            return false;
        seen.insert(key);
        const QByteArray value = equals > 0 ? line.mid(equals + 3) : QByteArray();
        if (key == "Path") {
            member.path = value;
        } else if (key == "Folder") {
            member.folder = member.folder || value == "+";
        } else if (key == "Size") {
            if (value.isEmpty())
                continue;
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            member.sizeUnreadable = !ok || size < 0;
            if (!member.sizeUnreadable)
                member.size = size;
        } else if (key == "Packed Size") {
            bool ok = false;
            const qint64 packed = value.toLongLong(&ok);
            // A packed size that does not read counts as data there.
            member.packedSize = value.isEmpty() ? 0 : ok && packed >= 0 ? packed : 1;
        } else if (key == "Mode" && !value.isEmpty()) {
            const char kind = value.at(0);
            member.folder = member.folder || kind == 'd';
            member.link = kind == 'l';
            member.otherKind = kind != 'd' && kind != 'l' && kind != '-';
        } else if (key == "Alternate Stream") {
            member.alternateStream = value == "+";
        }
    }
    return true;
}

} // namespace

QList<QByteArray> SevenZipListing::messagesIn(const QByteArray &output)
{
    QList<QByteArray> messages;
    const QList<QByteArray> lines = output.split('\n');
    for (qsizetype at = 0; at < lines.size(); ++at) {
        QByteArray line = lines[at].trimmed();
        if (!isMessageStart(line))
            continue;
        // A heading ("WARNINGS:", "System ERROR:") takes the lines below it that are no field.
        while (line.endsWith(':') && at + 1 < lines.size() && !lines[at + 1].trimmed().isEmpty()
               && !lines[at + 1].contains(" = ") && !isMessageStart(lines[at + 1].trimmed()))
            line += ' ' + lines[++at].trimmed();
        if (!messages.contains(line))
            messages << line;
    }
    return messages;
}

SevenZipListing SevenZipListing::parse(const QByteArray &output)
{
    SevenZipListing listing;
    listing.messages = messagesIn(output);
    const QList<QByteArray> lines = output.split('\n');
    qsizetype at = 0;
    // The archives opened: each "--" block names its type before its other fields (a comment
    // taken from the image among them).
    bool awaitingType = false;
    for (; at < lines.size(); ++at) {
        const QByteArray &line = lines[at];
        if (line == "----------") {
            ++at;
            listing.listed = true;
            break;
        }
        if (line == "--" || line == "----") {
            awaitingType = line == "--";
            continue;
        }
        if (!awaitingType)
            continue;
        if (const std::optional<QByteArray> type = fieldValue(line, "Type")) {
            listing.types << *type;
            awaitingType = false;
        } else if (line.startsWith("Comment = ")) {
            awaitingType = false;
        }
    }
    // The members, a block each, blocks apart by empty lines.
    QList<QByteArray> block;
    const auto endBlock = [&]() {
        if (!block.isEmpty() && isMemberBlock(block)) {
            Member member;
            if (!readMember(block, member))
                listing.malformed = true;
            listing.members << member;
        }
        block.clear();
    };
    for (; listing.listed && at < lines.size(); ++at) {
        const QByteArray &line = lines[at];
        if (line == "----------")
            listing.malformed = true;
        if (line.isEmpty()) {
            endBlock();
            continue;
        }
        block << line;
    }
    endBlock();
    return listing;
}

} // namespace purgo::platform
