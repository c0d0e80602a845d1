// The trees: vendors, products and their files, written by a seeded generator. See the header.
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"

#include "engine/kb/core/LibraryPlaces.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <random>

#include <unistd.h>

namespace purgo::test {

namespace {

// A repeatable source of choices. The number sequence of std::mt19937 is fixed by the standard,
// and the remainder is taken by hand because the standard's distributions may give other numbers
// on another library. Each draw moves the sequence on, so a draw added or removed changes every
// later choice from the same dice.
class Dice
{
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    // Gives 0 to n - 1. For n of 0 or less the answer is 0 and nothing is drawn, so the sequence
    // does not move and there is no division by zero.
    int below(int n) { return n <= 0 ? 0 : int(m_engine() % std::uint32_t(n)); }
    // chance(20) holds for the draws 0 to 19 out of 0 to 99. It takes one draw whatever the
    // percentage, so changing a percentage does not by itself shift the draws that follow.
    bool chance(int percent) { return below(100) < percent; }
    // The length comes from the array's type, so a list can grow without a count to keep in step.
    // A longer list does change what the same seed picks, since the remainder is taken by the new
    // length.
    template<typename T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[std::size_t(below(int(N)))];
    }

private:
    std::mt19937 m_engine;
};

// Keeps letters and digits: "Tide Clock Pro" becomes "TideClockPro". It gives executables and
// identifier parts their spelling, and in lower case it is the key by which names are held unique,
// so two names that differ just in spaces count as one.
QString compact(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

// Only the first letter changes; the rest keeps its case. The empty word is returned as it is.
QString capitalised(const QString &word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

/// Writes the files of one tree and keeps the first failure.
class Writer
{
public:
    Writer(QString root, QString home) : m_root(std::move(root)), m_home(std::move(home)) {}

    [[nodiscard]] const QString &root() const { return m_root; }
    [[nodiscard]] const QString &home() const { return m_home; }
    [[nodiscard]] QString lib() const { return m_home + QStringLiteral("/Library"); }
    [[nodiscard]] QString sys(const QString &logical) const { return m_root + logical; }
    /// A physical path as files that the system writes name it.
    [[nodiscard]] QString logical(const QString &physical) const
    {
        // With the root "/t/root", "/t/root/Applications/X.app" becomes "/Applications/X.app". The
        // slash in the test keeps "/t/root2/X" from matching, and since it is not counted in the
        // cut, the result still begins with one. A path outside the root is returned unchanged.
        return physical.startsWith(m_root + QLatin1Char('/')) ? physical.mid(m_root.size()) : physical;
    }
    [[nodiscard]] bool failed() const { return m_failed; }

    // Makes the missing folders above the file, then replaces the file's content. A failure is
    // latched in m_failed and does not stop later writes; build() asks for it once at the end, so
    // callers need no checks of their own.
    void write(const QString &path, const QByteArray &data)
    {
        if (!QDir().mkpath(QFileInfo(path).path())) {
            m_failed = true;
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
            m_failed = true;
    }
    void plist(const QString &path, const QVariant &value)
    {
        write(path, platform::PropertyList::write(value, platform::PropertyList::Format::Xml).valueOr(QByteArray()));
    }
    // A folder is made by writing one small file into it, so it is never empty; write() creates
    // the folder on the way.
    void folder(const QString &path, const QString &inside = QStringLiteral("data"))
    {
        write(path + QLatin1Char('/') + inside, "x");
    }
    void link(const QString &target, const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        // The target is stored as given and need not exist, so the alias of a deleted product is a
        // link to nothing. The call fails where the path is already taken, which is one reason the
        // Desktop is emptied before a tree is written.
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
            m_failed = true;
    }

private:
    QString m_root;
    QString m_home;
    bool m_failed = false;
};

/// The parts of the root and the home a tree is written into, emptied first.
void emptyTreeFolders(const QString &root, const QString &home)
{
    // Trees of different seeds can share one root, so whatever an earlier tree left in these
    // folders must go: a leftover file would be listed by the separation but have no record in the
    // new tree.
    for (const char *folder : {"/Applications", "/Library", "/System", "/private"})
        QDir(root + QLatin1String(folder)).removeRecursively();
    for (const char *folder : {"/Library", "/Applications", "/Desktop"})
        QDir(home + QLatin1String(folder)).removeRecursively();
    // Dot entries of the home are listed by pattern because products write folders such as
    // "~/.tideclock" there under names that cannot be known in advance. Without the Hidden flag
    // the listing would leave them out.
    const QStringList dotted = QDir(home).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : dotted) {
        if (name == QLatin1String(".Trash"))
            continue;
        const QString path = home + QLatin1Char('/') + name;
        // A link to a folder is removed as a link. Going through removeRecursively() would work on
        // the folder it points to.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

// All lower case, and at least two letters each, so that made-up words can be compared with
// lower-cased identifiers as they are.
const char *const kSyllables[] = {"bra", "cel", "dor", "fen", "gal", "hul", "jor", "kes", "lum", "mar", "nev", "olo",
                                  "pra", "quin", "ros", "sel", "tav", "ul", "ver", "wyn", "zan", "tor", "bel", "vik"};
// Twenty first words and twenty second words give 400 plain names, far more than one tree uses, so
// the retry loop in uniqueProductName() ends soon.
const char *const kFirstWords[] = {"Tide",   "Photo", "Sound", "Word",  "Pixel",  "River",  "Cloud",   "Stone",  "Quick", "Bright",
                                   "Paper",  "Silver", "Harbor", "Maple", "Orbit", "Signal", "Velvet", "Lantern", "Copper", "Meadow"};
const char *const kSecondWords[] = {"Clock", "Frame", "Meter",  "Count",   "Board",  "Notes",  "Sketch", "Mail",   "Player", "Reader",
                                    "Draw",  "Vault", "Lens",   "Grid",    "Tracker", "Keeper", "Studio", "Writer", "Mixer",  "Scope"};
// "com" stands three times among six entries, so about half the vendors get it.
const char *const kDomainRoots[] = {"com", "com", "com", "org", "net", "io"};

/// A made-up word of two or three syllables.
QString madeUpWord(Dice &dice)
{
    // The shortest word is "ulul" with four letters, the longest "quinquinquin" with twelve.
    // Callers count on four letters at least: the team prefix takes the first four, and a folder
    // name is split after the third.
    QString word;
    const int parts = 2 + dice.below(2);
    for (int i = 0; i < parts; ++i)
        word += QLatin1String(dice.pick(kSyllables));
    return word;
}

// The plan of one product. makeProduct(), addEditions() or writeNumberedSiblings() fills it before
// anything is written; writeProduct() turns it into files and sets the bundle path, evidence and
// packaged on the way. An empty identifier means that the product has no such helper.
struct Product
{
    TreeApp app;
    QString team;
    bool sandboxed = false;
    // The saved state of the windows then carries the name and identifier of the application too,
    // not just window numbers.
    bool savedStateNamesIt = false;
    bool preferencesNameIt = false;
    // Helpers and what they write under.
    QString loginHelperIdentifier;     // nested in Contents/Library/LoginItems
    QString loginHelperExecutable;
    bool frameworkHelpers = false;     // helper processes in Contents/Frameworks
    QString frontEndIdentifier;        // under a framework's default identifier
    bool frontEndBundle = false;       // the front end is a bundle inside the application
    QString privilegedHelperIdentifier; // named by the Info.plist
    QString agentIdentifier;           // a launch agent whose program lies inside the bundle
    // This gives a second link from the agent to the product besides the program path inside the
    // bundle.
    bool agentNamesBundle = false;     // the agent also lists the application's identifier
    QString unnamedHelperIdentifier;   // written under, named by nothing
    bool inVendorFolder = false;       // a folder of its own inside the vendor's folder
    // Editions: the plain product's identifier and the edition's word ("Beta"), empty for a
    // plain product.
    QString edition;
    /// An extension nested in the bundle, with a container of its own ("<plain>.extension", an
    /// edition's "<plain>.extension.<edition>"): empty for none.
    QString nestedExtensionIdentifier;
    /// A major version or a year-release the product's own files carry ("7", "2025.2"); empty
    /// for none.
    QString version;
    bool yearRelease = false;
    /// Preferences under an identifier that is no reverse domain ("kesmar.board.0a1b2c3d").
    bool plainDomainPreferences = false;
    /// A launch agent and preferences under the identifier with a role glued on ("<id>Agent").
    QString gluedRoleIdentifier;
    /// A group container and application scripts of the product's own under the team prefix.
    bool teamPrefixedGroup = false;
    /// A front end written under the framework's default identifier with a role glued on, with
    /// no bundle of its own in the application ("com.electron.<word>-frontend").
    QString unbundledFrontEndIdentifier;
    /// An identifier of another domain that holds the product's word
    /// ("com.<word>-books.books-viewer"): never remains while the product is installed.
    QString wordIdentifier;
    /// A Dock tile of its own.
    bool inDock = false;
    /// Its name is its vendor's ("Kesmar" of "com.kesmar.desktop").
    bool vendorNamed = false;
    /// Whether what the product wrote shows it was an application (for a deleted one): a saved
    /// state, a container, a recent-documents list, a Dock tile.
    bool evidence = false;
    /// A package receipt names it: it was installed, whatever else shows it.
    bool packaged = false;
    /// A division between the vendor and the product in its identifier ("com.kesmar.lumver.Notes"),
    /// empty for none.
    QString division;
};

// A maker and what its products share. Its own items are written after its products by
// writeVendorItems() and recorded with all of them as users.
struct Vendor
{
    QString domain;      // "com.kesmar"
    QString displayName; // "Kesmar"
    QString team;
    // Positions and not pointers: m_products grows while vendors are made, and a growing vector
    // moves its elements.
    std::vector<std::size_t> products; // indexes into the products
    // Empty when the vendor has no updater; the same holds for the crash reporter below.
    QString updaterIdentifier;
    QString crashReporterIdentifier;
    bool vendorPreferences = false;
    bool vendorNamed = false; // its first product is named after it
    /// The name of its folder in Application Support: its display name, or its name with its
    /// words apart ("Kes Marwyn") or with a legal form ("Kesmar Ltd"), which its domain may
    /// hold glued ("com.kesmarltd").
    QString folderName;
};

// Plans a tree, writes it and records beside each file who uses it. The records are the truth the
// checks below compare the separation's lists with, so a file written without a record cannot be
// judged, and a wrong user makes a right list look faulty.
class TreeBuilder
{
public:
    // Three independent sequences come from one seed. The arithmetic is unsigned and wraps by
    // rule, so any seed is valid: seed 0 starts them at 0, 97 and 7919, seed 1 at 1, 2654435858
    // and 48422.
    TreeBuilder(const QString &root, const QString &home, std::uint32_t seed)
        : m_dice(seed), m_shapes(seed * 2654435761u + 97u), m_planted(seed * 40503u + 7919u), m_w(root, home)
    {
        m_tree.seed = seed;
        m_tree.root = root;
        m_tree.home = home;
    }

    // The order matters. All products are planned before one is written, because a file's marks
    // can depend on the vendor's other products. The bundle paths are set while products are
    // written, so the skipped application is chosen after that, and the product records are copied
    // into the tree last.
    GeneratedTree build()
    {
        emptyTreeFolders(m_w.root(), m_w.home());
        baseFolders();
        makeVendors();
        for (Product &product : m_products) {
            writeProduct(product);
            // Must follow its own product at once: the list of files it marks is cleared when the
            // next product is written.
            markRemains(product);
        }
        for (const Vendor &vendor : m_vendors) {
            // Comes before the vendor's lone record, which looks through the files recorded so far
            // to find an identifier the vendor does not use yet.
            writeVendorItems(vendor);
            writeLoneRecord(vendor);
        }
        writeUpdaterLog();
        writeSystem();
        chooseSkipped();
        // After chooseSkipped(), so a numbered product is not picked as the skipped one and the
        // choice stays what it was without it.
        writeNumberedSiblings();
        plantClaimShapes();
        for (Product &product : m_products)
            m_tree.apps.push_back(product.app);
        for (const TreeApp &app : m_plantedApps)
            m_tree.apps.push_back(app);
        // One failed write spoils the truth of the records, so the whole tree is given up. The
        // empty result has an empty root, by which a caller can tell it.
        if (m_w.failed())
            return GeneratedTree{};
        return m_tree;
    }

private:
    // Paths are cleaned here because the checks compare them as text. An empty list of users marks
    // an item of the system; several users mark a shared one.
    void file(const QString &path, const QStringList &users, const QString &shape)
    {
        m_tree.files.push_back(TreeFile{QDir::cleanPath(path), users, shape});
    }
    void own(const Product &product, const QString &path, const QString &shape, bool mustBeFound = false)
    {
        file(path, {product.app.bundleIdentifier}, shape);
        // Sets the flag on the record just added, which is the last one.
        m_tree.files.back().mustBeFound = mustBeFound;
    }
    /// A file the product wrote under its own identifier: remains that must be found once it
    /// is deleted, when what it wrote shows it was an application.
    void ownById(const Product &product, const QString &path, const QString &shape, bool mustBeFound = false)
    {
        own(product, path, shape, mustBeFound);
        // Remembers the position of the record, not its address, since the list of files goes on
        // growing. markRemains() reads these positions once the product is written.
        m_byIdentifier.push_back(m_tree.files.size() - 1);
    }

    // The folders are made even where the tree puts nothing into them, so the separation meets
    // empty places as it would on a real system.
    void baseFolders()
    {
        for (const char *folder : {"/Applications", "/System/Applications", "/Library/Application Support", "/Library/Caches",
                                   "/Library/Preferences", "/Library/LaunchAgents", "/Library/LaunchDaemons",
                                   "/Library/PrivilegedHelperTools", "/Library/Logs/DiagnosticReports", "/private/var/db/receipts"})
            QDir().mkpath(m_w.sys(QLatin1String(folder)));
        // Every place of the Library the rule document names, and folders below them.
        for (const LibraryPlace &place : LibraryPlaces::shipped()->all())
            QDir().mkpath(m_w.lib() + QLatin1Char('/') + place.path);
        for (const char *folder : {"/Preferences/ByHost", "/LaunchAgents", "/Logs/DiagnosticReports"})
            QDir().mkpath(m_w.lib() + QLatin1String(folder));
        for (const char *folder : {"/Desktop", "/Applications", "/.Trash"})
            QDir().mkpath(m_w.home() + QLatin1String(folder));
    }

    QString uniqueProductName()
    {
        for (;;) {
            // Both words are drawn on every pass, also when the name is then replaced by a longer
            // form of an earlier one.
            QString name = QLatin1String(m_dice.pick(kFirstWords)) + QLatin1Char(' ') + QLatin1String(m_dice.pick(kSecondWords));
            // Now and then a product is another one's name with more to it ("Tide Clock Pro"). A
            // number after a name is a version of the same product, never another one.
            if (!m_names.isEmpty() && m_dice.chance(20)) {
                // Picked from the ordered list, not from the set: a hash set has no fixed order,
                // and the same seed would then give different names.
                const QString base = m_namesInOrder.at(m_dice.below(int(m_namesInOrder.size())));
                // An edition has no tiers of its own.
                if (isEditionName(base))
                    continue;
                name = base + (m_dice.chance(50) ? QStringLiteral(" Pro") : QStringLiteral(" Plus"));
            }
            // "Tide Clock" and "TideClock" share the key "tideclock", so they cannot both be
            // products. Executables, folders and identifiers are built from these spellings, and
            // two products with the same one would overwrite each other's files.
            const QString key = compact(name).toLower();
            if (m_names.contains(key))
                continue;
            m_names.insert(key);
            m_namesInOrder.append(name);
            return name;
        }
    }

    void makeVendors()
    {
        // Three to five vendors.
        const int vendors = 3 + m_dice.below(3);
        QSet<QString> words;
        bool mixed = false;
        for (int v = 0; v < vendors; ++v) {
            Vendor vendor;
            QString word;
            do {
                // Each vendor's word is its own within the tree, so two vendors cannot share a
                // domain, a display name or a folder.
                word = madeUpWord(m_dice);
            } while (words.contains(word));
            words.insert(word);
            vendor.domain = QLatin1String(m_dice.pick(kDomainRoots)) + QLatin1Char('.') + word;
            vendor.displayName = capitalised(word);
            // Four letters and six digits, padded with zeros: "kesmar" with the draw 4213 gives
            // "KESM004213".
            vendor.team = QStringLiteral("%1%2").arg(word.left(4).toUpper()).arg(m_dice.below(1000000), 6, 10, QLatin1Char('0'));
            // 0: every product installed, 1: some, 2: none; one vendor of every tree has some.
            int mode = m_dice.below(3);
            // If no earlier vendor has both installed and deleted products, the last one is made
            // to. Such a vendor is where shared files and remains are hardest to tell apart, so no
            // tree goes without it.
            if (v == vendors - 1 && !mixed)
                mode = 1;
            // Two to four products in the mixed mode, since one product cannot be both installed
            // and deleted; one to three otherwise.
            const int count = mode == 1 ? 2 + m_dice.below(3) : 1 + m_dice.below(3);
            mixed = mixed || (mode == 1 && count >= 2);
            // Now and then the vendor's own name is its first product's ("Kesmar", "com.kesmar.desktop").
            const bool vendorNamed = m_dice.chance(12) && !m_names.contains(word);
            vendor.vendorNamed = vendorNamed;
            vendor.folderName = vendor.displayName;
            if (!vendorNamed) {
                // One vendor in eight gets its name split and one in eight a legal form. The draw
                // comes from m_shapes, so the choices of m_dice do not move.
                const int spelling = m_shapes.below(8);
                if (spelling == 0) {
                    // "Kesmarwyn" becomes "Kes Marwyn". Words have four letters or more, so the
                    // second part holds at least one.
                    vendor.folderName = vendor.displayName.left(3) + QLatin1Char(' ') + capitalised(word.mid(3));
                } else if (spelling == 1) {
                    const bool glued = m_shapes.chance(50);
                    if (glued)
                        vendor.domain += QStringLiteral("ltd");
                    vendor.folderName = vendor.displayName + (glued ? QStringLiteral(" ltd") : QStringLiteral(" Inc."));
                }
            }
            for (int p = 0; p < count; ++p) {
                // In the mixed mode the first product is installed, the last one deleted, and
                // those between are installed in 40 of 100 cases. With three products that is yes,
                // maybe, no, so both kinds are present whatever is drawn.
                const bool installed = mode == 0 || (mode == 1 && (p == 0 || (p < count - 1 && m_dice.chance(40))));
                // The position is noted before the product is added, when the size of the list is
                // still the index the product will get.
                vendor.products.push_back(m_products.size());
                m_products.push_back(makeProduct(vendor, installed, vendorNamed && p == 0));
            }
            // Now and then the first product has editions, each installed or deleted on its own.
            if (m_dice.chance(35))
                addEditions(vendor);
            if (m_dice.chance(45)) {
                const int kind = m_dice.below(3);
                // For "com.kesmar" the three forms are "com.kesmar.KesmarUpdater",
                // "com.kesmar.update.agent" and the domain with a made-up word, which by its name
                // says nothing about updating.
                vendor.updaterIdentifier = kind == 0   ? vendor.domain + QLatin1Char('.') + vendor.displayName + QStringLiteral("Updater")
                                           : kind == 1 ? vendor.domain + QStringLiteral(".update.agent")
                                                       : vendor.domain + QLatin1Char('.') + madeUpWord(m_dice);
            }
            if (m_dice.chance(25))
                vendor.crashReporterIdentifier = vendor.domain + QStringLiteral(".CrashReporter");
            vendor.vendorPreferences = m_dice.chance(20);
            m_vendors.push_back(vendor);
        }
    }

    // Decides everything about a product but writes nothing. Since helpers and versions are drawn
    // here, a deleted product has them as well, and its files can show helpers whose bundle is
    // gone.
    Product makeProduct(const Vendor &vendor, bool installed, bool vendorNamed = false)
    {
        Product product;
        TreeApp &app = product.app;
        product.vendorNamed = vendorNamed;
        if (vendorNamed) {
            app.name = vendor.displayName;
            // The name is entered by hand because it does not come from uniqueProductName();
            // otherwise a later product could take it.
            m_names.insert(compact(app.name).toLower());
            m_namesInOrder.append(app.name);
        } else {
            app.name = uniqueProductName();
        }
        // Either "TideClock" or "Tide Clock". Crash reports and logs are named after the
        // executable, so both spellings occur in the tree.
        app.executable = m_dice.chance(60) ? compact(app.name) : app.name;
        const QString part = compact(app.name);
        // One in ten identifiers has its last part in lower case, one in ten has "mac." before it,
        // the rest keep the name's spelling: "com.kesmar.tideclock", "com.kesmar.mac.TideClock",
        // "com.kesmar.TideClock".
        const int style = m_dice.below(10);
        app.bundleIdentifier = vendorNamed ? vendor.domain + (m_dice.chance(50) ? QStringLiteral(".desktop") : QStringLiteral(".client"))
                               : vendor.domain + QLatin1Char('.') + (style == 0 ? part.toLower() : style == 1 ? QStringLiteral("mac.") + part : part);
        if (!vendorNamed && m_shapes.chance(8)) {
            // Replaces the identifier chosen above, as in "com.kesmar.lumver.TideClock". The
            // helpers' identifiers are built further down, so they follow the final form.
            product.division = madeUpWord(m_shapes);
            app.bundleIdentifier = vendor.domain + QLatin1Char('.') + product.division + QLatin1Char('.') + part;
        }
        app.vendor = vendor.domain;
        app.installed = installed;
        product.team = vendor.team;
        product.sandboxed = m_dice.chance(35);
        product.savedStateNamesIt = m_dice.chance(30);
        product.preferencesNameIt = m_dice.chance(20);
        if (m_dice.chance(35)) {
            const int kind = m_dice.below(3);
            // For "com.kesmar.TideClock" these are "com.kesmar.TideClock.helper",
            // "com.kesmar.TideClockHelper" and "com.kesmar.TideClock-LaunchAtLoginHelper". Only
            // the first continues the product's identifier after a dot.
            product.loginHelperIdentifier = kind == 0   ? app.bundleIdentifier + QStringLiteral(".helper")
                                            : kind == 1 ? vendor.domain + QLatin1Char('.') + part + QStringLiteral("Helper")
                                                        : vendor.domain + QLatin1Char('.') + part + QStringLiteral("-LaunchAtLoginHelper");
            product.loginHelperExecutable = app.executable + QStringLiteral(" Helper");
        }
        product.frameworkHelpers = m_dice.chance(25);
        if (m_dice.chance(15)) {
            // With a bundle of its own the front end is written as
            // "com.electron.tideclock-frontend", without one as "com.electron.tideclock". The
            // second has the product's word as its whole last part, which writeNameShapes() has to
            // take into account.
            product.frontEndBundle = m_dice.chance(50);
            product.frontEndIdentifier =
                QStringLiteral("com.electron.") + part.toLower() + (product.frontEndBundle ? QStringLiteral("-frontend") : QString());
        }
        if (m_dice.chance(15))
            product.privilegedHelperIdentifier = vendor.domain + QLatin1Char('.') + madeUpWord(m_dice) + QLatin1Char('d');
        if (m_dice.chance(20)) {
            product.agentIdentifier = vendor.domain + QLatin1Char('.') + madeUpWord(m_dice) + QStringLiteral("-agent");
            product.agentNamesBundle = m_dice.chance(40);
        }
        if (m_dice.chance(15))
            product.unnamedHelperIdentifier = vendor.domain + QLatin1Char('.') + madeUpWord(m_dice);
        // A vendor's folder and its own product's folder are one.
        product.inVendorFolder = !vendor.vendorNamed && m_dice.chance(25);
        if (m_dice.chance(15)) {
            product.yearRelease = m_dice.chance(50);
            // A year-release is "2025.1" to "2025.3", a major version "3" to "9".
            product.version = product.yearRelease ? QStringLiteral("2025.%1").arg(1 + m_dice.below(3)) : QString::number(3 + m_dice.below(7));
        }
        product.plainDomainPreferences = m_dice.chance(12);
        if (m_dice.chance(12))
            product.gluedRoleIdentifier = app.bundleIdentifier + (m_dice.chance(50) ? QStringLiteral("Agent") : QStringLiteral("Daemon"));
        product.teamPrefixedGroup = m_dice.chance(15);
        // Only for a product without a front end above, since both would use the same identifier.
        if (product.frontEndIdentifier.isEmpty() && m_dice.chance(10))
            product.unbundledFrontEndIdentifier = QStringLiteral("com.electron.") + part.toLower() + QStringLiteral("-frontend");
        if (m_dice.chance(8))
            product.wordIdentifier = QStringLiteral("com.") + part.toLower() + QLatin1Char('-') + madeUpWord(m_dice) + QLatin1Char('.')
                                     + madeUpWord(m_dice) + QStringLiteral("-viewer");
        product.inDock = m_dice.chance(25);
        // Collects every identifier under which the product's parts write, so that a list under
        // one of them can be traced back to the product by sureListViolations(). The identifier of
        // another domain that holds the product's word is left out: a list under it is not this
        // product's own.
        for (const QString *helper : {&product.loginHelperIdentifier, &product.frontEndIdentifier, &product.privilegedHelperIdentifier,
                                      &product.agentIdentifier, &product.unnamedHelperIdentifier, &product.gluedRoleIdentifier,
                                      &product.unbundledFrontEndIdentifier}) {
            if (!helper->isEmpty())
                app.helperIdentifiers.append(*helper);
        }
        return product;
    }

    /// Editions of the vendor's first product: "<Name> Beta" under "<id>.beta" (a component of
    /// the identifier) or "<id>Beta" (glued to it). With an edition of the first kind, the plain
    /// product and each such edition nest an extension ("<id>.extension", "<id>.extension.beta")
    /// whose container is its edition's.
    static bool isEditionName(const QString &name)
    {
        // The space before each word keeps a name that merely contains the letters from counting.
        // "Pro" and "Plus" are here too, so "Tide Clock Pro" gets neither a further tier nor
        // editions.
        for (const char *word : {" Beta", " Nightly", " Canary", " Dev", " Preview", " Insiders", " Pro", " Plus"}) {
            if (name.contains(QLatin1String(word)))
                return true;
        }
        return false;
    }

    // Uses the vendor's first product as the plain one, so it must run after the vendor's products
    // are made and before the next vendor's.
    void addEditions(Vendor &vendor)
    {
        const std::size_t baseIndex = vendor.products.front();
        // Editions of a plain product only.
        if (isEditionName(m_products[baseIndex].app.name))
            return;
        const char *const words[] = {"Beta", "Nightly", "Canary", "Dev", "Preview", "Insiders"};
        const int count = 1 + m_dice.below(2);
        // The words are taken in a row from a drawn start and wrap round, so two editions of one
        // product differ: start 5 with two editions gives "Insiders" and "Beta".
        const int first = m_dice.below(int(std::size(words)));
        const bool nests = m_dice.chance(60);
        for (int i = 0; i < count; ++i) {
            const QString word = QLatin1String(words[(first + i) % int(std::size(words))]);
            // Fetched anew on each pass, because adding an edition to the list can move the
            // products.
            const Product &base = m_products[baseIndex];
            const QString name = base.app.name + QLatin1Char(' ') + word;
            // The combination is skipped, not drawn again, so a product may end with fewer
            // editions than planned.
            if (m_names.contains(compact(name).toLower()))
                continue;
            m_names.insert(compact(name).toLower());
            m_namesInOrder.append(name);
            const bool dotted = m_dice.chance(60);
            Product edition;
            TreeApp &app = edition.app;
            app.name = name;
            // Follows the plain product's spelling: "Tide Clock" gives "Tide Clock Beta",
            // "TideClock" gives "TideClockBeta".
            app.executable = base.app.executable + (base.app.executable.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()) + word;
            // Gives "com.kesmar.TideClock.Beta", "com.kesmar.TideClock.beta" or
            // "com.kesmar.TideClockBeta". In each the plain product's identifier is a prefix of
            // the edition's, which is what makes their files easy to confuse.
            app.bundleIdentifier = base.app.bundleIdentifier + (dotted ? QLatin1Char('.') + (m_dice.chance(50) ? word : word.toLower()) : word);
            app.vendor = vendor.domain;
            // Drawn apart from the plain product, so an installed edition can stand beside a
            // deleted plain one and the other way round.
            app.installed = m_dice.chance(50);
            edition.team = vendor.team;
            edition.edition = word;
            edition.sandboxed = m_dice.chance(35);
            edition.savedStateNamesIt = m_dice.chance(30);
            edition.inVendorFolder = !vendor.vendorNamed && m_dice.chance(40);
            edition.inDock = m_dice.chance(25);
            if (nests && dotted)
                edition.nestedExtensionIdentifier = base.app.bundleIdentifier + QStringLiteral(".extension.") + word;
            vendor.products.push_back(m_products.size());
            m_products.push_back(edition);
            // The plain product is looked up by its index again, as the addition above may have
            // moved it and left the reference invalid. Its extension is set once, even with two
            // dotted editions.
            if (nests && dotted && m_products[baseIndex].nestedExtensionIdentifier.isEmpty())
                m_products[baseIndex].nestedExtensionIdentifier = m_products[baseIndex].app.bundleIdentifier + QStringLiteral(".extension");
        }
    }

    // The flag background marks helpers, which get LSBackgroundOnly. The version is a fixed one
    // that writeInstalledBundle() replaces for products that carry a version of their own.
    QVariantMap infoPlist(const QString &identifier, const QString &name, const QString &executable, bool background) const
    {
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier},
                         {QStringLiteral("CFBundleName"), name},
                         {QStringLiteral("CFBundleExecutable"), executable},
                         {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("210")}};
        if (background)
            info.insert(QStringLiteral("LSBackgroundOnly"), true);
        return info;
    }

    void writeBundle(const QString &path, const QVariantMap &info)
    {
        m_w.plist(path + QStringLiteral("/Contents/Info.plist"), info);
        // The program's file takes its name from the property list, so the two cannot disagree.
        m_w.write(path + QStringLiteral("/Contents/MacOS/") + info.value(QStringLiteral("CFBundleExecutable")).toString(), "#!/bin/sh\n");
        m_tree.bundles.append(path);
    }

    void writeInstalledBundle(Product &product)
    {
        TreeApp &app = product.app;
        // This is where an installed product gets its bundle path; until then it is empty, and for
        // a deleted product it stays so.
        app.bundlePath = m_w.sys(QStringLiteral("/Applications/")) + app.name + QStringLiteral(".app");
        QVariantMap info = infoPlist(app.bundleIdentifier, app.name, app.executable, false);
        // A third number is added: "7" is shown as "7.1" and "2025.2" as "2025.2.1", while the
        // files carry just the shorter form.
        if (!product.version.isEmpty())
            info.insert(QStringLiteral("CFBundleShortVersionString"), product.version + QStringLiteral(".1"));
        // The key of this entry is the helper's identifier, and it is the link from the
        // application to its privileged tool, whose own name holds a made-up word.
        if (!product.privilegedHelperIdentifier.isEmpty())
            info.insert(QStringLiteral("SMPrivilegedExecutables"),
                        QVariantMap{{product.privilegedHelperIdentifier,
                                     QStringLiteral("anchor apple generic and identifier \"%1\"").arg(product.privilegedHelperIdentifier)}});
        writeBundle(app.bundlePath, info);
        if (!product.loginHelperIdentifier.isEmpty())
            writeBundle(app.bundlePath + QStringLiteral("/Contents/Library/LoginItems/") + product.loginHelperExecutable + QStringLiteral(".app"),
                        infoPlist(product.loginHelperIdentifier, product.loginHelperExecutable, product.loginHelperExecutable, true));
        if (product.frameworkHelpers) {
            // Two helpers: "TideClock Helper" under "<id>.helper" and "TideClock Helper
            // (Renderer)" under "<id>.helper.renderer".
            for (const QString &suffix : {QString(), QStringLiteral(" (Renderer)")}) {
                const QString helper = app.executable + QStringLiteral(" Helper") + suffix;
                writeBundle(app.bundlePath + QStringLiteral("/Contents/Frameworks/") + helper + QStringLiteral(".app"),
                            infoPlist(app.bundleIdentifier + QStringLiteral(".helper") + (suffix.isEmpty() ? QString() : QStringLiteral(".renderer")),
                                      helper, helper, true));
            }
        }
        if (!product.nestedExtensionIdentifier.isEmpty()) {
            // An extension, not an application: the search of applications does not list it.
            QVariantMap extension = infoPlist(product.nestedExtensionIdentifier, app.name + QStringLiteral(" Extension"),
                                              compact(app.name) + QStringLiteral("Extension"), true);
            extension.insert(QStringLiteral("CFBundlePackageType"), QStringLiteral("XPC!"));
            // Written as a property list alone and not through writeBundle(), so it is not entered
            // among the tree's application bundles.
            m_w.plist(app.bundlePath + QStringLiteral("/Contents/PlugIns/") + compact(app.name) + QStringLiteral("Extension.appex/Contents/Info.plist"),
                      extension);
        }
        if (product.frontEndBundle) {
            const QString frontEnd = app.name + QStringLiteral(" Desktop");
            writeBundle(app.bundlePath + QStringLiteral("/Contents/MacOS/") + frontEnd + QStringLiteral(".app"),
                        infoPlist(product.frontEndIdentifier, frontEnd, frontEnd, false));
        }
    }

    QString crashDate()
    {
        // The date is made up and not read from the clock, so the same seed gives the same file
        // names. Day 7, minute 3 and second 42 give "2026-05-07-100342"; days stop at 28 and the
        // hour is fixed at 10.
        return QStringLiteral("2026-05-%1-10%2%3").arg(1 + m_dice.below(28), 2, 10, QLatin1Char('0')).arg(m_dice.below(60), 2, 10, QLatin1Char('0'))
            .arg(m_dice.below(60), 2, 10, QLatin1Char('0'));
    }

    // Writes the files of one product, installed or deleted, by the same steps; the difference is
    // the bundle, which a deleted one lacks. Most kinds of file are drawn on their own, so the
    // separation meets products with many traces and with few.
    void writeProduct(Product &product)
    {
        TreeApp &app = product.app;
        const QString id = app.bundleIdentifier;
        const QString lib = m_w.lib();
        // The list belongs to the product being written, so the positions of the one before must
        // go first.
        m_byIdentifier.clear();
        if (app.installed)
            writeInstalledBundle(product);
        // Both branches give the same kind of path, "/Applications/Tide Clock.app", without the
        // test's root. Agents and aliases of a deleted product go on naming the place where it
        // was.
        const QString logicalBundle =
            app.installed ? m_w.logical(app.bundlePath) : QStringLiteral("/Applications/") + app.name + QStringLiteral(".app");

        // By identifier.
        QVariantMap prefs{{QStringLiteral("LastVersion"), QStringLiteral("2.1")}};
        if (product.preferencesNameIt)
            prefs.insert(QStringLiteral("CFBundleName"), app.name);
        const QString prefsPath = lib + QStringLiteral("/Preferences/") + id + QStringLiteral(".plist");
        // Not left to chance: each product written here has at least its preferences, so an
        // installed one has a file that its list must hold.
        m_w.plist(prefsPath, prefs);
        ownById(product, prefsPath, QStringLiteral("preferences by identifier"), true);
        if (m_dice.chance(20)) {
            const QString byHost = lib + QStringLiteral("/Preferences/ByHost/") + id + QStringLiteral(".0A1B2C3D-4E5F.plist");
            m_w.plist(byHost, QVariantMap{{QStringLiteral("Enabled"), true}});
            ownById(product, byHost, QStringLiteral("host preferences by identifier"));
        }
        if (m_dice.chance(80)) {
            m_w.folder(lib + QStringLiteral("/Caches/") + id, QStringLiteral("Cache.db"));
            ownById(product, lib + QStringLiteral("/Caches/") + id, QStringLiteral("caches by identifier"));
        }
        if (m_dice.chance(70)) {
            const QString state = lib + QStringLiteral("/Saved Application State/") + id + QStringLiteral(".savedState");
            QVariantList windows{QVariantMap{{QStringLiteral("NSWindowID"), 1}}};
            // The entry with the name goes before the window's own, so a reader finds it as the
            // first element of the list.
            if (product.savedStateNamesIt)
                windows.prepend(QVariantMap{{QStringLiteral("CFBundleName"), app.name}, {QStringLiteral("CFBundleIdentifier"), id}});
            m_w.plist(state + QStringLiteral("/windows.plist"), windows);
            ownById(product, state, QStringLiteral("saved state by identifier"));
            // A saved state is written for applications with windows, so for a deleted product it
            // turns the files written by identifier into remains that must be found.
            product.evidence = true;
        }
        if (m_dice.chance(40)) {
            m_w.folder(lib + QStringLiteral("/HTTPStorages/") + id, QStringLiteral("httpstorages.sqlite"));
            ownById(product, lib + QStringLiteral("/HTTPStorages/") + id, QStringLiteral("HTTP storage by identifier"));
            m_w.write(lib + QStringLiteral("/Cookies/") + id + QStringLiteral(".binarycookies"), "cook");
            ownById(product, lib + QStringLiteral("/Cookies/") + id + QStringLiteral(".binarycookies"), QStringLiteral("cookies by identifier"));
        }
        if (m_dice.chance(30)) {
            m_w.folder(lib + QStringLiteral("/WebKit/") + id + QStringLiteral("/WebsiteData"));
            ownById(product, lib + QStringLiteral("/WebKit/") + id, QStringLiteral("WebKit data by identifier"));
        }
        if (product.sandboxed) {
            const QString container = lib + QStringLiteral("/Containers/") + id;
            // The metadata names the container's identifier in its content as well as in the
            // folder's name.
            m_w.plist(container + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                      QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), id}, {QStringLiteral("MCMMetadataContentClass"), 2}});
            m_w.folder(container + QStringLiteral("/Data/Library/Caches"));
            ownById(product, container, QStringLiteral("container"));
            m_w.folder(lib + QStringLiteral("/Application Scripts/") + id);
            ownById(product, lib + QStringLiteral("/Application Scripts/") + id, QStringLiteral("application scripts"));
            product.evidence = true;
        }
        if (m_dice.chance(20)) {
            const QString agent = lib + QStringLiteral("/LaunchAgents/") + id + QStringLiteral(".agent.plist");
            // The label repeats the file's name without its ending, and the program is inside the
            // bundle. For a deleted product that program does not exist.
            m_w.plist(agent, QVariantMap{{QStringLiteral("Label"), id + QStringLiteral(".agent")},
                                         {QStringLiteral("ProgramArguments"),
                                          QStringList{logicalBundle + QStringLiteral("/Contents/MacOS/") + app.executable, QStringLiteral("--agent")}}});
            ownById(product, agent, QStringLiteral("launch agent by identifier"));
        }
        if (m_dice.chance(12)) {
            const QString daemon = m_w.sys(QStringLiteral("/Library/LaunchDaemons/")) + id + QStringLiteral(".daemon.plist");
            const QString tool = m_w.sys(QStringLiteral("/Library/PrivilegedHelperTools/")) + id + QStringLiteral(".daemon");
            // The tool is named by its path on the system, not by its place below the test's root,
            // as a real job would name it.
            m_w.plist(daemon, QVariantMap{{QStringLiteral("Label"), id + QStringLiteral(".daemon")},
                                          {QStringLiteral("Program"), m_w.logical(tool)}});
            m_w.write(tool, "#!/bin/sh\n");
            ownById(product, daemon, QStringLiteral("launch daemon by identifier"));
            ownById(product, tool, QStringLiteral("privileged tool by identifier"));
        }
        if (m_dice.chance(12)) {
            const QString system = m_w.sys(QStringLiteral("/Library/Preferences/")) + id + QStringLiteral(".plist");
            m_w.plist(system, QVariantMap{{QStringLiteral("Installed"), true}});
            ownById(product, system, QStringLiteral("system preferences by identifier"));
        }
        if (m_dice.chance(12)) {
            // The packaging word after the identifier or before its last part ("com.acme.pkg.Notes").
            const QString package = m_dice.chance(50) ? id + QStringLiteral(".pkg")
                                                      : id.section(QLatin1Char('.'), 0, -2) + QStringLiteral(".pkg.") + id.section(QLatin1Char('.'), -1);
            const QString receipt = m_w.sys(QStringLiteral("/private/var/db/receipts/")) + package;
            m_w.plist(receipt + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("PackageIdentifier"), package}});
            m_w.write(receipt + QStringLiteral(".bom"), "bom");
            ownById(product, receipt + QStringLiteral(".plist"), QStringLiteral("receipt"));
            ownById(product, receipt + QStringLiteral(".bom"), QStringLiteral("receipt"));
            // Kept apart from evidence: a receipt alone does not make the files remains that must
            // be found, but it keeps writeNumberedSiblings() from treating them as another
            // version's.
            product.packaged = true;
        }
        if (m_dice.chance(20)) {
            const QString recent = lib + QStringLiteral("/Application Support/com.apple.sharedfilelist/"
                                                        "com.apple.LSSharedFileList.ApplicationRecentDocuments/")
                                   + id.toLower() + QStringLiteral(".sfl3");
            m_w.write(recent, "bplist00");
            ownById(product, recent, QStringLiteral("recent documents by identifier"));
            product.evidence = true;
        }
        if (m_dice.chance(12)) {
            const QString help = lib + QStringLiteral("/Caches/com.apple.helpd/Generated/") + id + QStringLiteral(".help*2.1");
            m_w.folder(help);
            ownById(product, help, QStringLiteral("help cache by identifier"));
        }
        if (m_dice.chance(15)) {
            m_w.folder(lib + QStringLiteral("/Application Support/") + id);
            ownById(product, lib + QStringLiteral("/Application Support/") + id, QStringLiteral("support folder by identifier"));
        }
        if (m_dice.chance(12)) {
            const QString shipIt = lib + QStringLiteral("/Caches/") + id + QStringLiteral(".ShipIt");
            m_w.write(shipIt + QStringLiteral("/ShipIt_stdout.log"), "Beginning installation\n");
            ownById(product, shipIt, QStringLiteral("updater cache by identifier"));
        }

        // By name.
        if (product.vendorNamed || m_dice.chance(75)) {
            m_w.folder(lib + QStringLiteral("/Application Support/") + app.name, QStringLiteral("settings.json"));
            // Named after its vendor, the folder is the product's as surely as its identifier.
            own(product, lib + QStringLiteral("/Application Support/") + app.name,
                product.vendorNamed ? QStringLiteral("support folder by the vendor's and the product's name") : QStringLiteral("support folder by name"),
                product.vendorNamed);
            // The folder joins the files that must be remains only when the vendor has nothing
            // installed. Beside an installed product of the same vendor, a folder with the
            // vendor's name may be in use.
            if (product.vendorNamed && !vendorHasInstalled(app.vendor))
                m_byIdentifier.push_back(m_tree.files.size() - 1);
        }
        if (m_dice.chance(40)) {
            m_w.folder(lib + QStringLiteral("/Logs/") + app.name, app.executable + QStringLiteral(".log"));
            own(product, lib + QStringLiteral("/Logs/") + app.name, QStringLiteral("logs by name"));
        }
        if (m_dice.chance(15)) {
            const QString system = m_w.sys(QStringLiteral("/Library/Application Support/")) + app.name;
            m_w.folder(system, QStringLiteral("license.dat"));
            own(product, system, QStringLiteral("system support folder by name"));
        }
        if (m_dice.chance(10)) {
            // The executable in lower case without spaces, as in "~/.tideclock".
            const QString dot = m_w.home() + QStringLiteral("/.") + compact(app.executable).toLower();
            m_w.folder(dot, QStringLiteral("config.json"));
            own(product, dot, QStringLiteral("home folder by name"));
        }
        if (m_dice.chance(20)) {
            const QString alias = m_w.home() + QStringLiteral("/Desktop/") + app.name;
            // The link points to the path on the system, not below the test's root, so it leads to
            // nothing even for an installed product unless that path exists on the host.
            m_w.link(logicalBundle, alias);
            own(product, alias, QStringLiteral("Desktop alias"));
        }

        // By process name.
        if (m_dice.chance(35)) {
            // Nothing but the process name ties a report to its product. It is the executable's
            // name up to the underscore, which may hold spaces.
            const QString report = lib + QStringLiteral("/Logs/DiagnosticReports/") + app.executable + QLatin1Char('_') + crashDate()
                                   + (m_dice.chance(50) ? QStringLiteral("_Host-Mac.ips") : QStringLiteral("_Host-Mac.crash"));
            m_w.write(report, "{\"app_name\":\"" + app.executable.toUtf8() + "\"}\n");
            own(product, report, QStringLiteral("crash report by process name"), true);
        }
        if (m_dice.chance(12)) {
            const QString report = m_w.sys(QStringLiteral("/Library/Logs/DiagnosticReports/")) + app.executable + QLatin1Char('_') + crashDate()
                                   + QStringLiteral("_Host-Mac.ips");
            m_w.write(report, "{}\n");
            own(product, report, QStringLiteral("system crash report by process name"));
        }
        if (m_dice.chance(20)) {
            const QString record = lib + QStringLiteral("/Application Support/CrashReporter/") + app.executable + QStringLiteral("_0A1B2C3D-44.plist");
            m_w.plist(record, QVariantMap{{QStringLiteral("LastCrash"), 1}});
            own(product, record, QStringLiteral("crash record by process name"));
        }
        if (product.frameworkHelpers && m_dice.chance(70)) {
            // The process is the helper's, so the name before the underscore is longer than the
            // executable: "TideClock Helper (Renderer)".
            const QString report = lib + QStringLiteral("/Logs/DiagnosticReports/") + app.executable + QStringLiteral(" Helper (Renderer)_") + crashDate()
                                   + QStringLiteral("_Host-Mac.ips");
            m_w.write(report, "{}\n");
            own(product, report, QStringLiteral("crash report of a helper process"), true);
        }
        if (m_dice.chance(10)) {
            const QString data = lib + QStringLiteral("/Caches/com.plausiblelabs.crashreporter.data/") + id;
            m_w.folder(data);
            own(product, data, QStringLiteral("crash reporter library's data by identifier"));
        }

        // Real products' shapes: a version in a name or an identifier, an identifier that is no
        // reverse domain or glues a role on, a team-prefixed group, the framework's identifier or
        // another domain holding the product's word.
        if (!product.version.isEmpty()) {
            if (product.yearRelease) {
                for (const char *place : {"/Caches/", "/Logs/"}) {
                    // Name and release without a space, as in "TideClock2025.2".
                    const QString folder = lib + QLatin1String(place) + compact(app.executable) + product.version;
                    m_w.folder(folder);
                    own(product, folder, QStringLiteral("folder of a year-release by name"), true);
                }
            } else {
                const QString support = lib + QStringLiteral("/Application Support/") + app.name + QLatin1Char(' ') + product.version;
                m_w.folder(support, QStringLiteral("settings.json"));
                own(product, support, QStringLiteral("support folder of a major version by name"), true);
                // The number follows the identifier without a dot, as in
                // "com.kesmar.TideClock7.extras.plist", so comparing whole components does not
                // find the product.
                const QString extras = lib + QStringLiteral("/Preferences/") + id + product.version + QStringLiteral(".extras.plist");
                m_w.plist(extras, QVariantMap{{QStringLiteral("Extras"), true}});
                own(product, extras, QStringLiteral("preferences of an identifier with its major version glued on"), true);
            }
        }
        if (product.plainDomainPreferences) {
            // The second part of the domain: "com.kesmar" gives "kesmar", and the file is
            // "kesmar.tideclock.0a1b2c3d.plist".
            const QString vendorWord = app.vendor.section(QLatin1Char('.'), 1, 1);
            const QString prefs = lib + QStringLiteral("/Preferences/") + vendorWord + QLatin1Char('.') + compact(app.name).toLower()
                                  + QStringLiteral(".0a1b2c3d.plist");
            m_w.plist(prefs, QVariantMap{{QStringLiteral("Window"), 1}});
            own(product, prefs, QStringLiteral("preferences of an identifier without its top domain"), true);
        }
        if (!product.gluedRoleIdentifier.isEmpty()) {
            const QString gid = product.gluedRoleIdentifier;
            const QString agent = lib + QStringLiteral("/LaunchAgents/") + gid + QStringLiteral(".plist");
            // The program is outside the bundle, in a folder of the product's name, so unlike the
            // other agents this one cannot be traced through a path into the application. Its last
            // part is the identifier's last component with the role.
            m_w.plist(agent, QVariantMap{{QStringLiteral("Label"), gid},
                                         {QStringLiteral("Program"), QStringLiteral("/Library/Application Support/") + compact(app.name)
                                                                         + QStringLiteral("/") + gid.section(QLatin1Char('.'), -1)}});
            own(product, agent, QStringLiteral("launch agent of the identifier with a role glued on"), true);
            m_w.plist(lib + QStringLiteral("/Preferences/") + gid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Run"), true}});
            own(product, lib + QStringLiteral("/Preferences/") + gid + QStringLiteral(".plist"),
                QStringLiteral("preferences of the identifier with a role glued on"), true);
        }
        if (product.teamPrefixedGroup) {
            // The team comes before the identifier, as in "KESM004213.com.kesmar.TideClock", so
            // the identifier is found only after the prefix is taken off.
            const QString group = lib + QStringLiteral("/Group Containers/") + product.team + QLatin1Char('.') + id;
            m_w.folder(group + QStringLiteral("/Library/Preferences"));
            ownById(product, group, QStringLiteral("group container under the team prefix"), true);
            const QString scripts = lib + QStringLiteral("/Application Scripts/") + product.team + QLatin1Char('.') + id;
            m_w.folder(scripts);
            ownById(product, scripts, QStringLiteral("application scripts under the team prefix"), true);
        }
        // Both kinds are recorded as the product's, which forbids them in the remains while it is
        // installed. Only the front end's must also be found in its list.
        for (const QString &other : {product.unbundledFrontEndIdentifier, product.wordIdentifier}) {
            if (other.isEmpty())
                continue;
            // The framework's identifier with the product's word is its front end's; another
            // domain holding the word is no one's surely, but never a deleted product's.
            const bool framework = other == product.unbundledFrontEndIdentifier;
            const QString state = lib + QStringLiteral("/Saved Application State/") + other + QStringLiteral(".savedState");
            m_w.plist(state + QStringLiteral("/windows.plist"), QVariantList{QVariantMap{{QStringLiteral("NSWindowID"), 5}}});
            own(product, state, framework ? QStringLiteral("unbundled front end's saved state") : QStringLiteral("saved state of another domain holding its word"),
                framework);
            m_w.plist(lib + QStringLiteral("/Preferences/") + other + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Zoom"), 2}});
            own(product, lib + QStringLiteral("/Preferences/") + other + QStringLiteral(".plist"),
                framework ? QStringLiteral("unbundled front end's preferences") : QStringLiteral("preferences of another domain holding its word"),
                framework);
        }
        if (!product.nestedExtensionIdentifier.isEmpty()) {
            // The extension is in no list of helpers, so the container is tied to the product by
            // the identifier in the bundle's PlugIns folder. For an edition the identifier is the
            // plain product's with ".extension." and the edition's word.
            const QString container = lib + QStringLiteral("/Containers/") + product.nestedExtensionIdentifier;
            m_w.plist(container + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                      QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), product.nestedExtensionIdentifier}});
            m_w.folder(container + QStringLiteral("/Data/Library/Caches"));
            own(product, container, QStringLiteral("container of the extension nested in its bundle"), true);
        }
        // The tile itself is written later by writeSystem(), for all products at once. The mark
        // has to be set here, because markRemains() reads it as soon as this method returns.
        if (product.inDock)
            product.evidence = true;
        writeNameShapes(product);

        // What the helpers write.
        if (!product.loginHelperIdentifier.isEmpty()) {
            const QString hid = product.loginHelperIdentifier;
            m_w.plist(lib + QStringLiteral("/Preferences/") + hid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Launch"), true}});
            own(product, lib + QStringLiteral("/Preferences/") + hid + QStringLiteral(".plist"), QStringLiteral("login helper's preferences"), true);
            // A helper is sandboxed along with its application, so its container is written under
            // the same condition.
            if (product.sandboxed) {
                m_w.plist(lib + QStringLiteral("/Containers/") + hid + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                          QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), hid}});
                own(product, lib + QStringLiteral("/Containers/") + hid, QStringLiteral("login helper's container"));
            }
            if (m_dice.chance(40)) {
                const QString report = lib + QStringLiteral("/Logs/DiagnosticReports/") + product.loginHelperExecutable + QLatin1Char('_') + crashDate()
                                       + QStringLiteral("_Host-Mac.ips");
                m_w.write(report, "{}\n");
                own(product, report, QStringLiteral("crash report of the login helper"), true);
            }
        }
        if (!product.frontEndIdentifier.isEmpty()) {
            const QString fid = product.frontEndIdentifier;
            m_w.plist(lib + QStringLiteral("/Preferences/") + fid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Zoom"), 1}});
            own(product, lib + QStringLiteral("/Preferences/") + fid + QStringLiteral(".plist"), QStringLiteral("front end's preferences"), true);
            const QString state = lib + QStringLiteral("/Saved Application State/") + fid + QStringLiteral(".savedState");
            // The saved state stands under the framework's identifier, in which just the last part
            // points to the product.
            m_w.plist(state + QStringLiteral("/windows.plist"), QVariantList{QVariantMap{{QStringLiteral("NSWindowID"), 7}}});
            own(product, state, QStringLiteral("front end's saved state"), true);
        }
        if (!product.privilegedHelperIdentifier.isEmpty()) {
            const QString hid = product.privilegedHelperIdentifier;
            const QString daemon = m_w.sys(QStringLiteral("/Library/LaunchDaemons/")) + hid + QStringLiteral(".plist");
            const QString tool = m_w.sys(QStringLiteral("/Library/PrivilegedHelperTools/")) + hid;
            // The job and the tool share the helper's identifier, and the property list of the
            // bundle names it. With the bundle gone, no other file written here says whose they
            // are.
            m_w.plist(daemon, QVariantMap{{QStringLiteral("Label"), hid}, {QStringLiteral("Program"), m_w.logical(tool)}});
            m_w.write(tool, "#!/bin/sh\n");
            own(product, daemon, QStringLiteral("privileged helper's launch daemon"), true);
            own(product, tool, QStringLiteral("privileged helper tool"), true);
        }
        if (!product.agentIdentifier.isEmpty()) {
            const QString aid = product.agentIdentifier;
            // The label holds a made-up word, so the path into the bundle is what names the owner,
            // together with the associated identifier where there is one.
            QVariantMap job{{QStringLiteral("Label"), aid},
                            {QStringLiteral("ProgramArguments"),
                             QStringList{logicalBundle + QStringLiteral("/Contents/MacOS/") + app.executable, QStringLiteral("--sync")}}};
            if (product.agentNamesBundle)
                job.insert(QStringLiteral("AssociatedBundleIdentifiers"), QStringList{id});
            m_w.plist(lib + QStringLiteral("/LaunchAgents/") + aid + QStringLiteral(".plist"), job);
            own(product, lib + QStringLiteral("/LaunchAgents/") + aid + QStringLiteral(".plist"), QStringLiteral("agent whose program is inside the bundle"), true);
            m_w.plist(lib + QStringLiteral("/Preferences/") + aid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Interval"), 60}});
            own(product, lib + QStringLiteral("/Preferences/") + aid + QStringLiteral(".plist"), QStringLiteral("agent's preferences"), true);
        }
        if (!product.unnamedHelperIdentifier.isEmpty()) {
            const QString uid = product.unnamedHelperIdentifier;
            m_w.plist(lib + QStringLiteral("/Preferences/") + uid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Seen"), true}});
            // Recorded without the demand to be found: no bundle, job or property list connects
            // this identifier with the product, only the vendor's domain.
            own(product, lib + QStringLiteral("/Preferences/") + uid + QStringLiteral(".plist"), QStringLiteral("unnamed helper's preferences"));
            // A saved state is an application's: a helper that leaves one is a bundle the
            // application holds, and named by it (the login helper above).
        }
    }

    /// Names that spell the product another way than its identifier and name do: its component
    /// with a short word glued on, a dot folder in the home of its component as spelled or with a
    /// server's word, preferences of an edition nothing else shows, and a maker of a country's domain
    /// named as the product's division.
    void writeNameShapes(const Product &product)
    {
        const TreeApp &app = product.app;
        const QString lib = m_w.lib();
        // The part after the last dot, "TideClock" of "com.kesmar.TideClock".
        const QString component = app.bundleIdentifier.section(QLatin1Char('.'), -1);
        // Short components are left out, since with fewer than four characters the names built
        // from them could mean almost anything. Editions and products named after their vendor
        // share their word with others.
        const bool plain = product.edition.isEmpty() && !product.vendorNamed && compact(component).size() >= 4;
        // A name that another identifier's component gives too (a front end's under the
        // framework's identifier) names no one for sure.
        const bool onlyItsOwn = std::none_of(app.helperIdentifiers.begin(), app.helperIdentifiers.end(), [&](const QString &helper) {
            return helper.section(QLatin1Char('.'), -1).compare(component, Qt::CaseInsensitive) == 0;
        }) && product.frontEndIdentifier.section(QLatin1Char('.'), -1).compare(component, Qt::CaseInsensitive) != 0;
        if (plain && m_shapes.chance(15)) {
            const char *const glued[] = {"App", "Desktop", "-client"};
            // Gives "TideClockApp", "TideClockDesktop" or "TideClock-client".
            const QString folder = lib + QStringLiteral("/Application Support/") + component + QLatin1String(m_shapes.pick(glued));
            m_w.folder(folder, QStringLiteral("settings.json"));
            own(product, folder, QStringLiteral("support folder of its identifier's component with a short word glued on"), onlyItsOwn);
        }
        if (plain && m_shapes.chance(12)) {
            // Gives "~/.TideClock" or "~/.tideclock-server".
            const QString name = m_w.home() + QStringLiteral("/.") + (m_shapes.chance(50) ? component : component.toLower() + QStringLiteral("-server"));
            m_w.folder(name, QStringLiteral("config.json"));
            own(product, name, QStringLiteral("folder in the home by its identifier's component"), onlyItsOwn);
        }
        // An edition known only by its preferences is that edition's, never the plain product's.
        const bool hasEditions = std::any_of(m_products.begin(), m_products.end(), [&](const Product &other) {
            return !other.edition.isEmpty() && other.app.bundleIdentifier.startsWith(app.bundleIdentifier, Qt::CaseInsensitive);
        });
        if (product.edition.isEmpty() && !hasEditions && m_shapes.chance(10)) {
            const char *const words[] = {"Beta", "Nightly", "Canary", "Dev", "Preview", "Insiders"};
            const QString word = QLatin1String(m_shapes.pick(words));
            const QString edition = app.bundleIdentifier + (m_shapes.chance(50) ? QLatin1Char('.') + word.toLower() : word);
            const QString prefs = lib + QStringLiteral("/Preferences/") + edition + QStringLiteral(".plist");
            m_w.plist(prefs, QVariantMap{{QStringLiteral("Channel"), word}});
            // The user recorded is the edition's identifier, which no product of the tree has.
            // isInstalled() answers no for it, so the file may appear in remains but is a fault in
            // the plain product's list.
            file(prefs, {edition}, QStringLiteral("preferences of an edition nothing else shows"));
        }
        // What a maker of a country's domain named as its division writes may be the product's
        // under another identifier: never remains while it is installed.
        if (!product.division.isEmpty() && m_shapes.chance(60)) {
            // For the division "lumver" this is "jp.co.lumver." and a made-up word. Nothing of the
            // product's own domain is in it, so the files are recorded as the product's but are
            // not required in its list.
            const QString other = QStringLiteral("jp.co.") + product.division + QLatin1Char('.') + capitalised(madeUpWord(m_shapes));
            m_w.folder(lib + QStringLiteral("/Caches/") + other, QStringLiteral("Cache.db"));
            own(product, lib + QStringLiteral("/Caches/") + other, QStringLiteral("caches of a country's maker named as its division"));
            const QString state = lib + QStringLiteral("/Saved Application State/") + other + QStringLiteral(".savedState");
            m_w.plist(state + QStringLiteral("/windows.plist"), QVariantList{QVariantMap{{QStringLiteral("NSWindowID"), 3}}});
            own(product, state, QStringLiteral("saved state of a country's maker named as its division"));
        }
    }

    /// One saved state of another identifier of a vendor with installed products, and nothing
    /// else of it: perhaps one of theirs under another identifier, never remains.
    void writeLoneRecord(const Vendor &vendor)
    {
        QStringList installed;
        for (const std::size_t index : vendor.products) {
            if (m_products[index].app.installed)
                installed.append(m_products[index].app.bundleIdentifier);
        }
        // The dice are thrown only for a vendor with an installed product. All installed ones are
        // recorded as users, so the record in the remains is a fault and in one product's own list
        // it counts as shared.
        if (installed.isEmpty() || !m_shapes.chance(20))
            return;
        // Its word may be another maker's name: that maker's folders stay its own. No other
        // identifier of the vendor the tree writes (a helper's, an agent's) begins with its word
        // or its word with theirs: it is the one record of it.
        const QString prefix = vendor.domain.toLower() + QLatin1Char('.');
        // Tells whether the candidate is too close to a component the vendor already uses. It
        // looks at the names of recorded files and at the identifiers of all products and their
        // helpers.
        const auto written = [&](const QString &candidate) {
            const QString word = candidate.toLower();
            const auto under = [&](const QString &text) {
                const QString lower = text.toLower();
                const qsizetype at = lower.indexOf(prefix);
                if (at < 0)
                    return false;
                // Cuts out the part after the domain up to the first character that is no letter
                // or digit: "com.kesmar.dorfen-agent.plist" gives "dorfen". The candidates
                // "dorfenul" and "dorf" would both be refused beside it; parts of one or two
                // characters are ignored.
                QString component = lower.mid(at + prefix.size());
                component.truncate(component.indexOf(QRegularExpression(QStringLiteral("[^a-z0-9]"))) >= 0
                                       ? component.indexOf(QRegularExpression(QStringLiteral("[^a-z0-9]")))
                                       : component.size());
                return component.size() >= 3 && (component.startsWith(word) || word.startsWith(component));
            };
            return std::any_of(m_tree.files.cbegin(), m_tree.files.cend(), [&](const TreeFile &file) { return under(QFileInfo(file.path).fileName()); })
                   || std::any_of(m_products.cbegin(), m_products.cend(), [&](const Product &product) {
                          return under(product.app.bundleIdentifier)
                                 || std::any_of(product.app.helperIdentifiers.cbegin(), product.app.helperIdentifiers.cend(), under);
                      });
        };
        QString word = madeUpWord(m_shapes);
        // The limit keeps the search for a word from running on for ever.
        for (int tries = 0; written(word) && tries < 16; ++tries)
            word = madeUpWord(m_shapes);
        // Remembered so that freshWord() does not give the same word to a planted maker.
        m_loneRecordWords.append(word);
        const QString state = m_w.lib() + QStringLiteral("/Saved Application State/") + vendor.domain + QLatin1Char('.')
                              + capitalised(word) + QStringLiteral(".savedState");
        m_w.plist(state + QStringLiteral("/windows.plist"), QVariantList{QVariantMap{{QStringLiteral("NSWindowID"), 4}}});
        file(state, installed, QStringLiteral("one saved state of another identifier of the vendor"));
    }

    bool vendorHasInstalled(const QString &vendor) const
    {
        // Looks at the plan, not at the files, so the answer is the same whichever products have
        // been written already.
        return std::any_of(m_products.begin(), m_products.end(), [&](const Product &product) { return product.app.vendor == vendor && product.app.installed; });
    }

    /// The files a deleted product wrote under its identifier are remains that must be found
    /// when what it wrote shows it was an application.
    /// Now and then a vendor sells a product under its plain name and another under the name with
    /// a number after it ("Tide Clock" and "Tide Clock 12", "com.kesmar.TideClock12"), each
    /// installed or deleted on its own, each with a folder of its name in the vendor's folder.
    /// Written last, from dice of their own, so that every tree holds what it held before.
    void writeNumberedSiblings()
    {
        const QString lib = m_w.lib();
        for (Vendor &vendor : m_vendors) {
            if (!m_shapes.chance(12))
                continue;
            const std::size_t baseIndex = vendor.products.front();
            // The plain product must be plain in every way. With a version of its own, "Tide Clock
            // 7" would be both its folder's name and a possible sibling's name.
            if (m_products[baseIndex].vendorNamed || !m_products[baseIndex].version.isEmpty() || !m_products[baseIndex].edition.isEmpty()
                || isEditionName(m_products[baseIndex].app.name))
                continue;
            // Two digits, 10 to 29, while major versions have one, so the number cannot be taken
            // for a version this tree gives a product.
            const QString number = QString::number(10 + m_shapes.below(20));
            const QString name = m_products[baseIndex].app.name + QLatin1Char(' ') + number;
            if (m_names.contains(compact(name).toLower()))
                continue;
            m_names.insert(compact(name).toLower());
            m_namesInOrder.append(name);
            Product sibling;
            TreeApp &app = sibling.app;
            app.name = name;
            app.executable = m_shapes.chance(60) ? compact(name) : name;
            app.bundleIdentifier = m_products[baseIndex].app.bundleIdentifier + number;
            app.vendor = vendor.domain;
            app.installed = m_shapes.chance(60);
            sibling.team = vendor.team;
            sibling.sandboxed = m_shapes.chance(35);
            sibling.inVendorFolder = !vendor.vendorNamed;
            // Its own files from dice of its own too, the folder in the vendor's folder by hand:
            // the vendor's items are written already.
            Dice own(m_shapes.below(1 << 30));
            std::swap(m_dice, own);
            // Marks where the sibling's records begin, so that its files and those written before
            // can be told apart below.
            const std::size_t first = m_tree.files.size();
            writeProduct(sibling);
            markRemains(sibling);
            // Puts the tree's own dice back before the local ones go out of scope.
            std::swap(m_dice, own);
            const QString folder = lib + QStringLiteral("/Application Support/") + vendor.folderName + QLatin1Char('/') + name;
            m_w.folder(folder, QStringLiteral("state.json"));
            // The method is called through this because the local dice have the same name and hide
            // it.
            this->own(sibling, folder, QStringLiteral("folder of a numbered product inside the vendor's folder"));
            // Where nothing shows that the deleted one of the two ran as an application, its files
            // are as much the installed one's files of a version: either's.
            const Product &base = m_products[baseIndex];
            // Adds the other product as a second user to each file in the range that has just the
            // one given, and marks the two as versions of one. Files that must be remains are
            // passed over, since for them the owner is certain.
            const auto eitherOf = [&](std::size_t from, std::size_t to, const QString &only, const QString &other) {
                for (std::size_t i = from; i < to; ++i) {
                    TreeFile &file = m_tree.files[i];
                    if (!file.mustBeRemains && file.users == QStringList{only}) {
                        file.users.append(other);
                        file.versionsOfOne = true;
                    }
                }
            };
            // Either one is installed and the other deleted without a trace of having run, or
            // nothing changes. With "Tide Clock" installed and "Tide Clock 12" deleted and silent,
            // the files of "Tide Clock 12" get both users and are then a fault in the remains. The
            // second branch is the mirror case over the records before the sibling's.
            if (!app.installed && !sibling.evidence && !sibling.packaged && base.app.installed)
                eitherOf(first, m_tree.files.size(), app.bundleIdentifier, base.app.bundleIdentifier);
            else if (app.installed && !base.app.installed && !base.evidence && !base.packaged)
                eitherOf(0, first, base.app.bundleIdentifier, app.bundleIdentifier);
            if (!m_products[baseIndex].inVendorFolder && m_shapes.chance(60)) {
                const QString plain = lib + QStringLiteral("/Application Support/") + vendor.folderName + QLatin1Char('/') + m_products[baseIndex].app.name;
                m_w.folder(plain, QStringLiteral("state.json"));
                this->own(m_products[baseIndex], plain, QStringLiteral("folder of the plain product beside a numbered one in the vendor's folder"));
            }
            // Added last, after the final use of the reference to the plain product, because
            // growing the list can move its elements.
            vendor.products.push_back(m_products.size());
            m_products.push_back(sibling);
        }
    }

    void markRemains(const Product &product)
    {
        // A deleted product that left only preferences and caches is not required in the remains:
        // nothing in the tree shows that it was an application and not a tool or a component.
        if (product.app.installed || !product.evidence)
            return;
        for (const std::size_t index : m_byIdentifier)
            m_tree.files[index].mustBeRemains = true;
    }

    QStringList productsOf(const Vendor &vendor) const
    {
        QStringList ids;
        for (const std::size_t index : vendor.products)
            ids.append(m_products[index].app.bundleIdentifier);
        return ids;
    }

    void writeVendorItems(const Vendor &vendor)
    {
        const QString lib = m_w.lib();
        // Taken after every product is planned, editions included, so the shared items name the
        // vendor's complete list of products, installed and deleted.
        const QStringList all = productsOf(vendor);
        // The vendor's folder: products' folders inside it, the updater's too.
        // A vendor named like its product has no folder of its own: the product's is it.
        const QString vendorFolder = lib + QStringLiteral("/Application Support/") + vendor.folderName;
        bool folderWritten = false;
        // Tells the checks that a list under one of these identifiers belongs to all the vendor's
        // products together. The keys are in lower case, and the lookup must be made in lower case
        // too.
        for (const QString &shared : {vendor.domain, vendor.updaterIdentifier, vendor.crashReporterIdentifier}) {
            if (!shared.isEmpty())
                m_tree.sharedIdentifiers.insert(shared.toLower(), all);
        }
        for (const std::size_t index : vendor.products) {
            const Product &product = m_products[index];
            if (!product.inVendorFolder)
                continue;
            // The inner folder is its product's alone, while the vendor's folder around it is
            // recorded for all. filesOfListed() therefore looks for the innermost record.
            m_w.folder(vendorFolder + QLatin1Char('/') + product.app.name, QStringLiteral("state.json"));
            own(product, vendorFolder + QLatin1Char('/') + product.app.name, QStringLiteral("folder inside the vendor's folder"));
            folderWritten = true;
        }
        if (!vendor.updaterIdentifier.isEmpty()) {
            const QString uid = vendor.updaterIdentifier;
            const QString updater = vendorFolder + QStringLiteral("/Updater");
            // Where the folder would be the product's own, no updater folder is put into it, so
            // the product stays its only user. The caches, preferences and agents of the updater
            // are written all the same.
            if (!vendor.vendorNamed) {
                m_w.folder(updater, QStringLiteral("state.db"));
                file(updater, all, QStringLiteral("vendor updater's folder"));
                folderWritten = true;
            }
            m_w.folder(lib + QStringLiteral("/Caches/") + uid, QStringLiteral("Cache.db"));
            file(lib + QStringLiteral("/Caches/") + uid, all, QStringLiteral("vendor updater's caches"));
            m_w.plist(lib + QStringLiteral("/Preferences/") + uid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("LastCheck"), 1}});
            file(lib + QStringLiteral("/Preferences/") + uid + QStringLiteral(".plist"), all, QStringLiteral("vendor updater's preferences"));
            // The program inside the vendor's folder is named but not written. The agents lead to
            // the folder by this path and by their label.
            const QString program = m_w.logical(updater) + QStringLiteral("/") + vendor.displayName + QStringLiteral(" Updater.app/Contents/MacOS/")
                                    + vendor.displayName + QStringLiteral(" Updater");
            for (const QString &job : {QStringLiteral(".agent"), QStringLiteral(".xpcservice")}) {
                // The label and the file name are in lower case, whereas the caches and
                // preferences keep the identifier's spelling.
                const QString agent = lib + QStringLiteral("/LaunchAgents/") + uid.toLower() + job + QStringLiteral(".plist");
                m_w.plist(agent, QVariantMap{{QStringLiteral("Label"), uid.toLower() + job},
                                             {QStringLiteral("ProgramArguments"), QStringList{program, QStringLiteral("--wake")}}});
                file(agent, all, QStringLiteral("vendor updater's launch agent"));
            }
        }
        // Recorded once, after the parts, and only if something was put into it; otherwise the
        // record would stand for a folder that does not exist.
        if (folderWritten)
            file(vendorFolder, all, QStringLiteral("vendor's folder"));
        if (!vendor.crashReporterIdentifier.isEmpty()) {
            const QString cid = vendor.crashReporterIdentifier;
            m_w.folder(lib + QStringLiteral("/Caches/") + cid);
            file(lib + QStringLiteral("/Caches/") + cid, all, QStringLiteral("vendor crash reporter's caches"));
            m_w.plist(lib + QStringLiteral("/Preferences/") + cid + QStringLiteral(".plist"), QVariantMap{{QStringLiteral("Submit"), false}});
            file(lib + QStringLiteral("/Preferences/") + cid + QStringLiteral(".plist"), all, QStringLiteral("vendor crash reporter's preferences"));
        }
        if (vendor.vendorPreferences) {
            const QString prefs = lib + QStringLiteral("/Preferences/") + vendor.domain + QStringLiteral(".plist");
            m_w.plist(prefs, QVariantMap{{QStringLiteral("Shared"), true}});
            file(prefs, all, QStringLiteral("vendor's preferences"));
        }
        // The team's group container, used by the sandboxed products.
        QStringList sandboxed;
        // The container of the group is used by sandboxed products alone, so the others are not
        // among its users, and a vendor without any gets no container. Its name is like
        // "KESM004213.com.kesmar".
        for (const std::size_t index : vendor.products) {
            if (m_products[index].sandboxed)
                sandboxed.append(m_products[index].app.bundleIdentifier);
        }
        if (!sandboxed.isEmpty()) {
            const QString group = lib + QStringLiteral("/Group Containers/") + vendor.team + QLatin1Char('.') + vendor.domain;
            m_w.folder(group + QStringLiteral("/Library/Preferences"));
            file(group, sandboxed, QStringLiteral("the team's group container"));
        }
    }

    /// An updater's log in Application Support itself, naming its application on its first line.
    void writeUpdaterLog()
    {
        if (m_products.empty() || !m_dice.chance(30))
            return;
        // Any product can be named, installed or deleted. The file's own name tells nothing, so
        // the first line of its content is the one link to the owner.
        const Product &product = m_products[std::size_t(m_dice.below(int(m_products.size())))];
        const QString log = m_w.lib() + QStringLiteral("/Application Support/ShipIt_stdout.log");
        m_w.write(log, "Installing update for " + product.app.bundleIdentifier.toUtf8() + "\nDone\n");
        own(product, log, QStringLiteral("updater log naming its application"), true);
    }

    void writeSystem()
    {
        const QString lib = m_w.lib();
        // No users means the system's. Such a file is a fault in the remains, in an application's
        // list and in an uncertain one.
        const auto system = [&](const QString &path, const QString &shape) { file(path, {}, shape); };
        // The Dock's tiles name their applications, installed or gone.
        QVariantList tiles;
        for (const Product &product : m_products) {
            if (!product.inDock)
                continue;
            // Installed products are named by their real place without the test's root, deleted
            // ones by the place they would have had.
            const QString bundle = product.app.installed ? m_w.logical(product.app.bundlePath)
                                                         : QStringLiteral("/Applications/") + product.app.name + QStringLiteral(".app");
            tiles.append(QVariantMap{{QStringLiteral("tile-data"),
                                      QVariantMap{{QStringLiteral("bundle-identifier"), product.app.bundleIdentifier},
                                                  {QStringLiteral("file-label"), product.app.name},
                                                  {QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), QStringLiteral("file://") + bundle + QLatin1Char('/')},
                                                                                            {QStringLiteral("_CFURLStringType"), 15}}}}},
                                     {QStringLiteral("tile-type"), QStringLiteral("file-tile")}});
        }
        // The file is the system's although it names products: a tile is evidence about an
        // application, not a reason to list the file with it.
        m_w.plist(lib + QStringLiteral("/Preferences/com.apple.dock.plist"), QVariantMap{{QStringLiteral("version"), 1}, {QStringLiteral("persistent-apps"), tiles}});
        system(lib + QStringLiteral("/Preferences/com.apple.dock.plist"), QStringLiteral("the Dock's preferences"));
        for (const char *name : {"com.apple.loginitems.plist", "com.apple.finder.plist", "com.apple.HIToolbox.plist"}) {
            m_w.plist(lib + QStringLiteral("/Preferences/") + QLatin1String(name), QVariantMap{{QStringLiteral("version"), 1}});
            system(lib + QStringLiteral("/Preferences/") + QLatin1String(name), QStringLiteral("the system's preferences"));
        }
        m_w.plist(lib + QStringLiteral("/Preferences/com.apple.LaunchServices/com.apple.launchservices.secure.plist"),
                  QVariantMap{{QStringLiteral("LSHandlers"), QVariantList{}}});
        system(lib + QStringLiteral("/Preferences/com.apple.LaunchServices"), QStringLiteral("the default-application database"));
        m_w.folder(lib + QStringLiteral("/Caches/com.apple.Safari"));
        system(lib + QStringLiteral("/Caches/com.apple.Safari"), QStringLiteral("the system browser's caches"));
        m_w.plist(lib + QStringLiteral("/Saved Application State/com.apple.Terminal.savedState/windows.plist"), QVariantList{});
        system(lib + QStringLiteral("/Saved Application State/com.apple.Terminal.savedState"), QStringLiteral("a system program's saved state"));
        const QString report = lib + QStringLiteral("/Logs/DiagnosticReports/WindowServer_") + crashDate() + QStringLiteral("_Host-Mac.ips");
        m_w.write(report, "{}\n");
        system(report, QStringLiteral("a system process's crash report"));
        m_w.plist(m_w.sys(QStringLiteral("/Library/Preferences/com.apple.loginwindow.plist")), QVariantMap{{QStringLiteral("x"), 1}});
        system(m_w.sys(QStringLiteral("/Library/Preferences/com.apple.loginwindow.plist")), QStringLiteral("the system's system-wide preferences"));
        for (const QString &folder : {m_w.home() + QStringLiteral("/Desktop"), lib + QStringLiteral("/Application Support"),
                                      lib + QStringLiteral("/Caches"), lib + QStringLiteral("/Preferences")}) {
            // Each of these files lies in a folder that products share. Listing the whole shared
            // folder would take the file along and be reported as a system item.
            m_w.write(folder + QStringLiteral("/.DS_Store"), "Bud1");
            system(folder + QStringLiteral("/.DS_Store"), QStringLiteral("the Finder's view settings of a shared folder"));
        }
        // The system's own applications and what they write.
        struct SystemApp
        {
            const char *name;
            const char *identifier;
            bool container;
        };
        // Half the trees have none: without them, nothing but the rule that judges a domain the
        // system's whatever the settings say keeps the system's domain out of the remains when
        // system applications are shown.
        const bool systemApplications = m_dice.chance(50);
        for (const SystemApp &made : {SystemApp{"TextEdit", "com.apple.TextEdit", true}, SystemApp{"Calculator", "com.apple.calculator", false}}) {
            if (!systemApplications)
                continue;
            TreeApp app;
            app.name = QLatin1String(made.name);
            app.executable = app.name;
            app.bundleIdentifier = QLatin1String(made.identifier);
            app.vendor = QStringLiteral("com.apple");
            app.installed = true;
            // Keeps the application out of the demand that an installed product's files be found,
            // since the settings may hide it.
            app.system = true;
            app.bundlePath = m_w.sys(QStringLiteral("/System/Applications/")) + app.name + QStringLiteral(".app");
            writeBundle(app.bundlePath, infoPlist(app.bundleIdentifier, app.name, app.executable, false));
            const QString prefs = lib + QStringLiteral("/Preferences/") + app.bundleIdentifier + QStringLiteral(".plist");
            m_w.plist(prefs, QVariantMap{{QStringLiteral("x"), 1}});
            file(prefs, {app.bundleIdentifier}, QStringLiteral("a system application's preferences"));
            if (made.container) {
                const QString container = lib + QStringLiteral("/Containers/") + app.bundleIdentifier;
                m_w.plist(container + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                          QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), app.bundleIdentifier}});
                file(container, {app.bundleIdentifier}, QStringLiteral("a system application's container"));
            }
            // Goes into the tree directly, not into m_products, so no vendor items, Dock tiles or
            // skipped choices are made from it.
            m_tree.apps.push_back(app);
        }
    }

    // Shapes of files that more than one product has a claim on, each under makers of its own
    // and named by words nothing else in the tree holds, with who planted each file and who else
    // claims it by construction. Planted last, from dice of their own, so that every tree holds
    // what it held before, and these.
    void plantClaimShapes()
    {
        // Each shape has a draw of its own and is planted in seven of ten cases, so trees with
        // several at once are common. Every shape adds a line to claimShapes when it is present.
        m_plantedWords.clear();
        if (m_planted.chance(70))
            plantHelpersRecords();
        if (m_planted.chance(70))
            plantDottedSplit();
        if (m_planted.chance(70))
            plantEditionsVersion();
        if (m_planted.chance(70))
            plantGluedWord();
        if (m_planted.chance(70))
            plantFolderOfTwo();
        if (m_planted.chance(70))
            plantPlainAboveEdition();
        if (m_planted.chance(70))
            plantNameWithMore();
    }

    /// A made-up word no name or identifier of the tree holds and that holds none of their words.
    QString freshWord()
    {
        for (;;) {
            const QString word = madeUpWord(m_planted);
            // Clashes are looked for both ways. With "gallumkes" in the tree "lumkes" is refused
            // because it is contained in it, and with "lumkes" in the tree "gallumkes" is refused
            // because it contains it. Parts under three characters are ignored, or hardly any word
            // would pass.
            const auto clashes = [&](const QString &text) {
                const QString lower = text.toLower();
                if (lower.contains(word))
                    return true;
                const QStringList words = lower.split(QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts);
                return std::any_of(words.begin(), words.end(), [&](const QString &part) { return part.size() >= 3 && word.contains(part); });
            };
            const bool taken = std::any_of(m_products.begin(), m_products.end(), [&](const Product &product) {
                return clashes(product.app.name) || clashes(product.app.bundleIdentifier) || clashes(product.app.executable)
                       || std::any_of(product.app.helperIdentifiers.begin(), product.app.helperIdentifiers.end(), clashes);
            }) || std::any_of(m_vendors.begin(), m_vendors.end(), [&](const Vendor &vendor) { return clashes(vendor.domain) || clashes(vendor.folderName); })
                               || std::any_of(m_plantedWords.begin(), m_plantedWords.end(), clashes)
                               || std::any_of(m_loneRecordWords.begin(), m_loneRecordWords.end(), clashes);
            if (taken)
                continue;
            // Entered at once, so the next call within the same shape gets a different word.
            m_plantedWords.append(word);
            return word;
        }
    }

    /// A product of a planted shape, with its preferences by its identifier (which an installed
    /// one's list must hold); installed, its bundle is in the Applications folder.
    TreeApp plantApp(const QString &name, const QString &executable, const QString &identifier, bool installed, const QString &version = QString())
    {
        TreeApp app;
        app.name = name;
        app.executable = executable;
        app.bundleIdentifier = identifier;
        // The first two parts of the identifier in lower case: "com.Acme.streamer" gives
        // "com.acme", so spellings of one maker count as the same vendor.
        app.vendor = identifier.section(QLatin1Char('.'), 0, 1).toLower();
        app.installed = installed;
        if (installed) {
            app.bundlePath = m_w.sys(QStringLiteral("/Applications/")) + name + QStringLiteral(".app");
            QVariantMap info = infoPlist(identifier, name, executable, false);
            if (!version.isEmpty())
                info.insert(QStringLiteral("CFBundleShortVersionString"), version);
            writeBundle(app.bundlePath, info);
        }
        const QString prefs = m_w.lib() + QStringLiteral("/Preferences/") + identifier + QStringLiteral(".plist");
        m_w.plist(prefs, QVariantMap{{QStringLiteral("LastVersion"), QStringLiteral("2.1")}});
        file(prefs, {identifier}, QStringLiteral("preferences by identifier"));
        // Only an installed product's list must hold the preferences. This record is the last in
        // the list when the method returns, and plantGluedWord() relies on that.
        m_tree.files.back().mustBeFound = installed;
        m_plantedApps.push_back(app);
        return app;
    }

    /// A folder (with one file in it) or a file, written and recorded with its users and the
    /// others that claim it.
    void plantItem(const QString &path, const QStringList &users, const QString &shape, const QStringList &claimants = QStringList())
    {
        // The ending decides the form: ".plist" makes a property list, anything else a folder with
        // one file.
        if (path.endsWith(QLatin1String(".plist")))
            m_w.plist(path, QVariantMap{{QStringLiteral("Seen"), true}});
        else
            m_w.folder(path, QStringLiteral("entry.db"));
        file(path, users, shape);
        // Claimants are not users. sureListViolations() uses them to refuse a sure list to a file
        // with a second claim, while invariantViolations() does not look at them.
        m_tree.files.back().claimants = claimants;
    }
    void plantSavedState(const QString &identifier, const QStringList &users, const QString &shape, bool mustBeRemains = false)
    {
        const QString state = m_w.lib() + QStringLiteral("/Saved Application State/") + identifier + QStringLiteral(".savedState");
        m_w.plist(state + QStringLiteral("/windows.plist"), QVariantList{QVariantMap{{QStringLiteral("NSWindowID"), 2}}});
        file(state, users, shape);
        m_tree.files.back().mustBeRemains = mustBeRemains;
    }

    /// A maker's only product is installed; its helpers keep records under identifiers of their
    /// own ("com.acme.IdentityManager", "com.Acme.streamer") and a role of it leaves a saved
    /// state ("com.acme.manager.uninstaller"): all the installed product's, never remains.
    void plantHelpersRecords()
    {
        // With the maker "galdor" and the kind "Suite" the product is "Galdor Suite",
        // "com.galdor.suite". The helpers' words come from freshWord(), so the maker's part of the
        // identifier is all they have in common with it.
        const QString maker = freshWord();
        const char *const kinds[] = {"Studio", "Suite", "Center"};
        const QString kind = QLatin1String(m_planted.pick(kinds));
        const TreeApp app = plantApp(capitalised(maker) + QLatin1Char(' ') + kind, capitalised(maker) + QLatin1Char(' ') + kind,
                                     QStringLiteral("com.") + maker + QLatin1Char('.') + kind.toLower(), true);
        const QStringList users{app.bundleIdentifier};
        const QString lib = m_w.lib();
        const QString manager = QStringLiteral("com.") + maker + QLatin1Char('.') + capitalised(freshWord()) + QStringLiteral("Manager");
        // The maker's part begins with a capital here, as in "com.Galdor.lumkes", so it matches
        // the product's domain only when case is ignored.
        const QString streamer = QStringLiteral("com.") + capitalised(maker) + QLatin1Char('.') + freshWord();
        plantItem(lib + QStringLiteral("/Caches/") + manager, users, QStringLiteral("a helper's caches under an identifier of its own"));
        plantItem(lib + QStringLiteral("/WebKit/") + manager, users, QStringLiteral("a helper's web data under an identifier of its own"));
        plantItem(lib + QStringLiteral("/Preferences/") + manager + QStringLiteral(".plist"), users,
                  QStringLiteral("a helper's preferences under an identifier of its own"));
        plantItem(lib + QStringLiteral("/Caches/") + streamer, users, QStringLiteral("a helper's caches under the maker's name capitalised"));
        plantItem(lib + QStringLiteral("/HTTPStorages/") + streamer, users, QStringLiteral("a helper's HTTP storage under the maker's name capitalised"));
        const char *const roles[] = {"uninstaller", "daemon", "updater"};
        // An example is "com.galdor.manager.daemon". The middle part is neither the product's nor
        // the other helper's identifier.
        plantSavedState(QStringLiteral("com.") + maker + QStringLiteral(".manager.") + QLatin1String(m_planted.pick(roles)), users,
                        QStringLiteral("a role's saved state"));
        m_tree.claimShapes.append(QStringLiteral("records-only helpers of a maker's only product, installed"));
    }

    /// An identifier that splits the installed product's name at a dot ("com.acme.gg.client" and
    /// "acme-gg-client" beside "Acme GG", "com.acme.Acme-GG"): the installed product's.
    void plantDottedSplit()
    {
        const QString maker = freshWord();
        // Two letters, so the second half of the name is too short to identify anything by itself:
        // "lumkes" gives "LU".
        const QString tag = freshWord().left(2).toUpper();
        const QString name = capitalised(maker) + QLatin1Char(' ') + tag;
        // The product is "Galdor LU" under "com.galdor.Galdor-LU", and its files are under
        // "com.galdor.lu.client" and "galdor-lu-client". The halves of the name have to be put
        // together again to see that they are the same.
        const TreeApp app = plantApp(name, name, QStringLiteral("com.") + maker + QLatin1Char('.') + capitalised(maker) + QLatin1Char('-') + tag, true);
        const QStringList users{app.bundleIdentifier};
        const QString lib = m_w.lib();
        const QString split = QStringLiteral("com.") + maker + QLatin1Char('.') + tag.toLower() + QStringLiteral(".client");
        plantItem(lib + QStringLiteral("/Caches/") + split, users, QStringLiteral("caches of an identifier splitting the name at a dot"));
        plantItem(lib + QStringLiteral("/HTTPStorages/") + split, users, QStringLiteral("HTTP storage of an identifier splitting the name at a dot"));
        plantItem(lib + QStringLiteral("/Application Support/") + maker + QLatin1Char('-') + tag.toLower() + QStringLiteral("-client"), users,
                  QStringLiteral("support folder of the name split and a role"));
        m_tree.claimShapes.append(QStringLiteral("an identifier splitting an installed name at a dot"));
    }

    /// Two installed editions, a release and an early one of another year; the maker's folders
    /// hold a folder for each version ("Acme/StudioIde2025.2"), the early edition's by its version.
    void plantEditionsVersion()
    {
        const QString maker = freshWord();
        const QString product = capitalised(freshWord());
        // The early edition is of 2025 and the release of 2026, so the two versions differ
        // whatever is drawn.
        const QString early = QStringLiteral("2025.%1").arg(1 + m_planted.below(3));
        const QString current = QStringLiteral("2026.%1").arg(1 + m_planted.below(3));
        const QString base = QStringLiteral("com.") + maker + QLatin1Char('.') + product + QStringLiteral("IDE");
        // Both editions have the same executable, and the early one's identifier is the release's
        // with "-EAP" after it. The version in the bundle is what tells their folders apart.
        const TreeApp release = plantApp(product + QStringLiteral(" IDE"), product.toLower(), base, true, current);
        const TreeApp preview = plantApp(product + QStringLiteral(" IDE ") + early + QStringLiteral(" EAP"), product.toLower(),
                                         base + QStringLiteral("-EAP"), true, early);
        const QStringList both{release.bundleIdentifier, preview.bundleIdentifier};
        const QString lib = m_w.lib();
        for (const char *place : {"/Application Support/", "/Caches/", "/Logs/", "/Preferences/"}) {
            const QString folder = lib + QLatin1String(place) + capitalised(maker);
            // In "Galdor/LumkesIde2025.2" the product's word is spelled "Ide" and not "IDE" as in
            // its name, so the comparison cannot rest on case.
            plantItem(folder + QLatin1Char('/') + product + QStringLiteral("Ide") + early, {preview.bundleIdentifier},
                      QStringLiteral("folder of the version of an installed early edition"));
            // The folder around is recorded for both editions, so an edition may list the part
            // inside it but not the whole.
            file(folder, both, QStringLiteral("maker's folder of two editions"));
        }
        for (const char *place : {"/Application Support/", "/Caches/"})
            plantItem(lib + QLatin1String(place) + capitalised(maker) + QLatin1Char('/') + product + QStringLiteral("Ide") + current,
                      {release.bundleIdentifier}, QStringLiteral("folder of the version of the installed release"));
        m_tree.claimShapes.append(QStringLiteral("a version of another installed edition"));
    }

    /// One word of a multi-word name ("Navigator for Vault") that another product, installed or
    /// gone, glues into its identifier ("com.other.VaultWorkbench"): a folder of that word is
    /// either's.
    void plantGluedWord()
    {
        const QString first = capitalised(freshWord());
        const QString word = capitalised(freshWord());
        const QString name = first + QStringLiteral(" for ") + word;
        // The name is like "Galdor for Lumkes"; its identifier ends in the first word, so "Lumkes"
        // appears only in the name.
        const TreeApp navigator = plantApp(name, name, QStringLiteral("com.") + freshWord() + QLatin1Char('.') + first.toLower(), true);
        const bool installed = m_planted.chance(50);
        const QString gluedIdentifier = QStringLiteral("com.") + freshWord() + QLatin1Char('.') + word + QStringLiteral("Workbench");
        const TreeApp glued = plantApp(word + QStringLiteral("Workbench"), word + QStringLiteral("Workbench"), gluedIdentifier, installed);
        // The last record is still the preferences plantApp() has just written. Marking it and
        // adding a saved state makes the deleted product one whose files must be found among the
        // remains.
        if (!installed) {
            // Its maker has nothing else: what it wrote shows it was an application.
            m_tree.files.back().mustBeRemains = true;
            plantSavedState(gluedIdentifier, {gluedIdentifier}, QStringLiteral("saved state by identifier"), true);
        }
        // The folder is just "Lumkes". It is recorded for the product with the word in its name
        // and claimed by the one with "LumkesWorkbench" in its identifier, so neither may have it
        // in a sure list.
        plantItem(m_w.lib() + QStringLiteral("/Application Support/") + word, {navigator.bundleIdentifier},
                  QStringLiteral("support folder of one word of a name that another identifier glues"), {glued.bundleIdentifier});
        m_tree.claimShapes.append(installed ? QStringLiteral("a word of a name glued into an installed product's identifier")
                                            : QStringLiteral("a word of a name glued into a gone product's identifier"));
    }

    /// A folder named as one installed product ("Hop Desktop") that holds another's entries
    /// ("Hop Desktop Connect"'s "Connect", "hop.connect"): each entry its product's, the folder
    /// both's.
    void plantFolderOfTwo()
    {
        const QString maker = freshWord();
        const QString name = capitalised(maker) + QStringLiteral(" Desktop");
        const TreeApp viewer = plantApp(name, name, QStringLiteral("com.") + maker + QStringLiteral(".desktop"), true);
        // The second product's name continues the first's, its executable is just "Connect", and
        // its maker's part has "soft" added: "com.galdor.desktop" beside "com.galdorsoft.connect".
        // By domain they are two vendors.
        const TreeApp connect = plantApp(name + QStringLiteral(" Connect"), QStringLiteral("Connect"),
                                         QStringLiteral("com.") + maker + QStringLiteral("soft.connect"), true);
        const QString lib = m_w.lib();
        const QStringList both{viewer.bundleIdentifier, connect.bundleIdentifier};
        // Each entry is recorded before the folder that holds it. Listing an entry touches its
        // product alone, listing the folder touches both and is a fault in either's list.
        plantItem(lib + QStringLiteral("/Application Support/") + name + QStringLiteral("/Connect"), {connect.bundleIdentifier},
                  QStringLiteral("another product's entry in a folder named as one"));
        plantItem(lib + QStringLiteral("/Application Support/") + name + QStringLiteral("/viewer"), {viewer.bundleIdentifier},
                  QStringLiteral("a product's entry in the folder of its name"));
        file(lib + QStringLiteral("/Application Support/") + name, both, QStringLiteral("a folder named as one product holding another's"));
        // The entry is "galdor.connect", the second product's name for itself without a top domain
        // and without the "soft" of its identifier.
        plantItem(lib + QStringLiteral("/Caches/") + name + QLatin1Char('/') + maker + QStringLiteral(".connect"), {connect.bundleIdentifier},
                  QStringLiteral("another product's entry in caches named as one"));
        plantItem(lib + QStringLiteral("/Caches/") + name + QStringLiteral("/viewer"), {viewer.bundleIdentifier},
                  QStringLiteral("a product's entry in the caches of its name"));
        file(lib + QStringLiteral("/Caches/") + name, both, QStringLiteral("caches named as one product holding another's"));
        m_tree.claimShapes.append(QStringLiteral("a folder named as one installed product holding another's"));
    }

    /// A gone plain product's own records ("com.acme") beside the installed edition whose
    /// identifier continues it ("com.acme.AcmeInsiders"): the plain product's, never the edition's.
    void plantPlainAboveEdition()
    {
        const QString maker = freshWord();
        const char *const channels[] = {"Insiders", "Beta", "Nightly", "Canary", "Preview"};
        const QString channel = QLatin1String(m_planted.pick(channels));
        // Two components only, so the identifier equals the vendor's domain and is a prefix of the
        // edition's: "com.galdor" and "com.galdor.GaldorInsiders".
        const QString plain = QStringLiteral("com.") + maker;
        const TreeApp edition = plantApp(capitalised(maker) + QLatin1Char(' ') + channel, capitalised(maker) + QLatin1Char(' ') + channel,
                                         plain + QLatin1Char('.') + capitalised(maker) + channel, true);
        (void)plantApp(capitalised(maker), capitalised(maker), plain, false);
        const QString lib = m_w.lib();
        plantItem(lib + QStringLiteral("/Caches/") + plain, {plain}, QStringLiteral("the gone plain product's caches"));
        plantItem(lib + QStringLiteral("/HTTPStorages/") + plain, {plain}, QStringLiteral("the gone plain product's HTTP storage"));
        // Left to chance, so the shape is tested with this further sign of a former application
        // and without it.
        if (m_planted.chance(50)) {
            const QString recent = lib + QStringLiteral("/Application Support/com.apple.sharedfilelist/"
                                                        "com.apple.LSSharedFileList.ApplicationRecentDocuments/")
                                   + plain + QStringLiteral(".sfl3");
            m_w.write(recent, "bplist00");
            file(recent, {plain}, QStringLiteral("the gone plain product's recent documents"));
        }
        plantItem(lib + QStringLiteral("/Caches/") + edition.bundleIdentifier, {edition.bundleIdentifier}, QStringLiteral("caches by identifier"));
        // The edition's own caches must still be found, so a separation that avoids the confusion
        // by listing nothing is caught as well.
        m_tree.files.back().mustBeFound = true;
        m_tree.claimShapes.append(QStringLiteral("a gone plain product above an installed edition"));
    }

    /// A name that begins with an installed product's whole name ("Acme Fusion Applications Menu"
    /// beside "Acme Fusion Tech Preview", whose process is "Acme Fusion"): the installed product's.
    void plantNameWithMore()
    {
        const QString first = capitalised(freshWord());
        const QString second = capitalised(freshWord());
        const QString whole = first + QLatin1Char(' ') + second;
        // The process is called "Galdor Lumkes" while the bundle has "Tech Preview" after it, and
        // the identifier ends in "lumkes-tech-preview". The planted names continue the shorter
        // form and not the bundle's full name.
        const TreeApp app = plantApp(whole + QStringLiteral(" Tech Preview"), whole,
                                     QStringLiteral("com.") + first.toLower() + QLatin1Char('.') + second.toLower() + QStringLiteral("-tech-preview"), true);
        const QStringList users{app.bundleIdentifier};
        const char *const more[] = {"Applications Menu", "Menu Extra", "Quick Launch"};
        const QString extra = QLatin1String(m_planted.pick(more));
        const QString lib = m_w.lib();
        plantItem(lib + QStringLiteral("/Application Support/") + whole + QLatin1Char(' ') + extra, users,
                  QStringLiteral("support folder of a name beginning with an installed product's"));
        // With "Menu Extra" the file is "com.galdor.lumkesMenuExtra.helper.plist": the second word
        // runs straight into the addition without a separator.
        plantItem(lib + QStringLiteral("/Preferences/com.") + first.toLower() + QLatin1Char('.') + second.toLower() + compact(extra)
                      + QStringLiteral(".helper.plist"),
                  users, QStringLiteral("preferences of an identifier beginning with an installed product's name"));
        m_tree.claimShapes.append(QStringLiteral("a name beginning with an installed product's whole name"));
    }

    void chooseSkipped()
    {
        QStringList installed, deleted;
        // The two lists hold different things: bundle paths of installed products and identifiers
        // of deleted ones. That is what the runner hands on, a path for the skip tree and an
        // identifier for the skipped remains.
        for (const Product &product : m_products)
            (product.app.installed ? installed : deleted).append(product.app.installed ? product.app.bundlePath : product.app.bundleIdentifier);
        if (!installed.isEmpty())
            m_tree.skippedApplication = installed.at(m_dice.below(int(installed.size())));
        // Written as a domain's unique identifier, "bi:" and the identifier in lower case. Both
        // choices are made for every tree; the settings decide whether a run uses them.
        if (!deleted.isEmpty())
            m_tree.skippedLeftover = QStringLiteral("bi:") + deleted.at(m_dice.below(int(deleted.size()))).toLower();
    }

    Dice m_dice;
    /// The names' shapes draw from dice of their own, so that each tree holds what it held
    /// before they were added, and more.
    Dice m_shapes;
    /// The shapes several products claim draw from dice of their own too.
    Dice m_planted;
    Writer m_w;
    GeneratedTree m_tree;
    std::vector<Product> m_products;
    std::vector<Vendor> m_vendors;
    QSet<QString> m_names;
    // The same names as in the set, in the order they were made, so one can be picked by a drawn
    // number.
    QStringList m_namesInOrder;
    /// The files the product being written wrote under its own identifier.
    std::vector<std::size_t> m_byIdentifier;
    /// The products of the shapes several products claim, and every word their names use.
    std::vector<TreeApp> m_plantedApps;
    QStringList m_plantedWords;
    /// The words of the lone records of vendors, which no planted shape takes again.
    QStringList m_loneRecordWords;
};

/// True when `inner` is `outer` or lies inside it (whole components).
bool isAtOrInside(const QString &inner, const QString &outer)
{
    // The character after the prefix must be a slash: "Caches/com.kesmar.Tide" does not hold
    // "Caches/com.kesmar.TideClock". The length is compared first, so the character asked for
    // exists. Both paths have to be clean, as they are compared as text.
    return inner == outer || (inner.size() > outer.size() && inner.startsWith(outer) && inner.at(outer.size()) == QLatin1Char('/'));
}

/// The files a listed item holds, and the file a listed item lies inside: the innermost, as a
/// product's own folder inside its vendor's shared folder is that product's alone.
std::vector<const TreeFile *> filesOfListed(const GeneratedTree &tree, const QString &listed)
{
    // The pointers lead into the tree's own list, so the result is valid while the tree is kept
    // unchanged.
    std::vector<const TreeFile *> held;
    const QString clean = QDir::cleanPath(listed);
    const TreeFile *around = nullptr;
    for (const TreeFile &file : tree.files) {
        // Listing the vendor's folder "Kesmar" gives its own record and those of everything inside
        // it. Listing "Kesmar/Tide Clock/state.json", which has no record, gives the one of
        // "Kesmar/Tide Clock", since of the records around it the longest path wins.
        if (isAtOrInside(file.path, clean))
            held.push_back(&file);
        else if (isAtOrInside(clean, file.path) && (!around || file.path.size() > around->path.size()))
            around = &file;
    }
    // An item with a record of its own is judged by that record and those inside it; the folder
    // around it is not asked. Otherwise a product's folder inside its vendor's folder would count
    // as shared.
    const bool recorded = std::any_of(held.cbegin(), held.cend(), [&](const TreeFile *file) { return QDir::cleanPath(file->path) == clean; });
    if (around && !recorded)
        held.push_back(around);
    return held;
}

} // namespace

std::vector<TreeSettings> TreeSettings::all()
{
    std::vector<TreeSettings> out;
    // One bit for each setting, with the second reversed: number 0 has the second on and the
    // others off, number 5 has all but the fourth on. The order is fixed, so a number names the
    // same combination in every run.
    for (int bits = 0; bits < 16; ++bits)
        out.push_back(TreeSettings{(bits & 1) != 0, (bits & 2) == 0, (bits & 4) != 0, (bits & 8) != 0});
    return out;
}

QString TreeSettings::describe() const
{
    return QStringLiteral("system applications %1, nested applications %2, skipped application %3, skipped remains %4")
        .arg(showSystemApplications ? QStringLiteral("shown") : QStringLiteral("hidden"), nestedApplications ? QStringLiteral("on") : QStringLiteral("off"),
             skipApplication ? QStringLiteral("yes") : QStringLiteral("no"), skipLeftover ? QStringLiteral("yes") : QStringLiteral("no"));
}

const TreeApp *GeneratedTree::app(const QString &bundleIdentifier) const
{
    // Case is ignored because the separation gives identifiers in lower case while the tree keeps
    // the products' spelling.
    const auto found = std::find_if(apps.begin(), apps.end(), [&](const TreeApp &app) {
        return app.bundleIdentifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0;
    });
    return found == apps.end() ? nullptr : &*found;
}

bool GeneratedTree::isInstalled(const QString &bundleIdentifier) const
{
    // An identifier the tree has no product for counts as not installed, such as the edition known
    // only by its preferences.
    const TreeApp *found = app(bundleIdentifier);
    return found && found->installed;
}

GeneratedTree writeGeneratedTree(const QString &root, const QString &home, std::uint32_t seed)
{
    // Cleaned once here, because the records are clean paths and the reports cut the root off by
    // its length; a trailing slash would shift that cut.
    return TreeBuilder(QDir::cleanPath(root), QDir::cleanPath(home), seed).build();
}

// Holds the lists against the records of who uses each file, first for what must not be in a list,
// then for what must. It returns a text for each fault and goes through to the end, so one run
// shows all of them. Claimants are left to sureListViolations().
QStringList invariantViolations(const GeneratedTree &tree, const TreeSettings &settings, const SeparationLists &lists)
{
    QStringList faults;
    const auto describe = [&](const TreeFile &file) {
        return QStringLiteral("%1 (%2 of %3)").arg(file.path.mid(tree.root.size()), file.shape,
                                                   file.users.isEmpty() ? QStringLiteral("the system") : file.users.join(QStringLiteral(", ")));
    };
    const auto filesOf = [&](const QString &listed) { return filesOfListed(tree, listed); };
    // One installed user among several is enough: a vendor's folder used by four deleted products
    // and one installed is still in use.
    const auto anyInstalled = [&](const QStringList &users) {
        return std::any_of(users.begin(), users.end(), [&](const QString &user) { return tree.isInstalled(user); });
    };

    for (auto it = lists.remains.cbegin(); it != lists.remains.cend(); ++it) {
        for (const QString &listed : it.value()) {
            for (const TreeFile *file : filesOf(listed)) {
                // The skipped remains are not gone through here, since they are kept apart from
                // the remains that would be removed.
                if (file->users.isEmpty())
                    faults.append(QStringLiteral("remains %1 hold a system item: %2").arg(it.key(), describe(*file)));
                else if (anyInstalled(file->users))
                    faults.append(QStringLiteral("remains %1 hold an installed application's file: %2").arg(it.key(), describe(*file)));
            }
        }
    }
    for (auto it = lists.applications.cbegin(); it != lists.applications.cend(); ++it) {
        // Domains come with "bi:" before the identifier; users are recorded without it.
        const QString owner = it.key().startsWith(QLatin1String("bi:")) ? it.key().mid(3) : it.key();
        for (const QString &listed : it.value()) {
            for (const TreeFile *file : filesOf(listed)) {
                const bool ownsIt = file->users.contains(owner, Qt::CaseInsensitive);
                const bool anotherInstalled = std::any_of(file->users.begin(), file->users.end(), [&](const QString &user) {
                    return user.compare(owner, Qt::CaseInsensitive) != 0 && tree.isInstalled(user);
                });
                // The tests go from the gravest down, and a file gives one text at most. A file
                // the owner shares with deleted products alone passes here.
                if (file->users.isEmpty())
                    faults.append(QStringLiteral("application %1 holds a system item: %2").arg(it.key(), describe(*file)));
                else if (!ownsIt)
                    faults.append(QStringLiteral("application %1 holds another's file: %2").arg(it.key(), describe(*file)));
                else if (anotherInstalled)
                    faults.append(QStringLiteral("application %1 holds a file another installed application shares: %2").arg(it.key(), describe(*file)));
            }
        }
    }
    // Uncertain: shown apart, unticked; never a system item, never in a list of what is removed.
    for (auto it = lists.uncertain.cbegin(); it != lists.uncertain.cend(); ++it) {
        for (const QString &listed : it.value()) {
            for (const TreeFile *file : filesOf(listed)) {
                if (file->users.isEmpty())
                    faults.append(QStringLiteral("uncertain %1 holds a system item: %2").arg(it.key(), describe(*file)));
            }
            // The very same path in two lists is the fault looked for here; an uncertain item
            // inside a folder listed elsewhere is not compared.
            for (const QHash<QString, QStringList> *other : {&lists.applications, &lists.remains}) {
                for (auto at = other->cbegin(); at != other->cend(); ++at) {
                    if (at.value().contains(listed))
                        faults.append(QStringLiteral("uncertain %1 is listed in %2 as well: %3").arg(it.key(), at.key(), listed.mid(tree.root.size())));
                }
            }
        }
    }

    // What must be found.
    const auto listedIn = [](const QHash<QString, QStringList> &lists, const QString &path) {
        for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
            // A file counts as listed when a folder above it is, so the separation may name a
            // whole folder for the files in it.
            if (std::any_of(it.value().begin(), it.value().end(), [&](const QString &listed) { return isAtOrInside(path, QDir::cleanPath(listed)); }))
                return true;
        }
        return false;
    };
    // Deleted products of these vendors are excused below from having their containers in the
    // remains, as an installed product of the same maker can make their ownership less plain.
    QSet<QString> vendorsWithInstalled;
    for (const TreeApp &app : tree.apps) {
        if (app.installed)
            vendorsWithInstalled.insert(app.vendor);
    }
    for (const TreeFile &file : tree.files) {
        // Only files with a single user can be demanded from one list. The mark is set for deleted
        // products' files too, and the next line passes over those.
        const TreeApp *app = file.mustBeFound && file.users.size() == 1 ? tree.app(file.users.first()) : nullptr;
        // The skipped application is excused only in runs where the setting is on, and it is
        // recognised by its bundle path.
        if (!app || !app->installed || app->system || (settings.skipApplication && app->bundlePath == tree.skippedApplication))
            continue;
        const QString domain = QStringLiteral("bi:") + app->bundleIdentifier.toLower();
        const QStringList own = lists.applications.value(domain);
        if (!std::any_of(own.begin(), own.end(), [&](const QString &listed) { return isAtOrInside(file.path, QDir::cleanPath(listed)); }))
            faults.append(QStringLiteral("application %1 misses its file %2 (%3)").arg(domain, file.path.mid(tree.root.size()), file.shape));
    }
    for (const TreeFile &file : tree.files) {
        // Either list will do: the skipped remains take the files when the setting skips the
        // deleted product or the rules hide its domain, and in both cases they were found.
        if (file.mustBeRemains && !listedIn(lists.remains, file.path) && !listedIn(lists.skippedRemains, file.path))
            faults.append(QStringLiteral("the remains miss %1 (%2 of deleted %3)").arg(file.path.mid(tree.root.size()), file.shape, file.users.join(QStringLiteral(", "))));
    }
    for (const TreeApp &app : tree.apps) {
        if (!app.installed && !vendorsWithInstalled.contains(app.vendor)) {
            const QString container = tree.home + QStringLiteral("/Library/Containers/") + app.bundleIdentifier;
            // Only containers the tree wrote are asked for, so a product that was not sandboxed is
            // not missed.
            const bool written = std::any_of(tree.files.begin(), tree.files.end(), [&](const TreeFile &file) { return file.path == container; });
            if (written && !listedIn(lists.remains, container) && !listedIn(lists.skippedRemains, container))
                faults.append(QStringLiteral("the remains miss the container of deleted %1").arg(app.bundleIdentifier));
        }
    }
    return faults;
}

// Stricter than invariantViolations(): each file in a list must belong to those the list stands
// for, with nobody else using or claiming it, deleted products included. Uncertain lists are not
// checked, since that is where files with a second claim belong.
QStringList sureListViolations(const GeneratedTree &tree, const SeparationLists &lists)
{
    QStringList faults;
    const auto describe = [&](const TreeFile &file) {
        QString text = QStringLiteral("%1 (%2 of %3").arg(file.path.mid(tree.root.size()), file.shape,
                                                         file.users.isEmpty() ? QStringLiteral("the system") : file.users.join(QStringLiteral(", ")));
        if (!file.claimants.isEmpty())
            text += QStringLiteral(", claimed by %1 too").arg(file.claimants.join(QStringLiteral(", ")));
        return text + QLatin1Char(')');
    };
    const std::pair<const char *, const QHash<QString, QStringList> *> sure[] = {{"application", &lists.applications}, {"remains", &lists.remains}};
    for (const auto &[kind, list] : sure) {
        // The keys of a hash come in no fixed order; sorted, the faults of a tree come out the
        // same on each run.
        QStringList domains = list->keys();
        domains.sort();
        for (const QString &domain : std::as_const(domains)) {
            // Whose list it is: the product of its identifier, the product whose helper's
            // identifier it is, or every product of a maker under the maker's own domain or a
            // component it shares (its updater's, its crash reporter's), as the tree was made.
            const QString identifier = domain.startsWith(QLatin1String("bi:")) ? domain.mid(3) : domain;
            QStringList owners = tree.sharedIdentifiers.value(identifier.toLower());
            for (const TreeApp &app : tree.apps) {
                // A list under a helper's identifier belongs to the product with that helper, so
                // "com.kesmar.TideClockHelper" stands for "com.kesmar.TideClock".
                if (app.bundleIdentifier.compare(identifier, Qt::CaseInsensitive) == 0 || app.helperIdentifiers.contains(identifier, Qt::CaseInsensitive))
                    owners.append(app.bundleIdentifier);
            }
            // A product the tree knows only by its files' users (an edition only its preferences show).
            if (owners.isEmpty() && std::any_of(tree.files.cbegin(), tree.files.cend(), [&](const TreeFile &file) {
                    return file.users.contains(identifier, Qt::CaseInsensitive);
                }))
                owners.append(identifier);
            // The shared identifier itself becomes an owner as well. In the remains the vendor's
            // domain then stands for each gone product whose identifier continues it, through the
            // prefix rule of isOwner.
            if (!owners.isEmpty() && tree.sharedIdentifiers.contains(identifier.toLower()))
                owners.append(identifier);
            if (owners.isEmpty()) {
                // A list under an identifier the tree names no product by (the separation named
                // a deleted product's files by another of its identifiers): the files of one
                // product, none installed.
                QStringList whose;
                for (const QString &listed : list->value(domain)) {
                    for (const TreeFile *file : filesOfListed(tree, listed)) {
                        whose += file->users + file->claimants;
                        if (file->users.isEmpty())
                            faults.append(QStringLiteral("%1 %2 holds a system item: %3").arg(QLatin1String(kind), domain, describe(*file)));
                        // Claimants count like users here: with no product to hold the list
                        // against, one installed claimant is enough to make the file doubtful.
                        for (const QString &user : file->users + file->claimants) {
                            if (tree.isInstalled(user))
                                faults.append(QStringLiteral("%1 %2 holds an installed product's file: %3").arg(QLatin1String(kind), domain, describe(*file)));
                        }
                    }
                }
                // Spelling is evened out before the duplicates are removed, or the same product in
                // two spellings would pass for two.
                for (QString &user : whose)
                    user = user.toLower();
                whose.removeDuplicates();
                whose.sort();
                if (whose.size() > 1)
                    faults.append(QStringLiteral("%1 %2 holds files of several products: %3").arg(QLatin1String(kind), domain, whose.join(QStringLiteral(", "))));
                continue;
            }
            // Remains stand for a gone product with its gone editions: the identifiers that
            // continue its own, or that its own continues, none installed.
            const bool remains = list == &lists.remains;
            const auto isOwner = [&](const QString &product) {
                if (owners.contains(product, Qt::CaseInsensitive))
                    return true;
                // The wider rule is for the remains alone. An application's list has to name its
                // owner exactly, and an installed product is not covered by a gone one.
                if (!remains || tree.isInstalled(product))
                    return false;
                const QString lower = product.toLower();
                // In the remains of "com.kesmar.TideClock" the files of a gone
                // "com.kesmar.TideClock.beta" are accepted, and the other way round. If either of
                // the two is installed, they are not.
                return std::any_of(owners.cbegin(), owners.cend(), [&](const QString &owner) {
                    const QString other = owner.toLower();
                    return !tree.isInstalled(owner) && (lower.startsWith(other) || other.startsWith(lower));
                });
            };
            for (const QString &listed : list->value(domain)) {
                for (const TreeFile *file : filesOfListed(tree, listed)) {
                    // Without claimants all_of is true for the empty list, so nothing is held
                    // against the file.
                    const bool othersClaim = !std::all_of(file->claimants.cbegin(), file->claimants.cend(), isOwner);
                    // Several users are a shared file unless the list is theirs together, or they
                    // are versions of one product.
                    const bool sharedByUsers = !file->versionsOfOne && !std::all_of(file->users.cbegin(), file->users.cend(), isOwner);
                    // A vendor's folder with the users A and B is a shared file in A's list,
                    // because B is no owner there, but passes in a list under the vendor's domain,
                    // where both are. The system's items are tested first, as with no users the
                    // other tests would say nothing useful.
                    if (file->users.isEmpty())
                        faults.append(QStringLiteral("%1 %2 holds a system item: %3").arg(QLatin1String(kind), domain, describe(*file)));
                    else if (!std::any_of(file->users.cbegin(), file->users.cend(), isOwner))
                        faults.append(QStringLiteral("%1 %2 holds another product's file: %3").arg(QLatin1String(kind), domain, describe(*file)));
                    else if (sharedByUsers || othersClaim)
                        faults.append(QStringLiteral("%1 %2 holds a shared file: %3").arg(QLatin1String(kind), domain, describe(*file)));
                }
            }
        }
    }
    return faults;
}

} // namespace purgo::test
