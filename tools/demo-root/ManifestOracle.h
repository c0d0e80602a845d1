#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace purgo::demo {

/// One application of a demo manifest as the scoring needs it.
struct ManifestApp
{
    QString name;
    QString bundleIdentifier;
    bool installed = false;
    QString path;               ///< physical bundle path of an installed application
    QString suite;              ///< the suite folder that holds it, or empty
    QString group;              ///< the knowledge-base domain group ("g:…"), or empty
    QStringList serviceFiles;   ///< files and folders of this application alone
    QStringList sharedFiles;    ///< files of a vendor-wide domain it shares with others
    /// Its files whose owner nothing on the disk tells (an identifier of its vendor and nothing
    /// more, beside an installed product of the vendor): no scan may offer them to anyone else.
    QStringList uncertainFiles;
};

/// What a demo tree holds: each application's files, and the files of no application.
struct Manifest
{
    QString root;
    QString home;
    std::vector<ManifestApp> apps;
    QStringList systemFiles;
    /// The separation's harder cases: what each is → the path of the file that shows it.
    QMap<QString, QString> separationCases;

    /// The manifest of `demo-manifest.json`'s object (missing keys give empty values).
    [[nodiscard]] static Manifest fromJson(const QJsonObject &object);
    /// Reads `<root>/demo-manifest.json`; none, with `error` set, when it is missing or no JSON
    /// object.
    [[nodiscard]] static std::optional<Manifest> read(const QString &root, QString *error = nullptr);
};

/// One entry of a finished scan: an application, a leftover or a group of applications, with the
/// paths of the files it lists itself. A group holds what its children hold as well.
struct ScanEntry
{
    enum class Kind { application, leftover, group };
    Kind kind = Kind::application;
    /// The bundle identifier of an application or leftover entry (may be empty).
    QString bundleIdentifier;
    /// A group entry's identifier: its folder's path or the knowledge base's "g:…" identifier.
    QString groupIdentifier;
    /// A group entry's folder, when it has one.
    QString groupPath;
    /// Physical paths of the application bundles the entry stands for.
    QStringList appPaths;
    /// Physical paths of the files and folders the entry lists itself.
    QStringList items;
    /// Physical paths of the files the entry shows apart as of uncertain ownership: never
    /// selected, never counted, no file it lists.
    QStringList uncertain;
    std::vector<ScanEntry> children;

    /// "app com.x.y", "leftover com.x.y" or "group <identifier>", for messages.
    [[nodiscard]] QString describe() const;

    /// The entry as JSON ("kind": "application", "leftover" or "group"), and back; an unknown
    /// kind reads as an application.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static ScanEntry fromJson(const QJsonObject &object);
};

/// How a file of the manifest came out of a scan.
enum class Verdict {
    right,   ///< held by its own application, the leftover of its identifier, or its group
    merged,  ///< a leftover's file held by the one installed application of its vendor domain
    shared,  ///< a shared file, held by none or by an entry of a vendor that shares it
    wrong,   ///< held by an entry it does not belong to (or, for a system file, by any entry)
    missed,  ///< held by no entry
    uncertain, ///< a file whose owner the disk does not tell, held by no entry
};

[[nodiscard]] QString verdictName(Verdict verdict);

struct ItemVerdict
{
    QString path;
    QString owner;              ///< the owner's bundle identifier, or "system"
    Verdict verdict = Verdict::missed;
    QStringList heldBy;         ///< the entries that hold it (`ScanEntry::describe`)
    bool sharedFile = false;    ///< one of the applications' shared files
    bool uncertainFile = false; ///< one of the applications' uncertain files
    /// A deleted application's file that an installed application's entry holds.
    bool givenToInstalled = false;
    /// An installed application's file that a leftover entry holds.
    bool offeredAsRemains = false;
    /// An installed application's file (its own, or one its vendor's installed applications
    /// share) that another installed application's entry holds.
    bool takenByAnotherInstalled = false;
};

/// How the remains of the deleted applications came out, and whether an installed application's
/// own file was offered as remains.
struct RemainsCounts
{
    int files = 0;              ///< the deleted applications' own files
    int found = 0;              ///< of those, held by the leftover of their own application
    /// Deleted applications' files (their own, uncertain or shared) held by an installed
    /// application's entry that they do not belong to.
    int givenToInstalled = 0;
    /// Installed applications' files (their own, uncertain, or shared by a vendor with an
    /// installed product) held by a leftover entry.
    int installedOffered = 0;
    int leftOut = 0;            ///< uncertain files held by no entry
};

/// The scores of one scan against its manifest.
struct OracleReport
{
    int right = 0;
    int merged = 0;
    int shared = 0;
    int wrong = 0;
    int missed = 0;
    int uncertain = 0;
    RemainsCounts remains;
    std::vector<ItemVerdict> items;
    /// Installed applications listed never, more than once or as leftovers: one sentence each.
    QStringList listingProblems;
    /// Suite members listed outside their suite's group entry: one sentence each.
    QStringList suiteProblems;

    /// Files that are neither shared nor uncertain (system files not included).
    [[nodiscard]] int nonShared() const;
    /// right over non-shared; 1 when there is nothing to find.
    [[nodiscard]] double recall() const;
    /// The figures on one line, the remains' figures on the next, then every wrong, missed and
    /// merged file by path, the files given to an installed application or offered as remains,
    /// then the listing and suite problems.
    [[nodiscard]] QString summary() const;
    [[nodiscard]] std::vector<ItemVerdict> withVerdict(Verdict verdict) const;
};

/// Scores the entries of a scan (the applications list and the leftovers list, top level)
/// against the manifest.
///
/// An entry holds a file when it lists the file or a folder that contains it (whole path
/// components); a group entry also holds what its children hold, and a file is judged by the
/// innermost entries that hold it. Owners compare by bundle identifier without regard to letter
/// case, or by bundle path; a deleted application's file under the leftover of its vendor domain
/// is its own when no other application of the manifest has that vendor. A leftover's file held by an installed application counts as merged
/// only when that application is the one installed application of the leftover's vendor domain
/// (the identifier's first two parts). A file held by several entries is wrong when any of them
/// is wrong. A shared file is wrong when a leftover holds it while one of the applications that
/// share it is installed, or when an installed application that does not share it holds it; an
/// uncertain file is right only when no entry but its own holds it. `OracleReport::remains`
/// counts, apart from the verdicts, the deleted applications' files that reached an installed
/// application and the installed applications' files that a leftover holds.
[[nodiscard]] OracleReport scoreScan(const Manifest &manifest, const std::vector<ScanEntry> &entries);

} // namespace purgo::demo
