#pragma once

// Seeded macOS-like trees for the separation's invariants, and the check of what a separation
// made of one.
//
// A tree holds vendors with several products, some installed and some deleted (the deleted ones
// only by what they left behind), among them a product's editions (Beta, Nightly, Canary… in
// their three spellings: glued to the identifier, a component of it, a word of the name) each
// installed or deleted on its own, with the extension each edition nests in its bundle; the
// products' helpers (login items, agents whose program lies
// inside the application, privileged helpers its Info.plist names, front ends written under a
// framework's default identifier, helper processes in a framework folder); the vendors' shared
// components (an updater, a crash reporter) and vendor-wide items (the vendor's folder, its
// group containers, its preferences); system items of no application and the system's own
// applications; the shapes of real products' files: a major version or a year-release in a name
// or an identifier ("Meter 7", "<id>7.extras", "Board2025.2"), identifiers that are no reverse
// domain ("kesmar.board.0a1b2c3d") or that glue a role on ("<id>Agent"), team-prefixed group
// containers and scripts, identifiers of another domain that hold an installed product's word
// ("com.electron.<word>-frontend", "com.<word>-books.books-viewer"), the Dock's tiles and a
// vendor whose own name is its product's; names spelled as real products spell them: a maker's
// folder with its words apart or a legal form ("Kes Marwyn", "Kesmar ltd" of "com.kesmarltd"),
// a component with a short word glued on ("<Component>App", "~/.<component>-server"), an
// edition known only by its preferences, a maker of a country's domain named as the product's
// division ("jp.co.<division>.…" beside "com.kesmar.<division>.Notes") and one saved state of
// another identifier beside the vendor's installed products, its word perhaps another
// maker's name ("com.kesmar.Lumver" beside "com.lumver"). Files are written by identifier, by name and by process name in every place the
// separation reads: Preferences (and ByHost), Caches, Saved Application State, HTTP storages,
// WebKit, cookies, containers, group containers, application scripts, launch agents and
// daemons, privileged helper tools, the system Library, receipts, recent-document lists, help
// caches, Application Support and Logs folders, crash reports and crash records, crash-reporter
// libraries' caches, updater logs, "~/.name" folders and Desktop aliases. Beside them, under
// makers of their own, the shapes of files more than one product has a claim on: a maker's only
// installed product whose helpers keep records under identifiers of their own, an identifier that
// splits an installed name at a dot, a role's saved state, a version of another installed edition,
// one word of a name glued into another product's identifier, a folder named as one product that
// holds another's, a gone plain product above an installed edition, a name that begins with an
// installed product's whole name. Each file is written with the applications it belongs to and
// the others that claim it, so that any separation's lists can be checked:
//
//     platform::SystemRoot::set(root, home);                       // once, before anything
//     (void)PathsGenerator::GetInstance();                          // fixes the standard paths
//     SeparationTreeRunner runner(ruleDocumentPath, workFolder);   // once
//     const GeneratedTree tree = writeGeneratedTree(root, home, seed);
//     for (const TreeSettings &settings : TreeSettings::all()) {
//         const SeparationLists lists = runner.run(tree, settings);
//         for (const QString &fault : invariantViolations(tree, settings, lists)) ...
//     }
//
// The same seed writes the same tree. `writeGeneratedTree` empties the parts of the root and the
// home it writes first, so one root serves every tree of a process (the standard paths are fixed
// at first use). Another form of the separation can be run over the same trees and its lists
// checked the same way, or compared with `SeparationTreeRunner::run`'s (its serial form is one).

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace purgo::test {

/// One application of a tree: installed (its bundle is in the tree), deleted (only its files
/// are), or one of the system's own applications.
struct TreeApp
{
    QString name;
    QString executable;
    QString bundleIdentifier;
    QString vendor;         ///< the identifier's first two parts, lower case ("com.acme")
    bool installed = false;
    bool system = false;    ///< in "/System/Applications", identifier "com.apple.…"
    QString bundlePath;     ///< physical, installed applications only
    /// Identifiers its helpers write under (nested bundles, agents, privileged helpers, front
    /// ends), whether or not a bundle of theirs is in the tree.
    QStringList helperIdentifiers;
};

/// One file or folder of a tree and the applications it belongs to.
struct TreeFile
{
    QString path;           ///< physical
    /// The applications (bundle identifiers) whose file it is: one for an application's own
    /// file; several for a vendor's shared item (its updater, its folder, a group container);
    /// none for a system item of no application.
    QStringList users;
    QString shape;          ///< how it is named and where, for messages
    /// What ties it to its one application is on the disk (its identifier, a helper the
    /// application's bundle holds or names, a process name of the application or of a helper in
    /// it): while that application is installed and listed, its list must hold the file.
    bool mustBeFound = false;
    /// The file of a deleted product that the disk shows was an application (its saved state,
    /// its container, a recent-documents list or a Dock tile of its identifier) and that names
    /// it by its identifier, or by its name where the vendor's own name is the product's: the
    /// remains must hold it (or the skipped remains, when they are skipped).
    bool mustBeRemains = false;
    /// Other products with a claim on it by how the tree was made: a name or an identifier part
    /// they share with its users (a word of one product's name glued into another's identifier).
    /// A file with claimants, or with more than one user, is shared: no product's for sure.
    QStringList claimants;
    /// Its users are versions of one product (a numbered release whose files nothing shows
    /// ran apart from the plain one): any one of them may hold it for sure.
    bool versionsOfOne = false;
};

/// The settings that change what the lists hold.
struct TreeSettings
{
    bool showSystemApplications = false;  ///< "Show system applications"
    bool nestedApplications = true;       ///< "SubdomainsSearcher.enabled"
    bool skipApplication = false;         ///< one installed application is in the user's skip list
    bool skipLeftover = false;            ///< one deleted product's remains are skipped

    /// Every combination, the defaults first.
    [[nodiscard]] static std::vector<TreeSettings> all();
    /// "system apps on, nested off, …", for messages.
    [[nodiscard]] QString describe() const;
};

struct GeneratedTree
{
    std::uint32_t seed = 0;
    QString root;
    QString home;
    std::vector<TreeApp> apps;
    std::vector<TreeFile> files;
    /// The application bundles a search of the application folders finds (physical), every
    /// nested one included.
    QStringList bundles;
    /// The shapes of files several products claim that the tree holds, one line each ("a
    /// version of another installed edition"), in the order they were planted.
    QStringList claimShapes;
    /// The identifiers a maker's products share (the maker's own domain, its updater's and its
    /// crash reporter's, lower case), with the products of that maker.
    QHash<QString, QStringList> sharedIdentifiers;
    /// The installed application a skip list holds (its bundle path) when the settings say so.
    QString skippedApplication;
    /// A deleted product's domain ("bi:…") the skipped remains hold when the settings say so.
    QString skippedLeftover;

    /// The application of an identifier (letter case ignored), or null.
    [[nodiscard]] const TreeApp *app(const QString &bundleIdentifier) const;
    /// Installed under the settings: in the tree (the skipped application too) or the system's.
    [[nodiscard]] bool isInstalled(const QString &bundleIdentifier) const;
};

/// Writes the tree of `seed` under `root` and `home` (physical folders; `home` lies inside
/// `root`). An empty tree (seed 0 and no root) when a file cannot be written.
[[nodiscard]] GeneratedTree writeGeneratedTree(const QString &root, const QString &home, std::uint32_t seed);

/// What a separation made of a tree: the files of each list, by the list's domain ("bi:…").
struct SeparationLists
{
    /// The removal lists of the applications the user sees.
    QHash<QString, QStringList> applications;
    /// The remains of deleted products.
    QHash<QString, QStringList> remains;
    /// The remains the user skipped (shown nowhere, offered for nothing).
    QHash<QString, QStringList> skippedRemains;
    /// The files of uncertain ownership shown apart in an application's or a deleted product's
    /// list, never selected with the rest, by the domain they are shown under.
    QHash<QString, QStringList> uncertain;
    /// What the separation noted on each node (the support report's "SeparationInfo.txt"), for
    /// reading a fault; empty when the separation keeps no notes.
    QString separationInfo;
    /// The skip-paths section of the support report.
    QString skipSection;
    /// Every report of files in the order the engine made it: "<domain> listed|skipped: <path>, …"
    /// (the paths in the report's order).
    QStringList reports;
    /// Every application the engine announced, in its order: "<domain> visible|hidden".
    QStringList applicationsFound;
    /// The engine's status lines, in order.
    QStringList statuses;
};

/// Every file a list holds (itself, inside a listed folder, or a listed item inside it) where it
/// must never be, one sentence each:
///   - a remains list holds no file of an installed application (the skipped one and the
///     system's own included), no system item, and no vendor's item while one of its users is
///     installed;
///   - an installed application's removal list holds no file of a deleted product, of another
///     application or of the system, and a shared item only when the application is one of its
///     users and no other user is installed;
///   - a file of uncertain ownership is no system item, and in no other list;
/// and every file a separation must find that it missed: each file of a listed application that
/// must be found (`TreeFile::mustBeFound`), each deleted product's file the remains must hold
/// (`TreeFile::mustBeRemains`), and the container of a deleted product whose vendor has nothing
/// installed.
[[nodiscard]] QStringList invariantViolations(const GeneratedTree &tree, const TreeSettings &settings, const SeparationLists &lists);

/// Every file a sure list holds (an installed application's removal list, a deleted product's
/// remains) that is not, by how the tree was made, that list's product's alone: a file of another
/// product, a shared one (several users, or claimants), or a system item, one sentence each. What
/// the list's product is comes from the list's domain, and whose each file is from the tree's own
/// record of who planted it and who else claims it, never from the separation.
[[nodiscard]] QStringList sureListViolations(const GeneratedTree &tree, const SeparationLists &lists);

/// Runs the separation engine on trees, on the calling thread (the main thread of a Qt
/// application), as a full scan does: the applications the tree's bundles are, the bundle
/// identifiers the user's Library names (the application search's own step), the nested
/// applications' index, then every search step with the shipped rule document's rules. It sets
/// the process's system root and home to the tree's, and the program-wide services the scan's
/// start-up wiring sets (the system domains, the system-bundle test, the settings' store).
class SeparationTreeRunner final
{
public:
    /// `ruleDocument`: the path of the rule document ("<base>…</base>"); `workFolder`: where the rule
    /// file, the settings and the nested applications' cache are kept (outside the trees).
    SeparationTreeRunner(const QString &ruleDocument, const QString &workFolder);
    ~SeparationTreeRunner();
    SeparationTreeRunner(const SeparationTreeRunner &) = delete;
    SeparationTreeRunner &operator=(const SeparationTreeRunner &) = delete;

    /// False (with the reason) when the rule document gave no knowledge base.
    [[nodiscard]] bool isReady(QString *error = nullptr) const;
    /// How the rules' walks go: side by side (as a scan runs them), or one after another (the
    /// serial form every side-by-side piece must give the same as).
    enum class Form
    {
        parallel,
        serial,
    };
    [[nodiscard]] SeparationLists run(const GeneratedTree &tree, const TreeSettings &settings, Form form = Form::parallel);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace purgo::test
