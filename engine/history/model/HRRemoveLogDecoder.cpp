/*
 * Reads removal-log files and turns their JSON into decoded logs, and turns a decoded log back
 * into JSON. For a list of URLs, each local file is read whole under a size cap, its bytes are
 * checked for size and nesting, parsed, and then taken apart from the root down to the single
 * entries. The first fault inside a log ends that log with an error, so a log is decoded
 * completely or not at all; the list form skips such a log and goes on. Decoding and encoding take
 * their member names from the same `stringValue` functions, which keeps the two directions
 * matched.
 */
#include "engine/history/model/HRRemoveLogDecoder.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

using platform::Error;

// Every fault in a log's content gets the one code `InvalidData`, which sets it apart from the
// reading errors of `readLogFile`; the text says which part was wrong.
Error invalidLog(const QString &what)
{
    return Error::platform(Error::InvalidData, what);
}

/// Whether objects and arrays in `json` nest at most `limit` deep (brackets inside strings do
/// not count). One pass, no allocation: the parser is never handed a text that nests deeper.
/// A string is crossed from quote to quote with `memchr` (texts are most of a log); a quote
/// preceded by an odd number of backslashes is escaped and does not end it.
bool nestsAtMost(const QByteArray &json, int limit)
{
    // Counts the brackets open at this point. Whether they pair up is not decided here: a stray
    // closing bracket just lowers the count, and the parser refuses the text.
    int depth = 0;
    const char *at = json.constData();
    const char *const end = at + json.size();
    while (at < end) {
        switch (*at++) {
        case '"':
            for (;;) {
                const auto *quote = static_cast<const char *>(std::memchr(at, '"', std::size_t(end - at)));
                if (!quote)
                    return true; // an unended string: the parser refuses the text
                const char *run = quote;
                // Counts the backslashes right before the quote, without going back past the start
                // of the stretch. In `a\"` there is one, so the quote belongs to the string and
                // the search goes on behind it; in `a\\"` there are two, which are an escaped
                // backslash, and the string ends.
                while (run > at && run[-1] == '\\')
                    --run;
                at = quote + 1;
                if ((quote - run) % 2 == 0)
                    break;
            }
            break;
        case '{':
        case '[':
            // With a limit of 2, `[{}]` reaches depth 2 and passes, while `[[[` fails at its third
            // bracket and the rest is not looked at.
            if (++depth > limit)
                return false;
            break;
        case '}':
        case ']':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

/// The required text member `key` of `object`.
platform::Result<QString> requiredText(const QJsonObject &object, const QString &key)
{
    const auto member = object.constFind(key);
    if (member == object.constEnd())
        return invalidLog(QStringLiteral("\"%1\" is missing").arg(key));
    // A JSON null or a number is refused here, whereas an empty text is accepted.
    if (!member->isString())
        return invalidLog(QStringLiteral("\"%1\" is not a text").arg(key));
    return member->toString();
}

/// The optional text member `key`: absent is fine, a value of another kind is not.
platform::Result<std::optional<QString>> optionalText(const QJsonObject &object, const QString &key)
{
    const auto member = object.constFind(key);
    if (member == object.constEnd())
        return std::optional<QString>();
    if (!member->isString())
        return invalidLog(QStringLiteral("\"%1\" is not a text").arg(key));
    // The result has three outcomes: an error, success without a text, and success with one.
    // Testing the result itself tells only whether there was an error, not whether the member was
    // present.
    return std::optional<QString>(member->toString());
}

platform::Result<HRRemovedFileItem> decodeRemovedFileItem(const QJsonValue &value)
{
    using Key = HRRemovedFileItem::CodingKeys;
    if (!value.isObject())
        return invalidLog(QStringLiteral("a Trash entry is not an object"));
    const QJsonObject object = value.toObject();
    HRRemovedFileItem item;
    // Pairs each member name with the field of `item` it fills; all five must be texts, so
    // `"size": 12` is refused and `"size": "12"` accepted. The size is not parsed at this stage. A
    // new field needs an entry here, a name in `stringValue` and a line in `encode()`.
    const std::pair<Key, QString *> fields[] = {
        {Key::pathInTrash, &item.pathInTrash},           {Key::originalPath, &item.originalPath},
        {Key::size, &item.size},                         {Key::modificationDate, &item.modificationDate},
        {Key::isDirectory, &item.isDirectory},
    };
    for (const auto &[key, field] : fields) {
        auto text = requiredText(object, HRRemovedFileItem::stringValue(key));
        if (!text)
            return text.error();
        *field = std::move(*text);
    }
    return item;
}

platform::Result<HRChange> decodeChange(const QJsonValue &value)
{
    if (!value.isObject())
        return invalidLog(QStringLiteral("a group is not an object"));
    const QJsonObject object = value.toObject();
    HRChange change;
    const auto moved = object.constFind(HRChange::stringValue(HRChange::CodingKeys::movedToTrash));
    if (moved == object.constEnd())
        return change; // every file of the group was deleted: nothing of it to restore
    if (!moved->isArray())
        return invalidLog(QStringLiteral("\"moved to trash\" is not an array"));
    const QJsonArray entries = moved->toArray();
    change.movedToTrash.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        auto item = decodeRemovedFileItem(entry);
        // One bad entry fails the group, and through `HRDecodedRemoveLog::decode` the whole log,
        // so no log comes out with some of its files silently left out.
        if (!item)
            return item.error();
        change.movedToTrash.append(std::move(*item));
    }
    return change;
}

platform::Result<HRCustomChange> decodeCustomChange(const QJsonValue &value)
{
    using Key = HRCustomChange::CodingKeys;
    if (!value.isObject())
        return invalidLog(QStringLiteral("a custom change is not an object"));
    const QJsonObject object = value.toObject();
    HRCustomChange change;
    // All four members are checked before anything is moved into `change`. The type's text is
    // taken as it stands: a type unknown to the reader of the log is not an error here.
    auto type = requiredText(object, HRCustomChange::stringValue(Key::type));
    if (!type)
        return type.error();
    auto date = requiredText(object, HRCustomChange::stringValue(Key::modificationDate));
    if (!date)
        return date.error();
    auto path = optionalText(object, HRCustomChange::stringValue(Key::path));
    if (!path)
        return path.error();
    auto bundleID = optionalText(object, HRCustomChange::stringValue(Key::bundleID));
    if (!bundleID)
        return bundleID.error();
    change.type = std::move(*type);
    change.modificationDate = std::move(*date);
    change.path = std::move(*path);
    change.bundleID = std::move(*bundleID);
    return change;
}

} // namespace

QString HRRemovedFileItem::stringValue(CodingKeys key)
{
    // These texts are the file format and must match letter for letter, spaces included. A changed
    // name would make existing logs fail as having a missing member.
    switch (key) {
    case CodingKeys::pathInTrash:
        return QStringLiteral("path in trash");
    case CodingKeys::originalPath:
        return QStringLiteral("original path");
    case CodingKeys::size:
        return QStringLiteral("size");
    case CodingKeys::modificationDate:
        return QStringLiteral("date_mod");
    case CodingKeys::isDirectory:
        return QStringLiteral("isDirectory");
    }
    return {};
}

QString HRChange::stringValue(CodingKeys key)
{
    switch (key) {
    case CodingKeys::movedToTrash:
        return QStringLiteral("moved to trash");
    }
    return {};
}

QString HRCustomChange::stringValue(CodingKeys key)
{
    // Here a changed `path` or `bundle_id` would raise no error: both are optional, so the values
    // of existing logs would just be taken as absent.
    switch (key) {
    case CodingKeys::type:
        return QStringLiteral("type");
    case CodingKeys::modificationDate:
        return QStringLiteral("date_mod");
    case CodingKeys::path:
        return QStringLiteral("path");
    case CodingKeys::bundleID:
        return QStringLiteral("bundle_id");
    }
    return {};
}

QString HRDecodedRemoveLog::stringValue(CodingKeys key)
{
    switch (key) {
    case CodingKeys::application:
        return QStringLiteral("application");
    case CodingKeys::date:
        return QStringLiteral("date");
    case CodingKeys::changes:
        return QStringLiteral("changes");
    case CodingKeys::customChanges:
        return QStringLiteral("custom_changes");
    }
    return {};
}

platform::Result<HRDecodedRemoveLog> HRDecodedRemoveLog::decode(const QByteArray &json)
{
    // Comes first because the nesting check and the parser both go through the whole text. A log
    // of exactly `MaxFileSize` bytes still passes.
    if (json.size() > MaxFileSize)
        return Error::platform(Error::TooLarge, QStringLiteral("the log is larger than %1 bytes").arg(MaxFileSize));
    if (!nestsAtMost(json, MaxDepth))
        return invalidLog(QStringLiteral("the log nests deeper than %1").arg(MaxDepth));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return invalidLog(parseError.errorString());
    // An array at the root is valid JSON, so the parser lets it through and it has to be refused
    // here.
    if (!document.isObject())
        return invalidLog(QStringLiteral("the log is not an object"));
    const QJsonObject root = document.object();

    HRDecodedRemoveLog log;
    auto application = requiredText(root, stringValue(CodingKeys::application));
    if (!application)
        return application.error();
    auto date = requiredText(root, stringValue(CodingKeys::date));
    if (!date)
        return date.error();
    log.application = std::move(*application);
    log.date = std::move(*date);

    // Required, unlike the custom changes, but it may be an empty object, which gives a log
    // without groups.
    const auto changes = root.constFind(stringValue(CodingKeys::changes));
    if (changes == root.constEnd())
        return invalidLog(QStringLiteral("\"changes\" is missing"));
    if (!changes->isObject())
        return invalidLog(QStringLiteral("\"changes\" is not an object"));
    const QJsonObject groups = changes->toObject();
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        auto change = decodeChange(group.value());
        if (!change)
            return change.error();
        log.changes.insert(group.key(), std::move(*change));
    }

    const auto custom = root.constFind(stringValue(CodingKeys::customChanges));
    // An absent member leaves `log.customChanges` unset, while an empty array sets it to an empty
    // list. `encode()` writes the member only when it is set, so the difference survives a round
    // trip.
    if (custom != root.constEnd()) {
        if (!custom->isArray())
            return invalidLog(QStringLiteral("\"custom_changes\" is not an array"));
        QList<HRCustomChange> customChanges;
        for (const QJsonValue &value : custom->toArray()) {
            auto change = decodeCustomChange(value);
            if (!change)
                return change.error();
            customChanges.append(std::move(*change));
        }
        log.customChanges = std::move(customChanges);
    }
    return log;
}

// Gives an object that `decode` accepts again, once written as text. `logsFileURL` is not part of
// it. A group read without "moved to trash" is written with an empty array, which decodes to the
// same empty group.
QJsonObject HRDecodedRemoveLog::encode() const
{
    QJsonObject groups;
    for (auto group = changes.constBegin(); group != changes.constEnd(); ++group) {
        QJsonArray moved;
        for (const HRRemovedFileItem &item : group->movedToTrash) {
            using Key = HRRemovedFileItem::CodingKeys;
            moved.append(QJsonObject{
                {HRRemovedFileItem::stringValue(Key::pathInTrash), item.pathInTrash},
                {HRRemovedFileItem::stringValue(Key::originalPath), item.originalPath},
                {HRRemovedFileItem::stringValue(Key::size), item.size},
                {HRRemovedFileItem::stringValue(Key::modificationDate), item.modificationDate},
                {HRRemovedFileItem::stringValue(Key::isDirectory), item.isDirectory},
            });
        }
        groups.insert(group.key(), QJsonObject{{HRChange::stringValue(HRChange::CodingKeys::movedToTrash), moved}});
    }
    QJsonObject root{
        {stringValue(CodingKeys::application), application},
        {stringValue(CodingKeys::date), date},
        {stringValue(CodingKeys::changes), groups},
    };
    if (customChanges) {
        QJsonArray custom;
        for (const HRCustomChange &change : *customChanges) {
            using Key = HRCustomChange::CodingKeys;
            QJsonObject object{
                {HRCustomChange::stringValue(Key::type), change.type},
                {HRCustomChange::stringValue(Key::modificationDate), change.modificationDate},
            };
            // Left out when absent, not written as null: `optionalText` refuses a null.
            if (change.path)
                object.insert(HRCustomChange::stringValue(Key::path), *change.path);
            if (change.bundleID)
                object.insert(HRCustomChange::stringValue(Key::bundleID), *change.bundleID);
            custom.append(object);
        }
        root.insert(stringValue(CodingKeys::customChanges), custom);
    }
    return root;
}

platform::Result<QByteArray> HRRemoveLogDecoderImpl::readLogFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO planted in the folder does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Error::platform(Error::IoError, QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // Asks the open descriptor, not the path, so the type and size are those of the file that is
    // then read, even if the path is replaced meanwhile. A directory can be opened for reading and
    // is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::platform(Error::Unsupported, QStringLiteral("%1 is not a regular file").arg(path));
    }
    if (st.st_size > HRDecodedRemoveLog::MaxFileSize) {
        ::close(fd);
        return Error::platform(Error::TooLarge, QStringLiteral("%1 is too large for a log").arg(path));
    }
    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qsizetype filled = 0;
    // Reads what the size promised and checks that the file did not grow past the cap meanwhile.
    while (true) {
        // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
        // would pass for the end of the file. For a file of 1000 bytes the first read can fill the
        // buffer, which then grows to 66536 bytes or to one past the cap if that is less; the next
        // read returns 0 and ends the loop.
        if (filled == data.size()) {
            // One byte past the cap is enough to know that the file is too large, so reading stops
            // there and the check after the loop reports it.
            if (data.size() >= HRDecodedRemoveLog::MaxFileSize + 1)
                break;
            data.resize(std::min<qsizetype>(data.size() + 64 * 1024, HRDecodedRemoveLog::MaxFileSize + 1));
        }
        const ssize_t got = ::read(fd, data.data() + filled, std::size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved before `close`, which may overwrite `errno`.
            const int error = errno;
            ::close(fd);
            return Error::platform(Error::IoError, QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (filled > HRDecodedRemoveLog::MaxFileSize)
        return Error::platform(Error::TooLarge, QStringLiteral("%1 is too large for a log").arg(path));
    // Cuts off the unused tail, left by the last growth or by a file that became shorter after its
    // size was taken.
    data.truncate(filled);
    return data;
}

QList<HRDecodedRemoveLog> HRRemoveLogDecoderImpl::decode(const QList<QUrl> &fileURLs)
{
    QList<HRDecodedRemoveLog> logs;
    // Files that are not local, cannot be read or do not decode are skipped without a report. The
    // result can therefore be shorter than `fileURLs`, and positions in the two lists need not
    // correspond.
    for (const QUrl &url : fileURLs) {
        if (!url.isLocalFile())
            continue;
        const auto data = readLogFile(url.toLocalFile());
        if (!data)
            continue;
        auto log = HRDecodedRemoveLog::decode(*data);
        if (!log)
            continue;
        // The JSON does not name its own file, so the URL is attached here; it is what links a
        // decoded log to its file.
        log->logsFileURL = url;
        logs.append(std::move(*log));
    }
    return logs;
}

} // namespace purgo
