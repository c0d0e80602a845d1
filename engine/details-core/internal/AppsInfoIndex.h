#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace purgo::internal {

/// The lower-case form of a bundle identifier: plain ASCII ones (nearly all) without the general
/// Unicode case mapping, which costs several times as much.
[[nodiscard]] QString lowerIdentifier(const QString &identifier);

/// The apps-info table kept as the decoded document plus an index into it: a record's
/// identifier and description stay bytes of the document until a look-up asks for them, so a
/// load makes no string per record. Strings with escapes or non-ASCII bytes are decoded once at
/// load (the reader checks them then). Read-only once made, so any number of threads may look up.
class AppsInfoIndex
{
public:
    /// The index of a document in the shape `readAppsInfoRecords` takes; none otherwise (the
    /// caller falls back to the full JSON reader). The first record of an identifier (in any
    /// letter case) wins.
    [[nodiscard]] static std::optional<AppsInfoIndex> read(QByteArray document);

    [[nodiscard]] qsizetype size() const { return m_size; }
    /// The description under the lower-cased identifier `key`.
    [[nodiscard]] std::optional<QString> description(QStringView key) const;
    /// Every record kept: its lower-cased identifier, its identifier as written, its description.
    void forEach(const std::function<void(QString &&key, QString &&bundleId, QString &&description)> &record) const;
    /// Overwrites the kept document (before it is freed).
    void wipe();

private:
    struct Entry
    {
        quint32 keyAt; // byte offset in the document, or (Decoded) index of the text in m_texts
        quint32 keyLength;
        quint32 descriptionAt;
        quint32 descriptionLength;
        quint32 hash;
    };
    static constexpr quint32 Decoded = 0x80000000u; // in a length: the string is in m_texts

    [[nodiscard]] bool keyEquals(const Entry &entry, QStringView key) const;
    [[nodiscard]] QString text(quint32 at, quint32 length) const;
    [[nodiscard]] QString lowerKey(const Entry &entry) const;

    QByteArray m_document;
    QStringList m_texts; // decoded strings; a decoded identifier is followed by its lower-case form
    std::vector<Entry> m_entries; // every record in order, repeated identifiers too
    std::vector<quint32> m_slots; // open addressing: index in m_entries + 1, 0 when free
    qsizetype m_size = 0;
};

} // namespace purgo::internal
