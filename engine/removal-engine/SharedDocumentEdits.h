#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// What a removal takes out of documents other programs keep (a browser's add-on database and
/// preferences, Safari's extension list), kept so that restoring the removed files puts it back.
///
/// A cleaner that forgets a removed item in such a document hands over the document as it was and
/// as it wrote it (`record`); what went is kept as entries: a member of an object, or an element of
/// an array, each with the keys that lead to its object or array. The records name the files whose
/// removal made the edit (`Owners`, set around the cleaner's call); restoring any of those files
/// puts the entries back (`putBack`): a member that is missing again goes back, an element that is
/// missing goes back at its old place. Whatever else changed in the document meanwhile stays.
///
///     { SharedDocumentEdits::Owners owners(removedFiles); cleaner.forget(id); }   // records
///     const auto result = SharedDocumentEdits::putBack(restoredPaths);              // on restore
///
/// Records are files of their own in the folder the program names (`setFolder`); one that was
/// put back goes. Thread-safe.
class SharedDocumentEdits final
{
public:
    SharedDocumentEdits() = delete;

    enum class Format { json, propertyList };

    /// While it lives, what this thread records names `paths` as the files whose restore brings
    /// the entries back. Without one, nothing is recorded.
    class Owners final
    {
    public:
        explicit Owners(QStringList paths);
        ~Owners();
        Owners(const Owners &) = delete;
        Owners &operator=(const Owners &) = delete;

    private:
        const QStringList *m_previous;
        const QStringList m_paths;
    };

    /// The folder of the records, made when missing (nothing: no record is kept).
    static void setFolder(std::function<std::optional<QString>()> folder);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasFolder();

    /// Keeps what `after` (the document as the cleaner wrote it, a dictionary) lacks of `before`.
    static void record(const QString &document, Format format, const QVariantMap &before, const QVariantMap &after);

    struct Result
    {
        /// The documents that got entries back.
        QStringList documents;
        /// The documents whose entries could not be put back (unreadable, not written).
        QStringList failed;
        /// The restored paths (of `restoredPaths`) whose entries are not back.
        QSet<QString> ownersNotPutBack;
    };
    /// Puts back the entries of every record that names one of `restoredPaths` (or a file inside
    /// one of them).
    [[nodiscard]] static Result putBack(const QStringList &restoredPaths);

    /// An entry taken out: the object keys from the document's top to its container, then the
    /// member's key, or (with `index` ≥ 0) the element's old index in its array.
    struct Taken
    {
        QStringList container;
        QString key;
        qsizetype index = -1;
        QVariant value;
    };
    /// What `after` lacks of `before`, object members by key and array elements by value, in
    /// the order that puts them back (`putBackInto`).
    [[nodiscard]] static QList<Taken> takenOut(const QVariantMap &before, const QVariantMap &after);
    /// Puts `taken` back into `document` where it is missing; whether anything went back.
    static bool putBackInto(QVariantMap &document, const QList<Taken> &taken);
};

} // namespace purgo
