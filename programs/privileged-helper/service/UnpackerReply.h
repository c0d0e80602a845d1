#pragma once

#include "platform/ArchiveExtractor.h"
#include "platform/CodeSigning.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// What the confined unpacker ("purgo-unpacker") hands back to root on its standard output.
///
/// A reply is lines of tab-separated fields, each field percent-encoded, so that no name or value
/// can split a line or a field; the first field names the record. Root reads nothing else of the
/// unpacker's, and takes nothing of a reply on trust beyond what the parse it stands for could
/// say: every path is checked again (absolute, clean), every index against what was listed.
namespace UnpackerReply {

/// The most records root reads of one reply.
inline constexpr qsizetype MaxRecords = 1000000;

/// The word a payload member's kind goes as: "folder", "file", "link", "hardlink".
[[nodiscard]] QByteArray memberKindName(platform::ArchiveListedMember::Kind kind);

/// One line of fields.
[[nodiscard]] QByteArray line(const QList<QByteArray> &fields);
/// The records of a reply, each its fields; nothing when a line is not one `line` makes, or there
/// are more than `MaxRecords`.
[[nodiscard]] std::optional<QList<QList<QByteArray>>> records(const QByteArray &reply);

/// What the unpacker read of one property list: its top-level text values and the texts of its
/// top-level arrays, for the keys root asked about.
struct PlistFacts
{
    /// A dictionary was read; false: the file is there but reads as none.
    bool read = false;
    QHash<QString, QString> strings;
    QHash<QString, QStringList> items;
};
/// The facts of every file a reply names, by the label it gives each file ("file", "string" and
/// "item" records); nothing when one of them is malformed.
[[nodiscard]] std::optional<QHash<QByteArray, PlistFacts>> plistFacts(const QList<QList<QByteArray>> &records);

} // namespace UnpackerReply

/// What root learns of a bundle from its Info.plist ("Contents/Info.plist") and its signing
/// record, read by the confined unpacker from descriptors root opened without following a link.
struct BundleRecords
{
    /// The Info.plist's text values (empty when the bundle has no readable one).
    QString identifier;
    QString version;      ///< "CFBundleVersion"
    QString shortVersion; ///< "CFBundleShortVersionString"
    QString displayName;  ///< "CFBundleDisplayName"
    QString name;         ///< "CFBundleName"

    enum class Signing {
        none,       ///< no signing record: unsigned
        read,       ///< `signature` holds it
        unreadable, ///< a record is there but cannot be read (a link, too large, no dictionary)
    };
    Signing signing = Signing::none;
    platform::CodeSignature signature;

    /// The keys root asks the unpacker to read of an Info.plist and a signing record.
    [[nodiscard]] static QStringList keys();
    /// The records from the facts of the Info.plist and the signing record (none when there was
    /// no such file); a signing record there without facts counts as unreadable when `recordThere`.
    [[nodiscard]] static BundleRecords from(const UnpackerReply::PlistFacts *info, const UnpackerReply::PlistFacts *record,
                                            bool recordThere);
    /// The display name with ".app": "CFBundleDisplayName", else "CFBundleName"; nothing when
    /// neither is a text.
    [[nodiscard]] std::optional<QString> appDisplayName() const;
    /// The signature, when the bundle is signed (read).
    [[nodiscard]] std::optional<platform::CodeSignature> signatureIfSigned() const;
};

/// What root learns of a package from the unpacker, before anything is installed.
struct PackageListing
{
    /// The applications its PackageInfo files put, with the identifier asked about, at logical
    /// paths (`PackageInspection::declaredBundlePaths`).
    QStringList declared;
    /// The Distribution was read (UTF-8): its "path" values that end in ".app" and its first
    /// "customLocation" (`PackageInspection::distributionPaths`).
    bool distributionRead = false;
    QStringList distributionPaths;
    std::optional<QString> customLocation;

    /// Why the package cannot be installed (it cannot be read whole, has no component, its
    /// Distribution has the installer act beyond the listing...); empty when it can be listed.
    QString refusal;
    /// A component carries scripts.
    bool scripts = false;

    struct Component
    {
        QString location; ///< its install location, logical, clean
        bool payload = false;
        /// The logical paths of its payload's members.
        QStringList entries;
        /// Where its payload was unpacked, below the unpacker's folder (unpacking only).
        QString tree;
        /// Its payload's members as the listing says they are, in the order of `entries`.
        struct Member
        {
            QString path;      ///< logical
            QByteArray kind;   ///< `UnpackerReply::memberKindName`, or any other word the reply gives
            quint32 mode = 0;  ///< permission bits, set-id and sticky included
            quint32 names = 1; ///< names a file has
            QByteArray target; ///< a link's target; a hard link's member
        };
        QList<Member> members;
    };
    QList<Component> components;

    /// An application at a declared path, as the first component with a member inside it carries
    /// it.
    struct Application
    {
        QString path; ///< logical
        int component = -1;
        /// Why its records could not be taken out (a link or a file on its way); empty otherwise.
        QString problem;
        BundleRecords records;
    };
    QList<Application> applications;

    /// The listing a reply holds; nothing when a record is malformed, a path is no absolute clean
    /// one or an index does not name what was listed.
    [[nodiscard]] static std::optional<PackageListing> fromReply(const QByteArray &reply);

    /// Why root refuses what the payloads hold for the applications at the logical paths
    /// `applications`, or nothing: only folders, files of one name and links may be there,
    /// nothing with a set-user-ID, set-group-ID or sticky bit, nothing below a link or a file,
    /// and a link only inside an application, leading (lexically, through the other links
    /// listed) to a place inside the same application.
    [[nodiscard]] std::optional<QString> memberRefusal(const QStringList &applications) const;
};

} // namespace purgo
