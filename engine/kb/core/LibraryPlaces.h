#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class KBXMLDocument;

/// What a place of the user's Library holds, as the rule document's "places" section says.
enum class LibraryPlaceHolds {
    /// The records a process keeps under the identifier it ran as: only a program that ran
    /// writes one there ("Caches/<identifier>", "<identifier>.savedState").
    processRecords,
    /// Settings under an identifier: the program's own, or a suite any process of a product
    /// reads and writes, so not proof that the identifier ran ("<identifier>.plist").
    settings,
    /// A product's own data, in a folder of its name ("Application Support/<name>").
    productData,
    /// Shared by design between several products of one maker (a team's group).
    shared,
};

/// One name a place keeps a product's entry under: the identifier or the name, and what comes
/// after it ("" for the entry named by it alone).
struct LibraryPlaceRecord
{
    bool byName = false;
    QString suffix;

    friend bool operator==(const LibraryPlaceRecord &, const LibraryPlaceRecord &) = default;
};

/// One place of the user's Library.
struct LibraryPlace
{
    /// Below the Library: "Caches", "Application Support/com.apple.sharedfilelist/…".
    QString path;
    LibraryPlaceHolds holds = LibraryPlaceHolds::productData;
    /// The dependency group of its entries (`KBXMLCommon::convertToAppDependencyGroupFromGroupValue`).
    std::int32_t group = -1;
    /// In the document's order.
    std::vector<LibraryPlaceRecord> records;

    /// The place's own folder's name: the last part of `path`.
    [[nodiscard]] QString folderName() const { return path.section(QLatin1Char('/'), -1); }
    /// Right below the Library ("Caches"), not deeper ("Application Support/…/…").
    [[nodiscard]] bool isTopLevel() const { return !path.contains(QLatin1Char('/')); }
    /// The suffixes of its records by identifier, longest first (so that ".binarycookies" is
    /// tried before the bare identifier).
    [[nodiscard]] QStringList identifierSuffixes() const;
    /// The suffix of its records by identifier that `file` ends with after more than it (the
    /// longest first); nothing where none does.
    [[nodiscard]] std::optional<QString> identifierSuffixOf(const QString &file) const;
    /// It keeps its entries under an identifier: a process's records or settings.
    [[nodiscard]] bool keepsEntriesByIdentifier() const { return holds == LibraryPlaceHolds::processRecords || holds == LibraryPlaceHolds::settings; }

    friend bool operator==(const LibraryPlace &, const LibraryPlace &) = default;
};

/// The places of the user's Library and what each holds: the one list the separation, the quick
/// estimate of one application's remains and the test trees read, from the rule document.
///
///     if (const LibraryPlace *place = kb->libraryPlaces()->byFolderName(QStringLiteral("Caches"))) ...
class LibraryPlaces final
{
public:
    /// The "places" section of a rule document; null when the document has none. A "place"
    /// whose path is not below "~/Library/", whose "holds" is none of the four kinds, or whose
    /// path was listed before, is left out; so is a "record" with a "by" other than "identifier"
    /// or "name".
    [[nodiscard]] static std::shared_ptr<const LibraryPlaces> read(const KBXMLDocument &document);
    /// The places of the rule document shipped with the program (built in from the same source
    /// as its rule file): what a document without a "places" section is read with.
    [[nodiscard]] static const std::shared_ptr<const LibraryPlaces> &shipped();

    explicit LibraryPlaces(std::vector<LibraryPlace> places) : m_places(std::move(places)) {}

    /// Every place, in the document's order.
    [[nodiscard]] const std::vector<LibraryPlace> &all() const { return m_places; }
    /// The place whose own folder is named `folderName` (the first in the document's order);
    /// null when none is.
    [[nodiscard]] const LibraryPlace *byFolderName(const QString &folderName) const;

private:
    std::vector<LibraryPlace> m_places;
};

using LibraryPlacesPtr = std::shared_ptr<const LibraryPlaces>;

} // namespace purgo
