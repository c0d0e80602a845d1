#include "platform/BillOfMaterials.h"

#include <algorithm>

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <optional>
#include <vector>

namespace purgo::platform {
namespace {

Error invalid(const QString &what)
{
    return Error::platform(Error::InvalidData, QStringLiteral("bill of materials: ") + what);
}

/// The bytes of a bill, read with bounds: every read is checked against the data.
class Store
{
public:
    explicit Store(const QByteArray &bytes) : m_bytes(bytes) {}

    /// The big-endian word at `offset`, or none past the end.
    [[nodiscard]] std::optional<quint32> word(qint64 offset) const
    {
        if (offset < 0 || offset + 4 > m_bytes.size())
            return std::nullopt;
        const auto *at = reinterpret_cast<const uchar *>(m_bytes.constData()) + offset;
        return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | quint32(at[3]);
    }
    [[nodiscard]] std::optional<quint16> half(qint64 offset) const
    {
        if (offset < 0 || offset + 2 > m_bytes.size())
            return std::nullopt;
        const auto *at = reinterpret_cast<const uchar *>(m_bytes.constData()) + offset;
        return quint16((quint16(at[0]) << 8) | quint16(at[1]));
    }
    [[nodiscard]] std::optional<uchar> byte(qint64 offset) const
    {
        if (offset < 0 || offset >= m_bytes.size())
            return std::nullopt;
        return uchar(m_bytes.at(offset));
    }
    [[nodiscard]] QByteArrayView view(qint64 offset, qint64 length) const
    {
        return QByteArrayView(m_bytes).sliced(offset, length);
    }
    [[nodiscard]] qint64 size() const { return m_bytes.size(); }

    /// Reads the header and the block table; false for anything malformed.
    bool open()
    {
        if (size() < 32 || view(0, 8) != QByteArrayView("BOMStore") || word(8) != 1u)
            return false;
        const std::optional<quint32> tableOffset = word(16);
        const std::optional<quint32> varsOffset = word(24);
        const std::optional<quint32> count = tableOffset ? word(*tableOffset) : std::nullopt;
        // Each entry takes 8 bytes: a count the file cannot hold is malformed.
        if (!count || !varsOffset || qint64(*count) > (size() - qint64(*tableOffset) - 4) / 8)
            return false;
        m_tableOffset = qint64(*tableOffset) + 4;
        m_blockCount = *count;
        m_varsOffset = *varsOffset;
        return true;
    }

    /// Offset and length of a block; none for block 0, an index past the table or a block
    /// reaching past the data.
    [[nodiscard]] std::optional<std::pair<qint64, qint64>> block(quint32 index) const
    {
        if (index == 0 || index >= m_blockCount)
            return std::nullopt;
        const std::optional<quint32> offset = word(m_tableOffset + qint64(index) * 8);
        const std::optional<quint32> length = word(m_tableOffset + qint64(index) * 8 + 4);
        if (!offset || !length || qint64(*offset) + qint64(*length) > size())
            return std::nullopt;
        return std::pair{qint64(*offset), qint64(*length)};
    }

    /// The block the named blocks give `name`, or 0.
    [[nodiscard]] quint32 named(QByteArrayView name) const
    {
        const std::optional<quint32> count = word(m_varsOffset);
        qint64 at = qint64(m_varsOffset) + 4;
        for (quint32 i = 0; count && i < *count; ++i) {
            const std::optional<quint32> index = word(at);
            const std::optional<uchar> length = byte(at + 4);
            if (!index || !length || at + 5 + *length > size())
                return 0;
            if (view(at + 5, *length) == name)
                return *index;
            at += 5 + *length;
        }
        return 0;
    }

private:
    const QByteArray &m_bytes;
    qint64 m_tableOffset = 0;
    quint32 m_blockCount = 0;
    quint32 m_varsOffset = 0;
};

struct Entry
{
    quint32 id = 0;
    quint32 parent = 0;
    QString name;
};

Error tooManyPages()
{
    return Error::platform(Error::TooLarge, QStringLiteral("bill of materials: more than %1 pages, read no further").arg(BillOfMaterials::MaxPages));
}

/// The entries of the "Paths" tree read, leaves in their chain's order, and what stopped the walk
/// before the chain's end, if anything: the entries read before it stand.
struct ReadEntries
{
    std::vector<Entry> entries;
    std::optional<Error> stop;
};

ReadEntries readEntries(const Store &store)
{
    ReadEntries read;
    std::vector<Entry> &entries = read.entries;
    const auto stopped = [&read](Error error) {
        read.stop = std::move(error);
        return std::move(read);
    };
    const std::optional<std::pair<qint64, qint64>> tree = store.block(store.named("Paths"));
    if (!tree || tree->second < 21 || store.view(tree->first, 4) != QByteArrayView("tree"))
        return stopped(invalid(QStringLiteral("no tree of paths")));
    quint32 page = store.word(tree->first + 8).value_or(0);
    QSet<quint32> visited;
    // Down the first entries of the branch pages to the first leaf.
    for (;;) {
        const std::optional<std::pair<qint64, qint64>> block = store.block(page);
        if (!block || block->second < 12 || visited.contains(page))
            return stopped(invalid(QStringLiteral("a broken page")));
        if (visited.size() >= BillOfMaterials::MaxPages)
            return stopped(tooManyPages());
        visited.insert(page);
        const quint16 leaf = store.half(block->first).value_or(0);
        const quint16 count = store.half(block->first + 2).value_or(0);
        if (qint64(count) * 8 > block->second - 12)
            return stopped(invalid(QStringLiteral("a page's entries reach past it")));
        if (leaf != 0)
            break;
        if (count == 0)
            return read; // no path at all
        page = store.word(block->first + 12).value_or(0);
    }
    // Along the leaves.
    while (page != 0) {
        const std::optional<std::pair<qint64, qint64>> block = store.block(page);
        if (!block || block->second < 12)
            return stopped(invalid(QStringLiteral("a broken page")));
        const quint16 count = store.half(block->first + 2).value_or(0);
        if (qint64(count) * 8 > block->second - 12)
            return stopped(invalid(QStringLiteral("a page's entries reach past it")));
        for (quint16 i = 0; i < count; ++i) {
            if (entries.size() >= std::size_t(BillOfMaterials::MaxPaths))
                return read;
            const qint64 at = block->first + 12 + qint64(i) * 8;
            const std::optional<std::pair<qint64, qint64>> value = store.block(store.word(at).value_or(0));
            const std::optional<std::pair<qint64, qint64>> key = store.block(store.word(at + 4).value_or(0));
            if (!value || value->second < 8 || !key || key->second < 5)
                return stopped(invalid(QStringLiteral("a broken path entry")));
            QByteArrayView name = store.view(key->first + 4, key->second - 4);
            if (const qsizetype end = name.indexOf('\0'); end >= 0)
                name = name.first(end);
            entries.push_back({store.word(value->first).value_or(0), store.word(key->first).value_or(0), QString::fromUtf8(name)});
        }
        page = store.word(block->first + 4).value_or(0);
        if (page == 0)
            break;
        if (visited.contains(page))
            return stopped(invalid(QStringLiteral("the pages run in a loop")));
        if (visited.size() >= BillOfMaterials::MaxPages)
            return stopped(tooManyPages());
        visited.insert(page);
    }
    return read;
}

/// A name one component of a path may have.
bool isComponent(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QChar(0));
}

} // namespace

Result<void> BillOfMaterials::visitPaths(const QByteArray &bytes, const Visitor &visitor)
{
    Store store(bytes);
    if (!store.open())
        return invalid(QStringLiteral("no bill of materials header"));
    // The paths of the entries read before anything stopped the walk are visited, then what
    // stopped it is the answer.
    const ReadEntries read = readEntries(store);
    const std::vector<Entry> &entries = read.entries;
    const Result<void> end = read.stop ? Result<void>(*read.stop) : Result<void>();
    // The first entry of each id; a later one of the same id is left out.
    QHash<quint32, qsizetype> byId;
    byId.reserve(qsizetype(entries.size()));
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
        if (!byId.contains(entries[std::size_t(i)].id))
            byId.insert(entries[std::size_t(i)].id, i);

    // Each entry's path once its parents' are known: a walk up the chain (bounded by the depth)
    // to the nearest known one, then the names back down.
    enum class State : quint8 { unknown, known, bad };
    std::vector<State> states(entries.size(), State::unknown);
    std::vector<QString> paths(entries.size());
    qint64 characters = 0;
    std::vector<qsizetype> chain;
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        const Entry &entry = entries[std::size_t(i)];
        if (byId.value(entry.id, -1) != i)
            continue;
        chain.clear();
        qsizetype at = i;
        State reached = State::bad;
        while (true) {
            if (states[std::size_t(at)] != State::unknown) {
                reached = states[std::size_t(at)];
                break;
            }
            chain.push_back(at);
            const Entry &up = entries[std::size_t(at)];
            if (up.parent == 0) {
                reached = State::known; // the root: its own path is its name
                break;
            }
            const qsizetype parent = byId.value(up.parent, -1);
            // A loop runs into the depth cap.
            if (parent < 0 || qsizetype(chain.size()) >= MaxDepth)
                break;
            at = parent;
        }
        // Down the chain from its top: the top is the root (reached known with parent 0), or
        // lies below a known entry.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Entry &down = entries[std::size_t(*it)];
            if (reached != State::known) {
                states[std::size_t(*it)] = State::bad;
                continue;
            }
            if (down.parent == 0) {
                if (down.name != QLatin1String(".")) {
                    reached = State::bad;
                    states[std::size_t(*it)] = State::bad;
                    continue;
                }
                paths[std::size_t(*it)] = down.name;
            } else {
                const QString &above = paths[std::size_t(byId.value(down.parent))];
                if (!isComponent(down.name) || above.count(QLatin1Char('/')) + 2 > MaxDepth) {
                    reached = State::bad;
                    states[std::size_t(*it)] = State::bad;
                    continue;
                }
                paths[std::size_t(*it)] = above + QLatin1Char('/') + down.name;
            }
            characters += paths[std::size_t(*it)].size();
            if (characters > MaxPathCharacters)
                return Error::platform(Error::TooLarge, QStringLiteral("bill of materials: the paths are too long"));
            states[std::size_t(*it)] = State::known;
        }
        if (states[std::size_t(i)] == State::known && !visitor(paths[std::size_t(i)]))
            return {};
    }
    return end;
}

Result<void> BillOfMaterials::visitPathsOfFile(const QString &path, const Visitor &visitor)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error::platform(file.error() == QFileDevice::PermissionsError ? Error::PermissionDenied : Error::NotFound,
                               QStringLiteral("bill of materials: cannot open ") + path);
    if (file.size() > MaxFileSize)
        return Error::platform(Error::TooLarge, QStringLiteral("bill of materials: too large: ") + path);
    // Read what the file holds rather than a buffer of the largest size allowed: the bills are
    // small, and several are read at once. A file that grew since it was measured is read on, up
    // to one byte past the limit.
    QByteArray bytes = file.read(std::max<qint64>(file.size(), 0) + 1);
    while (bytes.size() <= MaxFileSize && !file.atEnd()) {
        const QByteArray more = file.read(std::min<qint64>(qint64(1) << 20, MaxFileSize + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > MaxFileSize)
        return Error::platform(Error::TooLarge, QStringLiteral("bill of materials: too large: ") + path);
    return visitPaths(bytes, visitor);
}

} // namespace purgo::platform
