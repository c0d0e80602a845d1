#pragma once

#include "platform/ArchiveExtractor.h"
#include "platform/Error.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// A private scratch folder (`platform::TempDir::createFolder`), removed with what it holds when
/// this goes; `path` is empty when none could be made.
class ScratchFolder final
{
public:
    explicit ScratchFolder(const QString &prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    QString m_path;
};

/// Where a package will put its applications, worked out before it is installed.
///
/// The readers of a package's bytes (the expansions, the Distribution and PackageInfo texts, the
/// payloads) run in the confined unpacker, never in root's process (`ConfinedUnpacker`); root
/// judges what it hands back with the rest.
///
/// Paths are the package's logical paths (as on a Mac); the results are physical paths under the
/// system root. A formed path is kept only when it is clean, ends in ".app", lies strictly inside
/// one of the application folders (whole components) and not inside another formed path.
class PackageInspection final
{
public:
    PackageInspection() = delete;

    /// The application folders a package may install into: "/Applications", "/Library/Input
    /// Methods" and `userHome` + "/Applications" (physical paths).
    [[nodiscard]] static QStringList applicationFolders(const QString &userHome);

    /// What a Distribution text says of its applications, read as XML (nothing of a text that is
    /// no well-formed document): its "path" attributes that end in ".app", in document order,
    /// and its first "customLocation".
    struct DistributionPaths
    {
        QStringList values;
        std::optional<QString> customLocation;
    };
    [[nodiscard]] static DistributionPaths distributionPaths(const QString &text);
    /// The applications those values name, as physical paths; nothing when none is kept.
    [[nodiscard]] static std::optional<QSet<QString>> appPathsFrom(const DistributionPaths &paths, const QStringList &folders);
    /// `appPathsFrom` of `distributionPaths`.
    [[nodiscard]] static std::optional<QSet<QString>> distributionAppPaths(const QString &text, const QStringList &folders);
    /// True for the members of a package's table of contents: "Distribution", a component's
    /// folder (any folder at the top, whatever its name) and its "PackageInfo".
    [[nodiscard]] static bool isTableOfContentsMember(const QByteArray &name);
    /// Extracts the package's table of contents (never payloads or scripts) into `destination`.
    [[nodiscard]] static platform::Result<void> expandTableOfContents(const QString &packagePath, const QString &destination);
    /// The text of a regular file (not a link) of at most `maxBytes`, when it is valid UTF-8.
    [[nodiscard]] static std::optional<QString> readUtf8File(const QString &path, qint64 maxBytes);
    /// True when a PackageInfo text names a bundle with `identifier` (`<bundle … id="…">`).
    ///
    /// A PackageInfo and a Distribution are read as XML, strictly (`platform::readXmlDocument`):
    /// a text that is no well-formed document gives nothing of what these read.
    [[nodiscard]] static bool declaresBundleIdentifier(const QString &packageInfoText, const QString &identifier);
    /// The texts of the PackageInfo files of a table of contents expanded into `folder`: its own
    /// and those of the folders at its top.
    [[nodiscard]] static QStringList packageInfoTextsIn(const QString &folder);
    /// The install-location attribute of a PackageInfo's `<pkg-info>` (none: "/"), cleaned;
    /// nothing when it is not an absolute path or the text is no PackageInfo.
    [[nodiscard]] static std::optional<QString> packageInfoInstallLocation(const QString &packageInfoText);
    /// Where a PackageInfo text puts the applications (".app") of its outermost `<bundle>`
    /// entries that carry `identifier`: the install location joined with the entry's path, as
    /// logical paths, cleaned; only those strictly inside "/Applications" or "/Library/Input
    /// Methods" (whole components, no ".." left) are kept. Nested entries (a bundle inside a
    /// bundle) are not applications of their own.
    [[nodiscard]] static QStringList declaredBundlePaths(const QString &packageInfoText, const QString &identifier);
    /// True when a PackageInfo text names scripts to run (pre- and post-install or -upgrade), or
    /// is no well-formed XML at all.
    [[nodiscard]] static bool namesScripts(const QString &packageInfoText);
    /// Why the installer would act on a PackageInfo text beyond what the listing reads of it, or
    /// nothing. It must be one well-formed XML document in UTF-8 whose root is `<pkg-info>`, with
    /// no document type and no processing instruction, holding only the elements and attributes
    /// the listing knows, by their exact names (no `<relocate>`, no `<upgrade-bundle>`, nothing
    /// of another namespace).
    [[nodiscard]] static std::optional<QString> packageInfoRefusal(const QString &text);
    /// Why the installer would act on a Distribution text beyond what the package's listing
    /// covers, or nothing. It must be one well-formed XML document in UTF-8 with no document type
    /// and no processing instruction (no entity of its own: `platform::readXmlDocument`); it may
    /// hold no script of any kind (no "script" element, no "installation-check" or
    /// "volume-check", no "script" or "allow-external-scripts" attribute, and the attributes the
    /// installer evaluates, "selected", "enabled", "visible", their "start_" forms and "active",
    /// only as "true" or "false"); only the elements and attributes the listing knows, by their
    /// exact names (no "customLocation", no `<xi:include>`); and every "pkg-ref" with content
    /// names "#" and one of `components` (percent escapes decoded), never a component outside
    /// the package.
    [[nodiscard]] static std::optional<QString> distributionRefusal(const QString &text, const QStringList &components);

    /// One component of a package expanded into a scratch folder.
    struct Component
    {
        QString folder;   ///< the component's folder in the expanded package
        QString location; ///< its install location, logical, cleaned
        [[nodiscard]] bool hasPayload() const;
        [[nodiscard]] QString payload() const { return folder + QStringLiteral("/Payload"); }
    };
    /// A package expanded whole (table of contents, payloads, scripts) into a scratch folder.
    struct Expanded
    {
        QList<Component> components;
        /// A component carries scripts (a "Scripts" archive, or scripts its PackageInfo names).
        bool hasScripts = false;
    };
    /// Expands the package into the existing folder `destination` (writing at most `maxBytes`
    /// when that is not negative; what was written in `written` when given) and reads its
    /// components: the package's top folder when it holds a PackageInfo, a Payload or Scripts,
    /// and every folder at its top that holds one of them, whatever its name. Fails when it
    /// cannot be read, has no component, a folder deeper down holds one of them, a component has
    /// no readable PackageInfo or an install location that is no absolute path, or its
    /// Distribution has the installer act on anything this listing does not cover
    /// (`distributionRefusal`).
    [[nodiscard]] static platform::Result<Expanded> expandPackage(const QString &packagePath, const QString &destination,
                                                                  qint64 maxBytes = -1, qint64 *written = nullptr);
    /// The logical path a payload member `name` of a component installed at `location` takes.
    [[nodiscard]] static QString payloadEntryPath(const QString &location, const QByteArray &name);
    /// One member of a payload as its listing says it is.
    struct PayloadMember
    {
        QString path; ///< the logical path it takes
        platform::ArchiveListedMember::Kind kind = platform::ArchiveListedMember::Kind::file;
        quint32 mode = 0;  ///< the permission bits the payload records, set-id and sticky included
        QByteArray target; ///< a link's target; a hard link's member
        quint32 names = 1; ///< the count of names it records for a file
    };
    /// Every member of the component's payload, listed as an unpacking checks it (nothing is
    /// written; `scratch` is an empty folder the listing may use). What the listing reads counts
    /// against the expansion bound of `sourceBytes` (negative: the payload's own size) with
    /// `*alreadyRead` (when given, what was read or written of that source before; it grows by
    /// what this listing read).
    [[nodiscard]] static platform::Result<QList<PayloadMember>> payloadMembers(const Component &component, const QString &scratch,
                                                                               qint64 sourceBytes = -1, qint64 *alreadyRead = nullptr);
    /// Unpacks the Info.plist and the signing record of the application the component's payload
    /// puts at the logical path `bundle` into the existing folder `destination`; the path of that
    /// application's copy there (holding nothing else). Fails when the payload holds the
    /// application's folder, or one that leads to it, as anything but a folder (a link, a file).
    [[nodiscard]] static platform::Result<QString> unpackBundleRecords(const Component &component, const QString &bundle,
                                                                       const QString &destination);

    /// The package's applications (those its Distribution names, `appPathsFrom`; nothing when it
    /// names none or has none), else the candidate "/Applications/<name>" when it exists
    /// (`displayName`, else the old application's name).
    [[nodiscard]] static QSet<QString> expectedAppPaths(const std::optional<QSet<QString>> &packageAppPaths,
                                                        const std::optional<QString> &displayName, const QString &oldAppPath);
};

} // namespace purgo
