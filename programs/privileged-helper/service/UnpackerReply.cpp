#include "programs/privileged-helper/service/UnpackerReply.h"

#include <QtCore/QDir>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

/// A field as text: valid UTF-8 without NUL; nothing otherwise.
std::optional<QString> text(const QByteArray &field)
{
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
    if (!path || !path->startsWith(QLatin1Char('/')) || QDir::cleanPath(*path) != *path)
        return std::nullopt;
    return path;
}

/// A field as a count or an index: decimal digits only, below `bound`.
std::optional<int> index(const QByteArray &field, qsizetype bound)
{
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

QByteArray applicationLabel(int index, const char *which)
{
    return "app" + QByteArray::number(index) + '.' + which;
}

} // namespace

QByteArray UnpackerReply::line(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += fields[i].toPercentEncoding();
    }
    return out + '\n';
}

std::optional<QList<QList<QByteArray>>> UnpackerReply::records(const QByteArray &reply)
{
    if (!reply.isEmpty() && !reply.endsWith('\n'))
        return std::nullopt;
    QList<QList<QByteArray>> out;
    qsizetype start = 0;
    while (start < reply.size()) {
        const qsizetype end = reply.indexOf('\n', start);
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
            fields << QByteArray::fromPercentEncoding(field);
        }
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
            if (record.size() != 3 || (record[2] != "read" && record[2] != "unreadable") || facts.contains(record[1]))
                return std::nullopt;
            facts[record[1]].read = record[2] == "read";
            continue;
        }
        if (kind != "string" && kind != "item")
            continue;
        if (record.size() != 4 || !facts.contains(record[1]) || !facts[record[1]].read)
            return std::nullopt;
        const std::optional<QString> key = text(record[2]);
        const std::optional<QString> value = text(record[3]);
        if (!key || !value)
            return std::nullopt;
        PlistFacts &file = facts[record[1]];
        if (kind == "string") {
            if (file.strings.contains(*key))
                return std::nullopt;
            file.strings.insert(*key, *value);
        } else {
            file.items[*key] << *value;
        }
    }
    return facts;
}

QStringList BundleRecords::keys()
{
    return {QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleVersion"), QStringLiteral("CFBundleShortVersionString"),
            QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName"), QStringLiteral("TeamIdentifier"),
            QStringLiteral("Certificates"), QStringLiteral("Requirements")};
}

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
        records.signature.satisfiedRequirements = record->items.value(QStringLiteral("Requirements"));
    } else if (record || recordThere) {
        records.signing = Signing::unreadable;
    }
    return records;
}

std::optional<QString> BundleRecords::appDisplayName() const
{
    for (const QString &value : {displayName, name}) {
        if (!value.isEmpty())
            return value + QStringLiteral(".app");
    }
    return std::nullopt;
}

std::optional<platform::CodeSignature> BundleRecords::signatureIfSigned() const
{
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
            const std::optional<QString> value = kind == "declared" ? logicalPath(record.value(1)) : text(record.value(1));
            if (fields != 2 || !value)
                return std::nullopt;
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
            if ((fields != 4 && fields != 5) || !at || *at != listing.components.size() || !location
                || (record[3] != "0" && record[3] != "1") || (fields == 5 && !isPlainName(record[4])))
                return std::nullopt;
            listing.components << Component{*location, record[3] == "1", {}, fields == 5 ? QString::fromUtf8(record[4]) : QString()};
        } else if (kind == "entry") {
            const std::optional<int> at = index(record.value(1), listing.components.size());
            const std::optional<QString> path = logicalPath(record.value(2));
            if (fields != 3 || !at || !path)
                return std::nullopt;
            listing.components[*at].entries << *path;
        } else if (kind == "application") {
            const std::optional<int> at = index(record.value(1), listing.applications.size() + 1);
            const std::optional<QString> path = logicalPath(record.value(2));
            const std::optional<int> component = index(record.value(3), listing.components.size());
            if (fields != 4 || !at || *at != listing.applications.size() || !path || !component)
                return std::nullopt;
            listing.applications << Application{*path, *component, {}, {}};
        } else if (kind == "application-problem") {
            const std::optional<int> at = index(record.value(1), listing.applications.size());
            const std::optional<QString> problem = text(record.value(2));
            if (fields != 3 || !at || !problem)
                return std::nullopt;
            listing.applications[*at].problem = problem->isEmpty() ? QStringLiteral("its records cannot be read") : *problem;
        } else if (kind != "file" && kind != "string" && kind != "item") {
            return std::nullopt;
        }
    }
    for (qsizetype i = 0; i < listing.applications.size(); ++i) {
        const auto info = facts->constFind(applicationLabel(int(i), "info"));
        const auto record = facts->constFind(applicationLabel(int(i), "record"));
        listing.applications[i].records =
            BundleRecords::from(info == facts->cend() ? nullptr : &*info, record == facts->cend() ? nullptr : &*record, false);
    }
    return listing;
}

} // namespace purgo
