/*
 * Builds an imitation macOS file system below one root folder, with installed applications,
 * remains of deleted ones, games, browser extensions and system databases, and a JSON manifest
 * that tells who owns which file. writeDemoTree drives the work: it fills tree.apps from fixed
 * name tables and the seed, settles identifiers, vendors and teams, writes the applications'
 * files, then passes the same writer and tree to the helpers above it. The order of those steps
 * matters, because some helpers read back what earlier ones left on disk or in tree.apps. While
 * files are written, the tree collects the expected answers: serviceFiles for one owner,
 * sharedFiles for files that are not one application's alone, uncertainFiles for those without a
 * sure owner. Paths come in two kinds, physical ones below the root for writing, and logical ones,
 * as the imitated system would see them, for text stored inside files.
 */
#include "platform/Clock.h"
#include "tools/demo-root/DemoTree.h"
#include "tools/demo-root/TreeWriter.h"

#include "platform/UserDefaults.h"

#include "engine/apps/AppSecurityInfoManager.h"
#include "platform/CodeSigning.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <random>

#include <sqlite3.h>

namespace purgo::demo {

namespace {

// Twenty entries, as many as kProducts. writeDemoTree picks index (i * 7 + i / 20) % 20, and since
// 7 and 20 share no factor, the first twenty applications get twenty different vendors: i = 1
// gives 7, harbor, and i = 2 gives 14, orchid. A table whose length is a multiple of 7 would
// repeat vendors within one round.
const char *const kVendors[] = {"acme", "bluefin", "cobalt", "driftwood", "emberly", "foxglove", "granite",
                                "harbor", "inkwell", "juniper", "kestrel", "lumen", "marlin", "nimbus",
                                "orchid", "pinecone", "quartz", "riverbend", "sable", "tidal"};
// Taken in order, i % 20, so the seed has no say in the names. Names with a space matter: they
// make the folder name, the executable and the identifier of one application differ, as in "Photo
// Lab", "PhotoLab" and com.harbor.PhotoLab.
const char *const kProducts[] = {"Notes", "Photo Lab", "Sketch Pad", "Mail Sorter", "Timer", "Clipboard",
                                 "Weather", "Terminal Plus", "Diff Viewer", "Music Box", "Reader",
                                 "Budget", "Translator", "Screen Ruler", "Color Picker", "Chat",
                                 "Archive Tool", "Calendar Sync", "Markdown Writer", "Vector Draw"};
const char *const kExtensions[] = {"note", "plab", "skp", "mbox2", "tmr", "clip", "wthr", "term",
                                   "diffx", "mbx", "rdr", "bdgt", "trn", "ruler", "clr", "chat",
                                   "arcx", "cals", "mdw", "vdr"};
// Folder names for the filler files that use up the file budget; a path takes at most two of them,
// drawn with repetition, so "data/data" can occur.
const char *const kSubfolders[] = {"data", "cache", "blobs", "index", "2024", "sessions", "tmp", "Media"};

using Writer = TreeWriter;

// toHtmlEscaped() replaces the characters <, >, & and the double quote with named entities that
// XML predefines too, so one call serves element text in a property list. Text that goes through
// it must not be escaped already, or its & is escaped twice.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

/// A tiny XML property-list writer for the values the demo tree needs.
class Plist
{
public:
    // Opens an entry, so exactly one value has to follow before the next key; the typed methods
    // below keep that rule by calling this first. It returns the object itself, as they do, which
    // is what lets a list be written as one chain of calls.
    Plist &key(const QString &k)
    {
        m_body += QStringLiteral("\t<key>%1</key>\n").arg(xmlEscaped(k));
        return *this;
    }
    // Both the key and the value are escaped here, so callers pass plain text such as an
    // application name.
    Plist &string(const QString &k, const QString &v)
    {
        key(k);
        m_body += QStringLiteral("\t<string>%1</string>\n").arg(xmlEscaped(v));
        return *this;
    }
    Plist &boolean(const QString &k, bool v)
    {
        key(k);
        m_body += v ? QStringLiteral("\t<true/>\n") : QStringLiteral("\t<false/>\n");
        return *this;
    }
    Plist &integer(const QString &k, qint64 v)
    {
        key(k);
        m_body += QStringLiteral("\t<integer>%1</integer>\n").arg(v);
        return *this;
    }
    // Puts ready-made XML behind a key for values the typed methods do not cover, such as arrays
    // and nested dictionaries. Nothing is escaped or checked: the caller escapes its own text,
    // supplies the indentation and ends the fragment with a line break.
    Plist &raw(const QString &k, const QString &xml)
    {
        key(k);
        m_body += xml;
        return *this;
    }
    // Makes a fragment meant for raw(), or for nesting in a larger fragment. The indent goes
    // before each line, so a top-level value uses the default single tab while the arrays inside a
    // document type pass three. An empty list gives an array element with no strings.
    static QString stringArray(const QStringList &values, const QString &indent = QStringLiteral("\t"))
    {
        QString xml = indent + QStringLiteral("<array>\n");
        for (const QString &v : values)
            xml += indent + QStringLiteral("\t<string>%1</string>\n").arg(xmlEscaped(v));
        return xml + indent + QStringLiteral("</array>\n");
    }
    // Wraps the collected entries in the property-list header and one dict element. The body is
    // left as it is, so the same object can be rendered again or extended afterwards. An object
    // without entries gives a valid empty dictionary.
    QByteArray bytes() const
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n<dict>\n%1</dict>\n</plist>\n")
            .arg(m_body)
            .toUtf8();
    }

private:
    // The entries as XML text in the order of the calls. Nothing is sorted and a key added twice
    // appears twice, so callers keep their keys distinct.
    QString m_body;
};

// Reduces a display name to the letters and digits allowed in an identifier. Both tests are
// needed: isLetterOrNumber() accepts accented letters, and the limit of 128 then drops them.
// "Photo Lab 2" becomes "PhotoLab2" and "Café Notes" becomes "CafNotes". A name without ASCII
// letters or digits gives an empty string.
QString compact(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    }
    return out;
}

/// "bluefin" → "Bluefin".
QString vendorDisplayName(const QString &vendor)
{
    return vendor.left(1).toUpper() + vendor.mid(1);
}

/// A small file in the layout the Finder writes its view settings in.
QByteArray dsStore()
{
    // The length 8 is passed because the data begins with zero bytes, at which a plain C string
    // would end. The literal is split before "Bud1" because a hexadecimal escape takes in every
    // hex digit that follows, and B is one. With the 56 zero bytes added next the file is 64 bytes
    // long.
    QByteArray data("\x00\x00\x00\x01" "Bud1", 8);
    data.append(QByteArray(56, '\0'));
    return data;
}

// Takes one number from the shared writer per digit, so the length asked for also decides how far
// the tree's random sequence moves on. Changing a length, or adding a call between others, changes
// whatever is drawn later for the same seed.
QString hexId(Writer &w, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(digits[w.below(16)]);
    return s;
}

// Gives 32 random digits in the 8-4-4-4-12 grouping, 36 characters with the hyphens. The digits
// are plain draws: no version or variant bits are set, so the value has only the look of a
// standard UUID.
QString uuid(Writer &w)
{
    return hexId(w, 8) + QLatin1Char('-') + hexId(w, 4) + QLatin1Char('-') + hexId(w, 4) + QLatin1Char('-')
           + hexId(w, 4) + QLatin1Char('-') + hexId(w, 12);
}

// Moves the access and modification times of a path into the past by the given numbers of seconds.
// The ages count from the moment of the call, so two runs with one seed give equal ages but
// different absolute times.
void setTimes(const QString &physical, qint64 accessSecsAgo, qint64 modifySecsAgo)
{
    // One reading of the clock serves both times, which keeps their distance exactly the
    // difference of the two arguments.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    timespec times[2];
    // utimensat takes the access time in the first element and the modification time in the
    // second. AT_SYMLINK_NOFOLLOW in the call below makes it change a symbolic link itself rather
    // than the file it points to.
    times[0].tv_sec = time_t(now - accessSecsAgo);
    times[0].tv_nsec = 0;
    times[1].tv_sec = time_t(now - modifySecsAgo);
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, QFile::encodeName(physical).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Renders the Info.plist of an application or of a bundle nested in one. Version and build come
// from the owning application, while identifier, name and executable are passed separately because
// a helper has its own. extIndex must be a valid index into kExtensions; it is read only for a
// foreground bundle with document types.
QByteArray infoPlist(const DemoApp &app, const QString &identifier, const QString &name, const QString &exe,
                     bool backgroundOnly, int extIndex)
{
    Plist p;
    p.string(QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en"))
        .string(QStringLiteral("CFBundleExecutable"), exe)
        .string(QStringLiteral("CFBundleIdentifier"), identifier)
        .string(QStringLiteral("CFBundleInfoDictionaryVersion"), QStringLiteral("6.0"))
        .string(QStringLiteral("CFBundleName"), name)
        .string(QStringLiteral("CFBundleDisplayName"), name)
        .string(QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL"))
        .string(QStringLiteral("CFBundleShortVersionString"), app.version)
        .string(QStringLiteral("CFBundleVersion"), app.build)
        .string(QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("11.0"))
        .string(QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon"));
    if (backgroundOnly)
        p.boolean(QStringLiteral("LSBackgroundOnly"), true);
    // Helpers are left out here, so an application with document types declares them once, in its
    // main bundle, and not again in its background helper.
    if (!backgroundOnly && app.hasDocumentTypes) {
        const QString ext = QString::fromLatin1(kExtensions[extIndex]);
        // The content type is the first two parts of the identifier plus the extension:
        // com.acme.Notes with "note" gives com.acme.note. writePermissionsAndHandlers later reads
        // this value back from disk, so the key names in the fragment below have to agree with the
        // ones it looks up.
        const QString type = identifier.section(QLatin1Char('.'), 0, 1) + QLatin1Char('.') + ext;
        // All three values go into one arg() call, which fills the markers in a single pass.
        // Chained calls would scan the text already inserted, and a name containing a percent sign
        // and a digit would be taken for a marker.
        const QString doc = QStringLiteral("\t<array>\n\t\t<dict>\n"
                                           "\t\t\t<key>CFBundleTypeExtensions</key>\n%1"
                                           "\t\t\t<key>CFBundleTypeName</key>\n\t\t\t<string>%2 Document</string>\n"
                                           "\t\t\t<key>CFBundleTypeRole</key>\n\t\t\t<string>Editor</string>\n"
                                           "\t\t\t<key>LSItemContentTypes</key>\n%3"
                                           "\t\t</dict>\n\t</array>\n")
                                .arg(Plist::stringArray({ext}, QStringLiteral("\t\t\t")), xmlEscaped(name),
                                     Plist::stringArray({type}, QStringLiteral("\t\t\t")));
        p.raw(QStringLiteral("CFBundleDocumentTypes"), doc);
    }
    return p.bytes();
}

// Writes the four files that make up a bundle and stops at the first write that fails, since the
// calls are joined with &&. The executable is written under the same name that goes into
// CFBundleExecutable; the two must match for the bundle to be consistent. The signing record is
// separate, see writeSigning.
bool writeBundle(Writer &w, const QString &bundle, const DemoApp &app, const QString &identifier,
                 const QString &name, const QString &exe, bool backgroundOnly, int extIndex)
{
    const QString contents = bundle + QStringLiteral("/Contents");
    return w.write(contents + QStringLiteral("/Info.plist"),
                   infoPlist(app, identifier, name, exe, backgroundOnly, extIndex))
           && w.write(contents + QStringLiteral("/PkgInfo"), "APPL????")
           && w.write(contents + QStringLiteral("/MacOS/") + exe, "#!/bin/sh\nexit 0\n", true)
           && w.write(contents + QStringLiteral("/Resources/AppIcon.icns"), w.filler(4096));
}

/// The signing record of a bundle as `kind` describes it ("apple", "appStore", "developerID",
/// "developerIDNotNotarized"; "unsigned" writes none, "appStore" also a receipt).
bool writeSigning(Writer &w, const QString &bundle, const QString &kind, const QString &vendor, const QString &team,
                  bool sandboxed)
{
    using Manager = AppsNotarizationStateManager;
    // Starts the list for every signed kind; the branches below add the requirement that tells the
    // kinds apart. A "developerID" record ends with three entries, a "developerIDNotNotarized" one
    // with two.
    QStringList requirements{QStringLiteral("anchor apple generic")};
    QStringList certificates;
    // Returns success without writing anything: being unsigned is expressed by the absence of a
    // record.
    if (kind == QLatin1String("unsigned"))
        return true;
    if (kind == QLatin1String("apple")) {
        requirements.append(Manager::AppleRequirement);
        certificates = {QStringLiteral("Software Signing"), QStringLiteral("Apple Code Signing Certification Authority"),
                        QStringLiteral("Apple Root CA")};
    } else if (kind == QLatin1String("appStore")) {
        requirements.append(Manager::MacAppStoreRequirement);
        certificates = {QStringLiteral("Apple Mac OS Application Signing"), QStringLiteral("Apple Worldwide Developer Relations Certification Authority"),
                        QStringLiteral("Apple Root CA")};
        // Comes before the record is written, so a failure here leaves the bundle with no signing
        // record at all.
        if (!w.write(bundle + QStringLiteral("/Contents/_MASReceipt/receipt"), "demo receipt"))
            return false;
    } else {
        // Takes every kind not named above, so a misspelt kind is silently recorded as Developer
        // ID without notarization instead of being refused.
        requirements.append(Manager::DeveloperIdRequirement);
        if (kind == QLatin1String("developerID"))
            requirements.append(Manager::NotarizedRequirement);
        certificates = {QStringLiteral("Developer ID Application: %1 (%2)").arg(vendor, team),
                        QStringLiteral("Developer ID Certification Authority"), QStringLiteral("Apple Root CA")};
    }
    QVariantMap record{{QStringLiteral("Requirements"), requirements},
                       {QStringLiteral("Certificates"), certificates},
                       {QStringLiteral("TeamIdentifier"), team}};
    // The entitlements key is left out altogether when the application is not sandboxed, so a
    // reader has to treat a missing key as no sandbox.
    if (sandboxed)
        record.insert(QStringLiteral("Entitlements"), QVariantMap{{QStringLiteral("com.apple.security.app-sandbox"), true}});
    // The result of the whole function is the result of this write. The callers in this document
    // drop it and rely on the writer's error text, which writeDemoTree looks at after all steps.
    return w.write(platform::CodeSigning::recordPath(bundle), xmlPlist(record));
}

/// What the application search and its neighbours read beside the applications: signing
/// records, a game library with launchers, the session login items and the registry. Drawn from
/// a generator of its own, so the rest of the tree does not change with it.
void writeDiscoveryExtras(Writer &w, DemoTree &tree, const QString &home, std::uint32_t seed)
{
    // Mixing the seed with a constant gives this generator a sequence different from the one
    // writeDemoTree seeds for its own extra choices, while both still depend on the seed alone.
    std::mt19937 random(seed ^ 0x5eedd15cu);

    // The system's applications are Apple's.
    for (const char *name : {"/System/Applications/Safari.app", "/System/Applications/TextEdit.app",
                             "/System/Applications/Calculator.app", "/System/Library/CoreServices/Finder.app"}) {
        // The bundles themselves were written earlier by writeDemoTree from its systemApps table.
        // These literal paths must stay equal to the folder and name given there, or the records
        // end up beside bundles that do not exist.
        const QString bundle = w.path(QString::fromLatin1(name));
        writeSigning(w, bundle, QStringLiteral("apple"), QStringLiteral("apple"), QString(), false);
        // Lets in Safari, TextEdit and Calculator. The Finder lives under CoreServices, so it gets
        // a signing record but is not expected among the applications found.
        if (bundle.contains(QLatin1String("/System/Applications/")))
            tree.applicationBundles.append(bundle);
    }

    // Signing records of the installed applications and their helpers.
    for (DemoApp &app : tree.apps) {
        // Skipped before the draw below, so remains use up no numbers and the kinds given to
        // installed applications depend only on the installed ones before them.
        if (!app.installed)
            continue;
        // The ranges follow one another over 0 to 99: 60 percent Developer ID, 15 App Store, 10
        // not notarized and 15 unsigned. A roll of 74 gives "appStore" and 75 the next kind. The
        // choice is kept in the application as well, because the manifest reports it.
        const int roll = int(random() % 100u);
        app.signing = roll < 60 ? QStringLiteral("developerID")
                      : roll < 75 ? QStringLiteral("appStore")
                      : roll < 85 ? QStringLiteral("developerIDNotNotarized")
                                  : QStringLiteral("unsigned");
        const QString vendor = app.bundleIdentifier.section(QLatin1Char('.'), 1, 1);
        writeSigning(w, app.appPath, app.signing, vendor, app.teamIdentifier, app.sandboxed);
        tree.applicationBundles.append(app.appPath);
        if (app.hasHelper) {
            // Rebuilds the path under which writeDemoTree wrote the helper; the login items below
            // build it a third time. All three have to be changed together.
            const QString helper = app.appPath + QStringLiteral("/Contents/Library/LoginItems/") + app.name
                                   + QStringLiteral(" Helper.app");
            tree.applicationBundles.append(helper);
            // A helper shares its application's kind, except that the helper of an App Store
            // application is signed with Developer ID, which also spares it the store receipt. An
            // unsigned application has an unsigned helper.
            writeSigning(w, helper, app.signing == QLatin1String("appStore") ? QStringLiteral("developerID") : app.signing,
                         vendor, app.teamIdentifier, false);
        }
    }

    // The game library: the default library in the home folder and one on another volume.
    const QString steam = home + QStringLiteral("/Library/Application Support/Steam");
    const QString external = w.path(QStringLiteral("/Volumes/Games/SteamLibrary"));
    // Three games chosen to cover the combinations: a real application in the home library, a real
    // application on the other volume, and a game with no application bundle, only data files.
    const struct
    {
        const char *name;
        const char *appId;
        bool external;
        bool realApp;
    } games[] = {{"Cave Runner", "400", false, true}, {"Sky Racer", "730", true, true}, {"Puzzle Box", "1200", false, false}};
    // Groups the game ids by library for the index file written after the loop. QMap keeps its
    // keys sorted, so the libraries come out in path order whatever the order of the games: the
    // one under /Users gets index 0, the one under /Volumes index 1.
    QMap<QString, QStringList> libraryApps;
    for (const auto &g : games) {
        DemoGame game;
        game.name = QString::fromLatin1(g.name);
        game.appId = QString::fromLatin1(g.appId);
        game.libraryPath = g.external ? external : steam;
        game.gameFolder = game.libraryPath + QStringLiteral("/steamapps/common/") + game.name;
        w.write(game.gameFolder + QStringLiteral("/steam_appid.txt"), game.appId.toUtf8() + '\n');
        w.write(game.gameFolder + QStringLiteral("/data/level1.pak"), w.filler(2048));
        // Without this block realAppPath and realAppIdentifier stay empty, and that emptiness is
        // what later code and the manifest use to say that the game has no application of its own.
        if (g.realApp) {
            game.realAppPath = game.gameFolder + QLatin1Char('/') + game.name + QStringLiteral(".app");
            // "Cave Runner" becomes com.demogames.caverunner, while its executable below keeps the
            // capitals as "CaveRunner".
            game.realAppIdentifier = QStringLiteral("com.demogames.") + compact(game.name).toLower();
            w.write(game.realAppPath + QStringLiteral("/Contents/Info.plist"),
                    xmlPlist(QVariantMap{{QStringLiteral("CFBundleIdentifier"), game.realAppIdentifier},
                                         {QStringLiteral("CFBundleName"), game.name},
                                         {QStringLiteral("CFBundleExecutable"), compact(game.name)}}));
            w.write(game.realAppPath + QStringLiteral("/Contents/MacOS/") + compact(game.name), "#!/bin/sh\nexit 0\n", true);
        }
        w.write(game.libraryPath + QStringLiteral("/steamapps/appmanifest_") + game.appId + QStringLiteral(".acf"),
                QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"name\"\t\t\"%2\"\n\t\"installdir\"\t\t\"%2\"\n}\n")
                    .arg(game.appId, game.name)
                    .toUtf8());
        // Every game gets a launcher in the home folder's Applications, wherever its library lies.
        // The launcher's Info.plist carries no identifier, so it can be tied to the game only
        // through its name or through the id in its script.
        game.launcherPath = home + QStringLiteral("/Applications/") + game.name + QStringLiteral(".app");
        w.write(game.launcherPath + QStringLiteral("/Contents/Info.plist"),
                xmlPlist(QVariantMap{{QStringLiteral("CFBundleName"), game.name}, {QStringLiteral("CFBundleExecutable"), QStringLiteral("run.sh")}}));
        w.write(game.launcherPath + QStringLiteral("/Contents/MacOS/run.sh"),
                QStringLiteral("#!/bin/bash\nopen steam://run/%1\n").arg(game.appId).toUtf8(), true);
        libraryApps[game.libraryPath].append(game.appId);
        tree.applicationBundles.append(game.launcherPath);
        // Of the two real applications only "Cave Runner" is added here. "Sky Racer" exists on
        // disk on the other volume, yet is reported only through its launcher and its entry in
        // tree.games.
        if (!game.realAppPath.isEmpty() && !g.external)
            tree.applicationBundles.append(game.realAppPath); // the metadata query sees the home folder
        tree.games.push_back(game);
    }
    QString libraries = QStringLiteral("\"libraryfolders\"\n{\n");
    int index = 0;
    for (auto it = libraryApps.constBegin(); it != libraryApps.constEnd(); ++it) {
        QString apps;
        for (const QString &id : it.value())
            apps += QStringLiteral("\t\t\t\"%1\"\t\t\"%2\"\n").arg(id).arg(1000000 + int(random() % 9000000u));
        // The map holds physical paths, but the index file must name the library as the imitated
        // system sees it. Taking the path relative to the physical root and putting the slash back
        // gives, for the second library, /Volumes/Games/SteamLibrary.
        const QString logical = QLatin1Char('/') + QDir(w.path(QStringLiteral("/"))).relativeFilePath(it.key());
        // The number is filled in first and takes %1; the two strings then go in together for %2
        // and %3, so a percent sign inside the path is not mistaken for a marker.
        libraries += QStringLiteral("\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"apps\"\n\t\t{\n%3\t\t}\n\t}\n")
                         .arg(index++)
                         .arg(logical, apps);
    }
    // Both libraries are listed in one file, kept in the home library; the closing brace of the
    // outer block is added only here, after the last library.
    w.write(steam + QStringLiteral("/steamapps/libraryfolders.vdf"), (libraries + QStringLiteral("}\n")).toUtf8());

    // A portable application outside the standard folders, known to the registry, with
    // preferences the identifier search reads.
    const QString portable = w.path(QStringLiteral("/Users/Shared/Portable/Field Notes.app"));
    const QString portableId = QStringLiteral("com.portable.fieldnotes");
    w.write(portable + QStringLiteral("/Contents/Info.plist"),
            xmlPlist(QVariantMap{{QStringLiteral("CFBundleIdentifier"), portableId}, {QStringLiteral("CFBundleName"), QStringLiteral("Field Notes")}}));
    w.write(home + QStringLiteral("/Library/Preferences/") + portableId + QStringLiteral(".plist"),
            xmlPlist(QVariantMap{{QStringLiteral("LastOpened"), QStringLiteral("today")}}));
    // The registry is written as a whole with this one logical path. It is the connection to a
    // bundle that lies in a folder of its own under /Users/Shared rather than in an Applications
    // folder.
    w.write(w.path(platform::LaunchServices::RegistryLogicalPath),
            xmlPlist(QVariantMap{{QStringLiteral("Applications"), QStringList{QStringLiteral("/Users/Shared/Portable/Field Notes.app")}}}));
    tree.portableApps.append(portable);
    tree.applicationBundles.append(portable);

    // The session login items: helpers of two applications, one item whose file is gone, and
    // one that holds only an alias record.
    QVariantList items;
    // Walks the applications in tree order and takes the first two installed ones with a helper.
    // With fewer helpers the list is shorter, and with none it holds just the two fixed items that
    // follow.
    for (const DemoApp &app : tree.apps) {
        if (!app.installed || !app.hasHelper || items.size() >= 2)
            continue;
        const QString helper = app.name + QStringLiteral(" Helper");
        // The stored path is logical; a physical one would contain the root folder and match
        // nothing on the imitated system.
        items.append(QVariantMap{{QStringLiteral("Name"), helper},
                                 {QStringLiteral("Path"), w.logical(app.appPath) + QStringLiteral("/Contents/Library/LoginItems/") + helper
                                                              + QStringLiteral(".app")}});
    }
    items.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Removed Tool")},
                             {QStringLiteral("Path"), QStringLiteral("/Applications/Removed Tool.app")}});
    // Sixteen bytes: six of binary data and ten of text. The explicit length keeps the leading
    // zeros, and the split literal keeps the d and e of "demo" from being read as part of the last
    // hexadecimal escape. With no Path key, a reader has to cope with an item it cannot place.
    items.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Old Alias")},
                             {QStringLiteral("Alias"), QByteArray("\x00\x00\x00\x00\x01\x02" "demo alias", 16)}});
    // If the conversion to the binary format fails, an empty file is written instead of none,
    // because valueOr supplies empty bytes.
    w.write(home + QStringLiteral("/Library/Preferences/com.apple.loginitems.plist"),
            platform::PropertyList::write(QVariantMap{{QStringLiteral("SessionItems"), QVariantMap{{QStringLiteral("CustomListItems"), items}}}},
                                          platform::PropertyList::Format::Binary)
                .valueOr(QByteArray()));
}


// The default applications of the applications' document types, the privacy databases of the
// user and the system, and the location-services client list.
void writePermissionsAndHandlers(Writer &w, const DemoTree &tree, const QString &home)
{
    QVariantList handlers;
    QVariantMap locationClients;
    // One line of the access table; the remaining columns are the same for every row and are fixed
    // in the INSERT statement below.
    struct PrivacyRow
    {
        QString service;
        QString client;
        int authValue;
    };
    QList<PrivacyRow> userRows;
    QList<PrivacyRow> systemRows;
    int index = 0;
    for (const DemoApp &app : tree.apps) {
        if (!app.installed || app.appPath.isEmpty())
            continue;
        // Counts installed applications from 1, and the remainders below hand out rights by this
        // number rather than by chance. Number 10, for example, gets the three user rows and, if
        // it has document types, the handlers; number 14 gets a location entry.
        ++index;
        if (app.hasDocumentTypes && index % 2 == 0) {
            // Reads the Info.plist back from disk instead of working out the content types again,
            // so the handlers name exactly what the bundle declares. This is why the bundles must
            // exist before this function runs. A file that cannot be read gives an empty list and
            // no handlers.
            const auto info = platform::PropertyList::readDictionaryFile(app.appPath + QStringLiteral("/Contents/Info.plist"));
            const QVariantList types = info.ok() ? info->value(QStringLiteral("CFBundleDocumentTypes")).toList() : QVariantList();
            for (const QVariant &type : types) {
                for (const QString &content : type.toMap().value(QStringLiteral("LSItemContentTypes")).toStringList())
                    handlers.append(QVariantMap{{QStringLiteral("LSHandlerContentType"), content},
                                                {QStringLiteral("LSHandlerRoleAll"), app.bundleIdentifier}});
            }
        }
        // Every fifth application gets three user rows. Only the microphone value varies:
        // applications 10, 20 and so on get 0, while 5, 15 and so on get 2.
        if (index % 5 == 0) {
            userRows.append({QStringLiteral("kTCCServiceCamera"), app.bundleIdentifier, 2});
            userRows.append({QStringLiteral("kTCCServiceMicrophone"), app.bundleIdentifier, index % 10 == 0 ? 0 : 2});
            userRows.append({QStringLiteral("kTCCServiceSystemPolicyDesktopFolder"), app.bundleIdentifier, 2});
        }
        if (index % 11 == 0)
            systemRows.append({QStringLiteral("kTCCServiceSystemPolicyAllFiles"), app.bundleIdentifier, 2});
        // Every seventh application gets a row in the system database and an entry in the location
        // list. Numbers 7 and 21 are authorized there, 14 and 28 are listed but not authorized.
        // The list's keys are the identifier with an "i" in front.
        if (index % 7 == 0) {
            systemRows.append({QStringLiteral("kTCCServiceLiverpool"), app.bundleIdentifier, 2});
            locationClients.insert(QStringLiteral("i") + app.bundleIdentifier,
                                   QVariantMap{{QStringLiteral("BundleId"), app.bundleIdentifier},
                                               {QStringLiteral("Authorized"), index % 14 != 0}});
        }
    }
    // Unlike the valueOr calls elsewhere, a failed conversion writes no file at all, so a reader
    // finds the file missing rather than empty.
    const auto savePlist = [&w](const QString &path, const QVariant &root) {
        const auto data = platform::PropertyList::write(root, platform::PropertyList::Format::Binary);
        if (data.ok())
            w.write(path, *data);
    };
    savePlist(home + platform::LaunchServices::HandlerStoreSubpath, QVariantMap{{QStringLiteral("LSHandlers"), handlers}});
    savePlist(w.path(QStringLiteral("/var/db/locationd/clients.plist")), locationClients);

    // Creates one privacy database holding the given rows, possibly none. SQLite opens the file
    // itself, so the file does not pass through w.write, and the steps after opening do not report
    // into the writer's error text.
    const auto writeDatabase = [&w](const QString &path, const QList<PrivacyRow> &rows) {
        if (!w.mkdir(QFileInfo(path).absolutePath()))
            return;
        // An old database in the same root has to go first: with it in place CREATE TABLE would
        // fail because the table exists, and the rows of this run would be added to those of the
        // last.
        QFile::remove(path);
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
            // SQLite may hand back a connection object even when opening fails, and that object
            // still has to be closed to release it. Closing a null one does nothing.
            sqlite3_close(db);
            return;
        }
        sqlite3_exec(db,
                     "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT NULL,"
                     " auth_value INTEGER NOT NULL, auth_reason INTEGER NOT NULL, auth_version INTEGER NOT NULL,"
                     " csreq BLOB, policy_id INTEGER, indirect_object_identifier_type INTEGER,"
                     " indirect_object_identifier TEXT NOT NULL DEFAULT 'UNUSED', indirect_object_code_identity BLOB,"
                     " flags INTEGER, last_modified INTEGER NOT NULL DEFAULT 1700000000);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO access (service, client, client_type, auth_value, auth_reason, auth_version)"
                           " VALUES (?, ?, 0, ?, 3, 1)",
                           -1, &insert, nullptr);
        for (const PrivacyRow &row : rows) {
            // Kept in named variables so that the pointers stay valid for the calls below.
            // SQLITE_TRANSIENT makes SQLite take copies, as these buffers are gone before the next
            // row is bound.
            const QByteArray service = row.service.toUtf8();
            const QByteArray client = row.client.toUtf8();
            sqlite3_bind_text(insert, 1, service.constData(), int(service.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, client.constData(), int(client.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, row.authValue);
            sqlite3_step(insert);
            // The statement is compiled once and run once per row. A statement that has been
            // stepped refuses new values until it is reset, so without this line the rows after
            // the first would not get their own data.
            sqlite3_reset(insert);
        }
        // Has to come before the close: sqlite3_close refuses to close a connection that still has
        // an open statement.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    };
    writeDatabase(home + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"), userRows);
    writeDatabase(w.path(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")), systemRows);
}
/// The Dock's preferences: the installed applications in "persistent-apps" (paths of type 0 and
/// 15, as the Dock writes both), a spacer, a web link, a folder among the others and one
/// application in "recent-apps". Paths are logical, as the Dock stores them.
void writeDockPreferences(Writer &w, const DemoTree &tree, const QString &home, const QString &homeLogical)
{
    // Builds one application entry in either of two notations. As a file URL, "Photo Lab.app" is
    // written percent-encoded as "Photo%20Lab.app/" with type 15; as a plain path it keeps its
    // space, has no slash at the end and gets type 0. Readers must look at the type before using
    // the string.
    const auto tile = [&w](const DemoApp &app, bool fileUrl, qint64 guid) {
        const QString logical = w.logical(app.appPath);
        const QString url = fileUrl ? QUrl::fromLocalFile(logical + QLatin1Char('/')).toString(QUrl::FullyEncoded) : logical;
        return QVariantMap{
            {QStringLiteral("GUID"), guid},
            {QStringLiteral("tile-type"), QStringLiteral("file-tile")},
            {QStringLiteral("tile-data"),
             QVariantMap{{QStringLiteral("bundle-identifier"), app.bundleIdentifier},
                         {QStringLiteral("file-label"), app.name},
                         {QStringLiteral("file-type"), qint64(41)},
                         {QStringLiteral("book"), QByteArray("book\x00\x00\x00\x00") + app.name.toUtf8()},
                         {QStringLiteral("file-data"),
                          QVariantMap{{QStringLiteral("_CFURLString"), url},
                                      {QStringLiteral("_CFURLStringType"), qint64(fileUrl ? 15 : 0)}}}}}};
    };
    QVariantList persistent;
    QVariantList recent;
    bool fileUrl = true;
    for (const DemoApp &app : tree.apps) {
        if (!app.installed)
            continue;
        // The identifier number is 1000 plus the entries present so far. The first application
        // gets 1000; the spacer added right after it takes up one place, so the second gets 1002
        // and the third 1003.
        persistent.append(tile(app, fileUrl, 1000 + persistent.size()));
        // Alternates the notation, so two installed applications are enough to have both in the
        // file.
        fileUrl = !fileUrl;
        // True only straight after the first application, so the spacer stands once, in second
        // place, and is missing when nothing is installed.
        if (persistent.size() == 1)
            persistent.append(QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("spacer-tile")},
                                          {QStringLiteral("tile-data"), QVariantMap{}}});
        // With the spacer counted, the list reaches four entries at the third installed
        // application, and that one becomes the recent one. With fewer than three installed the
        // recent list stays empty. Its number 2000 keeps it apart from the persistent entries
        // while these are fewer than a thousand.
        if (recent.isEmpty() && persistent.size() > 3)
            recent.append(tile(app, true, 2000));
    }
    persistent.append(QVariantMap{
        {QStringLiteral("tile-type"), QStringLiteral("url-tile")},
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("label"), QStringLiteral("Example")},
                     {QStringLiteral("url"), QVariantMap{{QStringLiteral("_CFURLString"), QStringLiteral("https://example.com/")},
                                                         {QStringLiteral("_CFURLStringType"), qint64(15)}}}}}});
    const QVariantList others{QVariantMap{
        {QStringLiteral("tile-type"), QStringLiteral("directory-tile")},
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("file-label"), QStringLiteral("Downloads")},
                     {QStringLiteral("file-data"),
                      QVariantMap{{QStringLiteral("_CFURLString"),
                                   QUrl::fromLocalFile(homeLogical + QStringLiteral("/Downloads/"))
                                       .toString(QUrl::FullyEncoded)},
                                  {QStringLiteral("_CFURLStringType"), qint64(15)}}}}}}};
    const QVariantMap dock{{QStringLiteral("persistent-apps"), persistent},
                           {QStringLiteral("recent-apps"), recent},
                           {QStringLiteral("persistent-others"), others},
                           {QStringLiteral("tilesize"), qint64(48)},
                           {QStringLiteral("mod-count"), qint64(7)},
                           {QStringLiteral("version"), qint64(1)}};
    w.write(home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"),
            platform::PropertyList::write(dock, platform::PropertyList::Format::Binary).valueOr(QByteArray()));
}

// The jobs launchd has loaded, as its stand-in keeps them: every other launch agent of the user
// and every other system daemon (in name order), each running, and one of the system's own agents
// (whose label never counts as a program of the user's).
void writeLaunchdStandIn(Writer &w, DemoTree &tree, const QString &lib)
{
    // Turns the property lists of one folder into job entries by reading them from disk, so it
    // sees just the jobs written before this function runs. A missing or empty folder gives an
    // empty list.
    const auto jobsOf = [](const QString &folder) {
        QVariantList jobs;
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
        // Steps by two over the sorted names: of five files the first, third and fifth count as
        // loaded and the others do not. Sorting by name is what makes the choice the same on each
        // run.
        for (int index = 0; index < names.size(); index += 2) {
            const auto plist = platform::PropertyList::readDictionaryFile(folder + QLatin1Char('/') + names.at(index));
            if (!plist.ok() || !plist->contains(QStringLiteral("Label")))
                continue;
            // The process number comes from the position, so loaded jobs get 400, 402, 404 and a
            // skipped file leaves a gap. The user's and the system's lists both start at 400, so a
            // number identifies a job only within its own list.
            QVariantMap job{{QStringLiteral("Label"), plist->value(QStringLiteral("Label"))},
                            {QStringLiteral("PID"), 400 + index}};
            // The daemons of this tree state their program with the Program key, which is not
            // copied, so their job entries have just a label and a process number.
            if (plist->contains(QStringLiteral("ProgramArguments")))
                job.insert(QStringLiteral("ProgramArguments"), plist->value(QStringLiteral("ProgramArguments")));
            jobs.append(job);
        }
        return jobs;
    };
    QVariantList user = jobsOf(lib + QStringLiteral("/LaunchAgents"));
    user.append(QVariantMap{{QStringLiteral("Label"), QStringLiteral("com.apple.notificationcenterui.agent")},
                            {QStringLiteral("PID"), 399}});
    const QString folder = w.path(QStringLiteral("/private/var/db/launchd-standin/"));
    // The file name carries the id of the user running the generator, not one from the options, so
    // the name differs between accounts for the same seed.
    const QString userFile = folder + QStringLiteral("gui-%1.plist").arg(::getuid());
    const QString systemFile = folder + QStringLiteral("system.plist");
    w.write(userFile, xmlPlist(user));
    w.write(systemFile, xmlPlist(jobsOf(w.path(QStringLiteral("/Library/LaunchDaemons")))));
    // Listed as the system's own files, so that they are reported as belonging to no application.
    tree.systemFiles.append(userFile);
    tree.systemFiles.append(systemFile);
}

} // namespace

namespace {

/// A 1×1 PNG image (a Safari extension's icon).
QByteArray tinyPng()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// Writes JSON without any white space. QJsonObject keeps its keys sorted, so equal content gives
// equal bytes whatever the order in which keys were inserted.
QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// The extensions of four browsers: Chrome with two profiles (the second signed in and
/// synchronising its extensions), Opera, Firefox with two profiles (the default one with Firefox's
/// own add-on database as well as the metadata cache), a legacy Safari archive with
/// Safari's extension list, and a Safari extension inside the first application of its own.
/// Fixed content: the seed changes none of it.
void writeBrowserData(Writer &w, DemoTree &tree, const QString &home)
{
    const QString support = home + QStringLiteral("/Library/Application Support");
    const auto manifestOf = [](const QString &name, const QString &version) {
        return compactJson(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("version"), version},
                                       {QStringLiteral("manifest_version"), 3}});
    };

    // Chrome.
    const QString chrome = support + QStringLiteral("/Google/Chrome");
    w.write(chrome + QStringLiteral("/Local State"),
            compactJson(QJsonObject{{QStringLiteral("profile"),
                                     QJsonObject{{QStringLiteral("info_cache"),
                                                  QJsonObject{{QStringLiteral("Default"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Person 1")}}},
                                                              {QStringLiteral("Profile 1"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Work")}}}}}}}}));
    // The profile is the folder name below the browser's folder and has to agree with the keys of
    // info_cache written above, where "Profile 1" has the display name "Work".
    struct ChromiumExtension
    {
        const char *profile;
        const char *id;
        const char *name;
        const char *version;
        bool localized;
    };
    const ChromiumExtension chromeExtensions[] = {
        {"Default", "aapbdbdomjkkjkaonfhkkikfgjllcleb", "Tab Tamer", "2.4.1", false},
        {"Default", "bhlhnicpbhignbdhedgjhgdocnmhomnp", "Page Ruler", "1.0.3", true},
        {"Profile 1", "cjpalhdlnbpafiamejdnhcphjbkeiagm", "Reading List Pro", "5.0", false},
    };
    // Collects the per-profile entries while the extensions are written, because a profile has one
    // preferences file for all its extensions. "Default" ends with two entries and "Profile 1"
    // with one.
    QHash<QString, QJsonObject> settingsOf;
    for (const ChromiumExtension &e : chromeExtensions) {
        const QString profile = chrome + QLatin1Char('/') + QString::fromLatin1(e.profile);
        const QString id = QString::fromLatin1(e.id);
        const QString folder = profile + QStringLiteral("/Extensions/") + id;
        // The version folder is the version with "_0" behind it, as in "2.4.1_0". The expected
        // file recorded below is the folder above it, so all versions of an extension count as one
        // item.
        const QString versionFolder = folder + QLatin1Char('/') + QString::fromLatin1(e.version) + QStringLiteral("_0");
        if (e.localized) {
            // The localized variant: the manifest's name is only a reference to the message
            // "appName", and the real name, "Page Ruler", stands in the messages file of the
            // default locale. A reader that does not resolve it would show the reference itself.
            w.write(versionFolder + QStringLiteral("/manifest.json"),
                    compactJson(QJsonObject{{QStringLiteral("name"), QStringLiteral("__MSG_appName__")},
                                            {QStringLiteral("default_locale"), QStringLiteral("en")},
                                            {QStringLiteral("version"), QString::fromLatin1(e.version)}}));
            w.write(versionFolder + QStringLiteral("/_locales/en/messages.json"),
                    compactJson(QJsonObject{{QStringLiteral("appName"), QJsonObject{{QStringLiteral("message"), QString::fromLatin1(e.name)}}}}));
        } else {
            w.write(versionFolder + QStringLiteral("/manifest.json"), manifestOf(QString::fromLatin1(e.name), QString::fromLatin1(e.version)));
        }
        DemoBrowserExtension extension;
        extension.browser = QStringLiteral("Google Chrome");
        extension.name = QString::fromLatin1(e.name);
        extension.identifier = id;
        extension.profile = profile;
        // Must name the same profile as the test on the folder further down, where the account and
        // sync entries are added to that profile's preferences.
        extension.syncOn = QLatin1String(e.profile) == QLatin1String("Profile 1");
        extension.files.append(folder);
        const QString settings = profile + QStringLiteral("/Local Extension Settings/") + id;
        w.write(settings + QStringLiteral("/000003.log"), "demo");
        extension.files.append(settings);
        tree.browserExtensions.push_back(extension);
        settingsOf[profile].insert(id, QJsonObject{{QStringLiteral("location"), 1}, {QStringLiteral("state"), 1}});
    }
    // A hash is walked in no fixed order, which is harmless here because each round writes the
    // files of its own profile and nothing carries over to the next.
    for (auto it = settingsOf.constBegin(); it != settingsOf.constEnd(); ++it) {
        const bool syncing = it.key().endsWith(QLatin1String("/Profile 1"));
        QJsonObject preferences{{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), it.value()},
                                                                           {QStringLiteral("toolbar"), QJsonArray::fromStringList(it.value().keys())}}},
                                {QStringLiteral("browser"), QJsonObject{{QStringLiteral("has_seen_welcome_page"), true}}}};
        if (syncing) {
            // Only the synchronising profile has these two entries, so their presence is what
            // tells it from the default profile.
            preferences.insert(QStringLiteral("account_info"),
                               QJsonArray{QJsonObject{{QStringLiteral("account_id"), QStringLiteral("1045")},
                                                      {QStringLiteral("email"), QStringLiteral("demo@example.org")}}});
            preferences.insert(QStringLiteral("sync"), QJsonObject{{QStringLiteral("has_setup_completed"), true}});
        }
        w.write(it.key() + QStringLiteral("/Preferences"), compactJson(preferences));
        // Adds one entry per extension under the same ids as the settings, so an extension leaves
        // a trace in both preference files. All ids share one constant value; it is not computed
        // from the content.
        QJsonObject macs;
        for (const QString &id : it.value().keys())
            macs.insert(id, QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0"));
        w.write(it.key() + QStringLiteral("/Secure Preferences"),
                compactJson(QJsonObject{{QStringLiteral("protection"),
                                         QJsonObject{{QStringLiteral("macs"), QJsonObject{{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), macs}}}}},
                                                     {QStringLiteral("super_mac"), QStringLiteral("5A5A")}}}}));
    }

    // Opera's default profile.
    const QString opera = support + QStringLiteral("/com.operasoftware.Opera");
    // Two things differ from the browser above: the extensions lie directly in the browser's
    // folder, with no profile folder between, and the preferences list them under "opsettings"
    // rather than "settings".
    const QString operaId = QStringLiteral("dpkhgmfkdjeamolfbbmmdjlifdcbbopl");
    w.write(opera + QStringLiteral("/Extensions/") + operaId + QStringLiteral("/3.2_0/manifest.json"), manifestOf(QStringLiteral("Turbo Notes"), QStringLiteral("3.2")));
    // Its backup is a copy of the preferences, the extension listed.
    const QByteArray operaPreferences =
        compactJson(QJsonObject{{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("opsettings"), QJsonObject{{operaId, QJsonObject{{QStringLiteral("state"), 1}}}}}}}});
    w.write(opera + QStringLiteral("/Preferences"), operaPreferences);
    w.write(opera + QStringLiteral("/Preferences.backup"), operaPreferences);
    // The last three values are the sync flag, the flag for an extension inside an application,
    // and the files. The other browsers below use the same positions, and a swapped pair of flags
    // would still compile.
    tree.browserExtensions.push_back({QStringLiteral("Opera"), QStringLiteral("Turbo Notes"), operaId, opera, false, false,
                                      {opera + QStringLiteral("/Extensions/") + operaId}});

    // Firefox: two profiles.
    const QString firefox = support + QStringLiteral("/Firefox");
    // Lists the work profile first although the second section is the default one, so a reader has
    // to go by the Default=1 line and not by position.
    w.write(firefox + QStringLiteral("/profiles.ini"),
            "[Profile1]\nName=work\nIsRelative=1\nPath=Profiles/k2d7m4q1.work\n\n"
            "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/x8c3v9b2.default-release\nDefault=1\n\n"
            "[General]\nStartWithLastProfile=1\nVersion=2\n");
    // The add-on "Night Owl" stands in both profiles under one id, so an id alone does not
    // identify an installation; the profile path is needed with it.
    const struct
    {
        const char *profile;
        const char *id;
        const char *name;
        bool data;
    } addons[] = {{"x8c3v9b2.default-release", "nightowl@example.org", "Night Owl", true},
                  {"x8c3v9b2.default-release", "{3c5e7a10-1b2d-4f6e-8a9b-0c1d2e3f4a5b}", "Form Filler", false},
                  {"k2d7m4q1.work", "nightowl@example.org", "Night Owl", false}};
    QHash<QString, QJsonArray> addonsOf;
    // The default profile carries Firefox's own add-on database: its add-ons in the user's
    // location, a theme that only the database lists, and Firefox's built-in and system add-ons.
    const QString defaultProfile = firefox + QStringLiteral("/Profiles/x8c3v9b2.default-release");
    // Makes one entry of the database, with the display name inside defaultLocale as a nested
    // object. The location says whose add-on it is: the user's ones below pass "app-profile", the
    // two built into the browser other values.
    const auto databaseEntry = [](const QString &id, const QString &name, const char *location, const char *type) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("location"), QLatin1String(location)},
                           {QStringLiteral("type"), QLatin1String(type)},
                           {QStringLiteral("version"), QStringLiteral("1.4.0")},
                           {QStringLiteral("active"), true},
                           {QStringLiteral("defaultLocale"), QJsonObject{{QStringLiteral("name"), name}}}};
    };
    // These two are written to the database but not to tree.browserExtensions: a scan that reports
    // them has listed parts of the browser itself. With the theme and the default profile's two
    // add-ons the database ends with five entries.
    QJsonArray database{databaseEntry(QStringLiteral("default-theme@mozilla.org"), QStringLiteral("System theme — auto"), "app-builtin", "theme"),
                        databaseEntry(QStringLiteral("pictureinpicture@mozilla.org"), QStringLiteral("Picture-In-Picture"), "app-system-defaults",
                                      "extension")};
    {
        // Has a file on disk and a database entry but no entry in addons.json, so it can be found
        // with its name only by reading extensions.json.
        const QString id = QStringLiteral("dusk-theme@example.org");
        const QString archive = defaultProfile + QStringLiteral("/extensions/") + id + QStringLiteral(".xpi");
        w.write(archive, "PK demo theme");
        tree.browserExtensions.push_back({QStringLiteral("Firefox"), QStringLiteral("Dusk Theme"), id, defaultProfile, false, false, {archive}});
        database.append(databaseEntry(id, QStringLiteral("Dusk Theme"), "app-profile", "theme"));
    }
    for (const auto &a : addons) {
        const QString profile = firefox + QStringLiteral("/Profiles/") + QString::fromLatin1(a.profile);
        const QString id = QString::fromLatin1(a.id);
        DemoBrowserExtension extension{QStringLiteral("Firefox"), QString::fromLatin1(a.name), id, profile, false, false, {}};
        const QString archive = profile + QStringLiteral("/extensions/") + id + QStringLiteral(".xpi");
        w.write(archive, "PK demo add-on");
        extension.files.append(archive);
        // The data folder exists for one add-on only, which then owns two paths; the others own
        // just their archive.
        if (a.data) {
            const QString data = profile + QStringLiteral("/browser-extension-data/") + id;
            w.write(data + QStringLiteral("/storage.js"), "{}");
            extension.files.append(data);
        }
        tree.browserExtensions.push_back(extension);
        // The work profile is passed over, so it has addons.json alone and its add-on must be
        // recognised from that file.
        if (profile == defaultProfile)
            database.append(databaseEntry(id, extension.name, "app-profile", "extension"));
        addonsOf[profile].append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), extension.name},
                                             {QStringLiteral("version"), QStringLiteral("1.4.0")},
                                             {QStringLiteral("icons"), QJsonObject{{QStringLiteral("32"), QStringLiteral("https://addons.example.org/icon-32.png")}}}});
    }
    // One file per profile, each with its own add-ons, so the hash's unordered walk does not
    // affect any content.
    for (auto it = addonsOf.constBegin(); it != addonsOf.constEnd(); ++it)
        w.write(it.key() + QStringLiteral("/addons.json"), compactJson(QJsonObject{{QStringLiteral("schema"), 6}, {QStringLiteral("addons"), it.value()}}));
    w.write(defaultProfile + QStringLiteral("/extensions.json"),
            compactJson(QJsonObject{{QStringLiteral("schemaVersion"), 33}, {QStringLiteral("addons"), database}}));

    // Safari: a legacy archive listed in Safari's extension list, with its cache and icon.
    const QString safari = home + QStringLiteral("/Library/Safari/Extensions");
    const QString archive = safari + QStringLiteral("/Page Saver.safariextz");
    w.write(archive, "xar! demo extension");
    const QString cache = home + QStringLiteral("/Library/Caches/com.apple.Safari/Extensions/Page Saver.safariextension");
    w.write(cache + QStringLiteral("/Icon-64.png"), tinyPng());
    // The list refers to the archive by file name only. It must equal the name of the archive
    // written above, as that is what links the identifier and the enabled state to a file.
    w.write(safari + QStringLiteral("/Extensions.plist"),
            platform::PropertyList::write(QVariantMap{{QStringLiteral("Installed Extensions"),
                                                       QVariantList{QVariantMap{{QStringLiteral("Archive File Name"), QStringLiteral("Page Saver.safariextz")},
                                                                                {QStringLiteral("Bundle Identifier"), QStringLiteral("com.pagesaver.safari")},
                                                                                {QStringLiteral("Enabled"), true}}}},
                                                      {QStringLiteral("Version"), 1}},
                                          platform::PropertyList::Format::Binary)
                .valueOr(QByteArray()));
    tree.browserExtensions.push_back({QStringLiteral("Safari"), QStringLiteral("Page Saver"), QStringLiteral("com.pagesaver.safari"),
                                      QString(), false, false, {archive, cache}});

    // A Safari extension inside the first installed application of its own.
    for (const DemoApp &app : tree.apps) {
        // Members of a suite are passed over, and the loop ends after the first match. With no
        // installed application outside a suite, this extension is simply missing from the tree.
        if (!app.installed || !app.suite.isEmpty() || app.appPath.isEmpty())
            continue;
        const QString appex = app.appPath + QStringLiteral("/Contents/PlugIns/") + app.executable + QStringLiteral(" Safari Extension.appex");
        w.write(appex + QStringLiteral("/Contents/Info.plist"),
                xmlPlist(QVariantMap{{QStringLiteral("CFBundleDisplayName"), app.name + QStringLiteral(" for Safari")},
                                     {QStringLiteral("CFBundleIdentifier"), app.bundleIdentifier + QStringLiteral(".safari-extension")},
                                     {QStringLiteral("CFBundlePackageType"), QStringLiteral("XPC!")},
                                     {QStringLiteral("NSExtension"), QVariantMap{{QStringLiteral("NSExtensionPointIdentifier"),
                                                                                  QStringLiteral("com.apple.Safari.extension")}}}}));
        // The one entry with the inside-application flag set. Its file lies within the
        // application's bundle, so it goes away together with the application.
        tree.browserExtensions.push_back({QStringLiteral("Safari"), app.name + QStringLiteral(" for Safari"),
                                          app.bundleIdentifier + QStringLiteral(".safari-extension"), QString(), false, true, {appex}});
        break;
    }
}

/// The separation's harder shapes, written last so that the rest of the tree stays as it was for
/// a seed: beside the one installed application of a vendor, a deleted product without a
/// container, one known only by its preferences, and two whose name only their saved state or
/// their preferences state; preferences of installed applications named
/// in another spelling of their identifiers; and an application inside an installed one with its
/// saved state. Each case's telling file is named in `tree.separationCases`.
void writeSeparationCases(Writer &w, DemoTree &tree, const QString &lib)
{
    // Counts installed products per vendor, keyed by the first two parts of the identifier, such
    // as com.acme. Adding 0 for a deleted product still creates the vendor's entry but leaves the
    // count alone.
    QHash<QString, int> installedOfVendor;
    for (const DemoApp &app : tree.apps)
        installedOfVendor[app.bundleIdentifier.section(QLatin1Char('.'), 0, 1)] += app.installed ? 1 : 0;
    std::vector<std::size_t> eligible; // installed applications of their own, outside groups
    std::optional<std::size_t> single;  // the first of them that is its vendor's only one
    // Sorts the installed applications into the two variables above by index. The chosen single
    // one is not put into eligible, so the cases at the end of this function work on other
    // applications than the deleted siblings do.
    for (std::size_t i = 0; i < tree.apps.size(); ++i) {
        const DemoApp &app = tree.apps[i];
        if (!app.installed || !app.suite.isEmpty() || !app.knowledgeBaseGroup.isEmpty())
            continue;
        // The test is the same as the one writeDemoTree uses to find a vendor for the first
        // remains, and installed applications do not change in between, so both pick the same
        // application.
        if (!single && installedOfVendor.value(app.bundleIdentifier.section(QLatin1Char('.'), 0, 1)) == 1)
            single = i;
        else
            eligible.push_back(i);
    }
    // Three are needed because the last three cases each change a different application. The test
    // stands before any write, so a small tree gets all of these cases or none; with an empty list
    // the indexing below would go out of bounds.
    if (eligible.size() < 3)
        return;
    if (!single) {
        // Every vendor has several installed products: one more vendor, with one installed.
        DemoApp guide;
        guide.name = QStringLiteral("Field Guide");
        guide.executable = compact(guide.name);
        guide.bundleIdentifier = QStringLiteral("com.wren.") + guide.executable;
        guide.version = QStringLiteral("3.1");
        guide.build = QStringLiteral("310");
        guide.teamIdentifier = QStringLiteral("W7REN00001");
        guide.signing = QStringLiteral("developerID");
        guide.appPath = w.path(QStringLiteral("/Applications/")) + guide.name + QStringLiteral(".app");
        writeBundle(w, guide.appPath, guide, guide.bundleIdentifier, guide.name, guide.executable, false, 0);
        writeSigning(w, guide.appPath, guide.signing, QStringLiteral("wren"), guide.teamIdentifier, false);
        tree.applicationBundles.append(guide.appPath);
        const QString guidePrefs = lib + QStringLiteral("/Preferences/") + guide.bundleIdentifier + QStringLiteral(".plist");
        w.write(guidePrefs, Plist().string(QStringLiteral("LastVersion"), guide.version).bytes());
        guide.serviceFiles.append(guidePrefs);
        // Adding to the vector may move its elements, which is why applications are remembered by
        // index up to here. The new one is the last element, so its index is the size minus one.
        tree.apps.push_back(guide);
        single = tree.apps.size() - 1;
    }
    const QString vendor = tree.apps[*single].bundleIdentifier.section(QLatin1Char('.'), 0, 1);
    const QString team = tree.apps[*single].teamIdentifier;
    // Writes a preferences file that holds a version and nothing else, so its contents do not
    // reveal a product name, and returns the path so that the caller can record it in the list
    // that fits the case.
    const auto prefs = [&](const QString &identifier) {
        const QString path = lib + QStringLiteral("/Preferences/") + identifier + QStringLiteral(".plist");
        w.write(path, Plist().string(QStringLiteral("LastVersion"), QStringLiteral("2.0")).bytes());
        return path;
    };
    // Describes a product of the single application's vendor and team that is no longer installed.
    // Its path stays empty and nothing is written yet; each case adds its own files and then puts
    // the copy into tree.apps.
    const auto deleted = [&](const QString &name) {
        DemoApp app;
        app.name = name;
        app.executable = compact(name);
        app.bundleIdentifier = vendor + QLatin1Char('.') + app.executable;
        app.version = QStringLiteral("2.0");
        app.build = QStringLiteral("200");
        app.teamIdentifier = team;
        app.installed = false;
        return app;
    };

    // A deleted sibling without a container: its folders are named after it, its files after
    // its identifier.
    DemoApp frame = deleted(QStringLiteral("Photo Frame"));
    frame.serviceFiles.append(prefs(frame.bundleIdentifier));
    // The identifier names the caches, saved state and preferences, while the support folder is
    // named "Photo Frame". Joining the two is the point of the case, as the identifier ends in
    // "PhotoFrame" without the space.
    const QString frameCaches = lib + QStringLiteral("/Caches/") + frame.bundleIdentifier;
    w.write(frameCaches + QStringLiteral("/Cache.db"), "frames");
    const QString frameSupport = lib + QStringLiteral("/Application Support/") + frame.name;
    w.write(frameSupport + QStringLiteral("/albums.json"), "[]\n");
    const QString frameState = lib + QStringLiteral("/Saved Application State/") + frame.bundleIdentifier + QStringLiteral(".savedState");
    w.write(frameState + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 2).bytes());
    frame.serviceFiles << frameCaches << frameSupport << frameState;
    tree.separationCases.insert(QStringLiteral("a deleted sibling without a container"), frameState);
    tree.apps.push_back(frame);

    // A deleted sibling known only by its preferences.
    // Its identifier is the vendor's and nothing more: it may as well be a helper of the installed
    // product, so no scan may give it to anyone.
    DemoApp meter = deleted(QStringLiteral("Sound Meter"));
    // Recorded as uncertain, not as a service file, and therefore reported under a key of its own
    // in the manifest.
    meter.uncertainFiles.append(prefs(meter.bundleIdentifier));
    tree.separationCases.insert(QStringLiteral("a deleted sibling known only by its preferences"), meter.uncertainFiles.first());
    tree.apps.push_back(meter);

    // Deleted siblings whose name only their own files state: a saved state whose windows list
    // carries the application's bundle name beside a window titled after a document, and
    // preferences that hold the bundle name.
    DemoApp clock = deleted(QStringLiteral("Tide Clock"));
    clock.serviceFiles.append(prefs(clock.bundleIdentifier)); // names nothing
    const QString clockCaches = lib + QStringLiteral("/Caches/") + clock.bundleIdentifier;
    w.write(clockCaches + QStringLiteral("/Cache.db"), "tides");
    const QString clockState = lib + QStringLiteral("/Saved Application State/") + clock.bundleIdentifier + QStringLiteral(".savedState");
    // The list puts the bundle name and the identifier in its first entry and an ordinary window
    // in the second. The window's title, "Harbour Tides", is a trap for a reader that takes a
    // title for the application's name.
    const QVariantList clockWindows{
        QVariantMap{{QStringLiteral("CFBundleName"), clock.name}, {QStringLiteral("CFBundleIdentifier"), clock.bundleIdentifier}},
        QVariantMap{{QStringLiteral("NSWindowID"), 4}, {QStringLiteral("NSTitle"), QStringLiteral("Harbour Tides")},
                    {QStringLiteral("NSWindowFrame"), QStringLiteral("120 300 640 480 0 0 1920 1055 ")}}};
    w.write(clockState + QStringLiteral("/windows.plist"),
            platform::PropertyList::write(clockWindows, platform::PropertyList::Format::Binary).valueOr(QByteArray()));
    w.write(clockState + QStringLiteral("/data.data"), w.filler(512));
    clock.serviceFiles << clockCaches << clockState;
    tree.separationCases.insert(QStringLiteral("a deleted sibling named only by its saved state"), clockState);
    tree.apps.push_back(clock);

    DemoApp counter = deleted(QStringLiteral("Word Count"));
    const QString counterPrefs = lib + QStringLiteral("/Preferences/") + counter.bundleIdentifier + QStringLiteral(".plist");
    // Same idea with preferences: CFBundleName gives "Word Count" with its space, which the
    // identifier, ending in WordCount, has lost.
    w.write(counterPrefs, Plist()
                              .string(QStringLiteral("CFBundleName"), counter.name)
                              .string(QStringLiteral("LastVersion"), counter.version)
                              .string(QStringLiteral("NSWindow Frame Main"), QStringLiteral("706 410 918 534 0 0 2560 1410 "))
                              .bytes());
    counter.serviceFiles.append(counterPrefs);
    const QString counterHttp = lib + QStringLiteral("/HTTPStorages/") + counter.bundleIdentifier;
    w.write(counterHttp + QStringLiteral("/httpstorages.sqlite"), "words");
    counter.serviceFiles.append(counterHttp);
    tree.separationCases.insert(QStringLiteral("a deleted sibling named only by its preferences"), counterPrefs);
    tree.apps.push_back(counter);

    // Preferences in the vendor's other spelling of an installed product's identifier, and in an
    // identifier whose last components are the product's name.
    DemoApp &spelt = tree.apps[eligible[0]];
    // For com.harbor.PhotoLab this gives org.harborproject.PhotoLab: another domain and another
    // vendor part, with only the executable's name left in common.
    const QString spelling = QStringLiteral("org.%1project.%2").arg(spelt.bundleIdentifier.section(QLatin1Char('.'), 1, 1), spelt.executable);
    spelt.serviceFiles.append(prefs(spelling));
    tree.separationCases.insert(QStringLiteral("an installed product's preferences in another spelling"), spelt.serviceFiles.last());
    DemoApp &named = tree.apps[eligible[1]];
    const QString lower = compact(named.name).toLower();
    // The marker %1 stands twice and both are replaced by the one argument, so "Photo Lab" gives
    // io.gitlab.photolab.photolab. The vendor appears nowhere in it.
    named.serviceFiles.append(prefs(QStringLiteral("io.gitlab.%1.%1").arg(lower)));
    tree.separationCases.insert(QStringLiteral("an identifier that ends in an installed product's name"), named.serviceFiles.last());

    // An application bundled inside an installed one, with a saved state of its own.
    DemoApp &outer = tree.apps[eligible[2]];
    const QString viewerName = outer.name + QStringLiteral(" Viewer");
    // "Photo Lab" gives net.photolab-tools.viewer, an identifier unlike that of the outer
    // application. Only the bundle's place inside the other one shows whose saved state this is.
    const QString viewerIdentifier = QStringLiteral("net.%1-tools.viewer").arg(compact(outer.name).toLower());
    const QString viewer = outer.appPath + QStringLiteral("/Contents/") + viewerName + QStringLiteral(".app");
    // The outer application is passed for its version and build, and for its document types if it
    // has any. Index 0 then always picks the first extension.
    writeBundle(w, viewer, outer, viewerIdentifier, viewerName, compact(viewerName), false, 0);
    tree.applicationBundles.append(viewer);
    const QString viewerState = lib + QStringLiteral("/Saved Application State/") + viewerIdentifier + QStringLiteral(".savedState");
    w.write(viewerState + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 3).bytes());
    outer.serviceFiles.append(viewerState);
    tree.separationCases.insert(QStringLiteral("the saved state of an application inside an installed one"), viewerState);
}

/// Who owns what beside installed products (see `writeDemoTree`), written after everything else
/// so that the rest of the tree stays as it was for a seed (launchd's stand-in, written before,
/// has not loaded the jobs written here). Each telling file is a case of `tree.separationCases`.
void writeOwnershipCases(Writer &w, DemoTree &tree, const QString &lib)
{
    // Fills in what these applications have in common and takes the executable separately, since
    // here it keeps the spaces of the name. No path is set and no file written until install() is
    // called; a deleted product skips that call.
    const auto makeApp = [](const QString &name, const QString &identifier, const QString &executable, const QString &team) {
        DemoApp app;
        app.name = name;
        app.bundleIdentifier = identifier;
        app.executable = executable;
        app.version = QStringLiteral("5.2");
        app.build = QStringLiteral("520");
        app.teamIdentifier = team;
        app.signing = QStringLiteral("developerID");
        return app;
    };
    // Writes the bundle, its signing record and its preferences, and sets the path in the caller's
    // object. The calls that build on the path, nested() and the logical program paths, therefore
    // have to come after it.
    const auto install = [&](DemoApp &app, const QString &extraKeys = QString()) {
        app.appPath = w.path(QStringLiteral("/Applications/")) + app.name + QStringLiteral(".app");
        QByteArray info = infoPlist(app, app.bundleIdentifier, app.name, app.executable, false, 0);
        // The replacement applies to every closing dict tag in the file, so the extra keys land in
        // the right place once only while the list has a single dictionary. An application with
        // document types would have an inner one and receive the keys twice.
        if (!extraKeys.isEmpty())
            info.replace("</dict>", extraKeys.toUtf8() + "</dict>");
        w.write(app.appPath + QStringLiteral("/Contents/Info.plist"), info);
        w.write(app.appPath + QStringLiteral("/Contents/MacOS/") + app.executable, "#!/bin/sh\nexit 0\n", true);
        writeSigning(w, app.appPath, app.signing, app.bundleIdentifier.section(QLatin1Char('.'), 1, 1), app.teamIdentifier, false);
        tree.applicationBundles.append(app.appPath);
        const QString prefs = lib + QStringLiteral("/Preferences/") + app.bundleIdentifier + QStringLiteral(".plist");
        w.write(prefs, Plist().string(QStringLiteral("LastVersion"), app.version).bytes());
        app.serviceFiles.append(prefs);
    };
    // Puts a background bundle inside an installed one at a path below Contents and lists it among
    // the application bundles. Name and executable are the same. It writes no signing record and
    // adds nothing to serviceFiles, as the bundle goes with its outer application.
    const auto nested = [&](const DemoApp &outer, const QString &relative, const QString &identifier, const QString &name) {
        const QString bundle = outer.appPath + QStringLiteral("/Contents/") + relative;
        writeBundle(w, bundle, outer, identifier, name, name, true, 0);
        tree.applicationBundles.append(bundle);
    };
    // Writes a property list and returns its path, so that writing a file and recording its owner
    // fit in one expression.
    const auto plist = [&](const QString &path, const Plist &content) {
        w.write(path, content.bytes());
        return path;
    };

    // A browser and its vendor's shared updater, written under the updater's identifier, beside
    // a deleted second product of the vendor: the updater is the vendor's installed products'
    // while any is installed and, with another product of the vendor known, no one's alone.
    DemoApp browser = makeApp(QStringLiteral("Quarry Browser"), QStringLiteral("com.quarry.Browser"), QStringLiteral("Quarry Browser"),
                              QStringLiteral("QUARRY0001"));
    install(browser);
    DemoApp mail = makeApp(QStringLiteral("Quarry Mail"), QStringLiteral("com.quarry.Mail"), QStringLiteral("Quarry Mail"), browser.teamIdentifier);
    mail.installed = false;
    mail.serviceFiles.append(plist(lib + QStringLiteral("/Preferences/com.quarry.Mail.plist"), Plist().integer(QStringLiteral("Accounts"), 2)));
    w.write(lib + QStringLiteral("/Caches/com.quarry.Mail/Cache.db"), w.filler(512));
    mail.serviceFiles.append(lib + QStringLiteral("/Caches/com.quarry.Mail"));
    w.write(lib + QStringLiteral("/Application Support/Quarry Mail/mailboxes.json"), "[]\n");
    mail.serviceFiles.append(lib + QStringLiteral("/Application Support/Quarry Mail"));
    // The container's metadata names the identifier, which gives this deleted product a firm
    // claim; compare the cases above, where a sibling has no container.
    const QString mailContainer = lib + QStringLiteral("/Containers/com.quarry.Mail");
    w.write(mailContainer + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
            Plist().string(QStringLiteral("MCMMetadataIdentifier"), mail.bundleIdentifier).bytes());
    mail.serviceFiles.append(mailContainer);
    // Used in two spellings: the caches and preferences keep the capitals, while the labels of the
    // launch agents below are in lower case, as in com.quarry.quarryupdater.agent. A comparison
    // that minds case would miss the agents.
    const QString updater = QStringLiteral("com.quarry.QuarryUpdater");
    const QString updaterFolder = lib + QStringLiteral("/Application Support/Quarry/Updater");
    w.write(updaterFolder + QStringLiteral("/state.db"), w.filler(256));
    QStringList updaterFiles{updaterFolder};
    w.write(lib + QStringLiteral("/Caches/") + updater + QStringLiteral("/Cache.db"), w.filler(512));
    updaterFiles.append(lib + QStringLiteral("/Caches/") + updater);
    for (const char *job : {".agent", ".wake.agent"}) {
        const QString label = updater.toLower() + QLatin1String(job);
        updaterFiles.append(plist(lib + QStringLiteral("/LaunchAgents/") + label + QStringLiteral(".plist"),
                                  Plist()
                                      .string(QStringLiteral("Label"), label)
                                      .raw(QStringLiteral("ProgramArguments"),
                                           Plist::stringArray({w.logical(updaterFolder) + QStringLiteral("/Quarry Updater.app/Contents/MacOS/Quarry Updater"),
                                                               QStringLiteral("--wake")}))));
    }
    updaterFiles.append(plist(lib + QStringLiteral("/Preferences/") + updater + QStringLiteral(".plist"),
                              Plist().integer(QStringLiteral("LastCheck"), 1)));
    // The same paths go to both products, the installed and the deleted one, so the manifest
    // states for each that the updater is not its own alone.
    browser.sharedFiles += updaterFiles;
    mail.sharedFiles += updaterFiles;
    tree.separationCases.insert(QStringLiteral("a deleted second product of a browser's vendor"), mailContainer);

    // A suite whose viewer, a bundle of another vendor's identifier inside it, and whose
    // privileged helper, which its Info.plist names, write under their own identifiers.
    DemoApp shelf = makeApp(QStringLiteral("Book Shelf"), QStringLiteral("com.folio.BookShelf"), QStringLiteral("Book Shelf"),
                            QStringLiteral("FOLIO00001"));
    // These keys name the helper com.folio.shelfd, and the tool and the daemon written below use
    // exactly that name. The Info.plist is thus the link between the suite and two files in system
    // folders.
    install(shelf, QStringLiteral("\t<key>SMPrivilegedExecutables</key>\n\t<dict>\n\t\t<key>com.folio.shelfd</key>\n"
                                  "\t\t<string>anchor apple generic</string>\n\t</dict>\n"));
    nested(shelf, QStringLiteral("Helpers/Book Viewer.app"), QStringLiteral("com.folio-ebook.viewer"), QStringLiteral("Book Viewer"));
    const QString viewerState = lib + QStringLiteral("/Saved Application State/com.folio-ebook.viewer.savedState");
    w.write(viewerState + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 6).bytes());
    shelf.serviceFiles.append(viewerState);
    shelf.serviceFiles.append(plist(lib + QStringLiteral("/Preferences/com.folio-ebook.viewer.plist"), Plist().integer(QStringLiteral("Zoom"), 2)));
    const QString shelfTool = w.path(QStringLiteral("/Library/PrivilegedHelperTools/com.folio.shelfd"));
    w.write(shelfTool, "#!/bin/sh\nexit 0\n", true);
    // Program holds the logical path while the tool was written to the physical one; both denote
    // the same file.
    const QString shelfDaemon = plist(w.path(QStringLiteral("/Library/LaunchDaemons/com.folio.shelfd.plist")),
                                      Plist()
                                          .string(QStringLiteral("Label"), QStringLiteral("com.folio.shelfd"))
                                          .string(QStringLiteral("Program"), QStringLiteral("/Library/PrivilegedHelperTools/com.folio.shelfd")));
    shelf.serviceFiles << shelfTool << shelfDaemon;
    tree.separationCases.insert(QStringLiteral("the saved state of a suite's viewer"), viewerState);
    tree.separationCases.insert(QStringLiteral("the privileged helper a suite's Info.plist names"), shelfTool);

    // An application whose front end, a bundle inside it, writes under the framework's default
    // identifier, and whose launch agent runs a program in its bundle under another label.
    DemoApp yard = makeApp(QStringLiteral("Dock Yard"), QStringLiteral("com.harbourline.DockYard"), QStringLiteral("Dock Yard"),
                           QStringLiteral("HARBOUR001"));
    install(yard);
    // The nested bundle's identifier begins with com.electron and shares neither domain nor vendor
    // with the outer application, so only its place inside the bundle ties the two files below to
    // their owner.
    nested(yard, QStringLiteral("MacOS/Dock Yard Desktop.app"), QStringLiteral("com.electron.dockyard-desktop"), QStringLiteral("Dock Yard Desktop"));
    const QString frontEndPrefs = plist(lib + QStringLiteral("/Preferences/com.electron.dockyard-desktop.plist"),
                                        Plist().string(QStringLiteral("theme"), QStringLiteral("dark")));
    const QString frontEndState = lib + QStringLiteral("/Saved Application State/com.electron.dockyard-desktop.savedState");
    w.write(frontEndState + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 8).bytes());
    yard.serviceFiles << frontEndPrefs << frontEndState;
    // The label com.harbourline.vmnet.agent shares the vendor but not the product's name. What
    // makes the job this application's is the program path, which lies inside its bundle.
    const QString vmnet = plist(lib + QStringLiteral("/LaunchAgents/com.harbourline.vmnet.agent.plist"),
                                Plist()
                                    .string(QStringLiteral("Label"), QStringLiteral("com.harbourline.vmnet.agent"))
                                    .raw(QStringLiteral("ProgramArguments"),
                                         Plist::stringArray({w.logical(yard.appPath) + QStringLiteral("/Contents/Library/LaunchServices/vmnetd")})));
    yard.serviceFiles.append(vmnet);
    tree.separationCases.insert(QStringLiteral("a front end's saved state under a framework's default identifier"), frontEndState);
    tree.separationCases.insert(QStringLiteral("a launch agent that runs a program in its application"), vmnet);

    // Crash reports of an application and of its login helper, by their process names.
    DemoApp desk = makeApp(QStringLiteral("Signal Desk"), QStringLiteral("com.signalworks.SignalDesk"), QStringLiteral("Signal Desk"),
                           QStringLiteral("SIGNAL0001"));
    install(desk);
    nested(desk, QStringLiteral("Library/LoginItems/Signal Desk Helper.app"), QStringLiteral("com.signalworks.Launcher"),
           QStringLiteral("Signal Desk Helper"));
    const QString reports = lib + QStringLiteral("/Logs/DiagnosticReports/");
    // The report is named after the process, then a time and the machine. One process name is the
    // beginning of the other, so matching on the bare prefix "Signal Desk" would also catch the
    // helper's report; the underscore marks the end of the name.
    const QString appReport = reports + QStringLiteral("Signal Desk_2026-11-04-101500_Demo-Mac.ips");
    const QString helperReport = reports + QStringLiteral("Signal Desk Helper_2026-11-05-101500_Demo-Mac.ips");
    w.write(appReport, "{\"app_name\":\"Signal Desk\"}\n");
    w.write(helperReport, "{\"app_name\":\"Signal Desk Helper\"}\n");
    desk.serviceFiles << appReport << helperReport;
    tree.separationCases.insert(QStringLiteral("an application's crash report by its process name"), appReport);
    tree.separationCases.insert(QStringLiteral("a helper's crash report by its process name"), helperReport);

    // A browser's Beta edition and another product of its maker, installed beside the remains of
    // the deleted plain browser: the maker's folder may be either installed product's, so it is
    // no one's for sure; the folder named for the plain browser is the plain browser's, as an
    // edition keeps its files under its own name.
    DemoApp beta = makeApp(QStringLiteral("Lantern Browser Beta"), QStringLiteral("com.lantern.Browser.Beta"),
                           QStringLiteral("Lantern Browser Beta"), QStringLiteral("LANTERN001"));
    install(beta);
    DemoApp notes = makeApp(QStringLiteral("Lantern Notes"), QStringLiteral("com.lantern.Notes"), QStringLiteral("Lantern Notes"),
                            beta.teamIdentifier);
    install(notes);
    const QString makerFolder = lib + QStringLiteral("/Application Support/Lantern");
    w.write(makerFolder + QStringLiteral("/Crashpad/settings.dat"), w.filler(256));
    // Recorded for both installed products but not for the deleted one added next, which has a
    // folder under its own name.
    beta.sharedFiles.append(makerFolder);
    notes.sharedFiles.append(makerFolder);
    DemoApp plain = makeApp(QStringLiteral("Lantern Browser"), QStringLiteral("com.lantern.Browser"), QStringLiteral("Lantern Browser"),
                            beta.teamIdentifier);
    plain.installed = false;
    plain.serviceFiles.append(plist(lib + QStringLiteral("/Preferences/com.lantern.Browser.plist"), Plist().integer(QStringLiteral("Tabs"), 9)));
    // The identifier com.lantern.Browser is the beginning of com.lantern.Browser.Beta, so these
    // files can be told from the Beta's only by comparing whole identifiers.
    const QString plainState = lib + QStringLiteral("/Saved Application State/com.lantern.Browser.savedState");
    w.write(plainState + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 9).bytes());
    plain.serviceFiles.append(plainState);
    const QString plainProfile = lib + QStringLiteral("/Application Support/Lantern Browser");
    w.write(plainProfile + QStringLiteral("/Default/History"), w.filler(2048));
    plain.serviceFiles.append(plainProfile);
    // A helper's folder the plain browser's name begins with, as the Beta's does: either's, so it
    // stands apart in the plain browser's remains, with the Beta named, and is ticked by nothing.
    const QString plainHelper = lib + QStringLiteral("/Application Support/Lantern Browser Helper");
    w.write(plainHelper + QStringLiteral("/helper.log"), w.filler(512));
    plain.uncertainFiles.append(plainHelper);
    tree.separationCases.insert(QStringLiteral("the folder of a maker's installed products"), makerFolder);
    tree.separationCases.insert(QStringLiteral("the deleted plain product's folder beside its installed edition"), plainProfile);
    tree.separationCases.insert(QStringLiteral("a folder the deleted plain product and its installed edition both claim"), plainHelper);

    // The objects were kept outside tree.apps until now, so the references used above could not be
    // moved by a growing vector. The list holds pointers, which avoids one more round of copies;
    // any change to an application has to be made before this loop.
    for (DemoApp *app : {&browser, &mail, &shelf, &yard, &desk, &beta, &notes, &plain})
        tree.apps.push_back(*app);
}

} // namespace

// Creates the whole tree and returns what it should contain. On failure it returns an empty
// DemoTree and, if error is not null, puts the reason there; files written up to then stay on
// disk. With the same options and root, the random choices repeat, apart from times that follow
// the clock.
DemoTree writeDemoTree(const QString &rootIn, const DemoOptions &options, QString *error)
{
    DemoTree tree;
    // The path is made absolute and normalised first, because it becomes part of every physical
    // path recorded in the manifest and would otherwise depend on the current folder.
    const QString root = QDir::cleanPath(QFileInfo(rootIn).absoluteFilePath());
    Writer w(root, options.seed);
    const QString homeLogical = QStringLiteral("/Users/") + options.userName;
    const QString home = w.path(homeLogical);
    const QString lib = home + QStringLiteral("/Library");

    // The system.
    for (const char *folder : {"/Applications", "/Library/Application Support", "/Library/Caches",
                               "/Library/Preferences", "/Library/LaunchAgents", "/Library/LaunchDaemons",
                               "/Library/PrivilegedHelperTools", "/Library/Extensions", "/Users/Shared",
                               "/Volumes", "/private/tmp", "/private/var/db/receipts"})
        w.mkdir(w.path(QString::fromLatin1(folder)));
    for (const char *folder : {"/Desktop", "/Documents", "/Downloads", "/.Trash"})
        w.mkdir(home + QString::fromLatin1(folder));
    w.write(w.path(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")),
            Plist()
                .string(QStringLiteral("ProductBuildVersion"), QStringLiteral("23E214"))
                .string(QStringLiteral("ProductCopyright"), QStringLiteral("1983-2024"))
                .string(QStringLiteral("ProductName"), QStringLiteral("macOS"))
                .string(QStringLiteral("ProductUserVisibleVersion"), QStringLiteral("14.4"))
                .string(QStringLiteral("ProductVersion"), QStringLiteral("14.4"))
                .bytes());
    const struct
    {
        const char *name;
        const char *identifier;
        const char *folder;
    } systemApps[] = {{"Safari", "com.apple.Safari", "/System/Applications"},
                      {"TextEdit", "com.apple.TextEdit", "/System/Applications"},
                      {"Calculator", "com.apple.calculator", "/System/Applications"},
                      {"Finder", "com.apple.finder", "/System/Library/CoreServices"}};
    // The system's applications are written but not added to tree.apps, so they do not appear
    // among the manifest's applications and later steps do not give them extra files. Their
    // preferences are likewise on disk without a recorded owner.
    for (const auto &s : systemApps) {
        DemoApp app;
        app.name = QString::fromLatin1(s.name);
        app.bundleIdentifier = QString::fromLatin1(s.identifier);
        app.version = QStringLiteral("17.4");
        app.build = QStringLiteral("19618");
        writeBundle(w, w.path(QString::fromLatin1(s.folder)) + QLatin1Char('/') + app.name + QStringLiteral(".app"),
                    app, app.bundleIdentifier, app.name, app.name, false, 0);
        w.write(lib + QStringLiteral("/Preferences/") + app.bundleIdentifier + QStringLiteral(".plist"),
                Plist().boolean(QStringLiteral("NSNavPanelExpandedStateForSaveMode"), true).bytes());
    }
    w.write(lib + QStringLiteral("/Mail/V10/MailData/Signatures/AllSignatures.plist"),
            Plist().integer(QStringLiteral("Count"), 0).bytes());

    // The applications: installed ones, then the remains of uninstalled ones.
    const int installed = std::max(0, options.applications);
    const int remains = std::max(2, installed / 4);
    const int vendorCount = int(std::size(kVendors));
    const int productCount = int(std::size(kProducts));
    for (int i = 0; i < installed + remains; ++i) {
        DemoApp app;
        const int product = i % productCount;
        // The second term shifts the vendors by one in each new round, so the second "Notes", i =
        // 20, gets (140 + 1) % 20 = 1, bluefin, instead of acme again.
        const int vendor = (i * 7 + i / productCount) % vendorCount;
        app.name = QString::fromLatin1(kProducts[product]);
        // Keeps names unique beyond the table: i = 20 is "Notes 2" and i = 40 is "Notes 3".
        // Folders are named after applications, so two equal names would write into each other's
        // files.
        if (i >= productCount)
            app.name += QStringLiteral(" %1").arg(i / productCount + 1);
        // One name with an accented letter, to exercise the difference between the name and the
        // identifier: the latter is built from "CafNotes", the executable set below is
        // "CaféNotes".
        if (i == 3)
            app.name = QStringLiteral("Café Notes");
        app.executable = compact(app.name);
        app.bundleIdentifier = QStringLiteral("com.%1.%2").arg(QString::fromLatin1(kVendors[vendor]), app.executable);
        // The executable keeps the product's own letters; only the identifier is plain ASCII.
        app.executable = QString(app.name).remove(QLatin1Char(' '));
        // From here to the last chance() call each application makes the same calls to the writer
        // in the same order. Adding, removing or moving one shifts what is drawn for everything
        // after it and so changes the tree of a given seed.
        app.version = QStringLiteral("%1.%2.%3").arg(1 + w.below(12)).arg(w.below(10)).arg(w.below(20));
        app.build = QString::number(100 + w.below(9000));
        app.teamIdentifier = hexId(w, 10);
        // The first ones are installed and the rest are remains, so the index installed is the
        // first remains; the vendor step below relies on that.
        app.installed = i < installed;
        app.sandboxed = w.chance(40);
        app.hasHelper = w.chance(25);
        app.hasLaunchAgent = w.chance(30);
        app.hasDocumentTypes = w.chance(50);
        tree.apps.push_back(app);
    }

    // A member of a knowledge-base domain group, and a suite of two applications of one vendor
    // in a folder of their own.
    if (installed >= 4) {
        // The last three installed places are reused. With 20 applications these are 17, 18 and
        // 19: the first becomes "Studio Audio", and "Vector Draw" moves from nimbus to granite,
        // the vendor of "Markdown Writer", so both go into the folder "Granite Suite".
        DemoApp &member = tree.apps[std::size_t(installed - 3)];
        member.name = QStringLiteral("Studio Audio");
        member.executable = compact(member.name);
        member.bundleIdentifier = QStringLiteral("com.example.studio.audio");
        member.knowledgeBaseGroup = QStringLiteral("g:example-studio");
        DemoApp &first = tree.apps[std::size_t(installed - 2)];
        DemoApp &second = tree.apps[std::size_t(installed - 1)];
        const QString vendor = first.bundleIdentifier.section(QLatin1Char('.'), 1, 1);
        second.bundleIdentifier = QStringLiteral("com.%1.%2").arg(vendor, second.executable);
        first.suite = second.suite = w.path(QStringLiteral("/Applications/")) + vendorDisplayName(vendor) + QStringLiteral(" Suite");
    }
    // One vendor with two products of which only one is installed: the first remains take the
    // vendor of an installed application that is its vendor's only one.
    if (installed >= 1 && int(tree.apps.size()) > installed) {
        // Counted after the suite was formed, as that step changed a vendor. Counting earlier
        // would credit the old vendor with an application it no longer has.
        QHash<QString, int> installedOfVendor;
        for (const DemoApp &app : tree.apps)
            installedOfVendor[app.bundleIdentifier.section(QLatin1Char('.'), 0, 1)] += app.installed ? 1 : 0;
        for (const DemoApp &app : tree.apps) {
            const QString vendor = app.bundleIdentifier.section(QLatin1Char('.'), 0, 1);
            if (!app.installed || !app.suite.isEmpty() || !app.knowledgeBaseGroup.isEmpty() || installedOfVendor.value(vendor) != 1)
                continue;
            // With 20 applications the first match is "Notes" of acme, and the first remains,
            // "Notes 2", change from com.bluefin.Notes2 to com.acme.Notes2. The name and
            // executable stay, and no file has been written under the old identifier yet.
            DemoApp &sibling = tree.apps[std::size_t(installed)];
            sibling.bundleIdentifier = vendor + QLatin1Char('.') + compact(sibling.name);
            break;
        }
    }
    // The applications of one vendor come from one team.
    QHash<QString, QString> teams;
    for (DemoApp &app : tree.apps) {
        const QString vendor = app.bundleIdentifier.section(QLatin1Char('.'), 1, 1);
        const auto known = teams.constFind(vendor);
        if (known == teams.constEnd())
            teams.insert(vendor, app.teamIdentifier);
        else
            app.teamIdentifier = *known;
    }
    // The choices added for the separation's cases draw from a generator of their own, so that
    // the rest of the tree stays as it was for a seed.
    std::mt19937 extras(options.seed ^ 0x0dd5ca1eu);
    // True in the given percentage of calls. Where it stands behind app.installed && the draw is
    // skipped for remains, so the order of these conditions also affects the sequence.
    const auto extraChance = [&extras](int percent) { return int(extras() % 100u) < percent; };

    const qint64 day = 86400;
    for (DemoApp &app : tree.apps) {
        // The position is worked out from the element's address, which works because a vector
        // stores its elements side by side. It equals the i of the loop above, so the extension
        // matches the product.
        const int extIndex = int(&app - tree.apps.data()) % int(std::size(kExtensions));
        QStringList &items = app.serviceFiles;
        const QString id = app.bundleIdentifier;
        if (app.installed) {
            // Only installed applications get a path; for remains it stays empty, and the later
            // steps that need a bundle test for that or for the installed flag.
            app.appPath = (app.suite.isEmpty() ? w.path(QStringLiteral("/Applications")) : app.suite) + QLatin1Char('/') + app.name
                          + QStringLiteral(".app");
            writeBundle(w, app.appPath, app, id, app.name, app.executable, false, extIndex);
            if (app.hasHelper) {
                const QString helperName = app.name + QStringLiteral(" Helper");
                writeBundle(w,
                            app.appPath + QStringLiteral("/Contents/Library/LoginItems/") + helperName
                                + QStringLiteral(".app"),
                            app, id + QStringLiteral(".helper"), helperName, compact(helperName), true, extIndex);
            }
            // Last used: spread over the past year so that some applications count as unused.
            const qint64 lastUsed = qint64(w.below(365)) * day;
            setTimes(app.appPath, lastUsed, lastUsed + 30 * day);
        }

        // Records a path as this application's own. It is called next to each write; a file
        // written without such a call would be missing from the expected answers.
        auto item = [&](const QString &physical) { items.append(physical); };
        const QString prefs = lib + QStringLiteral("/Preferences/") + id + QStringLiteral(".plist");
        w.write(prefs, Plist()
                           .string(QStringLiteral("LastVersion"), app.version)
                           .boolean(QStringLiteral("SUEnableAutomaticChecks"), true)
                           .integer(QStringLiteral("LaunchCount"), w.below(500))
                           .bytes());
        item(prefs);
        // The UUID in the file name is drawn only when the file is made, so this choice also
        // decides how many numbers are used up before the next application.
        if (w.chance(20)) {
            const QString byHost = lib + QStringLiteral("/Preferences/ByHost/") + id + QLatin1Char('.') + uuid(w)
                                   + QStringLiteral(".plist");
            w.write(byHost, Plist().boolean(QStringLiteral("Enabled"), true).bytes());
            item(byHost);
        }
        const QString caches = lib + QStringLiteral("/Caches/") + id;
        w.write(caches + QStringLiteral("/Cache.db"), w.filler(2048));
        item(caches);
        const QString support = lib + QStringLiteral("/Application Support/") + app.name;
        w.write(support + QStringLiteral("/settings.json"), "{\"theme\": \"light\"}\n");
        item(support);
        if (extraChance(30)) {
            // The Finder's view settings inside the application's own folder.
            const QString store = support + QStringLiteral("/.DS_Store");
            w.write(store, dsStore());
            item(store);
        }
        if (extraChance(30)) {
            // A folder inside the vendor's folder, named only by the application's name.
            const QString vendorFolder = lib + QStringLiteral("/Application Support/")
                                         + vendorDisplayName(id.section(QLatin1Char('.'), 1, 1)) + QLatin1Char('/') + app.name;
            w.write(vendorFolder + QStringLiteral("/state.json"), "{\"windows\": []}\n");
            // The vendor's folder is placed by its name, on the vendor's domain, and named after
            // no one application: it is never offered with one, even the vendor's only one.
            app.sharedFiles.append(vendorFolder);
        }
        // The places the system keeps per application: its recent-documents list, its help
        // book's cache, its crash records and, for some, a folder of its own in the home.
        if (extraChance(30)) {
            const QString recent = lib
                                   + QStringLiteral("/Application Support/com.apple.sharedfilelist/"
                                                    "com.apple.LSSharedFileList.ApplicationRecentDocuments/")
                                   + id + QStringLiteral(".sfl3");
            w.write(recent, QByteArrayLiteral("bplist00"));
            item(recent);
        }
        if (extraChance(20)) {
            // The asterisk is a literal character of the folder's name, not a pattern, and the
            // application's version follows it directly.
            const QString helpCache = lib + QStringLiteral("/Caches/com.apple.helpd/Generated/") + id + QStringLiteral(".help*")
                                      + app.version;
            w.write(helpCache + QStringLiteral("/index.db"), QByteArrayLiteral("help index"));
            item(helpCache);
        }
        if (app.installed && extraChance(20)) {
            // The day runs from 1 to 9, which fits the single digit left open after the zero. It
            // comes from the extra generator, not from the writer, like the choice to make the
            // report at all.
            const QString crash = lib + QStringLiteral("/Logs/DiagnosticReports/") + app.executable
                                  + QStringLiteral("_2026-11-0%1-101500_Demo-Mac.ips").arg(1 + int(extras() % 9u));
            w.write(crash, "{\"app_name\":\"" + app.executable.toUtf8() + "\"}\n");
            item(crash);
        }
        if (app.installed && extraChance(10)) {
            const QString dotFolder = home + QStringLiteral("/.") + app.executable.toLower();
            w.write(dotFolder + QStringLiteral("/config.json"), "{}\n");
            item(dotFolder);
        }
        const QString logs = lib + QStringLiteral("/Logs/") + app.name;
        w.write(logs + QLatin1Char('/') + app.executable + QStringLiteral(".log"), w.filler(1024));
        item(logs);
        const QString state = lib + QStringLiteral("/Saved Application State/") + id + QStringLiteral(".savedState");
        w.write(state + QStringLiteral("/windows.plist"), Plist().integer(QStringLiteral("NSWindowID"), 1).bytes());
        w.write(state + QStringLiteral("/data.data"), w.filler(512));
        item(state);
        if (w.chance(60)) {
            const QString http = lib + QStringLiteral("/HTTPStorages/") + id;
            w.write(http + QStringLiteral("/httpstorages.sqlite"), w.filler(1024));
            item(http);
            const QString cookies = lib + QStringLiteral("/Cookies/") + id + QStringLiteral(".binarycookies");
            w.write(cookies, "cook" + w.filler(256));
            item(cookies);
        }
        if (w.chance(40)) {
            const QString webkit = lib + QStringLiteral("/WebKit/") + id;
            w.write(webkit + QStringLiteral("/WebsiteData/LocalStorage/file__0.localstorage"), w.filler(512));
            item(webkit);
        }
        // The container belongs to one application, but the group container is named after team
        // and vendor, such as the team, a dot and com.acme. Two sandboxed applications of one
        // vendor write to the same folder, so it goes into sharedFiles.
        if (app.sandboxed) {
            const QString container = lib + QStringLiteral("/Containers/") + id;
            w.write(container + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"),
                    Plist()
                        .string(QStringLiteral("MCMMetadataIdentifier"), id)
                        .integer(QStringLiteral("MCMMetadataContentClass"), 2)
                        .string(QStringLiteral("MCMMetadataUUID"), uuid(w))
                        .bytes());
            w.write(container + QStringLiteral("/Data/Library/Preferences/") + id + QStringLiteral(".plist"),
                    Plist().boolean(QStringLiteral("FirstRun"), false).bytes());
            w.write(container + QStringLiteral("/Data/Library/Caches/cache.bin"), w.filler(1024));
            item(container);
            const QString group = app.teamIdentifier + QLatin1Char('.') + id.section(QLatin1Char('.'), 0, 1);
            const QString groupDir = lib + QStringLiteral("/Group Containers/") + group;
            w.write(groupDir + QStringLiteral("/Library/Preferences/") + group + QStringLiteral(".plist"),
                    Plist().string(QStringLiteral("SharedKey"), group).bytes());
            app.sharedFiles.append(groupDir);
            const QString scripts = lib + QStringLiteral("/Application Scripts/") + id;
            w.mkdir(scripts);
            item(scripts);
        }
        if (app.hasLaunchAgent) {
            const QString agent = lib + QStringLiteral("/LaunchAgents/") + id + QStringLiteral(".agent.plist");
            // Remains get the path they would have had in /Applications, where no bundle exists,
            // so their agent points to a missing program. That is a sign by which such an agent
            // can be recognised as left over.
            const QString program = (app.installed ? w.logical(app.appPath) : QStringLiteral("/Applications/") + app.name + QStringLiteral(".app"))
                                    + QStringLiteral("/Contents/MacOS/") + app.executable;
            w.write(agent, Plist()
                               .string(QStringLiteral("Label"), id + QStringLiteral(".agent"))
                               .raw(QStringLiteral("ProgramArguments"), Plist::stringArray({program, QStringLiteral("--agent")}))
                               .boolean(QStringLiteral("RunAtLoad"), true)
                               .bytes());
            item(agent);
        }
        // System-wide counterparts for some applications.
        if (w.chance(30)) {
            const QString sysSupport = w.path(QStringLiteral("/Library/Application Support/")) + app.name;
            w.write(sysSupport + QStringLiteral("/license.dat"), w.filler(256));
            item(sysSupport);
        }
        if (w.chance(15)) {
            // The two files belong together: the daemon's Program holds the logical path of the
            // tool, whose physical path is built on the next line from the same identifier.
            const QString daemon = w.path(QStringLiteral("/Library/LaunchDaemons/")) + id + QStringLiteral(".daemon.plist");
            const QString tool = w.path(QStringLiteral("/Library/PrivilegedHelperTools/")) + id + QStringLiteral(".daemon");
            w.write(daemon, Plist()
                                .string(QStringLiteral("Label"), id + QStringLiteral(".daemon"))
                                .string(QStringLiteral("Program"), QStringLiteral("/Library/PrivilegedHelperTools/") + id
                                                                       + QStringLiteral(".daemon"))
                                .boolean(QStringLiteral("RunAtLoad"), true)
                                .bytes());
            w.write(tool, "#!/bin/sh\nexit 0\n", true);
            item(daemon);
            item(tool);
        }
        if (w.chance(15)) {
            const QString sysPrefs = w.path(QStringLiteral("/Library/Preferences/")) + id + QStringLiteral(".plist");
            w.write(sysPrefs, Plist().boolean(QStringLiteral("Installed"), true).bytes());
            item(sysPrefs);
        }
        if (w.chance(20)) {
            // Just the common beginning of two file names; the receipt and its bill of materials
            // are recorded separately because no folder of their own encloses them.
            const QString receipts = w.path(QStringLiteral("/private/var/db/receipts/")) + id;
            w.write(receipts + QStringLiteral(".pkg.plist"),
                    Plist().string(QStringLiteral("PackageIdentifier"), id).string(QStringLiteral("PackageVersion"), app.version).bytes());
            w.write(receipts + QStringLiteral(".pkg.bom"), w.filler(512));
            item(receipts + QStringLiteral(".pkg.plist"));
            item(receipts + QStringLiteral(".pkg.bom"));
        }
    }

    // Spread the remaining file budget over the bulky folders of the applications.
    const int appCount = int(tree.apps.size());
    // Adds one file at a time until the writer's count reaches the budget. If the steps above
    // already reached it, nothing is added. The budget is no upper limit, as the helpers further
    // down still write their files. The error test ends the loop once writing has failed.
    while (appCount > 0 && w.files() < options.files && w.error().isEmpty()) {
        const DemoApp &app = tree.apps[size_t(w.below(appCount))];
        // These folders lie inside paths already recorded as the application's own, so the filler
        // files need no entries of their own in serviceFiles.
        QStringList bulky = {lib + QStringLiteral("/Caches/") + app.bundleIdentifier,
                             lib + QStringLiteral("/Application Support/") + app.name};
        if (app.sandboxed)
            bulky.append(lib + QStringLiteral("/Containers/") + app.bundleIdentifier + QStringLiteral("/Data/Library/Caches"));
        QString folder = bulky.at(w.below(int(bulky.size())));
        const int depth = w.below(3);
        for (int d = 0; d < depth; ++d)
            folder += QLatin1Char('/') + QString::fromLatin1(kSubfolders[w.below(int(std::size(kSubfolders)))]);
        // The running file count is part of the name, so two files with the same six random digits
        // still differ and a later one does not replace an earlier one.
        const QString name = QStringLiteral("%1-%2.bin").arg(hexId(w, 6)).arg(w.files());
        w.write(folder + QLatin1Char('/') + name, w.filler(1024));
    }

    // ".DS_Store" files of shared folders belong to no application.
    for (const QString &folder : {home + QStringLiteral("/Desktop"), lib + QStringLiteral("/Application Support"),
                                  lib + QStringLiteral("/Caches"), lib + QStringLiteral("/Preferences"),
                                  w.path(QStringLiteral("/Applications"))}) {
        w.write(folder + QStringLiteral("/.DS_Store"), dsStore());
        tree.systemFiles.append(folder + QStringLiteral("/.DS_Store"));
    }
    // Desktop aliases: one to an installed application of its own, one whose application is gone.
    const auto desktopAlias = [&](DemoApp &app, const QString &logicalTarget) {
        const QString alias = home + QStringLiteral("/Desktop/") + app.name;
        if (w.link(logicalTarget, alias))
            app.serviceFiles.append(alias);
    };
    for (DemoApp &app : tree.apps) {
        // The same conditions that writeSeparationCases sets for its candidates, so the alias
        // belongs to an ordinary application outside suites and groups.
        if (app.installed && app.suite.isEmpty() && app.knowledgeBaseGroup.isEmpty()) {
            desktopAlias(app, w.logical(app.appPath));
            break;
        }
    }
    for (DemoApp &app : tree.apps) {
        if (!app.installed) {
            desktopAlias(app, QStringLiteral("/Applications/") + app.name + QStringLiteral(".app"));
            break;
        }
    }

    // The order counts. This step fills in the signing kinds reported in the manifest; the
    // handlers read the bundles' Info.plist files; the launchd step lists the agents and daemons
    // present on disk, so those written by the ownership cases come too late for it; and the
    // separation cases choose from tree.apps before the ownership cases extend it.
    writeDiscoveryExtras(w, tree, home, options.seed);
    writeDockPreferences(w, tree, home, homeLogical);
    writePermissionsAndHandlers(w, tree, home);
    writeLaunchdStandIn(w, tree, lib);
    writeBrowserData(w, tree, home);
    writeSeparationCases(w, tree, lib);
    // The ownership cases have fixed contents and add eight applications, five leading vendors'
    // worth of files included, so smaller trees do without them and keep close to the number of
    // applications asked for.
    if (options.applications >= 20)
        writeOwnershipCases(w, tree, lib);

    // The one place where failures of the many writes above are noticed. It comes before the
    // manifest, so a run that failed does not describe an incomplete tree as a whole one.
    if (!w.error().isEmpty()) {
        if (error)
            *error = w.error();
        return {};
    }

    // The manifest beside the tree's top folders.
    QJsonArray apps;
    // Paths in the manifest are physical, so they can be compared directly with what a scan of the
    // root finds. The keys added under a condition below are missing when they have no value,
    // whereas path is always there and empty for remains.
    for (const DemoApp &app : tree.apps) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), app.name);
        o.insert(QStringLiteral("bundleIdentifier"), app.bundleIdentifier);
        o.insert(QStringLiteral("version"), app.version);
        o.insert(QStringLiteral("installed"), app.installed);
        o.insert(QStringLiteral("path"), app.appPath);
        o.insert(QStringLiteral("hasHelper"), app.hasHelper);
        o.insert(QStringLiteral("sandboxed"), app.sandboxed);
        o.insert(QStringLiteral("serviceFiles"), QJsonArray::fromStringList(app.serviceFiles));
        o.insert(QStringLiteral("sharedFiles"), QJsonArray::fromStringList(app.sharedFiles));
        if (!app.uncertainFiles.isEmpty())
            o.insert(QStringLiteral("uncertainFiles"), QJsonArray::fromStringList(app.uncertainFiles));
        if (!app.suite.isEmpty())
            o.insert(QStringLiteral("suite"), app.suite);
        if (!app.knowledgeBaseGroup.isEmpty())
            o.insert(QStringLiteral("group"), app.knowledgeBaseGroup);
        if (!app.signing.isEmpty())
            o.insert(QStringLiteral("signing"), app.signing);
        apps.append(o);
    }
    QJsonArray games;
    for (const DemoGame &game : tree.games) {
        // A game without an application of its own keeps both realApp keys with empty strings.
        QJsonObject o;
        o.insert(QStringLiteral("name"), game.name);
        o.insert(QStringLiteral("appId"), game.appId);
        o.insert(QStringLiteral("gameFolder"), game.gameFolder);
        o.insert(QStringLiteral("realApp"), game.realAppPath);
        o.insert(QStringLiteral("realAppIdentifier"), game.realAppIdentifier);
        o.insert(QStringLiteral("launcher"), game.launcherPath);
        games.append(o);
    }
    QJsonArray browsers;
    for (const DemoBrowserExtension &extension : tree.browserExtensions) {
        QJsonObject o{{QStringLiteral("browser"), extension.browser},
                      {QStringLiteral("name"), extension.name},
                      {QStringLiteral("identifier"), extension.identifier},
                      {QStringLiteral("files"), QJsonArray::fromStringList(extension.files)}};
        if (!extension.profile.isEmpty())
            o.insert(QStringLiteral("profile"), extension.profile);
        if (extension.syncOn)
            o.insert(QStringLiteral("syncOn"), true);
        if (extension.insideApplication)
            o.insert(QStringLiteral("insideApplication"), true);
        browsers.append(o);
    }
    QJsonObject manifest;
    manifest.insert(QStringLiteral("root"), root);
    manifest.insert(QStringLiteral("browserExtensions"), browsers);
    manifest.insert(QStringLiteral("home"), home);
    // Converted to a signed 64-bit number, one of the integer types a JSON value can be made from,
    // so the seed can be read back to build the tree again.
    manifest.insert(QStringLiteral("seed"), qint64(options.seed));
    manifest.insert(QStringLiteral("applications"), apps);
    manifest.insert(QStringLiteral("games"), games);
    manifest.insert(QStringLiteral("portableApplications"), QJsonArray::fromStringList(tree.portableApps));
    manifest.insert(QStringLiteral("applicationBundles"), QJsonArray::fromStringList(tree.applicationBundles));
    manifest.insert(QStringLiteral("systemFiles"), QJsonArray::fromStringList(tree.systemFiles));
    QJsonObject cases;
    // Maps the description of each case to its telling file. The descriptions are the keys, so two
    // cases with the same wording would leave only one entry.
    for (auto it = tree.separationCases.cbegin(); it != tree.separationCases.cend(); ++it)
        cases.insert(it.key(), it.value());
    manifest.insert(QStringLiteral("separationCases"), cases);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so an interrupted or
    // failed write leaves an earlier manifest whole instead of half overwritten.
    QSaveFile out(root + QStringLiteral("/demo-manifest.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(manifest).toJson()) < 0 || !out.commit()) {
        if (error)
            *error = QStringLiteral("cannot write the manifest");
        return {};
    }

    // Filled in only after the manifest is in place, so a non-empty root tells the caller that
    // everything succeeded. The manifest itself does not go through the writer and is not part of
    // filesWritten.
    tree.root = root;
    tree.home = home;
    tree.filesWritten = w.files();
    return tree;
}

// Works on any root, with or without a tree from writeDemoTree, as it makes the missing folders
// itself. The root is normalised in the same way as there, so equal arguments lead to the same
// home folder. A null error is allowed; the return value tells success either way.
bool recordFirstStartDone(const QString &root, const QString &userName, QString *error)
{
    const QString preferences = QDir::cleanPath(QFileInfo(root).absoluteFilePath()) + QStringLiteral("/Users/") + userName
                                + QStringLiteral("/Library/Preferences");
    // mkpath also succeeds when the folder is already there, so calling this again on the same
    // root is fine.
    if (!QDir().mkpath(preferences)) {
        if (error)
            *error = QStringLiteral("cannot make ") + preferences;
        return false;
    }
    const platform::UserDefaultsPtr standard =
        platform::UserDefaults::atPath(preferences + QStringLiteral("/com.quillory.Purgo-Tri.plist"));
    standard->set(QStringLiteral("isUserAcceptedPrivacyPolicy"), true);
    // Setting the value alone is not taken as success: the function reports true only after
    // synchronize() has confirmed the preferences.
    if (!standard->synchronize()) {
        if (error)
            *error = QStringLiteral("cannot write the preferences in ") + preferences;
        return false;
    }
    return true;
}

} // namespace purgo::demo
