/*
 * Turns an apps-info document into a hash table that can be searched without a string per record.
 * The load collects one entry per record from the raw reader, holding offsets for plain strings
 * and list positions for decoded ones, and then places the entries in a slot array by open
 * addressing. A look-up repeats the same hash and the same probing, and makes a QString only for
 * the description it returns. Hashes and comparisons work on lower-case identifiers, so a key
 * passed in must already be lower-cased.
 */
#include "engine/details-core/internal/AppsInfoIndex.h"

#include "engine/details-core/internal/AppsInfoFastReader.h"
#include "engine/kb/store/DataChangeCommon.h"

#include <algorithm>
#include <bit>

namespace purgo::internal {

namespace {

constexpr char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

/// FNV-1a over UTF-16 units, so a plain key's bytes and its QString hash alike.
struct KeyHash
{
    quint32 value = 2166136261u;
    void add(char16_t unit)
    {
        value = (value ^ unit) * 16777619u;
    }
    [[nodiscard]] quint32 finished() const
    {
        // Slots are picked by masking off the high bits, so these steps mix the high bits into the
        // low ones first.
        quint32 h = value;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        return h;
    }
};

quint32 hashOf(QStringView key)
{
    KeyHash hash;
    for (const QChar c : key)
        hash.add(c.unicode());
    return hash.finished();
}

} // namespace

QString lowerIdentifier(const QString &identifier)
{
    const qsizetype size = identifier.size();
    const QChar *source = identifier.constData();
    bool hasUpper = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = source[i].unicode();
        // ASCII folding would leave a letter such as É as it is, so a single unit from 0x80 up
        // sends the whole string through Qt's mapping.
        if (c >= 0x80)
            return identifier.toLower();
        hasUpper = hasUpper || (c >= u'A' && c <= u'Z');
    }
    if (!hasUpper)
        return identifier;
    QString lower(size, Qt::Uninitialized);
    QChar *target = lower.data();
    for (qsizetype i = 0; i < size; ++i)
        target[i] = QChar(asciiLower(source[i].unicode()));
    return lower;
}

std::optional<AppsInfoIndex> AppsInfoIndex::read(QByteArray document)
{
    // Decoded is bit 31. Below that size, each offset and length fits a quint32 and no real length
    // can equal the marker.
    if (document.size() >= qsizetype(Decoded))
        return std::nullopt;
    AppsInfoIndex index;
    index.m_document = std::move(document);
    // Taken after the move, because the reader's views are turned into offsets by subtracting this
    // pointer. Offsets stay right when the index itself is moved.
    const char *base = index.m_document.constData();
    index.m_entries.reserve(size_t(index.m_document.size() / 96 + 1));
    const bool read = readAppsInfoRawRecords(index.m_document, [&index, base](RawString &&bundleId, RawString &&description) {
        Entry entry{};
        if (bundleId.plain) {
            entry.keyAt = quint32(bundleId.bytes.data() - base);
            entry.keyLength = quint32(bundleId.bytes.size());
            KeyHash hash;
            for (const char byte : bundleId.bytes)
                hash.add(asciiLower(char16_t(byte)));
            entry.hash = hash.finished();
        } else {
            // The identifier as written goes in first and its lower-case form right after it;
            // keyEquals and lowerKey rely on keyAt + 1. With four texts stored, keyAt is 4, the
            // lower-case form is at 5 and a decoded description lands at 6.
            entry.keyAt = quint32(index.m_texts.size());
            entry.keyLength = Decoded;
            QString lower = lowerIdentifier(bundleId.decoded);
            entry.hash = hashOf(lower);
            index.m_texts.append(std::move(bundleId.decoded));
            index.m_texts.append(std::move(lower));
        }
        if (description.plain) {
            entry.descriptionAt = quint32(description.bytes.data() - base);
            entry.descriptionLength = quint32(description.bytes.size());
        } else {
            entry.descriptionAt = quint32(index.m_texts.size());
            entry.descriptionLength = Decoded;
            index.m_texts.append(std::move(description.decoded));
        }
        index.m_entries.push_back(entry);
    });
    if (!read)
        return std::nullopt;

    // At least twice as many slots as records, rounded up to a power of two so that the mask
    // works: 5 records give 10, then 16, and none give 8. At least half the slots stay free, which
    // is what ends the probing loops.
    const size_t slotCount = std::bit_ceil(std::max<size_t>(8, index.m_entries.size() * 2));
    index.m_slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t i = 0; i < index.m_entries.size(); ++i) {
        const Entry &entry = index.m_entries[i];
        // A plain key gets its string further down, and only once two hashes agree.
        const QString key = entry.keyLength == Decoded ? index.m_texts.at(entry.keyAt + 1) : QString();
        for (size_t slot = entry.hash & mask;; slot = (slot + 1) & mask) {
            const quint32 taken = index.m_slots[slot];
            if (taken == 0) {
                // Stored one higher than the index, since 0 marks a free slot. A repeated
                // identifier never gets here: its entry stays in m_entries without a slot and is
                // not counted.
                index.m_slots[slot] = quint32(i + 1);
                ++index.m_size;
                break;
            }
            const Entry &other = index.m_entries[taken - 1];
            if (other.hash != entry.hash)
                continue;
            // The first record of an identifier wins.
            if (entry.keyLength == Decoded ? index.keyEquals(other, key) : index.keyEquals(other, index.lowerKey(entry)))
                break;
        }
    }
    return index;
}

bool AppsInfoIndex::keyEquals(const Entry &entry, QStringView key) const
{
    if (entry.keyLength == Decoded)
        return QStringView(m_texts.at(entry.keyAt + 1)) == key;
    // A plain key has one byte per UTF-16 unit, so the two lengths compare directly.
    if (qsizetype(entry.keyLength) != key.size())
        return false;
    const char *bytes = m_document.constData() + entry.keyAt;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (asciiLower(char16_t(bytes[i])) != key[i].unicode())
            return false;
    }
    return true;
}

QString AppsInfoIndex::text(quint32 at, quint32 length) const
{
    if (length == Decoded)
        return m_texts.at(at);
    return QString::fromLatin1(m_document.constData() + at, length);
}

QString AppsInfoIndex::lowerKey(const Entry &entry) const
{
    if (entry.keyLength == Decoded)
        return m_texts.at(entry.keyAt + 1);
    return lowerIdentifier(text(entry.keyAt, entry.keyLength));
}

std::optional<QString> AppsInfoIndex::description(QStringView key) const
{
    // A default-made index has no slots; the mask below would wrap around and the first probe
    // would read out of bounds.
    if (m_slots.empty())
        return std::nullopt;
    const quint32 hash = hashOf(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0)
            return std::nullopt;
        const Entry &entry = m_entries[taken - 1];
        if (entry.hash == hash && keyEquals(entry, key))
            return text(entry.descriptionAt, entry.descriptionLength);
    }
}

void AppsInfoIndex::forEach(const std::function<void(QString &&key, QString &&bundleId, QString &&description)> &record) const
{
    // Walking the slots skips repeated identifiers, but gives the records in hash order, not in
    // document order.
    for (const quint32 taken : m_slots) {
        if (taken == 0)
            continue;
        const Entry &entry = m_entries[taken - 1];
        record(lowerKey(entry), text(entry.keyAt, entry.keyLength), text(entry.descriptionAt, entry.descriptionLength));
    }
}

void AppsInfoIndex::wipe()
{
    DataChangeCommon::wipe(m_document);
}

} // namespace purgo::internal
