// The tree of real applications' facts and the judging of its scan. See the header.
#include "tools/demo-root/CaskTree.h"

#include "tools/demo-root/BomWriter.h"
#include "engine/kb/core/LibraryPlaces.h"

#include "tools/demo-root/TreeWriter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace purgo::demo {

namespace {

// The folder name of the tree's only home: under a root /tmp/t the home is /tmp/t/Users/demo.
const QString kHomeUser = QStringLiteral("demo");

// A missing key and a value that is no string both give an empty string, so the callers test for
// emptiness and not for presence.
QString stringOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

/// Letters and digits only, in lower case: how a name compares with a file's.
QString lowerCompact(const QString &name)
{
    // "Acme Notes 2" becomes "acmenotes2". A name of punctuation alone becomes empty, and an empty
    // string is a prefix of everything, which is why namingOf and ownerIndexOf test for emptiness
    // before they compare.
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            out += c.toLower();
    }
    return out;
}

/// "Foo.app" of "TeX/Foo.app", without ".app".
QString bundleName(const QString &bundle)
{
    QString name = bundle.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

/// The physical path of a fixture path ("~/…" is the home's, "/…" the root's).
QString physicalOf(const QString &path, const QString &root, const QString &home)
{
    // Only the tilde is dropped, since the slash after it is needed: "~/Library/x" becomes the
    // home followed by "/Library/x".
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return root + path;
}

/// A fixture path that names one file or folder (no pattern, no interpolation, anchored).
bool isPlainPath(const QString &path)
{
    if (!(path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1Char('/'))) || path.contains(QLatin1String("#{")))
        return false;
    // Below com.apple.helpd a star is taken as part of a file's real name, so it does not make the
    // path a pattern there. Anywhere else a star means that the path stands for several files.
    return !path.contains(QLatin1Char('*')) || path.contains(QLatin1String("/com.apple.helpd/"));
}

// Matches ten capitals or digits and a dot at the start, as in "ABCDE12345.com.acme.notes". The
// case matters, so the name must be passed before it is lowered.
bool isTeamPrefixed(const QString &name)
{
    static const QRegularExpression team(QStringLiteral("^[A-Z0-9]{10}\\."));
    return team.match(name).hasMatch();
}

/// Where a file lies: the first place that holds it, the list going from the most particular
/// places to the most general.
struct Place
{
    // A fixture path is matched by a plain startsWith. The slash at the end of a prefix keeps
    // "~/Library/LaunchAgentsOld" out of LaunchAgents; "~/." has none because it has to match the
    // beginning of a name.
    QString prefix;
    QString name;
};
/// The places more particular than the Library's own, tried before them.
const std::pair<const char *, const char *> kParticularPlaces[] = {
    {"~/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/", "recent-documents list"},
    {"~/Library/Application Support/com.apple.sharedfilelist/", "recent-documents list"},
    {"~/Library/Caches/com.apple.helpd/Generated/", "help cache"},
    {"~/Library/Caches/com.apple.helpd/SDMHelpData/Other/English/HelpSDMIndexFile/", "help cache"},
    {"~/Library/Caches/com.apple.helpd/SDMHelpData/Other/Japanese/HelpSDMIndexFile/", "help cache"},
    {"~/Library/Caches/com.crashlytics.data/", "crash-reporter cache"},
    {"~/Library/Caches/io.fabric.sdk.mac.data/", "crash-reporter cache"},
    {"~/Library/Caches/com.plausiblelabs.crashreporter.data/", "crash-reporter cache"},
    {"~/Library/Caches/SentryCrash/", "crash-reporter cache"},
    {"~/Library/Application Support/CrashReporter/", "crash report"},
    {"~/Library/Logs/DiagnosticReports/", "crash report"},
    {"/Library/Logs/DiagnosticReports/", "crash report"},
    {"~/Library/Application Support/CloudDocs/session/containers/", "iCloud session"},
    {"~/Library/Application Support/Caches/", "Application Support's caches"},
    {"~/Library/Preferences/ByHost/", "ByHost preferences"},
};
/// The places tried after the Library's own.
const std::pair<const char *, const char *> kGeneralPlaces[] = {
    {"~/Library/LaunchAgents/", "LaunchAgents"},
    {"~/Library/Autosave Information/", "Autosave Information"},
    {"~/Library/Services/", "Services"},
    {"~/Library/", "the Library itself"},
    {"/Library/LaunchAgents/", "system LaunchAgents"},
    {"/Library/LaunchDaemons/", "LaunchDaemons"},
    {"/Library/PrivilegedHelperTools/", "PrivilegedHelperTools"},
    {"/Library/Application Support/", "system Application Support"},
    {"/Library/Preferences/", "system Preferences"},
    {"/Library/Logs/", "system Logs"},
    {"/Library/", "the system Library"},
    {"/private/var/db/receipts/", "package receipt"},
    {"/private/", "system configuration"},
    {"/Applications/", "the Applications folder"},
    {"/Users/Shared/", "the shared user folder"},
    {"~/.config/", "dot folder in the home"},
    {"~/.local/share/", "dot folder in the home"},
    {"~/.local/", "dot folder in the home"},
    {"~/.cache/", "dot folder in the home"},
    {"~/.", "dot folder in the home"},
    {"~/", "the home"},
};

/// Every place, in the order they are tried: the particular ones, the Library's places the rule
/// document names (a deeper one first), the general ones.
const std::vector<Place> &places()
{
    // Built at the first call and shared by all later ones. The order carries meaning, because
    // kindOf stops at the first prefix that fits: a general place set before a particular one
    // would hide it.
    static const std::vector<Place> all = [] {
        std::vector<Place> list;
        for (const auto &[prefix, name] : kParticularPlaces)
            list.push_back({QLatin1String(prefix), QLatin1String(name)});
        std::vector<LibraryPlace> library = LibraryPlaces::shipped()->all();
        // A place with more slashes may lie inside one with fewer, so it has to be tried earlier.
        // The sort is stable, which keeps places of equal depth in the order the document gives
        // them.
        std::stable_sort(library.begin(), library.end(),
                         [](const LibraryPlace &a, const LibraryPlace &b) { return a.path.count(QLatin1Char('/')) > b.path.count(QLatin1Char('/')); });
        for (const LibraryPlace &place : library)
            list.push_back({QStringLiteral("~/Library/") + place.path + QLatin1Char('/'), place.path});
        for (const auto &[prefix, name] : kGeneralPlaces)
            list.push_back({QLatin1String(prefix), QLatin1String(name)});
        return list;
    }();
    return all;
}

/// The file's name as it names its product: the first component after the place, without the
/// suffixes files of that place carry.
QString namingPart(const QString &path, const QString &prefix)
{
    QString rest = path.mid(prefix.size());
    // A native-messaging manifest lies deep in a browser's folder, so the first component would
    // name the browser. The file's own name is used instead and the prefix is ignored.
    if (path.contains(QLatin1String("/NativeMessagingHosts/")))
        rest = path.section(QLatin1Char('/'), -1);
    QString name = rest.section(QLatin1Char('/'), 0, 0);
    // The group repeats, so a chain of such endings goes in one removal: "com.acme.notes.log.json"
    // becomes "com.acme.notes". The help alternative with a star also takes all that follows the
    // star, such as a version.
    static const QRegularExpression suffix(
        QStringLiteral("(\\.(plist|savedState|binarycookies|sfl\\d?|json|bom|log|help\\*.*|help))+$"),
        QRegularExpression::CaseInsensitiveOption);
    name.remove(suffix);
    // A hidden file is compared by its visible name, so ".notes" counts as "notes".
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

/// How a file is named relative to its application.
QString namingOf(const QString &name, const QString &identifier, const QStringList &otherIdentifiers, const QString &appName)
{
    // The tests run from the closest relation to the loosest and the first that fits decides, so
    // moving one changes the figures' kinds. Identifiers are compared in lower case, names by
    // lowerCompact.
    const QString lower = name.toLower();
    const QString id = identifier.toLower();
    if (!id.isEmpty() && lower == id)
        return QStringLiteral("by its identifier");
    for (const QString &other : otherIdentifiers) {
        if (!other.isEmpty() && !other.contains(QLatin1Char('*')) && lower == other.toLower())
            return QStringLiteral("by another identifier the cask shows");
    }
    // Each string contains the empty one, so with no identifier a control character is sought
    // instead. The search then fails and the name is reported as team-prefixed with another
    // identifier.
    if (isTeamPrefixed(name))
        return lower.contains(id.isEmpty() ? QStringLiteral("\x01") : id) ? QStringLiteral("team-prefixed, with its identifier")
                                                                          : QStringLiteral("team-prefixed, another identifier");
    if (lower.startsWith(QLatin1String("group.")))
        return QStringLiteral("an application group");
    if (lower.startsWith(QLatin1String("icloud.")))
        return QStringLiteral("by its iCloud container");
    // The character after the identifier must be a separator. For "com.acme.notes", both
    // "com.acme.notes.helper" and "com.acme.notes-beta" pass, while "com.acme.notes2" does not and
    // falls through to the vendor test below.
    if (!id.isEmpty() && lower.startsWith(id) && lower.size() > id.size() && !lower.at(id.size()).isLetterOrNumber())
        return QStringLiteral("its identifier with a suffix");
    // The vendor is the first two parts, "com.acme" of "com.acme.notes". An identifier with fewer
    // than two dots has no part of its own beyond those, so it is not used to recognise a vendor.
    const QString vendor = id.section(QLatin1Char('.'), 0, 1);
    if (id.count(QLatin1Char('.')) >= 2 && lower.startsWith(vendor + QLatin1Char('.')))
        return QStringLiteral("another identifier of its vendor");
    const QString compactName = lowerCompact(appName);
    const QString compactFile = lowerCompact(name);
    if (!compactName.isEmpty() && compactFile == compactName)
        return QStringLiteral("by its name");
    // Equal names have returned above, so at least one character is left after the prefix and
    // front() is valid. For the name "Notes", "Notes 3" is its name with a version and
    // "NotesHelper" its name with more.
    if (!compactName.isEmpty() && compactFile.startsWith(compactName))
        return compactFile.mid(compactName.size()).front().isDigit() ? QStringLiteral("its name with a version")
                                                                      : QStringLiteral("its name with more");
    if (!compactName.isEmpty() && compactFile.contains(compactName))
        return QStringLiteral("a name holding its name");
    // Two dots or more make the name look like an identifier. This text and the one below both end
    // in "unlike its own", which kindOf looks for, so a change of wording has to be made there
    // too.
    if (name.count(QLatin1Char('.')) >= 2)
        return QStringLiteral("an identifier unlike its own");
    return QStringLiteral("a name unlike its own");
}

/// The figures' kind of a fixture path.
QString kindOf(const QString &path, const QString &identifier, const QStringList &otherIdentifiers, const QString &appName)
{
    // Tested before the places, because the browser's folder holding the manifest would otherwise
    // match one of them and the kind would speak of that place.
    if (path.contains(QLatin1String("/NativeMessagingHosts/")))
        return QStringLiteral("native-messaging manifest, ")
               + namingOf(namingPart(path, QString()), identifier, otherIdentifiers, appName);
    for (const Place &place : places()) {
        const QString &prefix = place.prefix;
        if (path.startsWith(prefix)) {
            const QString naming = namingOf(namingPart(path, prefix), identifier, otherIdentifiers, appName);
            // A folder of another name (a vendor's, a framework's) holding one named for it.
            const QString rest = path.mid(prefix.size());
            // For "/Users/Shared/Acme/Notes" and the application Notes, the first component "Acme"
            // is unlike its name. The last component is then judged instead, giving "the shared
            // user folder, inside another folder, by its name". Folders between the two are not
            // looked at.
            if (naming.endsWith(QLatin1String("unlike its own")) && rest.contains(QLatin1Char('/')))
                return place.name + QStringLiteral(", inside another folder, ")
                       + namingOf(namingPart(path, path.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/')), identifier, otherIdentifiers,
                                  appName);
            return place.name + QStringLiteral(", ") + naming;
        }
    }
    // Reached by a path that fits no prefix in the list, such as "/usr/local/bin/notes".
    return QStringLiteral("elsewhere");
}

/// Which application of a cask of several a path names: by identifier (itself, or with more
/// after a separator) or by name (the whole name of a component). -1: none or more than one.
int ownerIndexOf(const QString &path, const CaskFacts &cask)
{
    // The path is lowered once here, so the identifiers, the names and the suffix pattern below
    // are all in lower case too.
    const QStringList components = path.toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int found = -1;
    for (std::size_t i = 0; i < cask.applications.size(); ++i) {
        const QString id = cask.applications[i].identifier.toLower();
        const QString name = lowerCompact(bundleName(cask.applications[i].bundle));
        const bool names = std::any_of(components.begin(), components.end(), [&](const QString &component) {
            // The same separator rule as in namingOf. Equality is tested first, so in the second
            // half the component is longer than the identifier and at() stays within it.
            if (!id.isEmpty() && (component == id || (component.startsWith(id) && !component.at(id.size()).isLetterOrNumber())))
                return true;
            // A name must match as a whole once a known ending is gone: "notes.plist" names Notes,
            // but "notes helper" does not.
            QString bare = component;
            bare.remove(QRegularExpression(QStringLiteral("\\.(plist|sfl\\d?|savedstate)$")));
            return !name.isEmpty() && lowerCompact(bare) == name;
        });
        // A second application that matches makes the path ambiguous. The caller then lists the
        // file as shared by all of the cask's applications and does not pick the first.
        if (names) {
            if (found >= 0)
                return -1;
            found = int(i);
        }
    }
    return found;
}

/// The parts of the root and the home a tree is written into, emptied first.
void emptyTree(const QString &root)
{
    // Leftovers of an earlier run would be scanned along with the new tree. Only these top folders
    // are removed; whatever else lies in the root stays.
    for (const char *folder : {"/Applications", "/Library", "/System", "/private", "/Users", "/usr", "/etc", "/var"})
        QDir(root + QLatin1String(folder)).removeRecursively();
}

class CaskTreeBuilder
{
public:
    // The fixture is kept by reference and must outlive the builder. The seed goes both to the
    // writer, whose draws decide which casks are deleted, and into the tree, which records it.
    CaskTreeBuilder(const QString &root, const CaskFixture &fixture, std::uint32_t seed)
        : m_fixture(fixture), m_w(root, seed)
    {
        m_tree.seed = seed;
        m_tree.root = root;
        m_tree.home = root + QStringLiteral("/Users/") + kHomeUser;
        m_tree.manifest.root = m_tree.root;
        m_tree.manifest.home = m_tree.home;
    }

    // The order matters. The old tree goes first, the deleted casks are drawn before any cask is
    // written, and the launchd lists come last because they are read back from the launch files
    // that writeCask put on the disk.
    CaskTree build(QString *error)
    {
        emptyTree(m_tree.root);
        baseFolders();
        chooseDeleted();
        for (std::size_t c = 0; c < m_fixture.casks.size(); ++c)
            writeCask(m_fixture.casks[c], m_deleted.contains(int(c)));
        writeLaunchdStandIn();
        // Writes are not checked one by one: the writer keeps its error and it is looked at once,
        // here. A failed build returns an empty CaskTree and no half-filled one; the caller may
        // pass a null error.
        if (!m_w.error().isEmpty()) {
            if (error)
                *error = m_w.error();
            return CaskTree{};
        }
        m_tree.filesWritten = m_w.files();
        return m_tree;
    }

private:
    QString physical(const QString &path) const { return physicalOf(path, m_tree.root, m_tree.home); }
    QString lib() const { return m_tree.home + QStringLiteral("/Library"); }

    void baseFolders()
    {
        // These exist even when no cask puts a file in them, so the tree has its usual folders
        // whatever the fixture holds.
        for (const char *folder : {"/Applications", "/System/Applications", "/Library/Application Support", "/Library/Caches",
                                   "/Library/Preferences", "/Library/LaunchAgents", "/Library/LaunchDaemons",
                                   "/Library/PrivilegedHelperTools", "/Library/Logs/DiagnosticReports", "/private/var/db/receipts"})
            m_w.mkdir(m_w.path(QLatin1String(folder)));
        // Every place of the Library the rule document names, and folders below them.
        for (const LibraryPlace &place : LibraryPlaces::shipped()->all())
            m_w.mkdir(lib() + QLatin1Char('/') + place.path);
        for (const char *folder : {"/Preferences/ByHost", "/LaunchAgents", "/Logs/DiagnosticReports"})
            m_w.mkdir(lib() + QLatin1String(folder));
        for (const char *folder : {"/Desktop", "/Documents", "/Applications", "/.Trash"})
            m_w.mkdir(m_tree.home + QLatin1String(folder));
    }

    /// Half the casks, drawn by the seed, are deleted: their bundles are gone, their files stay.
    void chooseDeleted()
    {
        std::vector<int> order(m_fixture.casks.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // A shuffle from the end: each position is swapped with a drawn one at or before it, so
        // every cask keeps its place in the order exactly once. Another number of draws before
        // this point would change which casks are deleted for a given seed.
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[std::size_t(m_w.below(int(i)))]);
        // The division rounds down, so of five casks two are deleted, and a single cask stays
        // installed.
        for (std::size_t i = 0; i < order.size() / 2; ++i)
            m_deleted.insert(order[i]);
    }

    static QVariantMap bundleInfo(const QString &identifier, const QString &name, const QString &type)
    {
        QVariantMap info{{QStringLiteral("CFBundleName"), name},
                         {QStringLiteral("CFBundleDisplayName"), name},
                         {QStringLiteral("CFBundleExecutable"), name},
                         {QStringLiteral("CFBundlePackageType"), type},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}};
        // Without an identifier the key is left out altogether and not written empty. This happens
        // for nested bundles only, such as a login item known just by name, since treeIdentifier
        // gives each application one.
        if (!identifier.isEmpty())
            info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        return info;
    }

    void writeBundle(const QString &bundle, const QVariantMap &info)
    {
        m_w.write(bundle + QStringLiteral("/Contents/Info.plist"), xmlPlist(info));
        m_w.write(bundle + QStringLiteral("/Contents/PkgInfo"), info.value(QStringLiteral("CFBundlePackageType")).toByteArray() + "????");
        m_w.write(bundle + QStringLiteral("/Contents/MacOS/") + info.value(QStringLiteral("CFBundleExecutable")).toString(),
                  "#!/bin/sh\nexit 0\n", true);
    }

    /// The executable a launch job or a browser's native-messaging manifest names: the cask's
    /// privileged helper tool of that label, else its first application's executable.
    QString programOf(const CaskFacts &cask, const QString &label) const
    {
        // The result is a path as the installed system would see it, without the tree's root,
        // because it is written into launch jobs and manifests as their program.
        for (const CaskFile &file : cask.files) {
            if (file.path == QStringLiteral("/Library/PrivilegedHelperTools/") + label)
                return file.path;
        }
        // Relies on the cask having at least one application, which fromJson enforces. The
        // executable has the bundle's name, as bundleInfo sets it: "TeX/Foo.app" gives
        // "/Applications/TeX/Foo.app/Contents/MacOS/Foo".
        const QString app = cask.applications.front().bundle;
        return QStringLiteral("/Applications/") + app + QStringLiteral("/Contents/MacOS/") + bundleName(app);
    }

    /// The nested bundles the facts place, and a helper application in Contents/Library/LoginItems
    /// for each other process of the vendor's that the uninstall quits or signals (named by its
    /// identifier's last part) and for each login item of another name than the application's.
    static std::vector<CaskNestedBundle> nestedOf(const CaskFacts &cask)
    {
        // Starts from the bundles the facts give and grows. The duplicate tests below look at this
        // growing list, so an identifier listed under both quit and signal yields one helper.
        std::vector<CaskNestedBundle> nested = cask.nested;
        const CaskApplication &first = cask.applications.front();
        const QString vendor = first.identifier.section(QLatin1Char('.'), 0, 1).toLower();
        for (const auto &shown : cask.identifiers) {
            const QString &identifier = shown.first;
            // The vendor must have exactly one dot. An application without an identifier has an
            // empty vendor, which would otherwise let unrelated identifiers through, so no helper
            // is derived from identifiers for it.
            const QString &role = shown.second;
            if ((role != QLatin1String("quit") && role != QLatin1String("signal")) || vendor.count(QLatin1Char('.')) != 1
                || !identifier.toLower().startsWith(vendor + QLatin1Char('.')))
                continue;
            const auto same = [&](const QString &other) { return other.compare(identifier, Qt::CaseInsensitive) == 0; };
            if (std::any_of(cask.applications.begin(), cask.applications.end(), [&](const CaskApplication &a) { return same(a.identifier); })
                || std::any_of(nested.begin(), nested.end(), [&](const CaskNestedBundle &n) { return same(n.identifier); }))
                continue;
            // For the first application "com.acme.notes", a quit of "com.acme.NotesAgent" gives
            // Contents/Library/LoginItems/NotesAgent.app. Derived helpers go into the first
            // application, as the facts do not tie them to one.
            nested.push_back({first.bundle, QStringLiteral("Contents/Library/LoginItems/") + identifier.section(QLatin1Char('.'), -1)
                                                 + QStringLiteral(".app"),
                              identifier});
        }
        // A login item of another name than the application's is a helper of its own.
        for (const QString &item : cask.loginItems) {
            const QString path = QStringLiteral("Contents/Library/LoginItems/") + item + QStringLiteral(".app");
            // Skipped when the item is one of the applications itself or when a nested bundle
            // already has that file name. What is left gets an empty identifier, because a login
            // item is known by its name alone.
            if (std::none_of(cask.applications.begin(), cask.applications.end(), [&](const CaskApplication &a) { return bundleName(a.bundle) == item; })
                && std::none_of(nested.begin(), nested.end(), [&](const CaskNestedBundle &n) { return n.path.endsWith(QLatin1Char('/') + item + QStringLiteral(".app")); }))
                nested.push_back({first.bundle, path, QString()});
        }
        return nested;
    }

    QByteArray contentOf(const CaskFacts &cask, const QString &path) const
    {
        const QString name = path.section(QLatin1Char('/'), -1);
        // Everything up to the last dot: "com.acme.agent.plist" gives "com.acme.agent", which
        // serves as the job's label or the manifest's host name.
        const QString base = name.section(QLatin1Char('.'), 0, -2);
        // Has to come before the general .plist case below, which would leave the job without a
        // label and a program. writeLaunchdStandIn later reads both back from this file.
        if ((path.contains(QLatin1String("/LaunchAgents/")) || path.contains(QLatin1String("/LaunchDaemons/"))) && name.endsWith(QLatin1String(".plist")))
            return xmlPlist(QVariantMap{{QStringLiteral("Label"), base},
                                        {QStringLiteral("ProgramArguments"), QStringList{programOf(cask, base)}},
                                        {QStringLiteral("RunAtLoad"), true}});
        // No label is passed on here, so the manifest names the first application's executable and
        // not a privileged helper tool.
        if (path.contains(QLatin1String("/NativeMessagingHosts/")) && name.endsWith(QLatin1String(".json")))
            return QJsonDocument(QJsonObject{{QStringLiteral("name"), base},
                                             {QStringLiteral("description"), bundleName(cask.applications.front().bundle)},
                                             {QStringLiteral("path"), programOf(cask, QString())},
                                             {QStringLiteral("type"), QStringLiteral("stdio")}})
                .toJson();
        if (name.endsWith(QLatin1String(".plist")))
            return xmlPlist(QVariantMap{{QStringLiteral("LastLaunched"), 1700000000}});
        return QByteArrayLiteral("data\n");
    }

    /// What the bill of materials of the cask's package `package` lists, relative to "/", as far
    /// as the facts tell it. An application arrives in a package where the facts say the cask
    /// installs by a package (the bundle's name comes from the package install or the installer,
    /// its identifier is a package's, or the uninstall deletes the bundle, which a package leaves
    /// behind). With one package (no
    /// other and no pattern of others in the stanzas) that package holds every such application
    /// and the system-wide files the cask lists that a package lays down (launch jobs, privileged
    /// helper tools, extensions, plug-ins, frameworks and support folders of /Library; not logs,
    /// caches or preferences, which the program writes as it runs). With several, a package holds
    /// an application only where its identifier, the packaging word taken out, is the
    /// application's or ends in the bundle's name ("com.acme.pkg.Notes" and "Notes.app"), and no
    /// system-wide file, since the facts do not say which package laid it down. Any other bill
    /// lists only the root.
    static QStringList billOf(const CaskFacts &cask, const QString &package)
    {
        // Patterns count as packages here, although writeCask writes no receipt for them. One
        // plain identifier and one pattern thus make two, and the stricter rules for several
        // packages apply.
        int packages = 0;
        for (const auto &[identifier, role] : cask.identifiers)
            packages += role == QLatin1String("pkgutil") ? 1 : 0;
        QStringList parts = package.split(QLatin1Char('.'));
        // Drops each part that is exactly "pkg" in either case, so "com.acme.pkg.Notes" becomes
        // "com.acme.Notes". A part such as "notespkg" stays as it is.
        parts.removeIf([](const QString &part) { return part.compare(QLatin1String("pkg"), Qt::CaseInsensitive) == 0; });
        const QString product = parts.join(QLatin1Char('.'));
        QStringList paths;
        for (const CaskApplication &application : cask.applications) {
            // The provenance is free text from the facts, searched for these words. An application
            // with none of them is taken as not coming from a package and is left out of the bill.
            const bool byPackage = application.from.contains(QLatin1String("package")) || application.from.contains(QLatin1String("installer"))
                                   || application.from.contains(QLatin1String("pkgutil"))
                                   || application.from.contains(QLatin1String("uninstall delete"))
                                   || application.from.contains(QLatin1String("uninstall script"));
            const bool named = !application.identifier.isEmpty() && product.compare(application.identifier, Qt::CaseInsensitive) == 0;
            const bool endsInName = lowerCompact(product.section(QLatin1Char('.'), -1)) == lowerCompact(bundleName(application.bundle));
            if (byPackage && (packages == 1 || named || endsInName)) {
                // The bundle is listed with a file inside it because billOfMaterials makes a path
                // a folder only when another lies below it. Alone, the bundle would be recorded as
                // a file.
                paths.append(QStringLiteral("Applications/") + application.bundle);
                paths.append(QStringLiteral("Applications/") + application.bundle + QStringLiteral("/Contents/Info.plist"));
            }
        }
        if (packages != 1)
            return paths;
        // Anchored at the root's /Library, so the same folders in the home do not match.
        static const QRegularExpression laidDown(QStringLiteral(
            "^/Library/(LaunchDaemons|LaunchAgents|PrivilegedHelperTools|Extensions|Frameworks|Application Support|Audio|Internet Plug-Ins"
            "|Input Methods|Filesystems|PreferencePanes|Screen Savers|QuickLook|Spotlight)/"));
        for (const CaskFile &file : cask.files) {
            // The leading slash goes, since the bill is relative to the install prefix "/" that
            // the receipt names.
            if (laidDown.match(file.path).hasMatch())
                paths.append(file.path.mid(1));
        }
        return paths;
    }

    /// A file or folder of the fixture, with what such an item holds on a disk.
    void writeItem(const CaskFacts &cask, const CaskFile &file)
    {
        const QString target = physical(file.path);
        // Plain files get content that suits their path. Folders are handled below, and each gets
        // at least one file, so none is left empty.
        if (!file.folder) {
            m_w.write(target, contentOf(cask, file.path));
            return;
        }
        const QString name = target.section(QLatin1Char('/'), -1);
        const QString parent = target.section(QLatin1Char('/'), 0, -2);
        // Only direct children of these two folders are containers. Each gets a metadata file
        // carrying its own name as identifier and a preferences file inside, where a sandboxed
        // application keeps its settings.
        if (parent == lib() + QStringLiteral("/Containers") || parent == lib() + QStringLiteral("/Group Containers")) {
            m_w.write(target + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                      xmlPlist(QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), name}}));
            m_w.write(target + QStringLiteral("/Library/Preferences/") + name + QStringLiteral(".plist"),
                      xmlPlist(QVariantMap{{QStringLiteral("LastLaunched"), 1700000000}}));
        } else if (name.endsWith(QLatin1String(".savedState"), Qt::CaseInsensitive)) {
            m_w.write(target + QStringLiteral("/windows.plist"), xmlPlist(QVariantList{}));
            m_w.write(target + QStringLiteral("/data.data"), "state");
        } else {
            m_w.write(target + QStringLiteral("/data"), "data\n");
        }
    }

    // Writes one cask to the disk and records in the manifest what a scan should find. The
    // applications are listed first, since sorting files to owners needs them, and go into the
    // manifest at the end. A deleted cask goes through the same steps, only without bundles and
    // loaded jobs.
    void writeCask(const CaskFacts &cask, bool deleted)
    {
        // Runs parallel to cask.applications: the index from ownerIndexOf is used for both, so
        // each application must add exactly one entry, in the same order.
        std::vector<ManifestApp> apps;
        QStringList identifiers;
        for (const auto &[identifier, role] : cask.identifiers)
            identifiers.append(identifier);
        for (const CaskNestedBundle &nested : nestedOf(cask))
            identifiers.append(nested.identifier);
        // Patterns and empty identifiers cannot name an entry of the scan and are left out. The
        // rest is stored in lower case because inOwnRemains lowers the text it looks up.
        for (const QString &identifier : identifiers) {
            if (!identifier.isEmpty() && !identifier.contains(QLatin1Char('*')))
                m_tree.identifiersOf[cask.token].insert(identifier.toLower());
        }
        for (std::size_t i = 0; i < cask.applications.size(); ++i) {
            const CaskApplication &application = cask.applications[i];
            ManifestApp app;
            app.name = bundleName(application.bundle);
            // This can be an identifier made up from the token. kindOf below is given the one from
            // the facts instead, which may be empty, so that a made-up one does not influence how
            // files are classed.
            app.bundleIdentifier = treeIdentifier(cask, i);
            app.installed = !deleted;
            const QString bundle = m_w.path(QStringLiteral("/Applications/")) + application.bundle;
            // For "TeX/Foo.app" the suite is the TeX folder in Applications. A bundle lying
            // directly in Applications has none.
            if (application.bundle.contains(QLatin1Char('/')))
                app.suite = m_w.path(QStringLiteral("/Applications/")) + application.bundle.section(QLatin1Char('/'), 0, 0);
            // A deleted application still gets its manifest entry, marked as not installed and
            // without a path, so that its files can be judged as remains.
            if (!deleted) {
                app.path = bundle;
                writeBundle(bundle, bundleInfo(app.bundleIdentifier, app.name, QStringLiteral("APPL")));
                for (const CaskNestedBundle &nested : nestedOf(cask)) {
                    if (nested.application != application.bundle)
                        continue;
                    const QString inner = bundle + QLatin1Char('/') + nested.path;
                    // Nested bundles are either applications or, with any other ending, written as
                    // XPC services.
                    const QString type = nested.path.endsWith(QLatin1String(".app")) ? QStringLiteral("APPL") : QStringLiteral("XPC!");
                    writeBundle(inner, bundleInfo(nested.identifier, nested.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, -2), type));
                }
            }
            // tokenOf keeps the identifier's case because it is looked up by the owner text of a
            // verdict, whereas identifiersOf is lowered throughout.
            m_tree.identifiersOf[cask.token].insert(app.bundleIdentifier.toLower());
            m_tree.tokenOf.insert(app.bundleIdentifier, cask.token);
            apps.push_back(app);
        }
        // Files: an application's own where the cask has one application or the path names one
        // of its applications; else its applications' together.
        const auto place = [&](const QString &fixturePath, const QString &physicalPath) {
            const int owner = cask.applications.size() == 1 ? 0 : ownerIndexOf(fixturePath, cask);
            // An own file goes to one application, a shared one to every application of the cask.
            // judgeCaskScan counts only own files in the recall, so this choice decides what the
            // figures measure.
            if (owner >= 0) {
                apps[std::size_t(owner)].serviceFiles.append(physicalPath);
                m_tree.kindOf.insert(physicalPath, kindOf(fixturePath, cask.applications[std::size_t(owner)].identifier, identifiers,
                                                          bundleName(cask.applications[std::size_t(owner)].bundle)));
            } else {
                for (ManifestApp &app : apps)
                    app.sharedFiles.append(physicalPath);
                // No single identifier applies to a shared file, so none is passed. It can still
                // be classed by one of the cask's other identifiers or by the first application's
                // name.
                m_tree.kindOf.insert(physicalPath, kindOf(fixturePath, QString(), identifiers, bundleName(cask.applications.front().bundle))
                                                       + QStringLiteral(" (its cask's applications together)"));
            }
        };
        for (const CaskFile &file : cask.files) {
            writeItem(cask, file);
            place(file.path, physical(file.path));
            // Jobs of deleted casks stay on the disk but are not recorded as loaded. The flag is
            // true for a path in the home, which later sends the job to the user's list and not to
            // the system's.
            if (!deleted && (file.path.contains(QLatin1String("/LaunchAgents/")) || file.path.contains(QLatin1String("/LaunchDaemons/"))))
                m_loadedJobs.emplace_back(file.path.startsWith(QLatin1Char('~')), physical(file.path));
        }
        // The receipts of its packages.
        for (const auto &[identifier, role] : cask.identifiers) {
            // A pattern stands for unknown packages, so there is no file name to write a receipt
            // under.
            if (role != QLatin1String("pkgutil") || identifier.contains(QLatin1Char('*')))
                continue;
            const QString receipt = QStringLiteral("/private/var/db/receipts/") + identifier;
            m_w.write(physical(receipt + QStringLiteral(".plist")),
                      xmlPlist(QVariantMap{{QStringLiteral("PackageIdentifier"), identifier},
                                           {QStringLiteral("PackageVersion"), QStringLiteral("1.0")},
                                           {QStringLiteral("InstallPrefixPath"), QStringLiteral("/")}}));
            m_w.write(physical(receipt + QStringLiteral(".bom")), billOfMaterials(billOf(cask, identifier)));
            place(receipt + QStringLiteral(".plist"), physical(receipt + QStringLiteral(".plist")));
            place(receipt + QStringLiteral(".bom"), physical(receipt + QStringLiteral(".bom")));
        }
        // What was judged lies on the disk where its path is plain; no figure counts it.
        for (const CaskJudged &judged : cask.judged) {
            // Unlike the cask's files, which fromJson requires to be plain, a judged path may be a
            // pattern. Such a path names nothing that could be written.
            if (!isPlainPath(judged.path))
                continue;
            const QString target = physical(judged.path);
            // Leaves alone what is there already, be it a file of this cask, one of an earlier
            // cask or a path judged before. The first reason recorded for a path is the one kept.
            if (QFileInfo::exists(target) || m_tree.judgedOnDisk.contains(target))
                continue;
            // The facts give no kind here, so the ending decides: "com.acme.notes.plist" is a
            // file, while "com.acme.notes" has the ending "notes" and becomes a folder with a data
            // file in it.
            const bool folder = !QFileInfo(judged.path).suffix().contains(QRegularExpression(QStringLiteral("^(plist|json|xml|log|rtfd)$")));
            if (folder)
                m_w.write(target + QStringLiteral("/data"), "data\n");
            else
                m_w.write(target, "data\n");
            m_tree.judgedOnDisk.insert(target, judged.reason);
        }
        // Moved out only now, because the place lambda above refers to apps and goes on adding
        // files to its entries until the receipts are written.
        for (ManifestApp &app : apps)
            m_tree.manifest.apps.push_back(std::move(app));
    }

    /// The jobs launchd has loaded, as its stand-in keeps them: the installed applications'
    /// launch agents and daemons.
    void writeLaunchdStandIn()
    {
        QVariantList user, system;
        int pid = 400;
        // Process numbers are handed out in this order, so sorting makes them depend on the paths
        // and not on the order of the casks. False sorts before true, so the system's jobs come
        // before the user's.
        std::sort(m_loadedJobs.begin(), m_loadedJobs.end());
        for (const auto &[isUser, path] : m_loadedJobs) {
            const auto plist = platform::PropertyList::readDictionaryFile(path);
            // Not everything in a launch folder is a job: a file without the .plist ending holds
            // plain data and gives no dictionary. It is passed over and uses up no process number.
            if (!plist.ok())
                continue;
            (isUser ? user : system)
                .append(QVariantMap{{QStringLiteral("Label"), plist->value(QStringLiteral("Label"))},
                                    {QStringLiteral("PID"), pid++},
                                    {QStringLiteral("ProgramArguments"), plist->value(QStringLiteral("ProgramArguments"))}});
        }
        const QString folder = m_w.path(QStringLiteral("/private/var/db/launchd-standin/"));
        // The user's list carries the id of the user running this program in its name, so it
        // differs between accounts, unlike the rest of the tree.
        m_w.write(folder + QStringLiteral("gui-%1.plist").arg(::getuid()), xmlPlist(user));
        m_w.write(folder + QStringLiteral("system.plist"), xmlPlist(system));
    }

    const CaskFixture &m_fixture;
    TreeWriter m_w;
    CaskTree m_tree;
    // Indexes into m_fixture.casks, filled by chooseDeleted before the first cask is written.
    QSet<int> m_deleted;
    // Whether the job is the user's, and the physical path of its file. Gathered over all casks
    // and sorted before use.
    std::vector<std::pair<bool, QString>> m_loadedJobs;
};

} // namespace

// Reads the facts and rejects the whole fixture at the first entry that breaks a rule. The builder
// relies on these checks: each cask has an application, each bundle ends in ".app" and each listed
// file has a plain path.
std::optional<CaskFixture> CaskFixture::fromJson(const QByteArray &json, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<CaskFixture> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Covers text that does not parse as well as valid JSON whose top is an array. In the second
    // case the parser reports no error, so the message says little beyond its first words.
    if (!document.isObject())
        return fail(QStringLiteral("no JSON object: %1").arg(parseError.errorString()));
    const QJsonObject top = document.object();
    CaskFixture fixture;
    fixture.repository = stringOf(top, "repository");
    // A full hash of forty lower-case hex digits. A shortened hash, a branch name or capitals are
    // refused.
    static const QRegularExpression commit(QStringLiteral("^[0-9a-f]{40}$"));
    for (const QJsonValue &value : top.value(QStringLiteral("casks")).toArray()) {
        const QJsonObject o = value.toObject();
        CaskFacts cask;
        cask.token = stringOf(o, "token");
        cask.path = stringOf(o, "path");
        cask.commit = stringOf(o, "commit");
        if (cask.token.isEmpty() || cask.path.isEmpty() || !commit.match(cask.commit).hasMatch())
            return fail(QStringLiteral("a cask without its provenance: %1").arg(cask.token));
        for (const QJsonValue &a : o.value(QStringLiteral("applications")).toArray())
            cask.applications.push_back({stringOf(a.toObject(), "bundle"), stringOf(a.toObject(), "identifier"), stringOf(a.toObject(), "from")});
        if (cask.applications.empty() || std::any_of(cask.applications.begin(), cask.applications.end(), [](const CaskApplication &app) {
                return !app.bundle.endsWith(QLatin1String(".app"));
            }))
            return fail(QStringLiteral("a cask without an application bundle: %1").arg(cask.token));
        for (const QJsonValue &n : o.value(QStringLiteral("nested")).toArray())
            cask.nested.push_back({stringOf(n.toObject(), "application"), stringOf(n.toObject(), "path"), stringOf(n.toObject(), "identifier")});
        for (const QJsonValue &i : o.value(QStringLiteral("identifiers")).toArray())
            cask.identifiers.emplace_back(stringOf(i.toObject(), "identifier"), stringOf(i.toObject(), "role"));
        for (const QJsonValue &l : o.value(QStringLiteral("loginItems")).toArray())
            cask.loginItems.append(l.toString());
        for (const QJsonValue &f : o.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = f.toObject();
            // Only the exact word "folder" makes a folder; a missing or different kind is read as
            // a file.
            CaskFile item{stringOf(file, "path"), stringOf(file, "kind") == QLatin1String("folder")};
            if (!isPlainPath(item.path))
                return fail(QStringLiteral("%1 lists a file that is no plain path: %2").arg(cask.token, item.path));
            cask.files.push_back(item);
        }
        for (const QJsonValue &j : o.value(QStringLiteral("judged")).toArray()) {
            const QJsonObject judged = j.toObject();
            // An entry may give "path" or only "listed", and the first wins when both are there.
            // The text need not be a plain path, but a reason is required, since it is what the
            // tree keeps for it.
            const QString path = judged.contains(QStringLiteral("path")) ? stringOf(judged, "path") : stringOf(judged, "listed");
            if (stringOf(judged, "reason").isEmpty())
                return fail(QStringLiteral("%1 judges %2 without a reason").arg(cask.token, path));
            cask.judged.push_back({path, stringOf(judged, "reason")});
        }
        fixture.casks.push_back(std::move(cask));
    }
    for (const QJsonValue &d : top.value(QStringLiteral("dropped")).toArray())
        fixture.dropped.append(stringOf(d.toObject(), "token") + QStringLiteral(": ") + stringOf(d.toObject(), "reason"));
    // A missing "casks" key reads as an empty array and ends here as well, so a fixture that is
    // returned holds at least one cask.
    if (fixture.casks.empty())
        return fail(QStringLiteral("no casks"));
    return fixture;
}

std::optional<CaskFixture> CaskFixture::read(const QString &path, QString *error)
{
    // A file that cannot be opened and one with faulty content both return nothing; the error text
    // tells them apart.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

int CaskFixture::applicationCount() const
{
    // Counts applications and not casks, so a cask with three bundles adds three.
    int count = 0;
    for (const CaskFacts &cask : casks)
        count += int(cask.applications.size());
    return count;
}

QString treeIdentifier(const CaskFacts &cask, std::size_t application)
{
    // An index beyond the cask's applications throws, as at() checks it.
    const QString &identifier = cask.applications.at(application).identifier;
    if (!identifier.isEmpty())
        return identifier;
    QString token = cask.token;
    // The made-up identifier is derived from the token alone, so it is the same in each run.
    // "notes@beta" gives "local.notes-beta" for the first application and "local.notes-beta.2" for
    // the second, which keeps the keys of tokenOf apart.
    token.replace(QLatin1Char('@'), QLatin1Char('-'));
    return QStringLiteral("local.") + token + (application == 0 ? QString() : QStringLiteral(".%1").arg(application + 1));
}

CaskTree writeCaskTree(const QString &root, const CaskFixture &fixture, std::uint32_t seed, QString *error)
{
    // The cleaned root has no slash at its end, so "/Users/" can be appended directly, and
    // judgeCaskScan can cut the root off a path and leave one that starts with a slash.
    return CaskTreeBuilder(QDir::cleanPath(root), fixture, seed).build(error);
}

double CaskFigures::installedRecall() const
{
    // With no files there is nothing to miss, so the recall is full, the division by zero is
    // avoided and goalsMissed reports nothing for it.
    return installedFiles == 0 ? 1.0 : double(installedFound) / double(installedFiles);
}

double CaskFigures::deletedRecall() const
{
    return deletedFiles == 0 ? 1.0 : double(deletedFound) / double(deletedFiles);
}

double CaskFigures::installedUncertainShare() const
{
    // With no files the share is 0, the good end of this scale, as 1 is for recall.
    return installedFiles == 0 ? 0.0 : double(installedUncertain) / double(installedFiles);
}

QString CaskFigures::table() const
{
    // Two texts are filled separately and then joined, so the numbering starts again at %1 in the
    // second. A new placeholder has to be matched by an arg call in the chain of its own text.
    return QStringLiteral("an installed application's files found with it (recall): %1 % (%2 of %3)\n"
                          "files given to the wrong installed application: %4\n"
                          "deleted applications' files found in Remaining Files: %5 % (%6 of %7)\n"
                          "installed applications' files offered as remains: %8\n"
                          "deleted applications' files given to an installed one: %9\n")
               .arg(installedRecall() * 100.0, 0, 'f', 1)
               .arg(installedFound)
               .arg(installedFiles)
               .arg(wrongInstalled)
               .arg(deletedRecall() * 100.0, 0, 'f', 1)
               .arg(deletedFound)
               .arg(deletedFiles)
               .arg(installedOffered)
               .arg(deletedGiven)
           + QStringLiteral("installed applications' own files shown only as uncertain: %1 % (%2 of %3)\n"
                            "deleted applications' own files shown only as uncertain: %4 % (%5 of %6)\n")
                 .arg(installedUncertainShare() * 100.0, 0, 'f', 1)
                 .arg(installedUncertain)
                 .arg(installedFiles)
                 .arg(deletedFiles == 0 ? 0.0 : 100.0 * deletedUncertain / deletedFiles, 0, 'f', 1)
                 .arg(deletedUncertain)
                 .arg(deletedFiles);
}

QStringList CaskFigures::goalsMissed() const
{
    constexpr double recallGoal = 0.85;
    constexpr double uncertainBound = 0.05;
    QStringList missed;
    // For faults with no tolerance at all: a single file is enough to miss the goal.
    const auto count = [&](int n, const char *what) {
        if (n > 0)
            missed.append(QStringLiteral("%1 %2 (goal: none)").arg(n).arg(QLatin1String(what)));
    };
    count(wrongInstalled, "files given to the wrong installed application");
    count(installedOffered, "installed applications' files offered as remains");
    count(deletedGiven, "deleted applications' files given to an installed one");
    // Reaching the goal exactly counts as met: 17 of 20 files is 85 % and passes, 16 of 20 is 80 %
    // and is reported.
    if (installedRecall() < recallGoal)
        missed.append(QStringLiteral("installed recall %1 % (goal: at least 85 %)").arg(installedRecall() * 100.0, 0, 'f', 1));
    if (deletedRecall() < recallGoal)
        missed.append(QStringLiteral("deleted recall %1 % (goal: at least 85 %)").arg(deletedRecall() * 100.0, 0, 'f', 1));
    // Exactly 5 % still passes. The uncertain share of deleted applications appears in the table,
    // but no bound is set for it here.
    if (installedUncertainShare() > uncertainBound)
        missed.append(QStringLiteral("%1 % of installed applications' own files uncertain (bound: 5 %)")
                          .arg(installedUncertainShare() * 100.0, 0, 'f', 1));
    // Each listing problem counts as a missed goal of its own, so an empty result means that there
    // were none of these either.
    for (const QString &problem : listingProblems)
        missed.append(QStringLiteral("listing: ") + problem);
    return missed;
}

QString CaskFigures::byKind(int examples) const
{
    QString text;
    // Appends one heading with its faults grouped by kind, or nothing at all when the list is
    // empty.
    const auto section = [&](const char *title, const std::vector<CaskFault> &faults) {
        if (faults.empty())
            return;
        text += QStringLiteral("%1: %2 files\n").arg(QLatin1String(title)).arg(faults.size());
        // Holds pointers into the figures' own lists, which do not change during the call, so no
        // fault is copied.
        std::map<QString, std::vector<const CaskFault *>> kinds;
        for (const CaskFault &fault : faults)
            kinds[fault.kind].push_back(&fault);
        std::vector<std::pair<QString, std::vector<const CaskFault *>>> sorted(kinds.begin(), kinds.end());
        // The map has already put the kinds in alphabetical order. The stable sort moves the
        // largest group to the front and keeps that order among groups of equal size, so the text
        // is the same from run to run.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second.size() > b.second.size(); });
        for (const auto &[kind, list] : sorted) {
            text += QStringLiteral("  %1: %2\n").arg(list.size(), 4).arg(kind);
            // With examples at 0 or below, only the count of each kind is printed.
            for (std::size_t i = 0; i < list.size() && int(i) < examples; ++i) {
                text += QStringLiteral("        %1 (%2)").arg(list[i]->path, list[i]->owner);
                if (!list[i]->heldBy.isEmpty())
                    text += QStringLiteral(" held by ") + list[i]->heldBy.join(QStringLiteral(", "));
                text += QLatin1Char('\n');
            }
        }
    };
    section("installed applications' files missed", installedMissed);
    section("installed applications' files given to another installed application", installedWrong);
    section("installed applications' files offered as remains", offered);
    section("deleted applications' files missed", deletedMissed);
    section("deleted applications' files in another product's remains", deletedElsewhere);
    section("deleted applications' files given to an installed application", given);
    section("installed applications' files shown only as uncertain (counted as missed too)", installedOnlyUncertain);
    for (const QString &problem : listingProblems)
        text += QStringLiteral("listing: ") + problem + QLatin1Char('\n');
    return text;
}

namespace {

/// The casks whose scored files each entry holds, by the entry's description.
QHash<QString, QSet<QString>> casksHeldBy(const CaskTree &tree, const OracleReport &report)
{
    QHash<QString, QSet<QString>> held;
    for (const ItemVerdict &item : report.items) {
        // Only the first word of the owner is looked up. If no application has that identifier, an
        // empty token joins the set, and the entry then no longer counts as holding one cask's
        // files alone.
        const QString token = tree.tokenOf.value(item.owner.section(QLatin1Char(' '), 0, 0));
        for (const QString &holder : item.heldBy)
            held[holder].insert(token);
    }
    return held;
}

/// Every path an entry shows apart as of uncertain ownership, its children's included.
void collectUncertain(const ScanEntry &entry, QSet<QString> *paths)
{
    // Paths are cleaned here and again in touchesUncertain, so that a doubled slash or one at the
    // end does not prevent a match.
    for (const QString &path : entry.uncertain)
        paths->insert(QDir::cleanPath(path));
    for (const ScanEntry &child : entry.children)
        collectUncertain(child, paths);
}

/// The path, or a folder above it, is one of `paths`; or one of them lies inside it.
bool touchesUncertain(const QString &path, const QSet<QString> &paths)
{
    // Climbs from the path to its parents and stops at "/": "/t/a/b" is tried, then "/t/a", then
    // "/t". A file is therefore touched when a whole folder above it is shown as uncertain.
    for (QString at = QDir::cleanPath(path); at.size() > 1; at = QFileInfo(at).path()) {
        if (paths.contains(at))
            return true;
    }
    // The slash at the end limits this to real contents: "/t/a" is touched by "/t/a/x" but not by
    // "/t/ab".
    const QString inside = QDir::cleanPath(path) + QLatin1Char('/');
    return std::any_of(paths.begin(), paths.end(), [&](const QString &p) { return p.startsWith(inside); });
}

/// A deleted application's file is in its own remains when every entry holding it is remains of
/// that product alone: listed under an identifier of its cask's (one of its applications', its
/// helpers', its extensions', its packages'), or holding no other cask's files.
bool inOwnRemains(const CaskTree &tree, const ItemVerdict &item, const QHash<QString, QSet<QString>> &casksHeld)
{
    const QString token = tree.tokenOf.value(item.owner);
    const QSet<QString> own = tree.identifiersOf.value(token);
    // all_of is true for an empty list, so a file that no entry holds has to be excluded first.
    return !item.heldBy.isEmpty() && std::all_of(item.heldBy.begin(), item.heldBy.end(), [&](const QString &holder) {
        // "leftover " is nine characters long, so mid(9) is the identifier the remains are listed
        // under. If it is not one of the cask's, the entry still passes when all the scored files
        // it holds belong to this cask.
        return holder.startsWith(QLatin1String("leftover "))
               && (own.contains(holder.mid(9).toLower()) || casksHeld.value(holder) == QSet<QString>{token});
    });
}

} // namespace

// Scores the scan against the manifest and sorts each verdict into the figures. A file can raise
// several figures, for instance when it is both missed and offered as remains, so the counts do
// not add up to the number of files.
CaskFigures judgeCaskScan(const CaskTree &tree, const std::vector<ScanEntry> &entries)
{
    CaskFigures figures;
    const OracleReport report = scoreScan(tree.manifest, entries);
    // Needs the complete report, since what else an entry holds decides whether it is a product's
    // own remains. It therefore cannot be built within the loop below.
    const QHash<QString, QSet<QString>> casksHeld = casksHeldBy(tree, report);
    QSet<QString> uncertain;
    for (const ScanEntry &entry : entries)
        collectUncertain(entry, &uncertain);
    // Points into the tree's manifest, which stays unchanged during the call. If two applications
    // list the same path as their own, the later one in the manifest replaces the earlier.
    QHash<QString, const ManifestApp *> ownApp;
    QSet<QString> installedShared;
    for (const ManifestApp &app : tree.manifest.apps) {
        for (const QString &path : app.serviceFiles)
            ownApp.insert(path, &app);
        if (app.installed) {
            for (const QString &path : app.sharedFiles)
                installedShared.insert(path);
        }
    }
    const QString root = tree.root;
    for (const ItemVerdict &item : report.items) {
        // Faults are shown with the root cut off, so their text does not depend on where the tree
        // was written. A path outside the root is kept whole.
        const CaskFault fault{item.path.startsWith(root) ? item.path.mid(root.size()) : item.path, item.owner, tree.kindOf.value(item.path),
                              item.heldBy};
        const ManifestApp *app = ownApp.value(item.path);
        // A file without an owner of its own is shared and counts as installed if an installed
        // application lists it. Shared files skip the recall counts below but are still checked
        // for being given away or offered.
        const bool installed = app ? app->installed : installedShared.contains(item.path);
        if (installed) {
            if (app) {
                ++figures.installedFiles;
                if (item.verdict == Verdict::right)
                    ++figures.installedFound;
                else if (item.verdict == Verdict::missed)
                    figures.installedMissed.push_back(fault);
                // Raised in addition to the missed count: an uncertain file still lowers the
                // recall, and this figure tells how much of the loss the scan at least showed.
                if (item.verdict == Verdict::missed && touchesUncertain(item.path, uncertain)) {
                    ++figures.installedUncertain;
                    figures.installedOnlyUncertain.push_back(fault);
                }
            }
            if (item.takenByAnotherInstalled) {
                ++figures.wrongInstalled;
                figures.installedWrong.push_back(fault);
            }
            if (item.offeredAsRemains) {
                ++figures.installedOffered;
                figures.offered.push_back(fault);
            }
        } else {
            if (app) {
                ++figures.deletedFiles;
                // Found means a right verdict or a place in the product's own remains alone. Of
                // the others, a file given to an installed application is left out of
                // deletedElsewhere because it is listed under given further down.
                if (item.verdict == Verdict::right || inOwnRemains(tree, item, casksHeld))
                    ++figures.deletedFound;
                else if (item.verdict == Verdict::missed)
                    figures.deletedMissed.push_back(fault);
                else if (!item.givenToInstalled)
                    figures.deletedElsewhere.push_back(fault);
                if (item.verdict == Verdict::missed && touchesUncertain(item.path, uncertain))
                    ++figures.deletedUncertain;
            }
            // Outside the test for an owner, so shared files of deleted casks count here as well.
            if (item.givenToInstalled) {
                ++figures.deletedGiven;
                figures.given.push_back(fault);
            }
        }
    }
    // Passed on unchanged; goalsMissed and byKind both print them.
    figures.listingProblems = report.listingProblems;
    return figures;
}

} // namespace purgo::demo
