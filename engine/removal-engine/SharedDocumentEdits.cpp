/*
 * What a removal took out of a shared document is turned into a small property-list record, and a
 * later restore replays it. On the way in, the record functions check the thread's current owners,
 * build a map and pass it to keep(), which writes one file per edit. On the way back, putBack()
 * reads the records newest first, picks those whose owners lie in the restored paths and branches
 * on the record's format: a login item, a launchd job, the session list, or a JSON or
 * property-list tree. settle() and settleJob() then fill the result and decide whether the record
 * file goes. One mutex covers the folder callback and the work on records in keep(), putBack() and
 * forget(), while the owners are kept per thread and need no lock.
 */
#include "engine/removal-engine/SharedDocumentEdits.h"

#include "platform/LaunchdJobs.h"
#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDocumentEdits, "purgo.removal.documents")

/// The documents edited are small; a larger one is not what a cleaner wrote.
constexpr qint64 kMaxDocumentSize = qint64(64) * 1024 * 1024;

// These strings are the keys and format names inside record files on disk. Changing one makes
// records already written unreadable to putBack() and forget(). An entry carries either Key (an
// object member) or Index (an array element).
const QString kDocument = QStringLiteral("Document");
const QString kFormat = QStringLiteral("Format");
const QString kOwners = QStringLiteral("Owners");
const QString kEntries = QStringLiteral("Entries");
const QString kContainer = QStringLiteral("Container");
const QString kKey = QStringLiteral("Key");
const QString kIndex = QStringLiteral("Index");
const QString kValue = QStringLiteral("Value");
// The format names putBack() compares with. A record with none of these, such as "plist", is
// treated as a property list.
const QString kJson = QStringLiteral("json");
const QString kSessionLoginItems = QStringLiteral("sessionLoginItems");
const QString kSwitchedOffJob = QStringLiteral("switchedOffJob");
const QString kSwitchedOffLoginItem = QStringLiteral("switchedOffLoginItem");
const QString kFields = QStringLiteral("Fields");
const QString kBefore = QStringLiteral("Before");
const QString kAfter = QStringLiteral("After");

// Points into the innermost living Owners object of this thread, and is null outside one. It owns
// nothing, so it must be reset before that object's list goes, which the destructor does.
thread_local const QStringList *t_owners = nullptr;

// The mutex is not recursive and is held while the folder callback runs, so that callback must not
// call back into functions here that take the lock.
struct State
{
    std::mutex lock; // the folder, and every record file read or written
    std::function<std::optional<QString>()> folder;
};

// Made on first use, so it is ready even for a caller that runs during static initialisation.
State &state()
{
    static State instance;
    return instance;
}

/// The members and elements `after` lacks of `before` below `container`.
void collectTaken(const QVariantMap &before, const QVariantMap &after, const QStringList &container,
                  QList<SharedDocumentEdits::Taken> &taken)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto there = after.constFind(it.key());
        // A member that is gone is kept whole, with everything below it, so there is no need to
        // descend further.
        if (there == after.cend()) {
            taken.append({container, it.key(), -1, it.value()});
            continue;
        }
        // Equal values, nested ones included, hold nothing that went.
        if (there.value() == it.value())
            continue;
        // Only two objects or two arrays are compared further. A plain value that merely changed,
        // say 1 to 2, falls through both branches and is not kept, so a restore leaves the new
        // value.
        const QStringList inside = container + QStringList{it.key()};
        if (it.value().typeId() == QMetaType::QVariantMap && there.value().typeId() == QMetaType::QVariantMap) {
            collectTaken(it.value().toMap(), there.value().toMap(), inside, taken);
        } else if (it.value().typeId() == QMetaType::QVariantList && there.value().typeId() == QMetaType::QVariantList) {
            // Elements only go: those of `before` not met in order in `after`, at their old index.
            const QVariantList was = it.value().toList();
            const QVariantList is = there.value().toList();
            // next walks the shorter list while index walks the old one. With [a, b, c, d] before
            // and [b, d] after, a is taken at 0, b matches, c is taken at 2 and d matches. The
            // indexes rise, so inserting in the same order rebuilds the list: a at 0 gives [a, b,
            // d], then c at 2 gives [a, b, c, d].
            qsizetype next = 0;
            for (qsizetype index = 0; index < was.size(); ++index) {
                if (next < is.size() && is.at(next) == was.at(index))
                    ++next;
                else
                    taken.append({inside, {}, index, was.at(index)});
            }
        }
    }
}

/// Puts `entry` back into `node` (the object `depth` keys down its container).
bool putBackAt(QVariantMap &node, const SharedDocumentEdits::Taken &entry, qsizetype depth)
{
    // Still on the way down to the container. Maps are held by value here, so each level changes a
    // copy and stores it in its parent only after the level below succeeded. A failure deeper down
    // thus leaves no half-made containers behind.
    if (depth < entry.container.size()) {
        const QString &key = entry.container.at(depth);
        QVariant child = node.value(key);
        // A container the removal emptied away is made again; one of another kind is left alone.
        if (!child.isValid())
            child = QVariantMap();
        // Last key of the path and an element to put back: the child is the array itself.
        if (child.typeId() == QMetaType::QVariantList && depth + 1 == entry.container.size() && entry.index >= 0) {
            QVariantList list = child.toList();
            // An equal element anywhere in the array counts as being back already, so replaying a
            // record does not double it.
            if (list.contains(entry.value))
                return false;
            // The array may have shrunk since: old index 5 in a list of 2 becomes 2, which
            // appends.
            list.insert(std::clamp<qsizetype>(entry.index, 0, list.size()), entry.value);
            node.insert(key, list);
            return true;
        }
        // A missing child was replaced by an empty object just above, but the entry has an index,
        // so an array of this one element is stored instead. An object with members is real data
        // and is left alone.
        if (child.typeId() == QMetaType::QVariantMap && depth + 1 == entry.container.size() && entry.index >= 0) {
            // The array went with its last element.
            if (!child.toMap().isEmpty())
                return false;
            node.insert(key, QVariantList{entry.value});
            return true;
        }
        // A string, number or array in the middle of the path means the document has changed
        // shape, and nothing is put there.
        if (child.typeId() != QMetaType::QVariantMap)
            return false;
        QVariantMap inner = child.toMap();
        if (!putBackAt(inner, entry, depth + 1))
            return false;
        node.insert(key, inner);
        return true;
    }
    // At the container itself only a member can go in. An element with an index has no array at
    // this level, and a member that exists again keeps its present value, even if it differs from
    // the recorded one.
    if (entry.index >= 0 || node.contains(entry.key))
        return false;
    node.insert(entry.key, entry.value);
    return true;
}

// Refuses links, folders and anything over the size limit. The limit is passed to read() as well,
// so a file that grows after the check still cannot fill memory.
std::optional<QByteArray> readDocument(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() > kMaxDocumentSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kMaxDocumentSize);
}

/// A document a record may name: a file of the user's home, reached through no link.
/// A regular file at a clean absolute path, with no link on its way from "/".
bool isPlainFileWithoutLinks(const QString &path)
{
    // cleanPath() leaves a path unchanged only when it has no "..", doubled slash or trailing
    // slash, so the folders walked below are the ones the path names.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return false;
    // For "/a/b/c.plist" this tests "/a/b" and "/a", and stops at "/", whose length is 1.
    for (QString folder = file.path(); folder.size() > 1; folder = QFileInfo(folder).path())
        if (QFileInfo(folder).isSymLink())
            return false;
    return true;
}

// With the home at "/h", the path "/h/a/b.json" has "/h/a" tested, and the walk stops at "/h"
// itself. The slash added to the prefix keeps "/h2/b.json" out. The file itself is not looked at
// here: readDocument() turns down a link or a missing file.
bool isEditableDocument(const QString &path)
{
    const QString home = platform::SystemRoot::home();
    if (home.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !path.startsWith(home + QLatin1Char('/')))
        return false;
    for (QString folder = QFileInfo(path).path(); folder.size() > home.size(); folder = QFileInfo(folder).path())
        if (QFileInfo(folder).isSymLink())
            return false;
    return true;
}

// Gives the top-level object, or nothing when the bytes do not parse or the top is something else,
// such as a JSON array. plistFormat is passed to the property-list reader and is left untouched
// for JSON.
std::optional<QVariantMap> parse(const QByteArray &bytes, SharedDocumentEdits::Format format, platform::PropertyList::Format *plistFormat)
{
    if (format == SharedDocumentEdits::Format::json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return document.object().toVariantMap();
    }
    const auto read = platform::PropertyList::readDictionary(bytes, plistFormat);
    return read.ok() ? std::optional<QVariantMap>(*read) : std::nullopt;
}

// QSaveFile writes to a temporary file and replaces the document on commit(), so a failed or short
// write leaves the old document in place. JSON comes out compact, without its earlier spacing.
bool writeDocument(const QString &path, SharedDocumentEdits::Format format, const QVariantMap &document,
                   platform::PropertyList::Format plistFormat)
{
    QByteArray bytes;
    if (format == SharedDocumentEdits::Format::json) {
        bytes = QJsonDocument(QJsonObject::fromVariantMap(document)).toJson(QJsonDocument::Compact);
    } else {
        const auto written = platform::PropertyList::write(document, plistFormat);
        if (!written.ok())
            return false;
        bytes = *written;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

/// A JSON value kept in a property list: as its JSON text (a property list has no null).
QString jsonText(const QVariant &value)
{
    // The value is wrapped in an array of one, because a JSON document has an object or array at
    // its top: null becomes [null] and "x" becomes ["x"].
    return QString::fromUtf8(QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact));
}

// Undoes jsonText(). Text that is not an array of exactly one value gives an invalid QVariant.
QVariant fromJsonText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isArray() && document.array().size() == 1 ? document.array().at(0).toVariant() : QVariant();
}

// The slash matters: "/a/bc" starts with "/a/b" but does not lie inside it.
bool isAtOrInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

/// Loads the job file and records it as enabled through the launchd tool, as the user.
bool loadJob(const QString &jobFile)
{
    const QString tool = platform::ScriptLauncher::launchctlToolPath();
    if (tool.isEmpty())
        return false;
    // putBack() waits for the tool with the lock held, so the timeout also bounds how long one job
    // can hold up other threads that record or restore.
    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const platform::ProcessResult result =
        platform::ProcessRunner::run(tool, {QStringLiteral("load"), QStringLiteral("-w"), QStringLiteral("-F"), jobFile}, options);
    if (!result.succeeded())
        qCWarning(lcDocumentEdits).noquote() << "the launchd tool did not load" << jobFile << result.standardError.trimmed();
    return result.succeeded();
}

} // namespace

// m_previous is set before the body changes t_owners, so nested objects form a chain. They must
// end on the thread that made them, innermost first, as plain local variables do.
SharedDocumentEdits::Owners::Owners(QStringList paths) : m_previous(t_owners), m_paths(std::move(paths))
{
    t_owners = &m_paths;
}

SharedDocumentEdits::Owners::~Owners()
{
    t_owners = m_previous;
}

// Hands out a copy, which stays valid after the Owners object has gone or on another thread.
std::optional<QStringList> SharedDocumentEdits::currentOwners()
{
    return t_owners ? std::optional<QStringList>(*t_owners) : std::nullopt;
}

void SharedDocumentEdits::setFolder(std::function<std::optional<QString>()> folder)
{
    std::lock_guard guard(state().lock);
    state().folder = std::move(folder);
}

bool SharedDocumentEdits::hasFolder()
{
    std::lock_guard guard(state().lock);
    return bool(state().folder);
}

QList<SharedDocumentEdits::Taken> SharedDocumentEdits::takenOut(const QVariantMap &before, const QVariantMap &after)
{
    QList<Taken> taken;
    collectTaken(before, after, {}, taken);
    return taken;
}

bool SharedDocumentEdits::putBackInto(QVariantMap &document, const QList<Taken> &taken)
{
    bool changed = false;
    // putBackAt() stands before the "or" on purpose: the other way round, the first success would
    // skip all entries after it.
    for (const Taken &entry : taken)
        changed = putBackAt(document, entry, 0) || changed;
    return changed;
}

void SharedDocumentEdits::record(const QString &document, Format format, const QVariantMap &before, const QVariantMap &after)
{
    // An Owners object with an empty list records nothing either, since no restore could match
    // such a record.
    if (!t_owners || t_owners->isEmpty())
        return;
    const QList<Taken> taken = takenOut(before, after);
    // An edit that only added or changed values leaves no record.
    if (taken.isEmpty())
        return;
    QVariantList entries;
    for (const Taken &entry : taken) {
        QVariantMap kept{{kContainer, entry.container}};
        if (entry.index >= 0)
            kept.insert(kIndex, qint64(entry.index));
        else
            kept.insert(kKey, entry.key);
        // Property-list values are stored as they are. putBack() picks the decoding by the
        // record's Format, so both must stay in step.
        kept.insert(kValue, format == Format::json ? QVariant(jsonText(entry.value)) : entry.value);
        entries.append(kept);
    }
    keep({{kDocument, document},
          {kFormat, format == Format::json ? kJson : QStringLiteral("plist")},
          {kOwners, *t_owners},
          {kEntries, entries}});
}

void SharedDocumentEdits::recordSessionLoginItem(const platform::SessionLoginItemsFile::RemovedItem &item, const QString &path)
{
    if (!t_owners || item.list.isEmpty() || path.isEmpty())
        return;
    // The record names just this item's own file as owner, not all current owners. If an
    // application and a separate helper were removed together, restoring the application alone
    // then does not bring back the helper's entry.
    if (std::none_of(t_owners->cbegin(), t_owners->cend(), [&path](const QString &owner) { return isAtOrInside(path, owner); }))
        return;
    keep({{kDocument, item.list},
          {kFormat, kSessionLoginItems},
          {kOwners, QStringList{path}},
          {kIndex, qint64(item.index)},
          {kFields, item.fields},
          {kBefore, item.fileBefore},
          {kAfter, item.fileAfter}});
}

// Stores no entries, because the job file's path is all that is needed to load it again. As with
// session items, the job file is its own and only owner.
void SharedDocumentEdits::recordSwitchedOffJob(const QString &jobFile)
{
    if (t_owners && !jobFile.isEmpty()
        && std::any_of(t_owners->cbegin(), t_owners->cend(), [&jobFile](const QString &owner) { return isAtOrInside(jobFile, owner); }))
        keep({{kDocument, jobFile}, {kFormat, kSwitchedOffJob}, {kOwners, QStringList{jobFile}}});
}

// Kept so that a restore can report the item as still off; putBack() does not try to switch it on.
void SharedDocumentEdits::recordSwitchedOffLoginItem(const QString &loginItem)
{
    if (t_owners && !loginItem.isEmpty()
        && std::any_of(t_owners->cbegin(), t_owners->cend(), [&loginItem](const QString &owner) { return isAtOrInside(loginItem, owner); }))
        keep({{kDocument, loginItem}, {kFormat, kSwitchedOffLoginItem}, {kOwners, QStringList{loginItem}}});
}

// Failures are logged and not returned, so a removal goes on even when its edit cannot be restored
// later.
void SharedDocumentEdits::keep(const QVariantMap &record)
{
    // Read here for the log messages; the record itself is written unchanged.
    const QString document = record.value(kDocument).toString();
    std::lock_guard guard(state().lock);
    const std::optional<QString> folder = state().folder ? state().folder() : std::nullopt;
    if (!folder || !QDir().mkpath(*folder)) {
        qCInfo(lcDocumentEdits).noquote() << "what the removal took out of" << document << "is not kept: no folder for it";
        return;
    }
    // Named so that records sort in the order they were made.
    static std::atomic<int> serial{0};
    // The time comes first, so names sort by age. Within one process and millisecond the padded
    // serial decides: 000007 sorts before 000010, while a bare 10 would come before 7.
    const QString name = QStringLiteral("%1-%2-%3.plist")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                             .arg(QCoreApplication::applicationPid())
                             .arg(serial.fetch_add(1), 6, 10, QLatin1Char('0'));
    if (const auto written = platform::PropertyList::writeFile(QDir(*folder).filePath(name), record, platform::PropertyList::Format::Xml);
        !written)
        qCWarning(lcDocumentEdits).noquote() << "what the removal took out of" << document << "could not be kept:" << written.error().message();
}

SharedDocumentEdits::Result SharedDocumentEdits::putBack(const QStringList &restoredPaths)
{
    Result result;
    if (restoredPaths.isEmpty())
        return result;
    // Held for the whole restore, so no record is added, dropped or replayed twice meanwhile. The
    // helpers called below must therefore not take this lock.
    std::lock_guard guard(state().lock);
    const std::optional<QString> folder = state().folder ? state().folder() : std::nullopt;
    if (!folder)
        return result;
    // Why the order matters: one edit turns [a, b, c] into [b, c] and the next into [c], so both
    // records say index 0. Newest first, b gives [b, c] and a gives [a, b, c]. Oldest first would
    // end as [b, a, c].
    const QDir records(*folder);
    // The last edit first: each record's places and bytes are those its edit left, so edits go
    // back in the reverse order they were made.
    for (const QString &name : records.entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name | QDir::Reversed)) {
        const QString file = records.filePath(name);
        const auto read = platform::PropertyList::readDictionaryFile(file);
        if (!read.ok())
            continue;
        // The restored files (or folders) that hold one of the record's owners.
        QStringList owners;
        // The test runs one way: restoring a folder matches owners inside it, but restoring a file
        // does not match an owner that is a folder around it. The list collects the restored
        // paths, not the owners, because the result is reported in the caller's terms.
        for (const QVariant &owner : read->value(kOwners).toList())
            for (const QString &restored : restoredPaths)
                if (isAtOrInside(owner.toString(), restored) && !owners.contains(restored))
                    owners.append(restored);
        // The record belongs to files that are still removed, so it stays for a later restore.
        if (owners.isEmpty())
            continue;
        const QString document = read->value(kDocument).toString();
        if (read->value(kFormat).toString() == kSwitchedOffLoginItem) {
            // Nothing here switches it on again: said, once.
            settleJob({file, document, owners}, false, result);
            continue;
        }
        if (read->value(kFormat).toString() == kSwitchedOffJob) {
            // The job file is back: loaded again and recorded as enabled, as it was; a daemon of
            // the system's by an administrator, which the restore asks for.
            if (platform::LaunchdJobs::domainForJobFile(document) == platform::LaunchdJobs::Domain::system) {
                // For a job handed over here the record file stays until the caller reports the
                // outcome through settleJob(). One whose file fails the check is settled at once
                // as still off.
                if (isSystemJobFile(document))
                    result.jobsForAdministrator.append({file, document, owners});
                else
                    settleJob({file, document, owners}, false, result);
                continue;
            }
            // Any other is loaded with the user's own rights, as its switch unloaded it: in her
            // folders or inside an application's bundle alike.
            settleJob({file, document, owners}, isPlainFileWithoutLinks(document) && loadJob(document), result);
            continue;
        }
        if (read->value(kFormat).toString() == kSessionLoginItems) {
            // The list's own writer puts the item back, under the list's lock.
            platform::SessionLoginItemsFile::RemovedItem item{read->value(kIndex).toLongLong(), read->value(kFields).toMap(),
                                                               read->value(kBefore).toByteArray(), read->value(kAfter).toByteArray(),
                                                               document};
            // The path comes from a record on disk, so it is checked before anything is opened for
            // writing.
            const bool done = isEditableDocument(document) && platform::SessionLoginItemsFile(document).putBack(item).ok();
            settle(file, document, owners, done, result);
            continue;
        }
        const Format format = read->value(kFormat).toString() == kJson ? Format::json : Format::propertyList;
        QList<Taken> taken;
        // Rebuilds the entries in their stored order, which the rising array indexes rely on.
        for (const QVariant &value : read->value(kEntries).toList()) {
            const QVariantMap entry = value.toMap();
            const QVariant kept = entry.value(kValue);
            // Without an Index the entry is an object member, marked by -1.
            taken.append({entry.value(kContainer).toStringList(), entry.value(kKey).toString(),
                          entry.contains(kIndex) ? qsizetype(entry.value(kIndex).toLongLong()) : -1,
                          format == Format::json ? fromJsonText(kept.toString()) : kept});
        }
        platform::PropertyList::Format plistFormat = platform::PropertyList::Format::Xml;
        // Each step runs only if the one before gave a value. A path outside the home, an
        // unreadable file or a parse error all end with an empty tree, and so as not done.
        const std::optional<QByteArray> bytes = isEditableDocument(document) ? readDocument(document) : std::nullopt;
        std::optional<QVariantMap> tree = bytes ? parse(*bytes, format, &plistFormat) : std::nullopt;
        // When everything is already there, nothing is written and the record still counts as put
        // back. Otherwise the write must succeed, in the same plistFormat variable that parse()
        // was given.
        const bool done = tree && (!putBackInto(*tree, taken) || writeDocument(document, format, *tree, plistFormat));
        settle(file, document, owners, done, result);
    }
    return result;
}

// The parent folder must equal the resolved daemon folder, so a file in a subfolder is turned
// down.
bool SharedDocumentEdits::isSystemJobFile(const QString &jobFile)
{
    return QFileInfo(jobFile).path() == platform::SystemRoot::resolve(QStringLiteral("/Library/LaunchDaemons"))
           && isPlainFileWithoutLinks(jobFile);
}

// Takes no lock, because putBack() calls it while holding the mutex, and a second lock on the same
// thread would hang.
void SharedDocumentEdits::settleJob(const JobToLoad &job, bool loaded, Result &result)
{
    if (loaded) {
        // Several records can name the same file; it is listed once.
        if (!result.documents.contains(job.jobFile))
            result.documents.append(job.jobFile);
    } else {
        qCWarning(lcDocumentEdits).noquote() << "the background service of" << job.jobFile << "stays switched off";
        for (const QString &owner : job.owners)
            result.ownersStillOff.insert(owner);
    }
    // Goes on failure too, unlike in settle(), so a service that stays off is reported by one
    // restore and not again by the next.
    QFile::remove(job.record);
}

// Matches owners as putBack() does, but touches no document. Order is of no matter here, so the
// records are read oldest first.
void SharedDocumentEdits::forget(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    std::lock_guard guard(state().lock);
    const std::optional<QString> folder = state().folder ? state().folder() : std::nullopt;
    if (!folder)
        return;
    const QDir records(*folder);
    for (const QString &name : records.entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name)) {
        const auto read = platform::PropertyList::readDictionaryFile(records.filePath(name));
        if (!read.ok())
            continue;
        // One matching owner is enough to drop the whole record, just as one restored owner is
        // enough for putBack() to replay all its entries.
        const QVariantList owners = read->value(kOwners).toList();
        if (std::any_of(owners.cbegin(), owners.cend(), [&paths](const QVariant &owner) {
                return std::any_of(paths.cbegin(), paths.cend(), [&owner](const QString &path) { return isAtOrInside(owner.toString(), path); });
            }))
            QFile::remove(records.filePath(name));
    }
}

// Like settleJob(), it runs under the lock putBack() holds and takes none itself.
void SharedDocumentEdits::settle(const QString &record, const QString &document, const QStringList &owners, bool done, Result &result)
{
    if (!done) {
        qCWarning(lcDocumentEdits).noquote() << "the entries the removal took out of" << document << "could not be put back";
        if (!result.failed.contains(document))
            result.failed.append(document);
        for (const QString &owner : owners)
            result.ownersNotPutBack.insert(owner);
        // Returns before the record is removed, so a later restore of the same paths can try
        // again, for instance once the document is readable.
        return;
    }
    if (!result.documents.contains(document))
        result.documents.append(document);
    QFile::remove(record);
}

} // namespace purgo
