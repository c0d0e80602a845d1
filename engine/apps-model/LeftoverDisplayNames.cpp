// The names of leftover entries: the stored name of the identifier, the display name of the
// sandbox container, a vendor name from folders that carry the team identifier, the product's
// spelling in its folders' names, the bundle name its saved state or preferences state, and the
// letter case that the names of the entry's files show.
#include "engine/apps-model/BaseAppDisplayInfo.h"

#include "engine/kb/core/LeftoversNamesStorage.h"
#include "engine/kb/domains/BundleIdentifierStrings.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/PathsGenerator.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <functional>
#include <iterator>

namespace purgo {

namespace leftover_names_internal {

// Group types the names are taken from.
constexpr std::int32_t kApplicationSupportGroup = 3;
// Both types are compared with AppDependencyGroup::getType(). The team-folder search accepts
// either group, the container-folder search only this one.
constexpr std::int32_t kContainersGroup = 9;

// Both ends belong to the range, so a single scalar is written with the same value twice.
struct ScalarRange
{
    char32_t first;
    char32_t last;
};

// Scalars with the Uppercase property beyond the upper-case letters (Other_Uppercase).
constexpr ScalarRange kOtherUppercase[] = {
    {0x2160, 0x216F}, {0x24B6, 0x24CF}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};

// Scalars with the Lowercase property beyond the lower-case letters (Other_Lowercase): cased,
// though no case mapping changes most of them.
constexpr ScalarRange kOtherLowercase[] = {
    {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x02B0, 0x02B8},   {0x02C0, 0x02C1},   {0x02E0, 0x02E4},
    {0x0345, 0x0345}, {0x037A, 0x037A}, {0x10FC, 0x10FC},   {0x1D2C, 0x1D6A},   {0x1D78, 0x1D78},
    {0x1D9B, 0x1DBF}, {0x2071, 0x2071}, {0x207F, 0x207F},   {0x2090, 0x209C},   {0x2170, 0x217F},
    {0x24D0, 0x24E9}, {0x2C7C, 0x2C7D}, {0xA69C, 0xA69D},   {0xA770, 0xA770},   {0xA7F2, 0xA7F4},
    {0xA7F8, 0xA7F9}, {0xAB5C, 0xAB5F}, {0xAB69, 0xAB69},   {0x10780, 0x10780}, {0x10783, 0x10785},
    {0x10787, 0x107B0}, {0x107B2, 0x107BA}, {0x1E030, 0x1E06D},
};

template <std::size_t N>
bool inRanges(char32_t scalar, const ScalarRange (&ranges)[N])
{
    for (const ScalarRange &range : ranges) {
        if (scalar >= range.first && scalar <= range.last)
            return true;
    }
    return false;
}

bool hasUppercaseProperty(char32_t scalar)
{
    // The category alone is not enough: the Roman numeral U+2160 is a number by category and is
    // found only through the table.
    return QChar::category(scalar) == QChar::Letter_Uppercase || inRanges(scalar, kOtherUppercase);
}

bool hasCasedProperty(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    return inRanges(scalar, kOtherUppercase) || inRanges(scalar, kOtherLowercase);
}

// Expects one user-perceived character, which may consist of several scalars, as countCharacters
// cuts them.
bool isUpperCaseCharacter(const QString &character)
{
    const QList<uint> scalars = character.toUcs4();
    const bool single = scalars.size() == 1;
    if (single && hasUppercaseProperty(char32_t(scalars.first())))
        return true;
    // A character that upper-casing changes is not upper case: "a" fails here, and so does "ß",
    // which becomes "SS".
    if (character.toUpper() != character)
        return false;
    // What is left is either upper case or has no case. "E" with a combining accent changes when
    // lowered and counts; "7" changes neither way and does not. The cased test covers single
    // scalars that no mapping changes.
    return (single && hasCasedProperty(char32_t(scalars.first()))) || character.toLower() != character;
}

/// Calls `visit` with every entry of the item's related files: groups in the list's fast order,
/// entries by index; missing groups and entries are passed over. `visit` returns false to stop.
void forEachEntry(const AppsContainer &item, const std::function<bool(std::int32_t, const AppDependencyItem &)> &visit)
{
    const std::shared_ptr<AppDependenciesList> list = item.getDependencies();
    if (!list)
        return;
    for (const QString &name : list->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = list->getGroupWithName(name);
        if (!group)
            continue;
        const std::int32_t type = group->getType();
        for (std::int64_t i = 0; i < group->getCountOfItems(); ++i) {
            const AppDependencyItemPtr entry = group->getItemWithIndex(i);
            // A false from `visit` ends the walk through all groups, not just the current one.
            if (entry && !visit(type, *entry))
                return;
        }
    }
}

/// The letters and digits of a name, in lower case.
QString lettersAndDigits(const QString &name)
{
    // This is the key by which spellings are compared: "Quarry Mail" and "quarry-mail" both give
    // "quarrymail". A name of punctuation alone gives an empty key, so callers must rule that out
    // before they treat equal keys as equal names.
    QString key;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

/// A name a property list states, or none when the value is no plain name.
std::optional<QString> plainName(const QVariant &value, const QString &identifier)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString name = value.toString().trimmed();
    // Refuses text that is no product name: anything over 100 UTF-16 units, a path, a build
    // variable left unexpanded such as "$(PRODUCT_NAME)", or the identifier repeated as the name.
    if (name.isEmpty() || name.size() > 100 || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("$("))
        || name.compare(identifier, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    bool letterOrDigit = false;
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        // A line break, zero-width mark or direction mark inside the name rejects it whole instead
        // of being stripped. Spaces and line breaks at the ends are already trimmed.
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return std::nullopt;
        letterOrDigit = letterOrDigit || c.isLetterOrNumber();
    }
    if (!letterOrDigit)
        return std::nullopt;
    return name;
}

/// The name one dictionary states for the bundle `identifier`.
std::optional<QString> nameInDictionary(const QVariantMap &dictionary, const QString &identifier)
{
    const QVariant stated = dictionary.value(QStringLiteral("CFBundleIdentifier"));
    // A dictionary that states no identifier is accepted. One that states a different identifier,
    // or a value that is not text, describes something else and is passed over.
    if (stated.isValid() && (stated.typeId() != QMetaType::QString || stated.toString().compare(identifier, Qt::CaseInsensitive) != 0))
        return std::nullopt;
    // The order is the preference: an unfit display name, for example one that only repeats the
    // identifier, falls through to the next key.
    for (const char *key : {"CFBundleDisplayName", "CFBundleName", "NSApplicationName"}) {
        if (std::optional<QString> name = plainName(dictionary.value(QLatin1String(key)), identifier))
            return name;
    }
    return std::nullopt;
}

/// The one name of `names` by letters and digits, or none when they name several or nothing.
std::optional<QString> theOneName(const QList<QString> &names)
{
    // The first spelling is the one returned: "Quarry Mail" and "QuarryMail" agree and give
    // "Quarry Mail", while "Quarry Mail" and "Quarry Notes" give none.
    std::optional<QString> one;
    for (const QString &name : names) {
        if (!one)
            one = name;
        else if (lettersAndDigits(name) != lettersAndDigits(*one))
            return std::nullopt;
    }
    return one;
}

/// Upper case, without group and team-identifier prefixes (any number of pieces), lower case.
QString withoutTeamPrefixes(const QString &text)
{
    QString reduced = BundleIdentifierStrings::removingGroupPrefix(text.toUpper());
    reduced = BundleIdentifierStrings::strippingTeamIdentifierPrefix(reduced, true);
    // The group prefix is removed a second time because taking off the team identifier can bring
    // another one to the front.
    reduced = BundleIdentifierStrings::removingGroupPrefix(reduced);
    return reduced.toLower();
}

} // namespace leftover_names_internal

namespace lni = leftover_names_internal;

LeftoverNames::CharacterCounts LeftoverNames::countCharacters(QStringView text)
{
    CharacterCounts counts;
    const QString whole = text.toString();
    // Counting goes by grapheme, not by UTF-16 unit, so a letter with a combining accent counts as
    // one character. Empty text has no further boundary and leaves both counts at zero.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end <= start)
            continue;
        ++counts.characters;
        if (lni::isUpperCaseCharacter(whole.mid(start, end - start)))
            ++counts.upperCase;
        start = end;
    }
    return counts;
}

std::optional<QString> LeftoverNames::bundleNameInPropertyList(const QVariant &value, const QString &identifier)
{
    constexpr int kMaxDictionaries = 64;
    QList<QString> names;
    if (value.typeId() == QMetaType::QVariantMap) {
        if (std::optional<QString> name = lni::nameInDictionary(value.toMap(), identifier))
            names.append(*name);
    } else if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        int dictionaries = 0;
        for (const QVariant &element : list) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            // Only dictionaries count towards the limit. The first 64 are examined and the 65th
            // ends the search; the names found until then are still used.
            if (++dictionaries > kMaxDictionaries)
                break;
            if (std::optional<QString> name = lni::nameInDictionary(element.toMap(), identifier))
                names.append(*name);
        }
    }
    return lni::theOneName(names);
}

std::optional<QString> LeftoverNames::bundleNameInFile(const QString &path, const QString &identifier)
{
    // An unreadable file, a malformed list and a list without a usable name all give none, so a
    // caller cannot tell a failed read from a file that names nothing.
    const auto data = platform::FileSystem::readFile(path, MaxBundleNameFileSize);
    if (!data)
        return std::nullopt;
    const auto value = platform::PropertyList::read(*data);
    if (!value)
        return std::nullopt;
    return bundleNameInPropertyList(*value, identifier);
}

QString LeftoverNames::refineCapitalization(const AppsContainer &item, const QString &name)
{
    if (name.isEmpty())
        return name;
    const int nameCapitals = countCharacters(name).upperCase;
    std::optional<QString> refined;
    lni::forEachEntry(item, [&](std::int32_t, const AppDependencyItem &entry) {
        const QString entryName = entry.getName();
        if (entryName.isEmpty())
            return true;
        // Only the first occurrence of the name in each entry's name is looked at.
        const qsizetype at = entryName.indexOf(name, 0, Qt::CaseInsensitive);
        if (at < 0)
            return true;
        const QString candidate = entryName.mid(at, name.size());
        const CharacterCounts counts = countCharacters(candidate);
        // The candidate must show more capitals than the name but not consist of them. For
        // "quickmail", the entry "QuickMail Helper" gives "QuickMail" with 2 capitals of 9
        // characters and is taken; "QUICKMAIL" has 9 of 9 and is not. The first fitting entry ends
        // the search, even if a later one has more capitals.
        if (counts.upperCase > nameCapitals && counts.upperCase < counts.characters) {
            refined = candidate;
            return false;
        }
        return true;
    });
    return refined.value_or(name);
}

// Tries the sources from the strongest to the weakest: the stored name, the container folder, team
// folders, product folders and last the bundle name files. Each is asked only while no name has
// been found, and the winner's letter case is refined at the end.
void BaseAppDisplayInfo::resolveAlternativeDisplayName(const AppsContainer &item, const LeftoverNameSources &sources)
{
    if (m_displayName || !m_isLeftover || (m_alternativeDisplayName && !m_alternativeNameFromFiles))
        return;
    // A name from a saved state or preferences file gives way to a better source found since.
    m_alternativeDisplayName.reset();
    // Both members are cleared together, so that a search that finds nothing leaves no old name
    // and no flag that speaks of one.
    m_alternativeNameFromFiles = false;
    const QString bundleId = item.getBundleID();
    std::optional<QString> stored;
    if (!bundleId.isEmpty())
        stored = sources.storedName ? sources.storedName(bundleId) : LeftoversNamesStorage::shared().nameForBundleId(bundleId);
    if (stored)
        m_alternativeDisplayName = stored;
    else if (!alternativeNameFromContainerFolder(item))
        alternativeNameFromTeamFolders(item, sources.isCommon);
    if (!m_alternativeDisplayName)
        (void)alternativeNameFromProductFolders(item);
    // Only this source sets the flag, which lets later calls search again. Repeating it is cheap
    // on the disk, because the names already read from files are kept in m_bundleNamesByFile.
    if (!m_alternativeDisplayName)
        m_alternativeNameFromFiles = alternativeNameFromBundleNameFiles(item);
    if (m_alternativeDisplayName)
        m_alternativeDisplayName = LeftoverNames::refineCapitalization(item, *m_alternativeDisplayName);
}

bool BaseAppDisplayInfo::alternativeNameFromContainerFolder(const AppsContainer &item)
{
    const QString bundleId = item.getBundleID();
    if (bundleId.isEmpty())
        return false;
    const QString containerFolder = PathsGenerator::GetInstance().buildUserLibraryDirectory() + QStringLiteral("/Containers/") + bundleId;
    bool matched = false;
    lni::forEachEntry(item, [&](std::int32_t type, const AppDependencyItem &entry) {
        if (type != lni::kContainersGroup)
            return true;
        const QString path = entry.getPathOfItem();
        // Only the container folder itself will do, not something inside it. Letter case is
        // ignored, since the folder's spelling may differ from the identifier's.
        if (path.isEmpty() || path.compare(containerFolder, Qt::CaseInsensitive) != 0)
            return true;
        const QString name = entry.getName();
        // An entry name that contains the identifier is just the folder's name and tells the user
        // nothing new.
        if (name.isEmpty() || name.contains(bundleId, Qt::CaseInsensitive))
            return true;
        m_alternativeDisplayName = name;
        matched = true;
        return true;
    });
    return matched;
}

bool BaseAppDisplayInfo::alternativeNameFromProductFolders(const AppsContainer &item)
{
    const QStringList components = item.getBundleID().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return false;
    const QString last = lni::lettersAndDigits(components.last());
    if (last.isEmpty())
        return false;
    QStringList folders;      // distinct, in the list's order
    QStringList vendorFolders; // the paths of those named as a vendor's identifier is
    lni::forEachEntry(item, [&](std::int32_t, const AppDependencyItem &entry) {
        // cleanPath drops a trailing slash, with which fileName() would be empty.
        const QFileInfo info(QDir::cleanPath(entry.getPathOfItem()));
        const QFileInfo place(info.path());
        const QString placeName = place.fileName();
        // Accepts only direct children of a Library's "Application Support" or "Logs". Anything
        // deeper is part of a product's data, and its name says little about the product.
        if ((placeName != QLatin1String("Application Support") && placeName != QLatin1String("Logs"))
            || QFileInfo(place.path()).fileName() != QLatin1String("Library"))
            return true;
        const QString name = info.fileName();
        // A dot marks an identifier such as "com.quarry.Mail" or a file such as "mail.log", not a
        // product's spelling.
        if (name.isEmpty() || name.contains(QLatin1Char('.')))
            return true;
        if (!folders.contains(name))
            folders.append(name);
        // Paths are kept beside the names because folders of one name may lie in several Library
        // folders, and each has to be opened below.
        if (components.size() <= 2 && lni::lettersAndDigits(name) == last && !vendorFolders.contains(info.filePath()))
            vendorFolders.append(info.filePath());
        return true;
    });
    // More than two parts name a product, and the first matching folder settles it. One or two
    // parts name a vendor or a single word, for which the folders have to agree.
    if (components.size() > 2) {
        // The product's spelling of the last part, alone or after its vendor's ("Quarry Mail"
        // for com.quarry.Mail).
        const QString vendorThenProduct = lni::lettersAndDigits(components.at(components.size() - 2)) + last;
        for (const QString &folder : std::as_const(folders)) {
            const QString key = lni::lettersAndDigits(folder);
            if (key == last || key == vendorThenProduct) {
                m_alternativeDisplayName = folder;
                return true;
            }
        }
        return false;
    }
    // A vendor's identifier: its remains name their product only when one product is named,
    // by a folder of its own or as the one folder inside the vendor's ("Google/Chrome").
    QStringList products;
    QStringList keys;
    const auto addProduct = [&](const QString &name) {
        const QString key = lni::lettersAndDigits(name);
        // Keys make two spellings of one product count once, under the spelling met first. Without
        // them "QuarryMail" and "Quarry Mail" would look like two products and cancel the result.
        if (!key.isEmpty() && !keys.contains(key)) {
            keys.append(key);
            products.append(name);
        }
    };
    for (const QString &folder : std::as_const(folders)) {
        const QString key = lni::lettersAndDigits(folder);
        if (key.isEmpty())
            continue;
        // For com.quarry a folder "Mailbox" does not carry the vendor's word and so stands for a
        // product of its own.
        if (!key.contains(last)) {
            addProduct(folder);
            continue;
        }
        // A folder with the vendor's word and more, such as "Quarry Updater", is passed over: it
        // neither names the product nor counts against another one.
        if (key != last)
            continue;
        // An identifier of one word is a product's name ("jabradirect"): its folder spells it.
        if (components.size() == 1) {
            addProduct(folder);
            continue;
        }
        for (const QString &path : std::as_const(vendorFolders)) {
            if (QFileInfo(path).fileName() != folder)
                continue;
            // Hidden folders and symbolic links are not counted. "Quarry" holding just "Mail"
            // gives "Quarry Mail"; with two folders inside it is unclear which product is meant,
            // so nothing is added.
            const QStringList inside = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            if (inside.size() == 1 && !inside.first().contains(QLatin1Char('.')))
                addProduct(folder + QLatin1Char(' ') + inside.first());
        }
    }
    // Two different products, such as "Mailbox" and "Notes", leave the vendor's entry without a
    // name from here, just as no product does.
    if (products.size() != 1)
        return false;
    m_alternativeDisplayName = products.first();
    return true;
}

bool BaseAppDisplayInfo::alternativeNameFromBundleNameFiles(const AppsContainer &item)
{
    constexpr int kMaxSavedStateFiles = 8;
    const QString bundleId = item.getBundleID();
    const QStringList components = bundleId.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return false;
    const bool vendor = components.size() <= 2;
    const QString vendorPrefix = bundleId + QLatin1Char('.');
    const QString vendorKey = lni::lettersAndDigits(components.last());
    const auto ours = [&](const QString &identifier) {
        // A vendor's identifier also takes in those below it: com.quarry accepts com.quarry.Mail.
        // The dot at the end of the prefix keeps com.quarrytown.App out.
        return identifier.compare(bundleId, Qt::CaseInsensitive) == 0
               || (vendor && identifier.size() > vendorPrefix.size() && identifier.startsWith(vendorPrefix, Qt::CaseInsensitive));
    };
    // Each saved state or preferences file is read once: its name is kept by its path.
    const auto nameOf = [this](const QString &path, const QString &identifier, bool savedState) -> std::optional<QString> {
        const auto known = m_bundleNamesByFile.constFind(path);
        // A stored none is an answer too, so a file without a name is not opened again. The path
        // alone is enough as the key, since the identifier is derived from the path's last part.
        if (known != m_bundleNamesByFile.constEnd())
            return *known;
        std::optional<QString> name;
        // A symbolic link is not followed; it is remembered as giving no name.
        if (!QFileInfo(path).isSymLink()) {
            if (savedState) {
                const QStringList lists =
                    QDir(path).entryList({QStringLiteral("*.plist")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
                QList<QString> stated;
                // A saved state is a folder. The limit counts files read, not names found: at most
                // the first eight by file name are opened, and the names they state must agree.
                for (qsizetype i = 0; i < lists.size() && i < kMaxSavedStateFiles; ++i) {
                    if (std::optional<QString> one = LeftoverNames::bundleNameInFile(path + QLatin1Char('/') + lists.at(i), identifier))
                        stated.append(*one);
                }
                name = lni::theOneName(stated);
            } else {
                name = LeftoverNames::bundleNameInFile(path, identifier);
            }
        }
        m_bundleNamesByFile.insert(path, name);
        return name;
    };
    QList<QString> names;
    const auto take = [&](const std::optional<QString> &name) {
        // For a vendor's identifier a name that merely repeats the vendor, "Quarry" for
        // com.quarry, does not tell the product and would conflict with a real name, so it is
        // dropped.
        if (name && !(vendor && lni::lettersAndDigits(*name) == vendorKey))
            names.append(*name);
    };
    const QString savedStateSuffix = QStringLiteral(".savedState");
    const QString plistSuffix = QStringLiteral(".plist");
    lni::forEachEntry(item, [&](std::int32_t, const AppDependencyItem &entry) {
        const QString path = QDir::cleanPath(entry.getPathOfItem());
        const QFileInfo info(path);
        const QFileInfo place(info.path());
        if (QFileInfo(place.path()).fileName() != QLatin1String("Library"))
            return true;
        const QString name = info.fileName();
        const QString placeName = place.fileName();
        if (placeName == QLatin1String("Saved Application State") && name.endsWith(savedStateSuffix, Qt::CaseInsensitive)) {
            // "com.quarry.Mail.savedState" becomes "com.quarry.Mail". This identifier, not the
            // entry's, is what the dictionaries inside must agree with, which matters when the
            // entry stands for a whole vendor.
            const QString identifier = name.chopped(savedStateSuffix.size());
            if (ours(identifier))
                take(nameOf(path, identifier, true));
        } else if (placeName == QLatin1String("Preferences") && name.endsWith(plistSuffix, Qt::CaseInsensitive)) {
            const QString identifier = name.chopped(plistSuffix.size());
            if (ours(identifier))
                take(nameOf(path, identifier, false));
        }
        return true;
    });
    // Under a vendor's identifier, files of two products state two names and cancel each other
    // out, so the entry is never named after just one of them.
    const std::optional<QString> one = lni::theOneName(names);
    if (!one)
        return false;
    m_alternativeDisplayName = one;
    return true;
}

void BaseAppDisplayInfo::alternativeNameFromTeamFolders(const AppsContainer &item, const CommonDomainTest &isCommon)
{
    const QString key = item.getBundleID().toLower();
    // Goes on only when the identifier is nothing but group and team prefixes. If anything is left
    // after removing them, the identifier names a product or vendor and other sources deal with
    // it.
    if (key.isEmpty() || !lni::withoutTeamPrefixes(key).isEmpty())
        return;
    std::optional<QDateTime> best; // none: the distant future
    lni::forEachEntry(item, [&](std::int32_t type, const AppDependencyItem &entry) {
        if (type != lni::kApplicationSupportGroup && type != lni::kContainersGroup)
            return true;
        const QString name = entry.getName();
        const std::optional<QDateTime> created = entry.getCreationDate();
        // Entries without a creation date are left out because the choice between candidates rests
        // on it.
        if (name.isEmpty() || !created || !name.toLower().contains(key))
            return true;
        // The oldest folder wins, and of two equally old ones the first. `best` moves only when a
        // name is actually taken, so an older folder with an unusable name does not block a
        // younger one.
        if (best && !(*created < *best))
            return true;
        const QStringList pieces = developerNameFromBundleIdentifier(lni::withoutTeamPrefixes(name), isCommon)
                                       .split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // Only the first piece is considered, and it needs at least five characters: "quarry"
        // passes, "mail" does not.
        if (pieces.isEmpty() || LeftoverNames::countCharacters(pieces.first()).characters <= 4)
            return true;
        m_alternativeDisplayName = capitalizedFirstLetterUnlessDotted(pieces.first());
        best = created;
        // The walk always runs to its end, since an older folder may still follow in a later
        // group.
        return true;
    });
}

} // namespace purgo
