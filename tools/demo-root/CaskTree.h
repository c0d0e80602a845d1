#pragma once

// Real applications' facts laid out as a new user's disk would hold them, and the judging of a scan
// of that disk.
//
// The facts (tools/demo-root/data/cask-facts.json, and cask-facts-heldout.json: other applications,
// held out to measure rules on what they were not tuned on) were read from the public cask
// repository: each cask's bundles, the bundle identifiers its uninstall and zap stanzas show and
// the paths they list, with where each fact came from. `writeCaskTree` writes every application's
// bundle in /Applications (its Info.plist, and the nested bundles the facts show: those the facts place,
// and a helper in Contents/Library/LoginItems for each other process of the vendor's that the
// uninstall quits or signals and each login item of another name), its files under the
// home and the system Library, the receipts of its packages, and deletes half of the casks' bundles
// (the seed chooses which): their files stay, as after a drag to the Trash. What no scan could
// know, or no one product owns, was judged when the facts were read; it is laid out where its
// path is plain and left out of the score. `judgeCaskScan` scores a scan's entries against the
// tree with the demo tree's oracle and counts the five figures:
//
//   - an installed application's files found with it (recall);
//   - files of installed applications given to another installed application;
//   - deleted applications' files found in their own remains (recall): remains of that product
//     alone, listed under an identifier of its cask's or holding no other cask's files;
//   - installed applications' files offered as remains;
//   - deleted applications' files given to an installed application;
//
// with every miss and every wrong file sorted by its kind (where it lies and how it is named).

#include "tools/demo-root/ManifestOracle.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace purgo::demo {

/// One application a cask installs.
struct CaskApplication
{
    QString bundle;     ///< its path in /Applications ("TeX/BibDesk.app")
    QString identifier; ///< the bundle identifier the cask shows; empty when it shows none
    QString from;       ///< how the facts know the bundle ("… (package install names no bundle …)")
};

/// A bundle inside an application.
struct CaskNestedBundle
{
    QString application; ///< the application's `bundle`
    QString path;        ///< inside the application ("Contents/PlugIns/Share.appex")
    QString identifier;  ///< may be empty
};

/// A file or folder a cask lists.
struct CaskFile
{
    QString path;        ///< as laid out: "~/…" in the home, "/…" from the root
    bool folder = false;
};

/// What a cask lists that is left out of the score.
struct CaskJudged
{
    QString path;        ///< as laid out when it is plain, else as the cask lists it
    QString reason;
};

struct CaskFacts
{
    QString token;
    QString path;        ///< the cask's file in the repository
    QString commit;      ///< the version that was read
    std::vector<CaskApplication> applications;
    std::vector<CaskNestedBundle> nested;
    /// Identifiers the uninstall and zap stanzas show, with their role ("quit", "launchctl",
    /// "pkgutil", "signal", "kext", "other").
    std::vector<std::pair<QString, QString>> identifiers;
    QStringList loginItems;
    std::vector<CaskFile> files;
    std::vector<CaskJudged> judged;
};

struct CaskFixture
{
    QString repository;
    std::vector<CaskFacts> casks;
    /// Casks that were read and not used: "token: reason".
    QStringList dropped;

    /// The facts of `cask-facts.json`'s form; none, with `error` set, when the text is no such
    /// document or a cask lacks its provenance.
    [[nodiscard]] static std::optional<CaskFixture> fromJson(const QByteArray &json, QString *error = nullptr);
    [[nodiscard]] static std::optional<CaskFixture> read(const QString &path, QString *error = nullptr);
    [[nodiscard]] int applicationCount() const;
};

/// The tree of a fixture: the manifest the oracle scores against, and what the figures sort by.
struct CaskTree
{
    std::uint32_t seed = 0;
    QString root;
    QString home;
    /// Every application, installed or deleted, with its own files (`serviceFiles`) and the files
    /// its cask's applications hold together (`sharedFiles`); physical paths.
    Manifest manifest;
    /// The cask of each application, by bundle identifier (stand-ins included).
    QHash<QString, QString> tokenOf;
    /// Every identifier of a cask's product, in lower case, by the cask's token: its
    /// applications', their nested bundles' and those its stanzas show. Remains listed under any
    /// of them are that product's.
    QHash<QString, QSet<QString>> identifiersOf;
    /// Where each scored file lies and how it is named ("Caches, by its identifier"), by path.
    QHash<QString, QString> kindOf;
    /// Judged files written on the disk (physical path → reason); no figure counts them.
    QMap<QString, QString> judgedOnDisk;
    int filesWritten = 0;
};

/// Writes the tree of `fixture` under `root` (emptied first; the home is "<root>/Users/demo").
/// The same fixture and seed write the same tree. Returns an empty root (and sets `error`) when
/// a file cannot be written.
[[nodiscard]] CaskTree writeCaskTree(const QString &root, const CaskFixture &fixture, std::uint32_t seed, QString *error = nullptr);

/// The identifier an application of the tree carries: the cask's, or a stand-in of its own when
/// the cask shows none ("local.<token>", "local.<token>.2" for the second application).
[[nodiscard]] QString treeIdentifier(const CaskFacts &cask, std::size_t application);

/// One file a figure counts against the scan.
struct CaskFault
{
    QString path;
    QString owner;       ///< the owner's bundle identifier (several for a file of a cask's applications)
    QString kind;
    QStringList heldBy;  ///< the entries that hold it
};

struct CaskFigures
{
    int installedFiles = 0;
    int installedFound = 0;
    int wrongInstalled = 0;
    int deletedFiles = 0;
    int deletedFound = 0;
    int installedOffered = 0;
    int deletedGiven = 0;
    /// Installed applications' own files that no entry lists and one shows apart as of uncertain
    /// ownership (they count as not found).
    int installedUncertain = 0;
    /// Deleted applications' own files that no entry lists and one shows apart as uncertain.
    int deletedUncertain = 0;

    std::vector<CaskFault> installedMissed;   ///< held by no entry
    std::vector<CaskFault> installedWrong;    ///< held by another installed application
    std::vector<CaskFault> offered;           ///< an installed application's file in remains
    std::vector<CaskFault> deletedMissed;     ///< held by no entry
    std::vector<CaskFault> deletedElsewhere;  ///< in remains, but not its own product's
    std::vector<CaskFault> given;             ///< a deleted application's file held by an installed one
    std::vector<CaskFault> installedOnlyUncertain; ///< an installed application's file shown only as uncertain
    /// Installed applications listed never, twice or as remains.
    QStringList listingProblems;

    [[nodiscard]] double installedRecall() const;
    [[nodiscard]] double deletedRecall() const;
    /// The share of installed applications' own files shown only as uncertain.
    [[nodiscard]] double installedUncertainShare() const;
    /// The five figures and the uncertain shares, one a line.
    [[nodiscard]] QString table() const;
    /// Every goal the figures miss, one sentence each: any file given to the wrong installed
    /// application, offered as remains or given to an installed one, either recall below 85 %,
    /// more than 5 % of installed applications' own files uncertain, an installed application
    /// listed never, twice or as remains. Empty when every goal is met.
    [[nodiscard]] QStringList goalsMissed() const;
    /// Every list of faults, sorted by kind (the kinds by how many files they hold), with up to
    /// `examples` paths of each kind.
    [[nodiscard]] QString byKind(int examples) const;
};

/// Scores the entries of a scan of `tree` (the applications list and the remains, top level).
[[nodiscard]] CaskFigures judgeCaskScan(const CaskTree &tree, const std::vector<ScanEntry> &entries);

} // namespace purgo::demo
