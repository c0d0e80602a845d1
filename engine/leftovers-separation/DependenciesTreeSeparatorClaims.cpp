// The one judgement of a walk: every rule proposes an owner for its files; here every product with
// a claim on each file is gathered, the claims are ranked by one table, and a file is sure only for
// the product whose claim outranks every other.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FolderEntryNames.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/texts/AppModelLocalizable.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace purgo {

namespace {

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

int rankOf(ClaimKind kind)
{
    for (const auto &[known, rank] : kClaimRanks) {
        if (known == kind)
            return rank;
    }
    return 0;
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
    if (name.identifier && name.components.size() >= 3) {
        const QString rest = alphanumericNameOf(name.components.mid(2).join(QLatin1Char(' ')));
        name.spelt = {rest, alphanumericNameOf(name.components.at(1)) + rest};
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
    QStringList names;           ///< alphanumeric, four letters or more
    QStringList words;           ///< its names' words that are no generic word
    QString version;             ///< alphanumeric ("20252")
    QString productWord;         ///< its identifier's last component, alphanumeric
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
    if (product.components.size() >= 3)
        product.vendor = product.components.mid(0, 2).join(QLatin1Char('.'));
    product.productWord = alphanumericNameOf(product.components.last());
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
    ClaimKind best = ClaimKind::None;
    const auto take = [&best](ClaimKind kind) {
        if (rankOf(kind) > rankOf(best))
            best = kind;
    };
    if (item.identifier) {
        // An identifier naming a release channel the product's does not is another edition's.
        bool otherEdition = false;
        for (const QString &channel : item.channels) {
            const bool holds = std::any_of(product.components.cbegin(), product.components.cend(), [&](const QString &component) {
                return releaseChannelOfComponent(alphanumericNameOf(component)) == channel;
            });
            otherEdition = otherEdition || !holds;
        }
        if (!otherEdition && (item.lower == product.identifier || item.lower.startsWith(product.identifier + QLatin1Char('.'))))
            return ClaimKind::Identifier;
        if (!otherEdition && continues(item.lower, product.identifier))
            return ClaimKind::ContinuedIdentifier;
        if (!product.installed)
            return ClaimKind::None; // a record's identifier names its own product
        const QString itemVendor = item.components.size() >= 2 ? item.components.mid(0, 2).join(QLatin1Char('.')) : QString();
        if (product.identifier.startsWith(item.lower + QLatin1Char('.')) || (!product.vendor.isEmpty() && itemVendor == product.vendor))
            take(ClaimKind::VendorPrefix);
        // Its components after the maker, or the maker's word with them, spell the name.
        if (item.components.size() >= 3 && item.components.at(1).size() >= 2) {
            const QString rest = alphanumericNameOf(item.components.mid(2).join(QLatin1Char(' ')));
            const QString withMaker = alphanumericNameOf(item.components.at(1)) + rest;
            // A name that is the maker's word alone is spelt by every identifier of the maker.
            const QString maker = alphanumericNameOf(item.components.at(1));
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
    const QString &x = item.alphanumeric;
    if (x.size() < 3)
        return ClaimKind::None;
    for (const QString &name : product.names) {
        if (x == name) {
            take(ClaimKind::WholeName);
        } else if (!item.version.isEmpty() && name.startsWith(item.base) && item.base.size() >= 4) {
            // A version in the name claims the edition whose version or name holds it.
            // (its own version only where its name holds none of its own)
            const bool versionOfItsOwn = withoutTrailingDigits(name) == name && !product.version.isEmpty() && product.version.startsWith(item.version);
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
        if (product.productWord.size() >= 4 && !isServiceRoleName(product.productWord)) {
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
    for (const QString &component : product.components.mid(1)) {
        const QString glued = alphanumericNameOf(component);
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
    std::unordered_map<const DepFileItem *, Named> named;
    const auto nameOf = [&named](const DepFileItem &file) -> const Named & {
        auto [at, made] = named.try_emplace(&file);
        if (made) {
            at->second.path = file.getPath();
            at->second.name = readItemName(at->second.path.mid(at->second.path.lastIndexOf(QLatin1Char('/')) + 1));
        }
        return at->second;
    };
    const auto byPath = [&nameOf](const DepFileItemPtr &a, const DepFileItemPtr &b) { return nameOf(*a).path < nameOf(*b).path; };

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
        for (std::size_t index = 0; index < installedCount; ++index) {
            const Product &installed = products[index];
            if (installed.identifier.startsWith(lower + QLatin1Char('.')) && !isPlainAbove(lower, installed.identifier))
                return;
            for (const QString &name : product.names) {
                if (installed.names.contains(name))
                    return;
            }
            if (installed.names.contains(product.productWord) || installed.productWord == product.productWord)
                return;
        }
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
    // A word is distinctive where one product's names hold it and no other product's name does.
    QHash<QString, bool> distinctiveWords;
    const auto distinctive = [&](const QString &word) {
        const auto known = distinctiveWords.constFind(word);
        if (known != distinctiveWords.constEnd())
            return known.value();
        QSet<std::size_t> holders;
        for (const auto &[name, index] : sortedNames) {
            if (name.contains(word))
                holders.insert(index);
        }
        const bool only = holders.size() <= 1;
        distinctiveWords.insert(word, only);
        return only;
    };
    const auto candidatesOf = [&](const ItemName &item) {
        std::vector<std::size_t> found;
        if (item.identifier) {
            if (item.components.size() >= 2) {
                found = std::vector<std::size_t>(byVendor.value(item.components.mid(0, 2).join(QLatin1Char('.'))).cbegin(),
                                                 byVendor.value(item.components.mid(0, 2).join(QLatin1Char('.'))).cend());
            }
            if (item.components.size() >= 3) {
                // Components after the maker that spell a name.
                const QString rest = alphanumericNameOf(item.components.mid(2).join(QLatin1Char(' ')));
                const QString withMaker = alphanumericNameOf(item.components.at(1)) + rest;
                for (const QString &spelt : {rest, withMaker}) {
                    for (qsizetype length = 4; length <= spelt.size(); ++length) {
                        const QString head = spelt.left(length);
                        for (auto it = std::lower_bound(sortedNames.cbegin(), sortedNames.cend(), std::pair<QString, std::size_t>(head, 0));
                             it != sortedNames.cend() && it->first == head; ++it)
                            found.push_back(it->second);
                    }
                }
            }
        } else {
            const QString &x = item.alphanumeric;
            // Names the item's name begins with.
            for (qsizetype length = 4; length <= x.size(); ++length) {
                const QString head = x.left(length);
                for (auto it = std::lower_bound(sortedNames.cbegin(), sortedNames.cend(), std::pair<QString, std::size_t>(head, 0));
                     it != sortedNames.cend() && it->first == head; ++it)
                    found.push_back(it->second);
            }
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
    const auto claimsOn = [&](const ItemName &item, std::size_t proposer) {
        std::vector<Claim> claims;
        for (const std::size_t index : candidatesOf(item)) {
            if (index == proposer)
                continue;
            const Product &product = products[index];
            const ClaimKind kind = claimOf(product, item, distinctive);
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

    // Which deleted products the walk's proposals show to be products.
    for (const Proposal &proposal : proposals) {
        const QString unique = proposal.domain ? proposal.domain->uniqueIdentifier() : QString();
        const auto at = unique.startsWith(QLatin1String("bi:")) ? byIdentifier.constFind(unique.mid(3)) : byIdentifier.constEnd();
        if (at == byIdentifier.constEnd() || products[at.value()].installed || products[at.value()].shownAsProduct)
            continue;
        Product &product = products[at.value()];
        const BundleTreeNodePtr node = BundleTreeNode::GetTreeWithDomainIdentifier(proposal.domain, m_rootTreeElement, false);
        product.shownAsProduct = node && node->isStrongAppReference() && !isServiceRoleName(product.productWord);
        for (const DepFileItemPtr &file : proposal.files) {
            if (product.shownAsProduct || !file)
                break;
            const ItemName &item = nameOf(*file).name;
            // An application's saved state or container under its identifier: an application ran.
            const QString &where = nameOf(*file).path;
            if (item.lower == product.identifier && !isServiceRoleName(product.productWord)
                && (where.contains(QLatin1String("/Saved Application State/")) || where.contains(QLatin1String("/Containers/")))) {
                product.shownAsProduct = true;
                break;
            }
            // Its own preferences stating its application's name or a window's frame: an
            // application ran.
            if (item.lower == product.identifier && !isServiceRoleName(product.productWord) && where.contains(QLatin1String("/Preferences/"))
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
            std::vector<DepFileItemPtr> files(uncertain.files.cbegin(), uncertain.files.cend());
            files.erase(std::remove(files.begin(), files.end(), nullptr), files.end());
            std::sort(files.begin(), files.end(), byPath);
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

    for (Proposal &proposal : proposals) {
        if (proposal.delivered)
            continue; // decided as the walk proposed it
        Proposal &kept = sure.emplace_back(Proposal{{}, proposal.domain, proposal.skip});
        emptied.push_back(!proposal.files.empty());
        const auto giveSure = [&kept](const DomainIdentifierPtr &, bool, const DepFileItemPtr &file) { kept.files.insert(file); };
        const QString unique = proposal.domain ? proposal.domain->uniqueIdentifier() : QString();
        const bool judged = !proposal.skip && unique.startsWith(QLatin1String("bi:"));
        const auto proposerAt = judged ? byIdentifier.constFind(unique.mid(3)) : byIdentifier.constEnd();
        if (!judged || proposerAt == byIdentifier.constEnd()) {
            for (const DepFileItemPtr &file : proposal.files)
                giveSure(proposal.domain, proposal.skip, file);
            continue;
        }
        const std::size_t proposer = proposerAt.value();
        const Product &owner = products[proposer];
        // In the order of their paths, whatever order the set holds them in.
        std::vector<DepFileItemPtr> files(proposal.files.cbegin(), proposal.files.cend());
        files.erase(std::remove(files.begin(), files.end(), nullptr), files.end());
        std::sort(files.begin(), files.end(), byPath);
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
            const ItemName item = nameOf(*file).name;
            // A folder named as the installed application that holds another installed
            // application's entries splits: each entry goes to its claimant.
            const FileItemPtr &fileItem = file->getFileItem();
            if (owner.installed && !item.identifier && fileItem && fileItem->isDir() && !fileItem->isPackage() && item.alphanumeric.size() >= 4) {
                bool longerName = false;
                for (std::size_t index = 0; index < installedCount && !longerName; ++index) {
                    if (index == proposer)
                        continue;
                    for (const QString &name : products[index].names)
                        longerName = longerName || (name.size() > item.alphanumeric.size() && name.startsWith(item.alphanumeric));
                }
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
                            for (std::size_t index = 0; index < installedCount; ++index) {
                                if (index != proposer && products[index].names.contains(item.alphanumeric + tail))
                                    speltByEntry[entry].push_back(index);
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
            std::vector<Claim> claims = claimsOn(item, proposer);
            if (const auto spelt = speltBy.find(file.get()); spelt != speltBy.end()) {
                for (const std::size_t index : spelt->second) {
                    const auto known = std::find_if(claims.begin(), claims.end(), [&](const Claim &claim) { return claim.product == index; });
                    if (known == claims.end())
                        claims.push_back(Claim{index, ClaimKind::WholeName, lengthOf(products[index], item)});
                    else if (rankOf(known->kind) < rankOf(ClaimKind::WholeName))
                        known->kind = ClaimKind::WholeName;
                }
            }
            // The product the item's identifier names itself, where it is the plain product above
            // the installed one that proposed it.
            if (item.identifier && owner.installed && !withinInstalled(item.lower) && !byIdentifier.contains(item.lower)) {
                if (isPlainAbove(item.lower, owner.identifier))
                    claims.push_back(Claim{itsOwnProduct, ClaimKind::Identifier});
            }
            const Claim own{proposer, ownKind, lengthOf(owner, item)};
            if (std::all_of(claims.cbegin(), claims.cend(), [&](const Claim &other) { return outranks(own, other); })) {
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
                const Product &winner = products[top->product];
                giveTo(winner.domain, skipOf(winner), file);
                continue;
            }
            std::vector<std::size_t> installedClaimants;
            for (const Claim &claim : claims) {
                if (claim.product < itsOwnProduct && products[claim.product].installed)
                    installedClaimants.push_back(claim.product);
            }
            if (installedClaimants.empty()) {
                giveSure(proposal.domain, proposal.skip, file);
                continue;
            }
            // Uncertain for each installed claimant, the others named.
            for (const std::size_t claimant : installedClaimants) {
                QStringList others;
                for (const Claim &claim : claims) {
                    if (claim.product == claimant)
                        continue;
                    others.append(claim.product < itsOwnProduct ? products[claim.product].shown : item.lower);
                }
                others.removeDuplicates();
                others.sort();
                const Product &product = products[claimant];
                m_uncertain.push_back(UncertainFiles{product.domain, {file}, AppModelLocalizable::ownershipAlsoUsedBy(others.join(QStringLiteral(", "))),
                                                     skipOf(product)});
            }
            // And in the remains of each deleted claimant the tree shows, the installed ones
            // named: it is no part of them, but the user may tick it there.
            QStringList installedNames;
            for (const std::size_t claimant : installedClaimants)
                installedNames.append(products[claimant].shown);
            installedNames.removeDuplicates();
            installedNames.sort();
            std::vector<std::size_t> deletedClaimants;
            for (const Claim &claim : claims) {
                if (claim.product < itsOwnProduct && !products[claim.product].installed && products[claim.product].domain)
                    deletedClaimants.push_back(claim.product);
            }
            std::sort(deletedClaimants.begin(), deletedClaimants.end());
            deletedClaimants.erase(std::unique(deletedClaimants.begin(), deletedClaimants.end()), deletedClaimants.end());
            for (const std::size_t claimant : deletedClaimants) {
                const Product &product = products[claimant];
                m_uncertain.push_back(UncertainFiles{product.domain, {file}, AppModelLocalizable::ownershipAlsoUsedBy(installedNames.join(QStringLiteral(", "))),
                                                     skipOf(product)});
            }
        }
    }
    for (std::size_t index = 0; index < sure.size(); ++index) {
        if (!emptied[index] || !sure[index].files.empty())
            deliver(sure[index].files, sure[index].domain, sure[index].skip, dispatchGroup);
    }
    for (const Proposal &proposal : moved)
        deliver(proposal.files, proposal.domain, proposal.skip, dispatchGroup);
}

} // namespace purgo
