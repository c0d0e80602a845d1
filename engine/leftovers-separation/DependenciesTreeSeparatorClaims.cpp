// The one judgement of a walk: every rule proposes an owner for its files; here every product with
// a claim on each file is gathered, the claims are ranked by one table, and a file is sure only for
// the product whose claim outranks every other.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FolderEntryNames.h"
#include "engine/files/internal/ParallelTasks.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/texts/AppModelLocalizable.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace purgo {

namespace {

/// Every weighing of one product's names against one item's, since the process started.
std::atomic<std::uint64_t> g_nameComparisons{0};

/// `text` is `prefix` followed by a dot and more ("com.acme.app" of "com.acme").
bool continuesByComponent(const QString &text, const QString &prefix)
{
    return text.size() > prefix.size() && text.at(prefix.size()) == QLatin1Char('.') && text.startsWith(prefix);
}

/// What a product's claim on an item rests on.
enum class ClaimKind : std::uint8_t {
    None,
    /// A word of the product's name is a word of the item's name.
    Word,
    /// The item's name is a component of the product's identifier with a word glued on it
    /// ("Vault" of "com.acme.VaultWorkbench").
    GluedComponent,
    /// The item's identifier shares the product's maker ("com.acme.other" of "com.acme.studio"), or
    /// the product's identifier continues the item's ("com.acme" of "com.acme.AcmeInsiders").
    VendorPrefix,
    /// The item's name is the product's name without its version, a version no edition has.
    NameWithoutVersion,
    /// The item's name begins with the product's whole name, or its identifier's components after
    /// the maker spell it ("Acme Fusion Applications Menu", "com.acme.gg.client" of "Acme GG").
    NameWithMore,
    /// The item's name carries the product's version or the version its name holds.
    EditionVersion,
    /// The item's name is the product's whole name, or its identifier's product word.
    WholeName,
    /// A rule placed the item on the product for evidence the names do not show (a receipt, a
    /// launch job's program, an entry of the product's own folder).
    Proposed,
    /// The item's identifier continues the product's by a glued word ("com.acme.studiohelper").
    ContinuedIdentifier,
    /// The item is named by the product's identifier, or that with components after it.
    Identifier,
};

/// How strongly each kind claims an item: the only place the kinds are weighed.
constexpr std::pair<ClaimKind, int> kClaimRanks[] = {
    {ClaimKind::None, 0},
    {ClaimKind::Word, 1},
    {ClaimKind::GluedComponent, 2},
    {ClaimKind::VendorPrefix, 2},
    {ClaimKind::NameWithoutVersion, 3},
    {ClaimKind::NameWithMore, 4},
    {ClaimKind::EditionVersion, 5},
    {ClaimKind::WholeName, 6},
    {ClaimKind::Proposed, 7},
    {ClaimKind::ContinuedIdentifier, 8},
    {ClaimKind::Identifier, 9},
};

/// The ranks by kind, read from the table once.
constexpr auto kRankByKind = [] {
    std::array<int, std::size_t(ClaimKind::Identifier) + 1> ranks{};
    for (const auto &[kind, rank] : kClaimRanks)
        ranks[std::size_t(kind)] = rank;
    return ranks;
}();

int rankOf(ClaimKind kind)
{
    return std::size_t(kind) < kRankByKind.size() ? kRankByKind[std::size_t(kind)] : 0;
}

/// The claims of an installed application that a product known only from its records never
/// outranks. Its claim by its maker's prefix, or by a name the item's begins with, only a deleted
/// product shown to be one outranks.
bool isProtectedInstalledClaim(ClaimKind kind)
{
    return kind == ClaimKind::Identifier || kind == ClaimKind::ContinuedIdentifier || kind == ClaimKind::WholeName || kind == ClaimKind::Word;
}

/// A claim by one word: of a name, or glued into an identifier's component.
bool isWordClaim(ClaimKind kind)
{
    return kind == ClaimKind::Word || kind == ClaimKind::GluedComponent;
}

/// Words products' names share whatever the product: no claim on their own.
const QSet<QString> &genericProductWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> made;
        for (const char *word : {"helper", "studio", "manager", "pro", "desktop", "app", "apps", "application", "applications",
                                 "menu", "agent", "service", "services", "launcher", "updater", "update", "client", "server",
                                 "tool", "tools", "plus", "lite", "free", "mac", "macos", "for", "the", "edition", "beta",
                                 "preview", "tech", "insiders", "support", "data", "files", "file", "cache", "caches",
                                 "settings", "player", "editor", "viewer", "browser", "connect", "sync", "cloud", "online",
                                 "suite", "center", "hub", "assistant", "utility", "utilities", "daemon", "core", "engine",
                                 "plugin", "plugins", "extension", "extensions", "software", "community", "ultimate",
                                 "premium", "standard", "professional", "enterprise", "personal", "home", "mobile",
                                 "remote", "control", "monitor", "system", "web", "network", "driver", "drivers", "ide",
                                 "universal", "installer", "uninstaller", "setup", "open", "new", "next", "classic", "music", "video",
                                 "photo", "photos", "mail", "notes", "books", "news", "maps", "calendar", "chat", "camera",
                                 "terminal", "reader", "writer", "scanner", "backup", "drive", "keyboard", "mouse"})
            made.insert(QString::fromLatin1(word));
        return made;
    }();
    return words;
}

/// The endings of the records an application keeps under its identifier or name.
const QStringList &recordSuffixes()
{
    static const QStringList suffixes = {QStringLiteral(".plist"), QStringLiteral(".savedstate"), QStringLiteral(".binarycookies"),
                                         QStringLiteral(".sfl2"),  QStringLiteral(".sfl3"),       QStringLiteral(".sfl"),
                                         QStringLiteral(".log"),   QStringLiteral(".json"),       QStringLiteral(".db"),
                                         QStringLiteral(".sqlite"), QStringLiteral(".lockfile"),  QStringLiteral(".txt")};
    return suffixes;
}

/// An item's name as the claims read it.
struct ItemName
{
    QString lower;                  ///< without a leading dot and a record's ending
    bool identifier = false;        ///< shaped as a reverse-domain identifier
    QStringList components;         ///< an identifier's components
    QString alphanumeric;           ///< the name's letters and digits
    QString base;                   ///< without a version at its end, alphanumeric
    QString version;                ///< the version at its end, alphanumeric ("20252")
    QStringList words;
    /// Its first word, its first two words run together, and so on, short of the whole: where
    /// another product's whole name may end inside it.
    QStringList wordHeads;
    /// What a product's name may begin it with: the alphanumeric name, or an identifier's
    /// components after its maker's, alone and after the maker's word.
    QStringList spelt;
    /// The release channels its identifier's components name.
    QSet<QString> channels;
    /// An identifier's first two components ("com.acme"), when it has two or more.
    QString vendor;
    /// An identifier of three components or more: its maker's word, its components after the
    /// maker run together, and the maker's word with them, alphanumeric.
    QString maker;
    QString rest;
    QString withMaker;
};

bool isIdentifierShaped(const QStringList &components)
{
    if (components.size() < 2)
        return false;
    const QString &top = components.first();
    if (top.size() < 2 || top.size() > 4)
        return false;
    for (const QString &component : components) {
        if (component.isEmpty())
            return false;
        for (const QChar c : component) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
                return false;
        }
    }
    return std::all_of(top.cbegin(), top.cend(), [](QChar c) { return c.isLetter(); });
}

ItemName readItemName(const QString &fileName)
{
    ItemName name;
    QString lower = fileName.toLower();
    while (lower.startsWith(QLatin1Char('.')))
        lower.remove(0, 1);
    for (const QString &suffix : recordSuffixes()) {
        if (lower.endsWith(suffix) && lower.size() > suffix.size()) {
            lower.chop(suffix.size());
            break;
        }
    }
    // A receipt's bill beside its record is named as the record is.
    if (lower.endsWith(QLatin1String(".bom")))
        lower.chop(4);
    name.lower = lower;
    name.components = lower.split(QLatin1Char('.'));
    name.identifier = isIdentifierShaped(name.components);
    name.alphanumeric = alphanumericNameOf(lower);
    const QString withoutVersion = nameWithoutTrailingVersion(lower);
    name.base = alphanumericNameOf(withoutVersion);
    if (withoutVersion.size() != lower.size())
        name.version = alphanumericNameOf(lower.mid(withoutVersion.size()));
    name.words = wordsOfName(fileName);
    QString head;
    for (qsizetype index = 0; index + 1 < name.words.size(); ++index)
        name.wordHeads.append(head += alphanumericNameOf(name.words.at(index)));
    if (name.components.size() >= 2)
        name.vendor = name.components.mid(0, 2).join(QLatin1Char('.'));
    if (name.components.size() >= 3) {
        name.maker = alphanumericNameOf(name.components.at(1));
        name.rest = alphanumericNameOf(name.components.mid(2).join(QLatin1Char(' ')));
        name.withMaker = name.maker + name.rest;
    }
    if (name.identifier && name.components.size() >= 3) {
        name.spelt = {name.rest, name.withMaker};
    } else if (!name.identifier) {
        name.spelt = {name.alphanumeric};
    }
    if (name.identifier) {
        for (const QString &component : name.components.mid(2)) {
            const QString channel = releaseChannelOfComponent(alphanumericNameOf(component));
            if (!channel.isEmpty())
                name.channels.insert(channel);
        }
    }
    return name;
}

/// A product with a claim: an installed application, or a product known only from its records.
struct Product
{
    QString identifier;          ///< lower case
    QStringList components;
    QString vendor;              ///< its first two components, when it has three or more
    /// Its components after the first, and its maker's with its last ("acme.notes" of
    /// "com.acme.mac.notes"), when it has three or more.
    QStringList withoutTopDomain;
    QStringList names;           ///< alphanumeric, four letters or more
    QStringList words;           ///< its names' words that are no generic word
    QString version;             ///< alphanumeric ("20252")
    QString productWord;         ///< its identifier's last component, alphanumeric
    QStringList gluedComponents; ///< its identifier's components after the first, alphanumeric
    QSet<QString> channels;      ///< the release channels its identifier's components name
    bool productWordIsRole = false; ///< its product word names a service's role ("helper")
    QString shown;
    DomainIdentifierPtr domain;  ///< null for one known by an item's identifier alone
    bool installed = false;
    /// A deleted product shown to be one: an application ran under its identifier (not a role's),
    /// or a file of its remains is named as it. Only such a product outranks the claim of an
    /// installed application of its maker by its maker's prefix.
    bool shownAsProduct = false;
};

Product makeProduct(const QString &identifier)
{
    Product product;
    product.identifier = identifier.toLower();
    product.components = product.identifier.split(QLatin1Char('.'));
    if (product.components.size() >= 3) {
        product.vendor = product.components.mid(0, 2).join(QLatin1Char('.'));
        product.withoutTopDomain = {product.components.mid(1).join(QLatin1Char('.'))};
        if (product.components.size() >= 4)
            product.withoutTopDomain.append(product.components.at(1) + QLatin1Char('.') + product.components.last());
    }
    product.productWord = alphanumericNameOf(product.components.last());
    product.productWordIsRole = isServiceRoleName(product.productWord);
    for (qsizetype index = 0; index < product.components.size(); ++index) {
        const QString alphanumeric = alphanumericNameOf(product.components.at(index));
        if (index > 0)
            product.gluedComponents.append(alphanumeric);
        const QString channel = releaseChannelOfComponent(alphanumeric);
        if (!channel.isEmpty())
            product.channels.insert(channel);
    }
    return product;
}

void addName(Product &product, const QString &raw)
{
    const QString name = alphanumericNameOf(raw);
    if (name.size() >= 4 && !product.names.contains(name))
        product.names.append(name);
    for (const QString &word : wordsOfName(raw)) {
        if (word.size() >= 4 && !genericProductWords().contains(word) && !isServiceRoleName(word) && releaseChannelOfComponent(word).isEmpty()
            && !product.words.contains(word))
            product.words.append(word);
    }
}

/// `identifier` is `within` or continues it by a component or a glued word.
bool continues(const QString &identifier, const QString &within)
{
    return identifier.startsWith(within) && (identifier.size() == within.size() || identifier.size() > within.size());
}

/// The product's claim on an item by its name; `distinctive` says whether a word is held by this
/// product alone.
ClaimKind claimOf(const Product &product, const ItemName &item, const std::function<bool(const QString &)> &distinctive, bool own = false)
{
    g_nameComparisons.fetch_add(1, std::memory_order_relaxed);
    ClaimKind best = ClaimKind::None;
    const auto take = [&best](ClaimKind kind) {
        if (rankOf(kind) > rankOf(best))
            best = kind;
    };
    if (item.identifier) {
        // An identifier naming a release channel the product's does not is another edition's.
        const bool otherEdition = std::any_of(item.channels.cbegin(), item.channels.cend(),
                                              [&](const QString &channel) { return !product.channels.contains(channel); });
        if (!otherEdition && (item.lower == product.identifier || continuesByComponent(item.lower, product.identifier)))
            return ClaimKind::Identifier;
        if (!otherEdition && continues(item.lower, product.identifier))
            return ClaimKind::ContinuedIdentifier;
        if (!product.installed) {
            // A record's identifier names its own product, but one of the product's maker whose
            // components after the maker begin with the product's word and go on is that
            // product's part ("com.acme.StudioPlus-Helper" of "com.acme.division.StudioPlus").
            const QString rest = item.spelt.value(0);
            if (!product.vendor.isEmpty() && item.vendor == product.vendor && product.productWord.size() >= 4 && !isServiceRoleName(product.productWord)
                && rest.size() > product.productWord.size() && rest.startsWith(product.productWord))
                return ClaimKind::NameWithMore;
            return ClaimKind::None;
        }
        if (continuesByComponent(product.identifier, item.lower) || (!product.vendor.isEmpty() && item.vendor == product.vendor))
            take(ClaimKind::VendorPrefix);
        // Its components after the maker, or the maker's word with them, spell the name.
        if (item.components.size() >= 3 && item.components.at(1).size() >= 2) {
            const QString &rest = item.rest;
            const QString &withMaker = item.withMaker;
            // A name that is the maker's word alone is spelt by every identifier of the maker.
            const QString &maker = item.maker;
            for (const QString &name : product.names) {
                if (name == maker || name.size() < 4)
                    continue;
                if (rest == name || withMaker == name)
                    take(ClaimKind::WholeName);
                else if (rest.startsWith(name) || withMaker.startsWith(name))
                    take(ClaimKind::NameWithMore);
            }
        }
        return best;
    }
    // The product's identifier without its top domain (and its division), alone or with
    // components after it, as a name of no reverse domain writes it ("acme.notes.0a1b2c3d" of
    // "com.acme.notes" and of "com.acme.mac.notes").
    for (const QString &bare : product.withoutTopDomain) {
        if (item.lower == bare || continuesByComponent(item.lower, bare))
            return ClaimKind::Identifier;
    }
    const QString &x = item.alphanumeric;
    if (x.size() < 3)
        return ClaimKind::None;
    for (const QString &name : product.names) {
        if (x == name) {
            take(ClaimKind::WholeName);
        } else if (!item.version.isEmpty() && name.startsWith(item.base) && item.base.size() >= 4) {
            // A version in the name claims the edition whose version or name holds it: its own
            // version only after its whole name, and only where its name holds none of its own
            // ("Tide Grid 8" is "Tide Grid"'s, not "Tide Grid Plus"'s of the same version).
            const bool versionOfItsOwn = name == item.base && withoutTrailingDigits(name) == name && !product.version.isEmpty()
                                         && product.version.startsWith(item.version);
            if (versionOfItsOwn || name.mid(item.base.size()).contains(item.version))
                take(ClaimKind::EditionVersion);
            else if (name == item.base || withoutTrailingDigits(name) == item.base)
                take(ClaimKind::NameWithoutVersion);
        } else if (x.startsWith(name) && (own || (item.wordHeads.contains(name) && !genericProductWords().contains(name)))) {
            take(ClaimKind::NameWithMore);
        }
    }
    if (!product.installed) {
        // A product known by its identifier: its product word, whole or with a word glued on.
        if (product.productWord.size() >= 4 && !product.productWordIsRole) {
            if (x == product.productWord)
                take(ClaimKind::WholeName);
            else if (product.productWord.startsWith(x) && x.size() >= 4 && !genericProductWords().contains(x))
                take(ClaimKind::GluedComponent);
        }
        return best;
    }
    // Its identifier's product word is its whole name only where one of its names is that word.
    if (product.productWord.size() >= 4 && x == product.productWord && !isServiceRoleName(x))
        take(product.names.contains(x) ? ClaimKind::WholeName : ClaimKind::NameWithMore);
    for (const QString &glued : product.gluedComponents) {
        if (glued.size() > x.size() && glued.startsWith(x) && x.size() >= 4 && !genericProductWords().contains(x))
            take(ClaimKind::GluedComponent);
    }
    if (best == ClaimKind::None) {
        for (const QString &word : item.words) {
            if (product.words.contains(word) && distinctive(word))
                take(ClaimKind::Word);
        }
    }
    return best;
}

/// An application the judgement weighs as installed: shown or skipped by the user, not inside
/// another application, not the system's.
bool isInstalledForJudgement(const BundleDepFileItem &bundle, const DomainIdentifier &domain, const QSet<QString> &skipped)
{
    return domain.uniqueIdentifier().startsWith(QLatin1String("bi:")) && !bundle.isInOtherApp() && !bundle.isSystem()
           && (bundle.isVisibleByUser() || skipped.contains(domain.uniqueIdentifier()));
}

} // namespace

std::uint64_t DependenciesTreeSeparator::nameComparisons()
{
    return g_nameComparisons.load(std::memory_order_relaxed);
}

void DependenciesTreeSeparator::prepareJudgement()
{
    m_judgedInstalled.clear();
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        const DomainIdentifierPtr &domain = separated ? separated->domainIdentifier() : DomainIdentifierPtr();
        if (bundle && domain && isInstalledForJudgement(*bundle, *domain, m_installedNames.skipped)) {
            const QString identifier = domain->uniqueIdentifier().mid(3);
            m_judgedInstalled[identifier.section(QLatin1Char('.'), 0, 1)].append(identifier);
        }
    }
}

bool DependenciesTreeSeparator::isDecidedAsProposed(const DepItemSet &files, const DomainIdentifierPtr &domain) const
{
    const QString unique = domain ? domain->uniqueIdentifier() : QString();
    if (!unique.startsWith(QLatin1String("bi:")))
        return true;
    const QString identifier = unique.mid(3);
    const QStringList makers = m_judgedInstalled.value(identifier.section(QLatin1Char('.'), 0, 1));
    if (!makers.contains(identifier))
        return false;
    const Product owner = makeProduct(identifier);
    // Each file is a record named by the application's identifier (or one of its components
    // after it, no other edition's), and no longer identifier of another installed application
    // names it: no claim can outrank the application's.
    for (const DepFileItemPtr &file : files) {
        if (!file)
            continue;
        const QString path = file->getPath();
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!path.contains(QLatin1String("/Library/")) || name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
            || file->getGroupType() == AppDependencyGroupName::Uncertain)
            continue;
        const ItemName item = readItemName(name);
        if (!item.identifier || claimOf(owner, item, [](const QString &) { return false; }, true) != ClaimKind::Identifier)
            return false;
        for (const QString &other : makers) {
            if (other.size() > identifier.size() && (item.lower == other || item.lower.startsWith(other + QLatin1Char('.'))))
                return false;
        }
    }
    return true;
}

void DependenciesTreeSeparator::judgeProposals(const platform::DispatchGroup &dispatchGroup)
{
    std::vector<Proposal> proposals = std::move(*m_proposals);
    m_proposals.reset();
    // Each file's path and name, read once however often the judgement asks.
    struct Named
    {
        QString path;
        ItemName name;
    };
    const auto makeNamed = [](const DepFileItem &file) {
        Named made;
        made.path = file.getPath();
        made.name = readItemName(made.path.mid(made.path.lastIndexOf(QLatin1Char('/')) + 1));
        return made;
    };
    std::unordered_map<const DepFileItem *, Named> named;
    {
        // Every proposed file is named before the judgement starts, side by side: from then on
        // the names are only read, also by the judgement's threads.
        std::vector<const DepFileItem *> files;
        std::unordered_set<const DepFileItem *> seen;
        for (const Proposal &proposal : proposals) {
            for (const DepFileItemPtr &file : proposal.files) {
                if (file && seen.insert(file.get()).second)
                    files.push_back(file.get());
            }
        }
        std::vector<Named> made(files.size());
        internal::ParallelTasks::forEachIndex(files.size(), 64, [&](std::size_t index) { made[index] = makeNamed(*files[index]); });
        named.reserve(files.size());
        for (std::size_t index = 0; index < files.size(); ++index)
            named.emplace(files[index], std::move(made[index]));
    }
    const auto nameOf = [&named, &makeNamed](const DepFileItem &file) -> const Named & {
        auto [at, made] = named.try_emplace(&file);
        if (made)
            at->second = makeNamed(file);
        return at->second;
    };
    // A set's files in the order of their paths, whatever order the set holds them in; each
    // path is looked up once, not at every comparison.
    const auto inPathOrder = [](const DepItemSet &set, const auto &nameOf) {
        std::vector<std::pair<const QString *, DepFileItemPtr>> keyed;
        keyed.reserve(set.size());
        for (const DepFileItemPtr &file : set) {
            if (file)
                keyed.emplace_back(&nameOf(*file).path, file);
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
        std::vector<DepFileItemPtr> files;
        files.reserve(keyed.size());
        for (auto &[path, file] : keyed)
            files.push_back(std::move(file));
        return files;
    };

    // Every installed application, by its identifier.
    std::vector<Product> products;
    QHash<QString, std::size_t> byIdentifier;
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        const DomainIdentifierPtr &domain = separated ? separated->domainIdentifier() : DomainIdentifierPtr();
        if (!bundle || !domain || !isInstalledForJudgement(*bundle, *domain, m_installedNames.skipped))
            continue;
        const QString identifier = domain->uniqueIdentifier().mid(3);
        const auto known = byIdentifier.constFind(identifier);
        Product *product = nullptr;
        if (known != byIdentifier.constEnd()) {
            product = &products[known.value()];
        } else {
            byIdentifier.insert(identifier, products.size());
            product = &products.emplace_back(makeProduct(identifier));
            product->installed = true;
            product->domain = domain;
            product->shown = bundle->getDisplayName().isEmpty() ? QFileInfo(bundle->getPath()).completeBaseName() : bundle->getDisplayName();
            product->version = alphanumericNameOf(bundle->getVersion());
        }
        addName(*product, bundle->getDisplayName());
        addName(*product, bundle->getBinaryName());
        addName(*product, QFileInfo(bundle->getPath()).completeBaseName());
    }
    if (products.empty()) {
        for (const Proposal &proposal : proposals) {
            if (!proposal.delivered)
                deliver(proposal.files, proposal.domain, proposal.skip, dispatchGroup);
        }
        return;
    }
    const std::size_t installedCount = products.size();
    // The plain product above an installed edition: the edition's identifier continues it with a
    // release channel, alone or glued to the plain product's own word ("com.acme" of
    // "com.acme.AcmeInsiders", "com.acme.AcmePreview").
    const auto isPlainAbove = [](const QString &plain, const QString &edition) {
        if (!edition.startsWith(plain + QLatin1Char('.')))
            return false;
        const QString own = plain.section(QLatin1Char('.'), -1);
        const QStringList rest = edition.mid(plain.size() + 1).split(QLatin1Char('.'));
        return std::any_of(rest.cbegin(), rest.cend(), [&own](const QString &component) {
            return !releaseChannelOfComponent(component).isEmpty()
                   || (own.size() >= 2 && component.size() > own.size() && component.startsWith(own)
                       && !releaseChannelOfComponent(component.mid(own.size())).isEmpty());
        });
    };
    QHash<QString, std::vector<std::size_t>> installedByVendor; // by the identifier's first two components
    for (std::size_t index = 0; index < installedCount; ++index)
        installedByVendor[products[index].components.mid(0, 2).join(QLatin1Char('.'))].push_back(index);
    const auto withinInstalled = [&](const QString &identifier) {
        const auto vendor = installedByVendor.constFind(identifier.section(QLatin1Char('.'), 0, 1));
        if (vendor == installedByVendor.constEnd())
            return false;
        return std::any_of(vendor->cbegin(), vendor->cend(), [&](std::size_t index) { return continues(identifier, products[index].identifier); });
    };
    // The deleted products the walk proposed files for, and those its tree shows by a strong
    // reference or files of their own.
    // The identifiers whose files the rules gave an installed application: its own, by what the
    // rules read (its receipt, its launch jobs, its Info.plist), whatever they are named.
    QSet<QString> tiedToInstalled;
    QSet<QString> pathsOfInstalled;
    for (const Proposal &proposal : proposals) {
        const QString unique = proposal.domain ? proposal.domain->uniqueIdentifier() : QString();
        if (!unique.startsWith(QLatin1String("bi:")) || !byIdentifier.contains(unique.mid(3)))
            continue;
        for (const DepFileItemPtr &file : proposal.files) {
            if (!file)
                continue;
            pathsOfInstalled.insert(nameOf(*file).path);
            const ItemName &item = nameOf(*file).name;
            if (item.identifier)
                tiedToInstalled.insert(item.lower);
        }
    }
    // The installed applications' identifiers in order, and their names and product words, for
    // the test of a deleted product against every one of them at once.
    std::vector<std::pair<QString, std::size_t>> installedIdentifiers;
    QSet<QString> installedNames;
    QSet<QString> installedProductWords;
    for (std::size_t index = 0; index < installedCount; ++index) {
        installedIdentifiers.emplace_back(products[index].identifier, index);
        for (const QString &name : products[index].names)
            installedNames.insert(name);
        installedProductWords.insert(products[index].productWord);
    }
    std::sort(installedIdentifiers.begin(), installedIdentifiers.end());
    const auto addDeleted = [&](const QString &identifier, const DomainIdentifierPtr &domain) {
        const QString lower = identifier.toLower();
        if (lower.split(QLatin1Char('.')).size() < 3 || byIdentifier.contains(lower) || withinInstalled(lower) || tiedToInstalled.contains(lower))
            return;
        Product product = makeProduct(lower);
        product.domain = domain;
        product.shown = identifier;
        const QStringList components = product.components;
        addName(product, components.mid(2).join(QLatin1Char(' ')));
        addName(product, components.mid(1).join(QLatin1Char(' ')));
        // One of an installed application's other identifiers (a former one, the product above
        // its packaging), named as it is, is no other product.
        g_nameComparisons.fetch_add(1, std::memory_order_relaxed);
        const QString below = lower + QLatin1Char('.');
        for (auto it = std::lower_bound(installedIdentifiers.cbegin(), installedIdentifiers.cend(), std::pair<QString, std::size_t>(below, 0));
             it != installedIdentifiers.cend() && it->first.startsWith(below); ++it) {
            if (!isPlainAbove(lower, it->first))
                return;
        }
        if (std::any_of(product.names.cbegin(), product.names.cend(), [&](const QString &name) { return installedNames.contains(name); })
            || installedNames.contains(product.productWord) || installedProductWords.contains(product.productWord))
            return;
        byIdentifier.insert(lower, products.size());
        products.push_back(std::move(product));
    };
    // Every identifier the tree or a deleted product's proposal shows, whoever the rules gave it.
    QSet<QString> knownIdentifiers;
    for (const Proposal &proposal : proposals) {
        if (proposal.domain && proposal.domain->uniqueIdentifier().startsWith(QLatin1String("bi:"))) {
            addDeleted(proposal.domain->uniqueIdentifier().mid(3), proposal.domain);
            if (!byIdentifier.contains(proposal.domain->uniqueIdentifier().mid(3)) || !products[byIdentifier.value(proposal.domain->uniqueIdentifier().mid(3))].installed)
                knownIdentifiers.insert(proposal.domain->uniqueIdentifier().mid(3));
        }
    }
    // And those named by the identifiers of the files proposed or uncertain.
    const auto addNamedBy = [&](const DepItemSet &files) {
        for (const DepFileItemPtr &file : files) {
            if (!file || !nameOf(*file).path.contains(QLatin1String("/Library/")))
                continue; // a receipt names a package, not a product
            const ItemName &item = nameOf(*file).name;
            if (item.identifier && item.components.size() >= 3)
                addDeleted(item.lower, nullptr);
        }
    };
    for (const Proposal &proposal : proposals)
        addNamedBy(proposal.files);
    for (const UncertainFiles &uncertain : m_uncertain)
        addNamedBy(uncertain.files);
    {
        std::vector<BundleTreeNodePtr> pending(m_rootTreeElement->getSubTrees().cbegin(), m_rootTreeElement->getSubTrees().cend());
        while (!pending.empty()) {
            const BundleTreeNodePtr node = pending.back();
            pending.pop_back();
            if (!node)
                continue;
            // A node whose files the rules all gave installed applications shows no product.
            const auto ownFiles = [&] {
                const auto &own = node->getDependencies();
                return std::any_of(own.cbegin(), own.cend(), [&](const DepFileItemPtr &file) { return file && !pathsOfInstalled.contains(file->getPath()); });
            };
            if (node->getLevel() >= 3 && !node->hasVisibleApps() && (node->isStrongAppReference() || ownFiles())) {
                addDeleted(node->getFullName(), nullptr);
                knownIdentifiers.insert(node->getFullName().toLower());
            }
            for (const BundleTreeNodePtr &child : node->getSubTrees())
                pending.push_back(child);
        }
    }

    // A deleted product is named in a reason by its identifier as its files write it.
    {
        QHash<QString, QStringList> pathsNamedBy; // identifier → the paths of the records named by it
        const auto gather = [&](const DepItemSet &files) {
            for (const DepFileItemPtr &file : files) {
                if (file && nameOf(*file).name.identifier)
                    pathsNamedBy[nameOf(*file).name.lower].append(nameOf(*file).path);
            }
        };
        for (const Proposal &proposal : proposals)
            gather(proposal.files);
        for (const UncertainFiles &uncertain : m_uncertain)
            gather(uncertain.files);
        for (std::size_t index = installedCount; index < products.size(); ++index) {
            if (const auto paths = pathsNamedBy.constFind(products[index].identifier); paths != pathsNamedBy.constEnd())
                products[index].shown = identifierAsWritten(products[index].identifier, paths.value());
        }
    }

    // Where each product can be met: by its maker, by its names and product word.
    QHash<QString, QList<std::size_t>> byVendor;
    std::vector<std::pair<QString, std::size_t>> sortedNames; // for the names an item's name begins or is begun by
    QHash<QString, QList<std::size_t>> byWord;
    for (std::size_t index = 0; index < products.size(); ++index) {
        const Product &product = products[index];
        if (!product.vendor.isEmpty())
            byVendor[product.vendor].append(index);
        for (const QString &name : product.names)
            sortedNames.emplace_back(name, index);
        if (!product.productWord.isEmpty())
            sortedNames.emplace_back(product.productWord, index);
        for (const QString &component : product.components.mid(1))
            sortedNames.emplace_back(alphanumericNameOf(component), index);
        for (const QString &word : product.words)
            byWord[word].append(index);
    }
    std::sort(sortedNames.begin(), sortedNames.end());
    // The installed applications' names in order, for the names that continue an item's.
    std::vector<std::pair<QString, std::size_t>> installedSortedNames;
    for (std::size_t index = 0; index < installedCount; ++index) {
        for (const QString &name : products[index].names)
            installedSortedNames.emplace_back(name, index);
    }
    std::sort(installedSortedNames.begin(), installedSortedNames.end());
    // A word is distinctive where one product's names hold it and no other product's name does.
    // (The judgement asks from several threads: the answers are kept under a lock.)
    QHash<QString, bool> distinctiveWords;
    std::mutex distinctiveLock;
    const auto distinctive = [&](const QString &word) {
        {
            const std::lock_guard guard(distinctiveLock);
            const auto known = distinctiveWords.constFind(word);
            if (known != distinctiveWords.constEnd())
                return known.value();
        }
        QSet<std::size_t> holders;
        for (const auto &[name, index] : sortedNames) {
            if (name.contains(word))
                holders.insert(index);
        }
        const bool only = holders.size() <= 1;
        const std::lock_guard guard(distinctiveLock);
        distinctiveWords.insert(word, only);
        return only;
    };
    // The products by each of their names (views of `sortedNames`, which stays as it is), and the
    // lengths the names come in: a name of no other length can begin an item's name.
    QHash<QStringView, std::vector<std::size_t>> productsByName;
    std::vector<bool> nameLengths;
    for (const auto &[name, index] : sortedNames) {
        productsByName[QStringView(name)].push_back(index);
        if (std::size_t(name.size()) >= nameLengths.size())
            nameLengths.resize(std::size_t(name.size()) + 1, false);
        nameLengths[std::size_t(name.size())] = true;
    }
    // The products one of whose names `spelt` begins with (four letters or more).
    const auto namesBeginning = [&](const QString &spelt, std::vector<std::size_t> &found) {
        for (qsizetype length = 4; length <= spelt.size() && std::size_t(length) < nameLengths.size(); ++length) {
            if (!nameLengths[std::size_t(length)])
                continue;
            const auto named = productsByName.constFind(QStringView(spelt).left(length));
            if (named != productsByName.constEnd())
                found.insert(found.end(), named->cbegin(), named->cend());
        }
    };
    const std::function<bool(const QString &)> isDistinctive = distinctive;
    const auto candidatesOf = [&](const ItemName &item) {
        std::vector<std::size_t> found;
        if (item.identifier) {
            if (item.components.size() >= 2) {
                if (const auto vendor = byVendor.constFind(item.vendor); vendor != byVendor.constEnd())
                    found.assign(vendor->cbegin(), vendor->cend());
            }
            if (item.components.size() >= 3) {
                // Components after the maker that spell a name.
                namesBeginning(item.rest, found);
                namesBeginning(item.withMaker, found);
            }
        } else {
            const QString &x = item.alphanumeric;
            // Names the item's name begins with.
            namesBeginning(x, found);
            // Names that begin with the item's name or its name without the version.
            for (const QString &start : {x, item.base}) {
                if (start.size() < 4)
                    continue;
                for (auto it = std::lower_bound(sortedNames.cbegin(), sortedNames.cend(), std::pair<QString, std::size_t>(start, 0));
                     it != sortedNames.cend() && it->first.startsWith(start); ++it)
                    found.push_back(it->second);
            }
            for (const QString &word : item.words) {
                const auto holders = byWord.constFind(word);
                if (holders != byWord.constEnd())
                    found.insert(found.end(), holders->cbegin(), holders->cend());
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };

    struct Claim
    {
        std::size_t product; // products.size(): the product the item's own identifier names
        ClaimKind kind;
        qsizetype length = 0; // of the longest of its names the item's name begins with
    };
    const auto lengthOf = [](const Product &product, const ItemName &item) {
        qsizetype longest = 0;
        for (const QString &name : product.names) {
            for (const QString &spelt : item.spelt) {
                if (spelt.startsWith(name))
                    longest = std::max(longest, name.size());
            }
        }
        // A product known by its identifier is named by its product word too, alone or after its
        // maker's word.
        if (!product.installed && item.identifier && product.productWord.size() >= 4 && product.components.size() >= 3) {
            const QString withMaker = alphanumericNameOf(product.components.at(1)) + product.productWord;
            if (item.spelt.value(0).startsWith(product.productWord))
                longest = std::max(longest, product.productWord.size());
            if (item.spelt.value(1).startsWith(withMaker))
                longest = std::max(longest, withMaker.size());
        }
        return longest;
    };
    const std::size_t itsOwnProduct = products.size();
    const auto outranks = [&](const Claim &a, const Claim &b) {
        // A word of a name and that word glued into another identifier are claims of one
        // strength: neither makes a sure owner against the other.
        if (isWordClaim(a.kind) && isWordClaim(b.kind) && a.kind != b.kind)
            return false;
        const bool aInstalled = a.product < itsOwnProduct && products[a.product].installed;
        const bool bInstalled = b.product < itsOwnProduct && products[b.product].installed;
        if (!aInstalled && bInstalled
            && (isProtectedInstalledClaim(b.kind)
                || ((b.kind == ClaimKind::VendorPrefix || b.kind == ClaimKind::NameWithMore) && !(a.product < itsOwnProduct && products[a.product].shownAsProduct))))
            return false;
        // Of two names the item's begins with, the longer one names it, whatever else the shorter
        // one's claim rests on: more of a name after it, or an identifier the item's continues by
        // a glued word of the same maker, where that word is the rest of the longer name
        // ("net.acme.WordCountPro-Helper" and "WordCountPro2025.1" are "Word Count Pro"'s, not
        // "Word Count"'s). A product known only from its records takes it so from an installed
        // application only where it is shown to be one; else neither outranks.
        const auto spellsLonger = [&](const Claim &longer, const Claim &shorter) {
            const bool byName = longer.kind == ClaimKind::NameWithMore || longer.kind == ClaimKind::WholeName
                                || longer.kind == ClaimKind::NameWithoutVersion || longer.kind == ClaimKind::EditionVersion;
            if (!byName || (shorter.kind != ClaimKind::NameWithMore && shorter.kind != ClaimKind::ContinuedIdentifier) || longer.product >= itsOwnProduct
                || shorter.product >= itsOwnProduct || shorter.length <= 0 || longer.length <= shorter.length)
                return false;
            const Product &named = products[longer.product];
            const Product &other = products[shorter.product];
            return shorter.kind != ClaimKind::ContinuedIdentifier
                   || (!named.vendor.isEmpty() && named.vendor == other.components.mid(0, 2).join(QLatin1Char('.')));
        };
        if (spellsLonger(b, a))
            return false;
        if (spellsLonger(a, b))
            return aInstalled || !bInstalled || products[a.product].shownAsProduct;
        // Of two names the item's begins with, the longer one names it.
        if (a.kind == b.kind && (a.kind == ClaimKind::NameWithMore || a.kind == ClaimKind::WholeName) && a.length != b.length)
            return a.length > b.length;
        // Of two identifiers naming the item, the longer one names it.
        const auto identifierOf = [&](const Claim &claim) {
            const bool byIdentifier = claim.kind == ClaimKind::Identifier || claim.kind == ClaimKind::ContinuedIdentifier;
            return !byIdentifier ? -1 : claim.product < itsOwnProduct ? products[claim.product].identifier.size() : qsizetype(0);
        };
        if (rankOf(a.kind) == rankOf(b.kind) && identifierOf(a) >= 0 && identifierOf(b) >= 0)
            return identifierOf(a) > identifierOf(b);
        // Claims alike: an installed application's outranks one of a product known from its
        // records alone.
        if (rankOf(a.kind) == rankOf(b.kind) && aInstalled && !bInstalled && !(b.product < itsOwnProduct && products[b.product].shownAsProduct))
            return true;
        return rankOf(a.kind) > rankOf(b.kind);
    };

    // Each proposal keeps what is surely its product's; what another installed application has
    // surely goes to it after, in the order the walk met it.
    std::vector<Proposal> sure;
    sure.reserve(proposals.size());
    std::vector<bool> emptied; // a proposal that had files: not reported where none stays with it
    std::vector<Proposal> moved;
    std::map<QString, std::size_t> movedTo; // owner's unique identifier → index in `moved`
    const auto giveTo = [&](const DomainIdentifierPtr &domain, bool skip, const DepFileItemPtr &file) {
        auto [at, made] = movedTo.try_emplace(domain->uniqueIdentifier(), moved.size());
        if (made)
            moved.push_back(Proposal{{}, domain, skip});
        moved[at->second].files.insert(file);
    };
    const auto skipOf = [&](const Product &product) {
        return isSkipDomainIdentifier(product.domain) || m_installedNames.skipped.contains(product.domain->uniqueIdentifier());
    };
    // The claims on one item besides the proposer's.
    const auto claimsAmong = [&](const ItemName &item, std::size_t proposer, const std::vector<std::size_t> &candidates) {
        std::vector<Claim> claims;
        for (const std::size_t index : candidates) {
            if (index == proposer)
                continue;
            const Product &product = products[index];
            const ClaimKind kind = claimOf(product, item, isDistinctive);
            // A product known only from its records claims by its identifier only as the plain
            // product above the installed one that proposed the item: the rules decided where
            // the records of its identifier go.
            if ((kind == ClaimKind::Identifier || kind == ClaimKind::ContinuedIdentifier) && !product.installed
                && !(products[proposer].installed && isPlainAbove(product.identifier, products[proposer].identifier)))
                continue;
            if (kind != ClaimKind::None)
                claims.push_back(Claim{index, kind, lengthOf(product, item)});
        }
        return claims;
    };
    const auto claimsOn = [&](const ItemName &item, std::size_t proposer) { return claimsAmong(item, proposer, candidatesOf(item)); };
    // The products by their identifiers (views of them: no product is added from here on), for
    // those whose identifier begins an identifier-shaped item's: the only ones whose claim can be
    // by its identifier, alone or continued.
    QHash<QStringView, std::vector<std::size_t>> productsByIdentifier;
    for (std::size_t index = 0; index < products.size(); ++index)
        productsByIdentifier[QStringView(products[index].identifier)].push_back(index);
    const auto begunByIdentifier = [&](const ItemName &item) {
        std::vector<std::size_t> found;
        if (!item.identifier)
            return found;
        for (qsizetype length = 1; length <= item.lower.size(); ++length) {
            if (const auto named = productsByIdentifier.constFind(QStringView(item.lower).left(length)); named != productsByIdentifier.constEnd())
                found.insert(found.end(), named->cbegin(), named->cend());
        }
        return found;
    };
    // The only products whose claim on the item can rank with an installed application's claim
    // of `kind` or above it: those whose identifier begins the item's and, beside a claim by its
    // whole name, those with that name. None where any product may (a lower kind, or an identifier
    // continued by a glued word, which a longer name the item begins with outranks).
    const auto mayRankWith = [&](const ItemName &item, ClaimKind kind) -> std::optional<std::vector<std::size_t>> {
        // (and a name of no reverse domain, which only the whole weighing meets by its identifier)
        if (rankOf(kind) < rankOf(ClaimKind::WholeName) || (rankOf(kind) == rankOf(ClaimKind::WholeName) && kind != ClaimKind::WholeName)
            || kind == ClaimKind::ContinuedIdentifier || (kind == ClaimKind::Identifier && !item.identifier))
            return std::nullopt;
        std::vector<std::size_t> found = begunByIdentifier(item);
        if (kind == ClaimKind::WholeName) {
            for (const QString *whole : {&item.alphanumeric, &item.rest, &item.withMaker}) {
                if (const auto named = productsByName.constFind(QStringView(*whole)); !whole->isEmpty() && named != productsByName.constEnd())
                    found.insert(found.end(), named->cbegin(), named->cend());
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };

    // Which deleted products the walk's proposals show to be products.
    for (const Proposal &proposal : proposals) {
        const QString unique = proposal.domain ? proposal.domain->uniqueIdentifier() : QString();
        const auto at = unique.startsWith(QLatin1String("bi:")) ? byIdentifier.constFind(unique.mid(3)) : byIdentifier.constEnd();
        if (at == byIdentifier.constEnd() || products[at.value()].installed || products[at.value()].shownAsProduct)
            continue;
        Product &product = products[at.value()];
        const BundleTreeNodePtr node = BundleTreeNode::GetTreeWithDomainIdentifier(proposal.domain, m_rootTreeElement, false);
        product.shownAsProduct = node && node->isStrongAppReference() && !isServiceRoleName(product.productWord);
        // The identifier an application ran under: the product's own, or one component below it,
        // whose records the walk gathered under it ("com.acme.mac" of "com.acme.mac.Clock");
        // never a role's.
        const auto ranUnder = [&product](const ItemName &item) {
            if (item.lower == product.identifier)
                return !isServiceRoleName(product.productWord);
            return item.identifier && item.components.size() == product.components.size() + 1 && item.lower.startsWith(product.identifier + QLatin1Char('.'))
                   && !isServiceRoleName(alphanumericNameOf(item.components.last()));
        };
        for (const DepFileItemPtr &file : proposal.files) {
            if (product.shownAsProduct || !file)
                break;
            const ItemName &item = nameOf(*file).name;
            // An application's saved state or container under its identifier: an application ran.
            const QString &where = nameOf(*file).path;
            if (ranUnder(item) && (where.contains(QLatin1String("/Saved Application State/")) || where.contains(QLatin1String("/Containers/")))) {
                product.shownAsProduct = true;
                break;
            }
            // Its own preferences stating its application's name or a window's frame: an
            // application ran.
            if (ranUnder(item) && where.contains(QLatin1String("/Preferences/"))
                && where.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive)) {
                if (const auto preferences = platform::PropertyList::readDictionaryFile(where); preferences.ok()) {
                    const QVariantMap &keys = *preferences;
                    const bool window = std::any_of(keys.keyBegin(), keys.keyEnd(), [](const QString &key) { return key.startsWith(QLatin1String("NSWindow Frame")); });
                    if (window || keys.value(QStringLiteral("CFBundleName")).typeId() == QMetaType::QString) {
                        product.shownAsProduct = true;
                        break;
                    }
                }
            }
            const ClaimKind kind = item.identifier ? ClaimKind::None : claimOf(product, item, [](const QString &) { return true; }, true);
            if (kind != ClaimKind::WholeName && kind != ClaimKind::NameWithMore && kind != ClaimKind::EditionVersion && kind != ClaimKind::NameWithoutVersion)
                continue;
            // A name an installed application claims too shows no other product.
            const std::vector<Claim> others = claimsOn(item, at.value());
            product.shownAsProduct = std::none_of(others.cbegin(), others.cend(), [&](const Claim &other) {
                return other.product < itsOwnProduct && products[other.product].installed && rankOf(other.kind) >= rankOf(ClaimKind::NameWithMore);
            });
        }
    }

    // A rule's doubt is a proposal too: a file uncertain for one installed application alone that
    // it claims by its whole name, by its version or by its identifier with a component after it
    // (no edition's), outranking every other claim, is its own; never one named as its maker.
    {
        QHash<QString, QSet<QString>> ownersOf; // path → the owners it is uncertain for
        for (const UncertainFiles &uncertain : m_uncertain) {
            for (const DepFileItemPtr &file : uncertain.files) {
                if (file && uncertain.owner)
                    ownersOf[nameOf(*file).path].insert(uncertain.owner->uniqueIdentifier());
            }
        }
        for (UncertainFiles &uncertain : m_uncertain) {
            const QString unique = uncertain.owner ? uncertain.owner->uniqueIdentifier() : QString();
            const auto ownerAt = unique.startsWith(QLatin1String("bi:")) ? byIdentifier.constFind(unique.mid(3)) : byIdentifier.constEnd();
            if (uncertain.skip || ownerAt == byIdentifier.constEnd() || !products[ownerAt.value()].installed)
                continue;
            const std::size_t proposer = ownerAt.value();
            const Product &owner = products[proposer];
            const std::vector<DepFileItemPtr> files = inPathOrder(uncertain.files, nameOf);
            for (const DepFileItemPtr &file : files) {
                if (ownersOf.value(nameOf(*file).path).size() != 1)
                    continue;
                const ItemName &item = nameOf(*file).name;
                const ClaimKind kind = claimOf(owner, item, [](const QString &) { return true; }, true);
                // A package receipt records what the maker installed: its maker's prefix claims it.
                const bool receipt = nameOf(*file).path.contains(QLatin1String("/var/db/receipts/"));
                if (kind != ClaimKind::Identifier && kind != ClaimKind::WholeName && kind != ClaimKind::EditionVersion
                    && !(receipt && kind == ClaimKind::VendorPrefix))
                    continue;
                if (owner.components.size() >= 2 && item.alphanumeric == alphanumericNameOf(owner.components.at(1)))
                    continue;
                if (item.identifier && isPlainAbove(owner.identifier, item.lower))
                    continue;
                const std::vector<Claim> others = claimsOn(item, proposer);
                if (!std::all_of(others.cbegin(), others.cend(), [&](const Claim &other) { return outranks(Claim{proposer, kind, lengthOf(owner, item)}, other); }))
                    continue;
                if (item.identifier && !withinInstalled(item.lower) && (byIdentifier.contains(item.lower) || isPlainAbove(item.lower, owner.identifier)))
                    continue;
                // Nor one whose identifier names another product the tree shows.
                if (item.identifier && std::any_of(knownIdentifiers.cbegin(), knownIdentifiers.cend(), [&](const QString &known) {
                        return (continues(item.lower, known) || continues(known, item.lower)) && !continues(known, owner.identifier);
                    }))
                    continue;
                uncertain.files.erase(file);
                giveTo(owner.domain, skipOf(owner), file);
            }
        }
    }

    // Each proposal is judged on its own, side by side with the others: what it decides is kept
    // in its outcome, in the order it decides it, and the outcomes are applied in the walk's
    // order, so that every list comes out as one thread would make it.
    struct Outcome
    {
        std::vector<DepFileItemPtr> sure;
        std::vector<std::pair<std::size_t, DepFileItemPtr>> moved; // to the product at the index
        std::vector<UncertainFiles> uncertain;
    };
    std::vector<std::size_t> judgedProposals;
    for (std::size_t index = 0; index < proposals.size(); ++index) {
        if (!proposals[index].delivered) // else decided as the walk proposed it
            judgedProposals.push_back(index);
    }
    std::vector<Outcome> outcomes(judgedProposals.size());
    const auto judgeOne = [&](const Proposal &proposal, Outcome &outcome) {
        const auto giveSure = [&outcome](const DomainIdentifierPtr &, bool, const DepFileItemPtr &file) { outcome.sure.push_back(file); };
        const auto giveTo = [&outcome](std::size_t product, const DepFileItemPtr &file) { outcome.moved.emplace_back(product, file); };
        // The entries a split folder adds are named here; every proposed file was named before.
        std::unordered_map<const DepFileItem *, Named> namedHere;
        const auto nameOf = [&](const DepFileItem &file) -> const Named & {
            if (const auto known = named.find(&file); known != named.end())
                return known->second;
            auto [at, made] = namedHere.try_emplace(&file);
            if (made)
                at->second = makeNamed(file);
            return at->second;
        };
        const QString unique = proposal.domain ? proposal.domain->uniqueIdentifier() : QString();
        const bool judged = !proposal.skip && unique.startsWith(QLatin1String("bi:"));
        const auto proposerAt = judged ? byIdentifier.constFind(unique.mid(3)) : byIdentifier.constEnd();
        if (!judged || proposerAt == byIdentifier.constEnd()) {
            for (const DepFileItemPtr &file : proposal.files)
                giveSure(proposal.domain, proposal.skip, file);
            return;
        }
        const std::size_t proposer = proposerAt.value();
        const Product &owner = products[proposer];
        std::vector<DepFileItemPtr> files = inPathOrder(proposal.files, nameOf);
        std::unordered_set<const DepFileItem *> splitEntries;
        // The installed applications whose whole name a split folder's name and its entry's last
        // words spell ("Hop Desktop" and "hop.connect": "Hop Desktop Connect").
        std::unordered_map<const DepFileItem *, std::vector<std::size_t>> speltBy;
        for (std::size_t at = 0; at < files.size(); ++at) {
            const DepFileItemPtr file = files[at];
            const QString path = nameOf(*file).path;
            const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            if (!path.contains(QLatin1String("/Library/")) || fileName.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                || file->getGroupType() == AppDependencyGroupName::Uncertain) {
                giveSure(proposal.domain, proposal.skip, file);
                continue;
            }
            const ItemName &item = nameOf(*file).name;
            // A folder named as the installed application that holds another installed
            // application's entries splits: each entry goes to its claimant.
            const FileItemPtr &fileItem = file->getFileItem();
            if (owner.installed && !item.identifier && fileItem && fileItem->isDir() && !fileItem->isPackage() && item.alphanumeric.size() >= 4) {
                // Another installed application has a longer name that begins with the folder's.
                g_nameComparisons.fetch_add(1, std::memory_order_relaxed);
                bool longerName = false;
                for (auto it = std::upper_bound(installedSortedNames.cbegin(), installedSortedNames.cend(),
                                                std::pair<QString, std::size_t>(item.alphanumeric, installedCount));
                     it != installedSortedNames.cend() && it->first.startsWith(item.alphanumeric) && !longerName; ++it)
                    longerName = it->second != proposer && it->first.size() > item.alphanumeric.size();
                if (longerName) {
                    QStringList entries = folderEntryNames(path, false);
                    std::sort(entries.begin(), entries.end());
                    bool another = false;
                    QHash<QString, std::vector<std::size_t>> speltByEntry;
                    for (const QString &entry : std::as_const(entries)) {
                        const ItemName inner = readItemName(entry);
                        for (const Claim &claim : claimsOn(inner, proposer))
                            another = another || (products[claim.product].installed && rankOf(claim.kind) >= rankOf(ClaimKind::WholeName));
                        QString tail;
                        for (qsizetype word = inner.words.size() - 1; word >= 0; --word) {
                            tail.prepend(alphanumericNameOf(inner.words.at(word)));
                            // The installed applications of that name, found by it, in the order
                            // of their indexes.
                            const QString whole = item.alphanumeric + tail;
                            for (auto it = std::lower_bound(installedSortedNames.cbegin(), installedSortedNames.cend(), std::pair<QString, std::size_t>(whole, 0));
                                 it != installedSortedNames.cend() && it->first == whole; ++it) {
                                if (it->second != proposer)
                                    speltByEntry[entry].push_back(it->second);
                            }
                        }
                        another = another || speltByEntry.contains(entry);
                    }
                    if (another) {
                        const auto skipList = m_services.knowledgeBase->systemSkipList();
                        for (const QString &entry : std::as_const(entries)) {
                            if (const FileItemPtr made = FileItem::createTreeForPath(QDir(path).filePath(entry), skipList.get()); made && made->isExist()) {
                                const DepFileItem *split = files.emplace_back(DepFileItem::make(made, file->getGroupType())).get();
                                splitEntries.insert(split);
                                if (const auto spelt = speltByEntry.constFind(entry); spelt != speltByEntry.constEnd())
                                    speltBy.emplace(split, spelt.value());
                            }
                        }
                        continue;
                    }
                }
            }
            ClaimKind ownKind = claimOf(owner, item, [](const QString &) { return true; }, true);
            // An entry of the folder it proposed claims no more than the folder's name does.
            if (ownKind == ClaimKind::None)
                ownKind = splitEntries.count(file.get()) ? ClaimKind::NameWithMore : ClaimKind::Proposed;
            // A rule gives an identifier's records by what it read (a launch job's program, an
            // Info.plist, a receipt): more than the maker's prefix the names show.
            if (item.identifier && ownKind == ClaimKind::VendorPrefix)
                ownKind = ClaimKind::Proposed;
            // The product the item's identifier names itself, where it is the plain product above
            // the installed one that proposed it.
            const bool plainAboveNamesIt = item.identifier && owner.installed && !withinInstalled(item.lower) && !byIdentifier.contains(item.lower)
                                           && isPlainAbove(item.lower, owner.identifier);
            const Claim own{proposer, ownKind, lengthOf(owner, item)};
            const auto ownOutranks = [&](const std::vector<Claim> &others) {
                return std::all_of(others.cbegin(), others.cend(), [&](const Claim &other) { return outranks(own, other); })
                       && (!plainAboveNamesIt || outranks(own, Claim{itsOwnProduct, ClaimKind::Identifier}));
            };
            // An installed application's claim outranks every claim of a lower kind: where only a
            // few products can claim as strongly, those alone are weighed.
            // An entry whose folder's name spells another application's whole name has that claim
            // besides what its own name shows: the shortcut below does not see it.
            const auto spelt = speltBy.find(file.get());
            const bool speltByAnother = spelt != speltBy.end();
            if (const auto strong = owner.installed && !speltByAnother ? mayRankWith(item, ownKind) : std::nullopt;
                strong && ownOutranks(claimsAmong(item, proposer, *strong))) {
                giveSure(proposal.domain, proposal.skip, file);
                continue;
            }
            std::vector<Claim> claims = claimsOn(item, proposer);
            if (speltByAnother) {
                for (const std::size_t index : spelt->second) {
                    const auto known = std::find_if(claims.begin(), claims.end(), [&](const Claim &claim) { return claim.product == index; });
                    if (known == claims.end())
                        claims.push_back(Claim{index, ClaimKind::WholeName, lengthOf(products[index], item)});
                    else if (rankOf(known->kind) < rankOf(ClaimKind::WholeName))
                        known->kind = ClaimKind::WholeName;
                }
            }
            if (plainAboveNamesIt)
                claims.push_back(Claim{itsOwnProduct, ClaimKind::Identifier});
            if (ownOutranks(claims)) {
                giveSure(proposal.domain, proposal.skip, file);
                continue;
            }
            claims.push_back(own);
            // An installed application whose claim outranks every other has it.
            const auto top = std::find_if(claims.cbegin(), claims.cend(), [&](const Claim &claim) {
                return claim.product < itsOwnProduct && products[claim.product].installed
                       && std::all_of(claims.cbegin(), claims.cend(), [&](const Claim &other) { return &other == &claim || outranks(claim, other); });
            });
            if (top != claims.cend()) {
                giveTo(top->product, file);
                continue;
            }
            std::vector<std::size_t> installedClaimants;
            for (const Claim &claim : claims) {
                if (claim.product < itsOwnProduct && products[claim.product].installed)
                    installedClaimants.push_back(claim.product);
            }
            if (installedClaimants.empty()) {
                // Among gone products alone the walk's proposal stands, unless another gone
                // product the tree shows outranks every claim (the longer name the item's spells).
                const auto gone = std::find_if(claims.cbegin(), claims.cend(), [&](const Claim &claim) {
                    return claim.product < itsOwnProduct && claim.product != proposer && products[claim.product].domain
                           && std::all_of(claims.cbegin(), claims.cend(), [&](const Claim &other) { return &other == &claim || outranks(claim, other); });
                });
                if (gone != claims.cend())
                    giveTo(gone->product, file);
                else
                    giveSure(proposal.domain, proposal.skip, file);
                continue;
            }
            // Uncertain for each installed claimant, the others named.
            for (const std::size_t claimant : installedClaimants) {
                QStringList others;
                for (const Claim &claim : claims) {
                    if (claim.product == claimant)
                        continue;
                    others.append(claim.product < itsOwnProduct ? products[claim.product].shown : identifierAsWritten(item.lower, {path}));
                }
                others.removeDuplicates();
                others.sort();
                const Product &product = products[claimant];
                outcome.uncertain.push_back(UncertainFiles{product.domain, {file}, AppModelLocalizable::ownershipAlsoUsedBy(others.join(QStringLiteral(", "))),
                                                     skipOf(product)});
            }
            // And in the remains of each deleted claimant shown to be a product that ran (a
            // record only an application keeps), the installed ones named: it is no part of
            // them, but the user may tick it there. A product known from such records alone is
            // no entry of Remaining Files for an item an installed application claims.
            QStringList installedNames;
            for (const std::size_t claimant : installedClaimants)
                installedNames.append(products[claimant].shown);
            installedNames.removeDuplicates();
            installedNames.sort();
            std::vector<std::size_t> deletedClaimants;
            for (const Claim &claim : claims) {
                if (claim.product < itsOwnProduct && !products[claim.product].installed && products[claim.product].domain && products[claim.product].shownAsProduct)
                    deletedClaimants.push_back(claim.product);
            }
            std::sort(deletedClaimants.begin(), deletedClaimants.end());
            deletedClaimants.erase(std::unique(deletedClaimants.begin(), deletedClaimants.end()), deletedClaimants.end());
            for (const std::size_t claimant : deletedClaimants) {
                const Product &product = products[claimant];
                outcome.uncertain.push_back(UncertainFiles{product.domain, {file}, AppModelLocalizable::ownershipAlsoUsedBy(installedNames.join(QStringLiteral(", "))),
                                                     skipOf(product)});
            }
        }
    };
    internal::ParallelTasks::forEachIndexInOrder(
        judgedProposals.size(), 1, [&](std::size_t index) { judgeOne(proposals[judgedProposals[index]], outcomes[index]); },
        [&](std::size_t index) {
            const Proposal &proposal = proposals[judgedProposals[index]];
            Outcome outcome = std::exchange(outcomes[index], {});
            Proposal &kept = sure.emplace_back(Proposal{{}, proposal.domain, proposal.skip});
            emptied.push_back(!proposal.files.empty());
            kept.files.insert(outcome.sure.cbegin(), outcome.sure.cend());
            for (const auto &[product, file] : outcome.moved)
                giveTo(products[product].domain, skipOf(products[product]), file);
            std::move(outcome.uncertain.begin(), outcome.uncertain.end(), std::back_inserter(m_uncertain));
        });
    for (std::size_t index = 0; index < sure.size(); ++index) {
        if (!emptied[index] || !sure[index].files.empty())
            deliver(sure[index].files, sure[index].domain, sure[index].skip, dispatchGroup);
    }
    for (const Proposal &proposal : moved)
        deliver(proposal.files, proposal.domain, proposal.skip, dispatchGroup);
}

} // namespace purgo
