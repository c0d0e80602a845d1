/*
 * Turns the "places" section of a rule document into a list of Library folders, each with what it
 * holds and the name endings its entries use. Entries that cannot be understood are dropped one by
 * one, so a bad place or record does not spoil the rest. The built-in section goes through the
 * same reader as a loaded document. Once built, the list is only read: by folder name, and then by
 * suffix within the place found.
 */
#include "engine/kb/core/LibraryPlaces.h"

#include "engine/kb/core/KBXMLDocument.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cstring>
#include <optional>

namespace purgo {

// The "places" section of the rule document the program ships, cut out of it by the build.
extern const char *const kShippedLibraryPlacesSection;

namespace {

bool isElementNamed(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The match is exact and case-sensitive; an unknown or missing kind gives nothing, which makes the
// reader drop the whole place.
std::optional<LibraryPlaceHolds> holdsOf(const QString &value)
{
    static const QHash<QString, LibraryPlaceHolds> kinds{{QStringLiteral("process-records"), LibraryPlaceHolds::processRecords},
                                                         {QStringLiteral("settings"), LibraryPlaceHolds::settings},
                                                         {QStringLiteral("product-data"), LibraryPlaceHolds::productData},
                                                         {QStringLiteral("shared"), LibraryPlaceHolds::shared}};
    const auto found = kinds.constFind(value);
    return found == kinds.constEnd() ? std::nullopt : std::optional(*found);
}

/// "~/Library/<path>" as the path below the Library; nothing for any other path, one that
/// leaves the Library or names it alone.
std::optional<QString> pathBelowLibrary(const QString &written)
{
    const QString prefix = QStringLiteral("~/Library/");
    if (!written.startsWith(prefix))
        return std::nullopt;
    const QString rest = written.mid(prefix.size());
    // The last part of the path is the folder name that lookups compare, so "~/Library/Caches/" is
    // refused: its last part would be empty.
    if (rest.isEmpty() || rest.endsWith(QLatin1Char('/')) || rest.contains(QLatin1String("//")))
        return std::nullopt;
    const QStringList parts = rest.split(QLatin1Char('/'));
    // Only whole parts count, so "a..b" passes while "a/../b" does not.
    if (std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part == QLatin1String(".") || part == QLatin1String(".."); }))
        return std::nullopt;
    return rest;
}

} // namespace

QStringList LibraryPlace::identifierSuffixes() const
{
    QStringList suffixes;
    for (const LibraryPlaceRecord &record : records) {
        if (!record.byName && !suffixes.contains(record.suffix))
            suffixes << record.suffix;
    }
    // The stable sort keeps suffixes of equal length in document order, so the result does not
    // vary between runs.
    std::stable_sort(suffixes.begin(), suffixes.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return suffixes;
}

std::optional<QString> LibraryPlace::identifierSuffixOf(const QString &file) const
{
    for (const QString &suffix : identifierSuffixes()) {
        // The name must be longer than the suffix, or nothing would be left as the identifier.
        // With the suffixes "" and ".savedState", "com.foo.savedState" gives ".savedState",
        // "com.foo" gives "", and a file named just ".savedState" also falls through to "".
        if (file.size() > suffix.size() && file.endsWith(suffix, Qt::CaseInsensitive))
            return suffix;
    }
    return std::nullopt;
}

std::shared_ptr<const LibraryPlaces> LibraryPlaces::read(const KBXMLDocument &document)
{
    const pugi::xml_node section = document.root().child("places");
    if (!section)
        return nullptr;
    std::vector<LibraryPlace> places;
    QSet<QString> seen;
    for (pugi::xml_node element = section.first_child(); element; element = element.next_sibling()) {
        if (!isElementNamed(element, "place"))
            continue;
        const std::optional<QString> path = pathBelowLibrary(KBXMLCommon::attribute(element, "path").value_or(QString()));
        const std::optional<LibraryPlaceHolds> holds = holdsOf(KBXMLCommon::attribute(element, "holds").value_or(QString()));
        // A path is marked as seen only once the whole entry is usable, so an entry with a bad
        // "holds" does not block a later good one for the same path.
        if (!path || !holds || seen.contains(*path))
            continue;
        seen.insert(*path);
        LibraryPlace place;
        place.path = *path;
        place.holds = *holds;
        place.group = KBXMLCommon::convertToAppDependencyGroupFromGroupValue(KBXMLCommon::attribute(element, "group"));
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (!isElementNamed(child, "record"))
                continue;
            // A record without "by" counts as one by identifier; any other unknown value drops
            // this record but keeps its place.
            const QString by = KBXMLCommon::attribute(child, "by").value_or(QStringLiteral("identifier"));
            if (by != QLatin1String("identifier") && by != QLatin1String("name"))
                continue;
            const LibraryPlaceRecord record{by == QLatin1String("name"), KBXMLCommon::attribute(child, "suffix").value_or(QString())};
            // A suffix is the end of one entry's name, never a way into another folder.
            if (record.suffix.contains(QLatin1Char('/')) || std::find(place.records.cbegin(), place.records.cend(), record) != place.records.cend())
                continue;
            place.records.push_back(record);
        }
        // A place left without records is still kept: it can be found by folder name but offers no
        // suffixes.
        places.push_back(std::move(place));
    }
    return std::make_shared<const LibraryPlaces>(std::move(places));
}

const std::shared_ptr<const LibraryPlaces> &LibraryPlaces::shipped()
{
    static const std::shared_ptr<const LibraryPlaces> places = [] {
        // The reader looks for "places" below the document's root, so the bare section needs an
        // enclosing element.
        const QByteArray text = QByteArrayLiteral("<base>") + QByteArray(kShippedLibraryPlacesSection) + QByteArrayLiteral("</base>");
        const std::unique_ptr<KBXMLDocument> document = KBXMLDocument::make(text, false);
        std::shared_ptr<const LibraryPlaces> read = document ? LibraryPlaces::read(*document) : nullptr;
        // An empty list stands in when the section cannot be read, so callers can use the result
        // without a null check.
        return read ? read : std::make_shared<const LibraryPlaces>(std::vector<LibraryPlace>{});
    }();
    return places;
}

const LibraryPlace *LibraryPlaces::byFolderName(const QString &folderName) const
{
    // Compared in place: the separation asks this for every item it reads.
    const auto found = std::find_if(m_places.cbegin(), m_places.cend(), [&](const LibraryPlace &place) {
        // Without a slash lastIndexOf gives -1, so mid(0) compares the whole path; for "A/B" it
        // gives 1 and mid(2) compares "B". The comparison is case-sensitive.
        return QStringView(place.path).mid(place.path.lastIndexOf(QLatin1Char('/')) + 1) == folderName;
    });
    // The pointer leads into m_places and is valid only while this object lives.
    return found == m_places.cend() ? nullptr : &*found;
}

} // namespace purgo
