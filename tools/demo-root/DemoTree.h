#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace purgo::demo {

/// Options of a demo tree. The same options and seed always write the same tree.
struct DemoOptions
{
    QString userName = QStringLiteral("demo");
    int applications = 12;      ///< installed applications in /Applications
    int files = 1000;           ///< about how many service files to write in all
    std::uint32_t seed = 1;
};

/// One application of the tree, installed or only left behind in the Library folders.
struct DemoApp
{
    QString name;               ///< display name, also the bundle's base name
    QString bundleIdentifier;
    QString version;
    QString build;
    QString executable;
    QString teamIdentifier;
    bool installed = true;
    bool sandboxed = false;     ///< has a container in ~/Library/Containers
    bool hasHelper = false;     ///< carries a login-item helper application
    bool hasLaunchAgent = false;
    bool hasDocumentTypes = false;
    QString appPath;            ///< physical path of the bundle (installed applications)
    /// The suite folder in /Applications that holds the bundle beside another member (physical),
    /// empty for an application of its own.
    QString suite;
    /// The knowledge base's domain group the identifier belongs to ("g:…"), or empty.
    QString knowledgeBaseGroup;
    /// Physical paths of the files and folders that belong to this application alone: its
    /// service files, the ".DS_Store" files inside its folders, and the Desktop alias that points
    /// at it (broken when the application is gone).
    QStringList serviceFiles;
    /// Its service files in a vendor-wide domain that other applications of the vendor share:
    /// the group container of the vendor's team, and its folder inside the vendor's Application
    /// Support folder (the vendor's folder is named after no one application).
    QStringList sharedFiles;
    /// Its files whose owner nothing on the disk tells (an identifier of its vendor and nothing
    /// more, beside an installed product of the vendor): no scan may give them to anyone else.
    QStringList uncertainFiles;
    /// How the bundle is signed (installed applications): "apple", "appStore", "developerID",
    /// "developerIDNotNotarized" or "unsigned".
    QString signing;
};

/// A game of the game store client's libraries, with its launcher in ~/Applications.
struct DemoGame
{
    QString name;
    QString appId;
    QString libraryPath;        ///< physical
    QString gameFolder;         ///< physical, in the library's "steamapps/common"
    QString realAppPath;        ///< the game's own application, empty when it has none
    QString realAppIdentifier;
    QString launcherPath;
};

/// A browser extension of the tree, with the files a scan of its browser finds for it.
struct DemoBrowserExtension
{
    QString browser;            ///< "Safari", "Google Chrome", "Firefox" or "Opera"
    QString name;
    QString identifier;         ///< the extension identifier, or Safari's bundle identifier
    QString profile;            ///< the profile folder (physical), empty for Safari
    bool syncOn = false;        ///< a Chrome profile that synchronises its extensions
    bool insideApplication = false; ///< a Safari extension inside an application
    QStringList files;          ///< physical paths
};

struct DemoTree
{
    QString root;
    QString home;
    std::vector<DemoApp> apps;
    std::vector<DemoGame> games;
    /// Applications outside the standard folders that the application registry knows, each with
    /// preferences in the home folder.
    QStringList portableApps;
    /// Every application bundle the application search finds in this tree, each once: the
    /// installed applications and their helpers, /System/Applications, the game launchers and
    /// the games inside the home folder, and the registered portable applications.
    QStringList applicationBundles;
    /// Files that belong to no application (".DS_Store" files in shared folders).
    QStringList systemFiles;
    /// Extensions of Chrome (two profiles, the second synchronising), Opera, Firefox (two
    /// profiles) and Safari (a legacy archive and an extension inside an application).
    std::vector<DemoBrowserExtension> browserExtensions;
    /// The separation's harder shapes (when four installed applications stand outside suites
    /// and groups): what each case is, and the physical path of the file that shows it, listed
    /// as its application's service file.
    QMap<QString, QString> separationCases;
    int filesWritten = 0;
};

/// Writes a macOS-like tree under `root`: /Applications, /System, /Library, /Users/<name>
/// with the service files of the applications and the remains of uninstalled ones, the
/// applications' signing records (and App Store receipts), a game library with launchers, the
/// session login items, the application registry, and the extensions of four browsers with
/// their profiles' files.
/// With four or more applications, the last two installed ones share a suite folder
/// ("/Applications/<Vendor> Suite") and the one before them is a member of a knowledge-base
/// domain group. Applications of one vendor share its team identifier and group container.
/// Beside the one installed application of a vendor it writes deleted siblings (one without a
/// container, one known only by its preferences, one named only by its saved state's bundle name
/// and one only by its preferences' bundle name), and for other installed applications
/// preferences in other spellings of their identifiers and an application inside the bundle.
/// With twenty or more applications it also writes who owns what beside installed products: a
/// vendor with an installed browser, its shared updater (caches, two launch agents, preferences)
/// and a deleted second product; an installed suite whose viewer (a bundle of another vendor's
/// identifier inside it) and privileged helper (named by its Info.plist) write under their own
/// identifiers; an application whose front end inside it writes under a framework's default
/// identifier, with a launch agent that runs a program in its bundle; and crash reports of an
/// application and of its helper by their process names.
/// Also writes `<root>/demo-manifest.json` that lists every application and its files, each
/// application's suite, group and shared files, the files of no application, the browser
/// extensions and the separation's cases.
/// Returns the tree, or an empty `root` on an I/O failure (with `error` set).
DemoTree writeDemoTree(const QString &root, const DemoOptions &options, QString *error = nullptr);

/// Records in the tree's home of `userName` that its user accepted the privacy policy on an
/// earlier start ("isUserAcceptedPrivacyPolicy" in the main program's standard suite), so that
/// the program opens its main window at once. False (with `error`) when it cannot be written.
bool recordFirstStartDone(const QString &root, const QString &userName, QString *error = nullptr);

} // namespace purgo::demo
