/*
 * Reads an archive, property lists or a package from descriptors the caller has already opened,
 * and answers with lines appended to one reply. Unpacker::run picks one mode from the arguments;
 * each mode writes its scratch folders, or the unpacked tree itself, under relative names, so the
 * current folder must be writable and must not yet hold those names. Refused input is an ordinary
 * answer: the mode adds a "refused" line and still returns 0, while 2 is kept for bad arguments.
 * The two package modes carry one running byte count from the expansion into the payloads, so the
 * steps must stay in that order.
 */
#include "programs/privileged-helper/unpacker/Unpacker.h"

#include "programs/privileged-helper/service/PackageInspection.h"
#include "programs/privileged-helper/service/UnpackerReply.h"

#include "platform/ArchiveExtractor.h"
#include "platform/FileSystem.h"
#include "platform/OwnedFd.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

using platform::ArchiveExtractor;
using UnpackerReply::line;

/// The input handed in as the first descriptor past the standard three.
constexpr int InputFd = 3;
// Bounds the Distribution text that listPackage reads. When the read gives no text, the reply
// simply has no "distribution" line and the listing goes on.
constexpr qint64 MaxDistributionBytes = 4 * 1024 * 1024;

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

/// A count or a size from the arguments: decimal digits only.
std::optional<qint64> count(const QString &text)
{
    // toLongLong reports overflow through `ok` but accepts a sign, so "+5" has to be turned away
    // by its first character and "-5" by its value. "0" is a valid count.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0 || text.isEmpty() || text.front() == QLatin1Char('+'))
        return std::nullopt;
    return value;
}

/// The facts of the property list open as `fd`, labelled `label`, for `keys`.
QByteArray describePlist(const QByteArray &label, int fd, const QStringList &keys)
{
    // A failed read is passed on as the error of `plist`, so one test below covers both an
    // unreadable file and bytes that are no dictionary.
    const platform::Result<QByteArray> bytes = platform::FileSystem::readOpenFile(fd, Unpacker::MaxPlistBytes, QStringLiteral("a property list"));
    const platform::Result<QVariantMap> plist = bytes ? platform::PropertyList::readDictionary(*bytes) : platform::Result<QVariantMap>(bytes.error());
    if (!bytes || !plist)
        return line({"file", label, "unreadable"});
    // The "read" line goes out even if no key matches, which tells a readable list without these
    // keys from an unreadable one.
    QByteArray out = line({"file", label, "read"});
    for (const QString &key : keys) {
        const QVariant value = plist->value(key);
        // Values of other types leave no line. An array holding "a", 3 and "b" gives two "item"
        // lines, for "a" and "b"; an empty array looks the same as a missing key.
        if (value.typeId() == QMetaType::QString) {
            out += line({"string", label, key.toUtf8(), value.toString().toUtf8()});
        } else if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : value.toList())
                if (item.typeId() == QMetaType::QString)
                    out += line({"item", label, key.toUtf8(), item.toString().toUtf8()});
        }
    }
    return out;
}

/// The facts of the property list at `path` (its own folder's), when there is one.
QByteArray describePlistAt(const QByteArray &label, const QString &path, const QStringList &keys)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a link, and O_NONBLOCK
    // keeps a named pipe without a writer from hanging it. A missing file gives no line at all,
    // whereas every other failure gives "unreadable"; errno must therefore be tested before
    // another call can change it.
    const platform::OwnedFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (fd.fd < 0 && errno == ENOENT)
        return {};
    // The type is checked on the open descriptor, not on the path, so the file checked is the very
    // file that is read.
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return line({"file", label, "unreadable"});
    return describePlist(label, fd.fd, keys);
}

int unpackArchive(qint64 maxBytes, QByteArray *reply)
{
    // Extracts the input straight into the current folder. The caller's bound can only tighten the
    // extractor's own total, never raise it.
    ArchiveExtractor::Options options;
    options.limits.maxTotalBytes = qMin(options.limits.maxTotalBytes, maxBytes);
    qint64 written = 0;
    options.written = &written;
    const platform::Result<void> unpacked = ArchiveExtractor::extract(ArchiveExtractor::descriptorPath(InputFd), QStringLiteral("."), options);
    if (!unpacked)
        *reply += line({"refused", number(unpacked.error().code()), unpacked.error().message().toUtf8()});
    else
        *reply += line({"written", number(written)});
    return 0;
}

// File i sits at descriptor 3 + i and is labelled with i: a count of 3 reads descriptors 3, 4 and
// 5 as "0", "1" and "2". The narrowing to int relies on run having capped the count.
int readPlists(qint64 files, const QStringList &keys, QByteArray *reply)
{
    for (qint64 i = 0; i < files; ++i)
        *reply += describePlist(number(i), InputFd + int(i), keys);
    return 0;
}

// mkdir fails on a name that already exists, so true means the folder is new and empty.
bool makeFolder(const QString &name)
{
    return ::mkdir(QFile::encodeName(name).constData(), 0700) == 0;
}

// Works in two passes: first what the package declares, then what its payloads hold. Lines are
// appended as they are found, so a reply can carry "declared" or "component" lines and still end
// in "refused".
int listPackage(const QString &identifier, qint64 maxBytes, QByteArray *reply)
{
    const QString package = ArchiveExtractor::descriptorPath(InputFd);
    // What the package declares, from its table of contents.
    QStringList declared;
    // A table of contents that cannot be expanded is not a refusal here. `declared` then stays
    // empty, and the second pass lists components and entries but no application.
    const QString toc = QStringLiteral("toc");
    if (makeFolder(toc) && PackageInspection::expandTableOfContents(package, toc)) {
        for (const QString &text : PackageInspection::packageInfoTextsIn(toc))
            for (const QString &path : PackageInspection::declaredBundlePaths(text, identifier))
                if (!declared.contains(path))
                    declared << path;
        for (const QString &path : std::as_const(declared))
            *reply += line({"declared", path.toUtf8()});
        if (const std::optional<QString> text = PackageInspection::readUtf8File(toc + QStringLiteral("/Distribution"), MaxDistributionBytes)) {
            *reply += line({"distribution"});
            const PackageInspection::DistributionPaths paths = PackageInspection::distributionPaths(*text);
            for (const QString &value : paths.values)
                *reply += line({"distribution-path", value.toUtf8()});
            if (paths.customLocation)
                *reply += line({"custom-location", paths.customLocation->toUtf8()});
        }
    }

    // What it holds, expanded whole.
    const QString expandedFolder = QStringLiteral("expanded");
    if (!makeFolder(expandedFolder)) {
        *reply += line({"refused", "cannot make a scratch folder"});
        return 0;
    }
    // What the listing reads of the payloads counts with what the expansion wrote against the
    // package's own expansion bound, as an unpacking of it would.
    qint64 counted = 0;
    const platform::Result<PackageInspection::Expanded> expanded = PackageInspection::expandPackage(package, expandedFolder, maxBytes, &counted);
    if (!expanded) {
        *reply += line({"refused", expanded.error().message().toUtf8()});
        return 0;
    }
    if (expanded->hasScripts)
        *reply += line({"scripts"});
    struct stat packageStat{};
    const qint64 packageBytes = ::fstat(InputFd, &packageStat) == 0 ? qint64(packageStat.st_size) : 0;
    QList<QStringList> entries;
    for (qsizetype i = 0; i < expanded->components.size(); ++i) {
        const PackageInspection::Component &component = expanded->components[i];
        *reply += line({"component", number(i), component.location.toUtf8(), component.hasPayload() ? "1" : "0"});
        // Components without a payload get an empty list too, so that entries[i] and
        // expanded->components[i] keep the same index; `writer` below is used for both.
        entries << QStringList();
        if (!component.hasPayload())
            continue;
        const QString listing = QStringLiteral("listing-") + QString::number(i);
        using Members = QList<PackageInspection::PayloadMember>;
        const platform::Result<Members> listed =
            makeFolder(listing) ? PackageInspection::payloadMembers(component, listing, packageBytes, &counted)
                                : platform::Result<Members>(platform::Error::platform(platform::Error::IoError, QStringLiteral("cannot make a scratch folder")));
        if (!listed) {
            *reply += line({"refused", (QStringLiteral("the package cannot be read: ") + listed.error().message()).toUtf8()});
            return 0;
        }
        for (const PackageInspection::PayloadMember &member : *listed) {
            // The mode is written in octal, the other numbers in decimal: permission bits 0755 go
            // out as "755", not "493".
            entries.last() << member.path;
            *reply += line({"entry", number(i), member.path.toUtf8(), UnpackerReply::memberKindName(member.kind),
                            QByteArray::number(member.mode, 8), number(member.names), member.target});
        }
    }

    // The records of each declared application, as the first component with a member inside it
    // carries them.
    const QStringList keys = BundleRecords::keys();
    int application = 0;
    for (const QString &path : std::as_const(declared)) {
        // -1 means no component has a member inside the application. The break leaves only the
        // inner loop; the outer one stops on `writer < 0`, so the lowest matching index wins.
        qsizetype writer = -1;
        for (qsizetype i = 0; i < entries.size() && writer < 0; ++i)
            for (const QString &entry : entries[i])
                if (platform::SystemRoot::isInside(entry, path)) {
                    writer = i;
                    break;
                }
        if (writer < 0)
            continue;
        // Only applications that have a writer are numbered. If the first declared path has none
        // and the second has one, the second becomes application 0, so this is no index into
        // `declared`.
        const int index = application++;
        *reply += line({"application", number(index), path.toUtf8(), number(writer)});
        const QString records = QStringLiteral("records-") + QString::number(index);
        const platform::Result<QString> bundle =
            makeFolder(records) ? PackageInspection::unpackBundleRecords(expanded->components[writer], path, records)
                                : platform::Result<QString>(platform::Error::platform(platform::Error::IoError, QStringLiteral("cannot make a scratch folder")));
        // Trouble with one application's records is reported under its number and the others are
        // still described.
        if (!bundle) {
            *reply += line({"application-problem", number(index), bundle.error().message().toUtf8()});
            continue;
        }
        const QByteArray label = "app" + number(index);
        *reply += describePlistAt(label + ".info", *bundle + QStringLiteral("/Contents/Info.plist"), keys);
        *reply += describePlistAt(label + ".record", *bundle + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist"), keys);
    }
    return 0;
}

// Unlike the listing, this stops at a package with scripts: the reply is then the "scripts" line
// alone and no payload is unpacked.
int unpackPackage(qint64 maxBytes, QByteArray *reply)
{
    const QString expandedFolder = QStringLiteral("expanded");
    if (!makeFolder(expandedFolder)) {
        *reply += line({"refused", "cannot make a scratch folder"});
        return 0;
    }
    qint64 written = 0;
    const platform::Result<PackageInspection::Expanded> expanded =
        PackageInspection::expandPackage(ArchiveExtractor::descriptorPath(InputFd), expandedFolder, maxBytes, &written);
    if (!expanded) {
        *reply += line({"refused", expanded.error().message().toUtf8()});
        return 0;
    }
    if (expanded->hasScripts) {
        *reply += line({"scripts"});
        return 0;
    }
    // Every payload counts against the package's own expansion bound, with what came before it:
    // the bound root holds this folder to while it runs.
    struct stat package{};
    const qint64 packageBytes = ::fstat(InputFd, &package) == 0 ? qint64(package.st_size) : 0;
    // Held back until every payload is unpacked, so a reply that refuses the package names no
    // component.
    QByteArray components;
    for (qsizetype i = 0; i < expanded->components.size(); ++i) {
        const PackageInspection::Component &component = expanded->components[i];
        if (!component.hasPayload()) {
            components += line({"component", number(i), component.location.toUtf8(), "0"});
            continue;
        }
        // Named after the component's index, not a running count: if component 1 has no payload,
        // the trees are payload-0 and payload-2. The name is sent as the last field of the
        // "component" line.
        const QByteArray tree = "payload-" + number(i);
        ArchiveExtractor::Options unpack;
        unpack.skipResourceForkFolder = false;
        // Each payload gets what the earlier steps left over: with a bound of 100 and 70 written,
        // at most 30. qMax keeps the remainder from going negative.
        unpack.limits.maxTotalBytes = qMax<qint64>(0, qMin(unpack.limits.maxTotalBytes, maxBytes - written));
        unpack.sourceBytes = packageBytes;
        unpack.alreadyWritten = written;
        qint64 payloadBytes = 0;
        unpack.written = &payloadBytes;
        const platform::Result<void> unpacked = makeFolder(QString::fromLatin1(tree))
            ? ArchiveExtractor::extract(component.payload(), QString::fromLatin1(tree), unpack)
            : platform::Result<void>(platform::Error::platform(platform::Error::IoError, QStringLiteral("cannot make a scratch folder")));
        if (!unpacked) {
            *reply += line({"refused", (QStringLiteral("cannot read the payload: ") + unpacked.error().message()).toUtf8()});
            return 0;
        }
        // Must be added before the next round, which derives its remaining bound from this total.
        written += payloadBytes;
        // The payload's archive is no longer needed: its bytes are in the tree.
        (void)::unlink(QFile::encodeName(component.payload()).constData());
        components += line({"component", number(i), component.location.toUtf8(), "1", tree});
    }
    *reply += components;
    return 0;
}

// Expands into the current folder itself, where listPackage uses a "toc" folder beside its other
// scratch folders.
int expandTableOfContents(QByteArray *reply)
{
    if (const platform::Result<void> expanded = PackageInspection::expandTableOfContents(ArchiveExtractor::descriptorPath(InputFd), QStringLiteral("."));
        !expanded) {
        *reply += line({"refused", expanded.error().message().toUtf8()});
        return 0;
    }
    *reply += line({"expanded"});
    return 0;
}

} // namespace

// `arguments` starts with the mode, not a program name. A known mode with a wrong number of
// arguments or a malformed count falls through to the usage text and 2, leaving the reply
// untouched.
int Unpacker::run(const QStringList &arguments, QByteArray *reply, QByteArray *errorOutput)
{
    const QString mode = arguments.value(0);
    if (mode == QLatin1String("archive") && arguments.size() == 2) {
        if (const std::optional<qint64> bytes = count(arguments[1]))
            return unpackArchive(*bytes, reply);
    } else if (mode == QLatin1String("plists") && arguments.size() >= 2) {
        // Keys may be absent; each file then yields just its "read" or "unreadable" line.
        if (const std::optional<qint64> files = count(arguments[1]); files && *files <= 1000)
            return readPlists(*files, arguments.mid(2), reply);
    } else if (mode == QLatin1String("package-listing") && arguments.size() == 3) {
        if (const std::optional<qint64> bytes = count(arguments[2]))
            return listPackage(arguments[1], *bytes, reply);
    } else if (mode == QLatin1String("package-unpack") && arguments.size() == 2) {
        if (const std::optional<qint64> bytes = count(arguments[1]))
            return unpackPackage(*bytes, reply);
    } else if (mode == QLatin1String("table-of-contents") && arguments.size() == 1) {
        return expandTableOfContents(reply);
    }
    *errorOutput += "usage: purgo-unpacker archive <max bytes> | plists <count> <key>... | package-listing <identifier> <max bytes>\n"
                    "       | package-unpack <max bytes> | table-of-contents\n";
    return 2;
}

} // namespace purgo
