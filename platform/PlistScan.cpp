#include "platform/PlistScan.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <algorithm>
#include <vector>

namespace purgo::platform::internal {

namespace {

Error invalid(const QString &why)
{
    return Error::platform(Error::InvalidData, QStringLiteral("malformed property list: ") + why);
}

quint64 readBigEndian(const uchar *p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

/// The parsed header of one binary object.
struct ObjectInfo
{
    uchar type = 0;        // high nibble of the marker
    quint64 count = 0;     // children of a container
    quint64 refsStart = 0; // where the references of a container begin
    quint64 dataStart = 0; // where the bytes of a string begin
    quint64 length = 0;    // string length in units (bytes or UTF-16 code units)
    quint64 bytes = 0;     // payload of a leaf: the bytes of its string, data or number
};

class BinaryScanner
{
public:
    BinaryScanner(const QByteArray &data, const PlistLimits &limits)
        : m_data(reinterpret_cast<const uchar *>(data.constData())),
          m_size(quint64(data.size())),
          m_limits(limits)
    {
    }

    Result<void> run();

private:
    struct Frame
    {
        quint64 object;
        ObjectInfo info;
        quint64 next = 0;      // index of the next child reference to visit
        quint64 refTotal = 0;  // references to visit (2 × count for dictionaries)
        int height = 0;        // tallest child subtree so far
        quint64 nodes = 1;     // nodes in this subtree so far
        quint64 bytes = 0;     // leaf bytes in this subtree so far
    };
    struct Memo
    {
        bool onPath = true;
        int height = 0;
        quint64 nodes = 0;
        quint64 bytes = 0;
    };

    Result<ObjectInfo> objectAt(quint64 index) const;
    Result<quint64> lengthAt(quint64 &pos, uchar info) const;
    bool hasNul(const ObjectInfo &string) const;
    quint64 refAt(quint64 refsStart, quint64 i) const
    {
        return readBigEndian(m_data + refsStart + i * m_refSize, m_refSize);
    }

    const uchar *m_data;
    quint64 m_size;
    PlistLimits m_limits;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
    quint64 m_objectsEnd = 0;
};

Result<quint64> BinaryScanner::lengthAt(quint64 &pos, uchar info) const
{
    if (info != 0x0F)
        return quint64(info);
    if (pos >= m_objectsEnd)
        return invalid(QStringLiteral("truncated length"));
    const uchar marker = m_data[pos];
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return invalid(QStringLiteral("bad length marker"));
    const int size = 1 << (marker & 0x0F);
    if (pos + 1 + size > m_objectsEnd)
        return invalid(QStringLiteral("truncated length"));
    const quint64 length = readBigEndian(m_data + pos + 1, size);
    pos += 1 + size;
    return length;
}

bool BinaryScanner::hasNul(const ObjectInfo &string) const
{
    const uchar *p = m_data + string.dataStart;
    if (string.type == 0x5)
        return memchr(p, 0, size_t(string.length)) != nullptr;
    for (quint64 i = 0; i < string.length; ++i) {
        if (p[2 * i] == 0 && p[2 * i + 1] == 0)
            return true;
    }
    return false;
}

Result<ObjectInfo> BinaryScanner::objectAt(quint64 index) const
{
    const quint64 offset = readBigEndian(m_data + m_tableOffset + index * m_offsetSize, m_offsetSize);
    if (offset < 8 || offset >= m_objectsEnd)
        return invalid(QStringLiteral("object offset out of range"));
    const uchar marker = m_data[offset];
    ObjectInfo info;
    info.type = marker >> 4;
    const uchar low = marker & 0x0F;
    quint64 pos = offset + 1;
    const quint64 available = m_objectsEnd - pos;
    auto need = [&](quint64 bytes) -> Result<ObjectInfo> {
        if (bytes > available)
            return invalid(QStringLiteral("object extends past the data"));
        return info;
    };
    switch (info.type) {
    case 0x0:
        info.bytes = 1;
        if (low == 0x08 || low == 0x09)
            return info;
        return invalid(QStringLiteral("unsupported simple object"));
    case 0x1:
        if (low > 4)
            return invalid(QStringLiteral("bad integer size"));
        info.bytes = quint64(1) << low;
        return need(info.bytes);
    case 0x2:
        if (low != 2 && low != 3)
            return invalid(QStringLiteral("bad real size"));
        info.bytes = quint64(1) << low;
        return need(info.bytes);
    case 0x3:
        if (low != 3)
            return invalid(QStringLiteral("bad date size"));
        info.bytes = 8;
        return need(8);
    case 0x4:
    case 0x5:
    case 0x6: {
        auto length = lengthAt(pos, low);
        if (!length)
            return length.error();
        const quint64 unit = info.type == 0x6 ? 2 : 1;
        if (*length > (m_objectsEnd - pos) / unit)
            return invalid(QStringLiteral("object extends past the data"));
        info.dataStart = pos;
        info.length = *length;
        info.bytes = *length * unit;
        return info;
    }
    case 0x8:
        if (low != 0 && low != 1 && low != 3 && low != 7)
            return invalid(QStringLiteral("bad UID size"));
        info.bytes = quint64(low) + 1;
        return need(info.bytes);
    case 0xA:
    case 0xC:
    case 0xD: {
        auto length = lengthAt(pos, low);
        if (!length)
            return length.error();
        const quint64 refs = info.type == 0xD ? 2 : 1;
        if (*length > (m_objectsEnd - pos) / (refs * quint64(m_refSize)))
            return invalid(QStringLiteral("container extends past the data"));
        info.count = *length;
        info.refsStart = pos;
        return info;
    }
    default:
        return invalid(QStringLiteral("unknown object type"));
    }
}

Result<void> BinaryScanner::run()
{
    constexpr quint64 headerSize = 8;
    constexpr quint64 trailerSize = 32;
    if (m_size < headerSize + trailerSize + 1 || memcmp(m_data, "bplist00", 8) != 0)
        return invalid(QStringLiteral("not a binary property list"));
    const uchar *trailer = m_data + m_size - trailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    const quint64 top = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return invalid(QStringLiteral("bad trailer sizes"));
    if (m_objectCount == 0 || top >= m_objectCount)
        return invalid(QStringLiteral("bad object count"));
    const quint64 tableEnd = m_size - trailerSize;
    if (m_tableOffset < headerSize || m_tableOffset > tableEnd
        || m_objectCount > (tableEnd - m_tableOffset) / quint64(m_offsetSize))
        return invalid(QStringLiteral("offset table out of range"));
    m_objectsEnd = m_tableOffset;

    QHash<quint64, Memo> memo; // containers seen: on the current path, or finished
    std::vector<Frame> stack;

    auto topInfo = objectAt(top);
    if (!topInfo)
        return topInfo.error();
    quint64 totalNodes = 1;
    quint64 totalBytes = 0;
    // Sums saturate just past their limit: a hostile file cannot make them wrap.
    auto addBytes = [this](quint64 sum, quint64 more) {
        return std::min(sum + std::min(more, m_limits.maxExpandedBytes + 1), m_limits.maxExpandedBytes + 1);
    };
    if (topInfo->type != 0xA && topInfo->type != 0xC && topInfo->type != 0xD)
        return {};
    stack.push_back({top, *topInfo, 0, topInfo->count * (topInfo->type == 0xD ? 2 : 1)});
    memo.insert(top, Memo{});

    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.refTotal) {
            Memo &done = memo[frame.object];
            done.onPath = false;
            done.height = frame.height + 1;
            done.nodes = frame.nodes;
            done.bytes = frame.bytes;
            const int height = done.height;
            const quint64 nodes = done.nodes;
            const quint64 bytes = done.bytes;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().height = std::max(stack.back().height, height);
                stack.back().nodes = std::min(stack.back().nodes + nodes, m_limits.maxNodes + 1);
                stack.back().bytes = addBytes(stack.back().bytes, bytes);
            }
            continue;
        }
        const quint64 refIndex = frame.next++;
        const quint64 child = refAt(frame.info.refsStart, refIndex);
        if (child >= m_objectCount)
            return invalid(QStringLiteral("object reference out of range"));
        const bool isKey = frame.info.type == 0xD && refIndex < frame.info.count;

        auto found = memo.constFind(child);
        if (found != memo.constEnd()) {
            if (found->onPath)
                return invalid(QStringLiteral("reference cycle"));
            if (isKey)
                return invalid(QStringLiteral("dictionary key is not a string"));
            // A shared container: the parser copies it at every use.
            if (int(stack.size()) + found->height > m_limits.maxDepth)
                return invalid(QStringLiteral("nested too deeply"));
            frame.height = std::max(frame.height, found->height);
            frame.nodes = std::min(frame.nodes + found->nodes, m_limits.maxNodes + 1);
            frame.bytes = addBytes(frame.bytes, found->bytes);
            totalNodes = std::min(totalNodes + found->nodes, m_limits.maxNodes + 1);
            totalBytes = addBytes(totalBytes, found->bytes);
        } else {
            auto info = objectAt(child);
            if (!info)
                return info.error();
            if (isKey && info->type != 0x5 && info->type != 0x6)
                return invalid(QStringLiteral("dictionary key is not a string"));
            // The parser asserts on a key with a NUL character in it.
            if (isKey && hasNul(*info))
                return invalid(QStringLiteral("dictionary key contains a NUL character"));
            ++totalNodes;
            if (info->type == 0xA || info->type == 0xC || info->type == 0xD) {
                if (int(stack.size()) + 1 > m_limits.maxDepth)
                    return invalid(QStringLiteral("nested too deeply"));
                memo.insert(child, Memo{});
                stack.push_back({child, *info, 0, info->count * (info->type == 0xD ? 2 : 1)});
            } else {
                frame.nodes = std::min(frame.nodes + 1, m_limits.maxNodes + 1);
                frame.bytes = addBytes(frame.bytes, info->bytes);
                totalBytes = addBytes(totalBytes, info->bytes);
            }
        }
        if (totalNodes > m_limits.maxNodes)
            return Error::platform(Error::TooLarge, QStringLiteral("property list has too many objects"));
        if (totalBytes > m_limits.maxExpandedBytes)
            return Error::platform(Error::TooLarge, QStringLiteral("property list expands past its memory budget"));
    }
    return {};
}

} // namespace

QByteArray readBounded(QFile &file, qint64 limit)
{
    QByteArray data;
    const qint64 size = file.size();
    if (size > 0 && size <= limit)
        data.reserve(qsizetype(size) + 1);
    char chunk[16384];
    while (data.size() <= limit) {
        const qint64 got = file.read(chunk, qint64(sizeof chunk));
        if (got <= 0)
            break;
        data.append(chunk, qsizetype(got));
    }
    return data;
}

Result<void> scanBinaryPlist(const QByteArray &data, const PlistLimits &limits)
{
    return BinaryScanner(data, limits).run();
}

} // namespace purgo::platform::internal
