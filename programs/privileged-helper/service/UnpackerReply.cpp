/*
 * Turns the line-based reply about an unpacked package into checked values, and judges from them
 * whether its members may be put in place. A reply consists of lines of percent-encoded fields
 * between tabs: `line` writes one, `records` splits and decodes them, `plistFacts` collects those
 * about property lists, and `PackageListing::fromReply` runs the last two before building the
 * listing. A record that breaks the format voids the whole reply instead of being skipped.
 * `memberRefusal` needs a finished listing, since it compares members across components.
 */
#include "programs/privileged-helper/service/UnpackerReply.h"

#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

/// A field as text: valid UTF-8 without NUL; nothing otherwise.
std::optional<QString> text(const QByteArray &field)
{
    // Stateless makes a UTF-8 sequence cut off at the end of the field an error instead of keeping
    // it for a next call. Decoding happens on conversion to QString, so `hasError` may be asked
    // only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString value = decoder(field);
    if (decoder.hasError() || value.contains(QChar(0)))
        return std::nullopt;
    return value;
}

/// A field as a logical path: absolute and clean.
std::optional<QString> logicalPath(const QByteArray &field)
{
    const std::optional<QString> path = text(field);
    // A path that `cleanPath` would alter is refused, not repaired: "/a/../b", "/a//b" and "/a/"
    // fail, "/a/b" and "/" pass. Later comparisons of paths as plain text rely on this.
    if (!path || !path->startsWith(QLatin1Char('/')) || QDir::cleanPath(*path) != *path)
        return std::nullopt;
    return path;
}

/// A field as a count or an index: decimal digits only, below `bound`.
std::optional<int> index(const QByteArray &field, qsizetype bound)
{
    // Nine digits reach 999999999 at most, which fits an int, so `toInt` below cannot overflow.
    // Leading zeros are accepted: "007" is 7.
    if (field.isEmpty() || field.size() > 9)
        return std::nullopt;
    for (const char c : field)
        if (c < '0' || c > '9')
            return std::nullopt;
    const int value = field.toInt();
    if (value >= bound)
        return std::nullopt;
    return value;
}

/// A field as one name of a folder's: no "/", neither "." nor "..", not empty.
bool isPlainName(const QByteArray &field)
{
    return !field.isEmpty() && field != "." && field != ".." && !field.contains('/') && !field.contains('\0');
}

/// A field as permission bits: octal digits, at most 07777.
std::optional<quint32> octalMode(const QByteArray &field)
{
    // Four octal digits cannot exceed 07777, so no further limit is needed. "0755" runs through 0,
    // 7 and 61 to 493.
    if (field.isEmpty() || field.size() > 4)
        return std::nullopt;
    quint32 mode = 0;
    for (const char c : field) {
        if (c < '0' || c > '7')
            return std::nullopt;
        mode = mode * 8 + quint32(c - '0');
    }
    return mode;
}

/// A field as a word: lower-case letters only.
bool isWord(const QByteArray &field)
{
    // Checks the form only. A kind that nobody knows still passes here, and `memberRefusal`
    // refuses it by name; the length limit keeps that message short.
    if (field.isEmpty() || field.size() > 32)
        return false;
    for (const char c : field)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

// The label that ties property-list records to an application: index 0 with "info" gives
// "app0.info".
QByteArray applicationLabel(int index, const char *which)
{
    return "app" + QByteArray::number(index) + '.' + which;
}

} // namespace

// These words are compared literally in `memberRefusal`, so both places have to change together.
// They must stay lower-case letters to pass `isWord`. A value outside the enumeration becomes
// "unknown", which is refused there.
QByteArray UnpackerReply::memberKindName(platform::ArchiveListedMember::Kind kind)
{
    using Kind = platform::ArchiveListedMember::Kind;
    switch (kind) {
    case Kind::folder:
        return "folder";
    case Kind::file:
        return "file";
    case Kind::link:
        return "link";
    case Kind::hardLink:
        return "hardlink";
    }
    return "unknown";
}

QByteArray UnpackerReply::line(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        // The encoding leaves only letters, digits, "-", ".", "_" and "~" as they are, so a tab or
        // line feed inside a field cannot be taken for a separator. The fields "file" and "a b"
        // become "file\ta%20b\n".
        out += fields[i].toPercentEncoding();
    }
    return out + '\n';
}

std::optional<QList<QList<QByteArray>>> UnpackerReply::records(const QByteArray &reply)
{
    // A reply that stops in the middle of a line is refused. An empty one is valid and holds no
    // records. Because of this test the search for a line feed below always finds one.
    if (!reply.isEmpty() && !reply.endsWith('\n'))
        return std::nullopt;
    QList<QList<QByteArray>> out;
    qsizetype start = 0;
    while (start < reply.size()) {
        const qsizetype end = reply.indexOf('\n', start);
        // Tested before the line is parsed: exactly MaxRecords lines pass, and one more voids the
        // reply.
        if (out.size() >= MaxRecords)
            return std::nullopt;
        QList<QByteArray> fields;
        for (const QByteArray &field : reply.mid(start, end - start).split('\t')) {
            // Only what `line` writes: unreserved characters and escapes.
            for (const char c : field) {
                const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                                   || c == '_' || c == '~' || c == '%';
                if (!plain)
                    return std::nullopt;
            }
            // The decoded bytes may be anything, tabs, zero bytes and broken UTF-8 included, so
            // each reader has to check its own fields.
            fields << QByteArray::fromPercentEncoding(field);
        }
        // `split` gives at least one field, so `first` has something to return. Later fields may
        // be empty; the first, the record's kind, may not.
        if (fields.first().isEmpty())
            return std::nullopt;
        out << fields;
        start = end + 1;
    }
    return out;
}

std::optional<QHash<QByteArray, UnpackerReply::PlistFacts>> UnpackerReply::plistFacts(const QList<QList<QByteArray>> &records)
{
    QHash<QByteArray, PlistFacts> facts;
    for (const QList<QByteArray> &record : records) {
        const QByteArray &kind = record.first();
        if (kind == "file") {
            // The size is tested first, so that fields 1 and 2 exist when they are looked at. A
            // label may be announced once only.
            if (record.size() != 3 || (record[2] != "read" && record[2] != "unreadable") || facts.contains(record[1]))
                return std::nullopt;
            facts[record[1]].read = record[2] == "read";
            continue;
        }
        // Other kinds are left for `PackageListing::fromReply` to judge.
        if (kind != "string" && kind != "item")
            continue;
        // Contents must follow the "file" record of their label, and that record must say "read".
        // `contains` comes first because `operator[]` would insert a missing label.
        if (record.size() != 4 || !facts.contains(record[1]) || !facts[record[1]].read)
            return std::nullopt;
        const std::optional<QString> key = text(record[2]);
        const std::optional<QString> value = text(record[3]);
        if (!key || !value)
            return std::nullopt;
        PlistFacts &file = facts[record[1]];
        if (kind == "string") {
            // A key has one string, so a second one is refused. Items under one key add up in the
            // order they arrive: "A" then "B" gives the list A, B.
            if (file.strings.contains(*key))
                return std::nullopt;
            file.strings.insert(*key, *value);
        } else {
            file.items[*key] << *value;
        }
    }
    return facts;
}

// These are the keys that `from` looks up, the first five in the bundle's information and the last
// three in its signing record. The two lists have to be changed together.
QStringList BundleRecords::keys()
{
    return {QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleVersion"), QStringLiteral("CFBundleShortVersionString"),
            QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName"), QStringLiteral("TeamIdentifier"),
            QStringLiteral("Certificates"), QStringLiteral("Requirements")};
}

// A null pointer means the reply had no "file" record for that label. Keys that are missing leave
// empty strings or lists, as does information that was not read.
BundleRecords BundleRecords::from(const UnpackerReply::PlistFacts *info, const UnpackerReply::PlistFacts *record, bool recordThere)
{
    BundleRecords records;
    if (info && info->read) {
        records.identifier = info->strings.value(QStringLiteral("CFBundleIdentifier"));
        records.version = info->strings.value(QStringLiteral("CFBundleVersion"));
        records.shortVersion = info->strings.value(QStringLiteral("CFBundleShortVersionString"));
        records.displayName = info->strings.value(QStringLiteral("CFBundleDisplayName"));
        records.name = info->strings.value(QStringLiteral("CFBundleName"));
    }
    if (record && record->read) {
        records.signing = Signing::read;
        records.signature.teamIdentifier = record->strings.value(QStringLiteral("TeamIdentifier"));
        records.signature.certificates = record->items.value(QStringLiteral("Certificates"));
        // A signing record that is announced but not read, or one the caller knows to exist,
        // counts as unreadable. Without either, `signing` keeps its default, so a missing record
        // and a broken one stay distinct.
        records.signature.satisfiedRequirements = record->items.value(QStringLiteral("Requirements"));
    } else if (record || recordThere) {
        records.signing = Signing::unreadable;
    }
    return records;
}

std::optional<QString> BundleRecords::appDisplayName() const
{
    // The display name goes before the plain name and empty ones are passed over: "Foo" gives
    // "Foo.app". With both empty the caller gets nothing rather than a bare ".app".
    for (const QString &value : {displayName, name}) {
        if (!value.isEmpty())
            return value + QStringLiteral(".app");
    }
    return std::nullopt;
}

std::optional<platform::CodeSignature> BundleRecords::signatureIfSigned() const
{
    // A missing and an unreadable signing record both give nothing here; `signing` tells them
    // apart.
    if (signing != Signing::read)
        return std::nullopt;
    return signature;
}

std::optional<PackageListing> PackageListing::fromReply(const QByteArray &reply)
{
    const std::optional<QList<QList<QByteArray>>> records = UnpackerReply::records(reply);
    if (!records)
        return std::nullopt;
    const std::optional<QHash<QByteArray, UnpackerReply::PlistFacts>> facts = UnpackerReply::plistFacts(*records);
    if (!facts)
        return std::nullopt;
    PackageListing listing;
    for (const QList<QByteArray> &record : *records) {
        const QByteArray &kind = record.first();
        const qsizetype fields = record.size();
        if (kind == "declared" || kind == "distribution-path" || kind == "custom-location" || kind == "refused") {
            // `value` gives an empty array for a field that is not there, so it may be called
            // before the number of fields is tested.
            const std::optional<QString> value = kind == "declared" ? logicalPath(record.value(1)) : text(record.value(1));
            if (fields != 2 || !value)
                return std::nullopt;
            // The first custom location stays and later ones are dropped, while a later refusal
            // replaces an earlier one. A refusal without a reason gets a general text, so it is
            // not left blank.
            if (kind == "declared")
                listing.declared << *value;
            else if (kind == "distribution-path")
                listing.distributionPaths << *value;
            else if (kind == "custom-location" && !listing.customLocation)
                listing.customLocation = *value;
            else if (kind == "refused")
                listing.refusal = value->isEmpty() ? QStringLiteral("the package cannot be read") : *value;
        } else if (kind == "distribution" || kind == "scripts") {
            if (fields != 1)
                return std::nullopt;
            (kind == "distribution" ? listing.distributionRead : listing.scripts) = true;
        } else if (kind == "component") {
            // In order: the index is the count so far.
            const std::optional<int> at = index(record.value(1), listing.components.size() + 1);
            const std::optional<QString> location = logicalPath(record.value(2));
            // With two components listed the bound of 3 lets 0 to 2 through, and only 2 is then
            // accepted. The number of fields is tested first, so `record[3]` and `record[4]` are
            // read only when they exist.
            if ((fields != 4 && fields != 5) || !at || *at != listing.components.size() || !location
                || (record[3] != "0" && record[3] != "1") || (fields == 5 && !isPlainName(record[4])))
                return std::nullopt;
            listing.components << Component{*location, record[3] == "1", {}, fields == 5 ? QString::fromUtf8(record[4]) : QString()};
        } else if (kind == "entry") {
            // Its component, path, kind, mode (octal), count of names and link target.
            const std::optional<int> at = index(record.value(1), listing.components.size());
            const std::optional<QString> path = logicalPath(record.value(2));
            const std::optional<quint32> mode = octalMode(record.value(4));
            const std::optional<int> names = index(record.value(5), qsizetype(1000000000));
            // Its component must have been listed before it. The link target has to be valid text
            // but is stored as bytes, in which form `memberRefusal` resolves it.
            if (fields != 7 || !at || !path || !isWord(record[3]) || !mode || !names || *names < 1 || !text(record[6]))
                return std::nullopt;
            // `entries` and `members` grow together, so the same position in both is the same
            // entry.
            listing.components[*at].entries << *path;
            listing.components[*at].members << Component::Member{*path, record[3], *mode, quint32(*names), record[6]};
        } else if (kind == "application") {
            const std::optional<int> at = index(record.value(1), listing.applications.size() + 1);
            const std::optional<QString> path = logicalPath(record.value(2));
            const std::optional<int> component = index(record.value(3), listing.components.size());
            // Applications are numbered in order as components are, and each names a component
            // already listed.
            if (fields != 4 || !at || *at != listing.applications.size() || !path || !component)
                return std::nullopt;
            listing.applications << Application{*path, *component, {}, {}};
        } else if (kind == "application-problem") {
            const std::optional<int> at = index(record.value(1), listing.applications.size());
            const std::optional<QString> problem = text(record.value(2));
            if (fields != 3 || !at || !problem)
                return std::nullopt;
            // A later problem for the same application replaces the earlier one.
            listing.applications[*at].problem = problem->isEmpty() ? QStringLiteral("its records cannot be read") : *problem;
        } else if (kind != "file" && kind != "string" && kind != "item") {
            // The three kinds let through were already checked by `plistFacts`. Any other unknown
            // kind voids the reply.
            return std::nullopt;
        }
    }
    // Done after the loop, since property-list records may stand anywhere in the reply. The last
    // argument is false, so an application without a signing record is not reported as having an
    // unreadable one.
    for (qsizetype i = 0; i < listing.applications.size(); ++i) {
        const auto info = facts->constFind(applicationLabel(int(i), "info"));
        const auto record = facts->constFind(applicationLabel(int(i), "record"));
        listing.applications[i].records =
            BundleRecords::from(info == facts->cend() ? nullptr : &*info, record == facts->cend() ? nullptr : &*record, false);
    }
    return listing;
}

std::optional<QString> PackageListing::memberRefusal(const QStringList &applications) const
{
    // Every link of every payload, by its path below the top, and what is no folder.
    QHash<QByteArray, QByteArray> links;
    QSet<QString> notFolders;
    for (const Component &component : components) {
        for (const Component::Member &member : component.members) {
            // Collected in full before any member is judged, because a link in one component can
            // affect a path in another, whatever their order. The keys have no leading "/",
            // matching the folder lists passed to `resolveArchiveLink`.
            if (member.kind == "link")
                links.insert(member.path.mid(1).toUtf8(), member.target);
            if (member.kind != "folder")
                notFolders.insert(member.path);
        }
    }
    for (const Component &component : components) {
        for (const Component::Member &member : component.members) {
            const QString &path = member.path;
            // Tests each folder above the member: "/a/b/c" looks up "/a" and "/a/b", but not
            // itself. The search starts at 1 to pass over the leading "/".
            for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
                if (notFolders.contains(path.left(slash)))
                    return QStringLiteral("the package puts ") + path + QStringLiteral(" below a link or a file");
            }
            // Kinds are settled before the tests below, which tell only files and links apart.
            if (member.kind != "folder" && member.kind != "file" && member.kind != "link")
                return member.kind == "hardlink"
                    ? QStringLiteral("the package's ") + path + QStringLiteral(" is a second name of a file")
                    : QStringLiteral("the package's ") + path + QStringLiteral(" is no folder, file or link (")
                          + QString::fromLatin1(member.kind) + QLatin1Char(')');
            // The mask covers the three bits above the ordinary permissions: 04755 leaves 04000
            // and is refused, 0755 leaves 0.
            if ((member.mode & 07000) != 0)
                return QStringLiteral("the package's ") + path + QStringLiteral(" is set-user-ID, set-group-ID or sticky");
            if (member.kind == "file" && member.names != 1)
                return QStringLiteral("the package's ") + path + QStringLiteral(" is a file of more than one name");
            if (member.kind != "link")
                continue;
            QString application;
            // When several candidates match, the last one in the list counts. A link that matches
            // none leaves `application` empty and is refused below.
            for (const QString &candidate : applications)
                if (platform::SystemRoot::isStrictlyInside(path, candidate))
                    application = candidate;
            // The folder that holds the link, since a relative target starts there: "/A/B/l" gives
            // "A", "B".
            QList<QByteArray> folder = path.mid(1).toUtf8().split('/');
            folder.removeLast();
            const std::optional<QList<QByteArray>> leads = platform::resolveArchiveLink(folder, member.target, links);
            const QString destination = leads ? QLatin1Char('/') + QString::fromUtf8(leads->join('/')) : QString();
            // The resolved end counts, not the text of the target. For a link in
            // "/Applications/X.app", ending at "/Applications/Y" is refused, and so is a link that
            // cannot be resolved.
            if (application.isEmpty() || !leads || !platform::SystemRoot::isInside(destination, application))
                return QStringLiteral("the package's link ") + path + QStringLiteral(" leads out of the application");
        }
    }
    // Nothing means that no member gave a reason to refuse, which also holds for a listing without
    // members.
    return std::nullopt;
}

} // namespace purgo
