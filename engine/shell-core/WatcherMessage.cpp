/*
 * Carries requests between the programs of the suite as small files in private folders, each
 * opened with the receiving program through Workspace. A WatcherMessage goes to the main program
 * as a header line and JSON; a FileMessage goes from the main program to the monitor as a keyed
 * archive. Both senders find the receiver first, then write the file under a fresh name and hand
 * over its path. Both readers go through readPrivateMessageFile, but they delete at different
 * moments: WatcherMessage after a successful load, FileMessage before decoding.
 */
#include "engine/shell-core/WatcherMessage.h"

#include "foundation/links/PGLink.h"
#include "platform/Bundle.h"
#include "platform/KeyedArchive.h"
#include "platform/LaunchServices.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessTable.h"
#include "platform/desktop/DocumentOpenServer.h"
#include "platform/desktop/Workspace.h"
#include "engine/updates-discovery/UpdaterItemBuilder.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMessages, "purgo.shell.messages")

namespace purgo {
namespace {

const QString kMainBundleId = QStringLiteral("com.quillory.Purgo-Tri");
const QByteArray kHeader = QByteArrayLiteral("---=== Tidewell Watcher Message v2 ===---");
constexpr qint64 kSecondsFrom1970To2001 = 978307200;

// The counters start at 1 again in each process, so they do not make a name unique by themselves;
// the seconds and the check on disk in freshName do the rest.
std::atomic<quint64> g_watcherCounter{1};
std::atomic<quint64> g_commandCounter{1};

/// A fresh name in `folder`: "random_<n>-<seconds since 2001>.<ext>", the counter growing for
/// every name tried while something (also a link) has that name.
QString freshName(const QString &folder, std::atomic<quint64> &counter, const QString &extension)
{
    // Seconds are counted from the start of 2001 in UTC: a Unix time of 978307260 gives 60, and
    // the first watcher file of a process is then "random_1-60.trfortd".
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() - kSecondsFrom1970To2001;
    for (;;) {
        const QString path = QStringLiteral("%1/random_%2-%3.%4").arg(folder).arg(counter.fetch_add(1)).arg(seconds).arg(extension);
        struct stat info = {};
        // lstat looks at the name itself, so a link whose target is gone still counts as taken;
        // stat would report ENOENT for it and the name would be reused.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
            return path;
    }
}

platform::Result<QString> writeAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never finds a
    // half-written message under the final name. On a failed write the temporary file is
    // discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return platform::Error::platform(platform::Error::IoError, QStringLiteral("cannot write ") + path);
    return path;
}

/// The bytes of a message file, when it is a regular file of this user directly inside one of
/// `folders`, opened without following a link, of at most `MaxMessageFileSize` bytes.
platform::Result<QByteArray> readPrivateMessageFile(const QString &path, const QStringList &folders)
{
    // Cleaning comes before the folder check, so ".." parts cannot make an outside path look like
    // an inside one. The parent must equal a folder exactly: for a folder F, "F/a" passes, while
    // "F/sub/a" and "F/../a" are refused.
    const QString clean = QDir::cleanPath(path);
    const QString parent = QFileInfo(clean).path();
    if (!QDir::isAbsolutePath(clean) || !folders.contains(parent))
        return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("not in a companion's private folder: ") + path);
    // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO with no writer; the
    // regular-file test below then refuses it. O_NOFOLLOW covers the last path component only.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return platform::Error::platform(errno == ENOENT ? platform::Error::NotFound : platform::Error::PermissionDenied, QStringLiteral("cannot open ") + path);
    QByteArray bytes;
    struct stat info = {};
    // The checks use the open descriptor and not the path, so they describe the very file that is
    // read, even if the name is replaced meanwhile. A file of exactly 1048576 bytes is still
    // accepted.
    bool accepted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                    && info.st_size <= MaxMessageFileSize;
    if (accepted) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        // read may deliver less than was asked for, so the loop goes on until the checked size is
        // reached. An interrupted call is repeated; an early end or an error leaves done short,
        // and the file is refused below.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // A file that grew or shrank while read is not what was checked.
        char extra = 0;
        accepted = done == bytes.size() && ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    if (!accepted)
        return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("refused message file ") + path);
    return bytes;
}

QStringList companionFolders(const QStringList &identifiers)
{
    QStringList folders;
    for (const QString &identifier : identifiers) {
        // An identifier whose folder cannot be had is left out. If none remains, the list is empty
        // and readPrivateMessageFile refuses every path.
        if (const platform::Result<QString> folder = platform::PrivateMessageFolder::folderFor(identifier))
            folders << *folder;
    }
    return folders;
}

/// The running program's bundle of `identifier`, physical; empty when none runs.
QString runningBundleFor(const QString &identifier)
{
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (app.bundleIdentifier == identifier && !app.bundlePath.isEmpty())
            return app.bundlePath;
    }
    return {};
}

/// `path` as the process table names it: physical when it exists, else cleaned.
QString physicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

/// The copy of the Trash monitor that takes this program's commands: the first of the copies
/// this program knows (the one in its own bundle's login items, then the registered ones) that
/// runs as a process of this user; empty when none does. A process of another bundle that only
/// carries the monitor's identifier is no peer of ours.
QString runningMonitorBundle()
{
    const QString identifier = FileMessage::receiverAppBundleId();
    QStringList known;
    if (const QString enclosed = platform::LoginItemService::companionBundlePath(identifier); !enclosed.isEmpty())
        known << physicalPath(enclosed);
    for (const QUrl &url : platform::LaunchServices::applicationURLsForBundleIdentifier(identifier)) {
        const QString registered = url.toLocalFile();
        // Physical paths are compared, so a registered copy reached through a link, or the
        // enclosed copy registered as well, is listed once.
        if (!registered.isEmpty() && !known.contains(physicalPath(registered)))
            known << physicalPath(registered);
    }
    if (known.isEmpty())
        return {};
    QSet<QString> running;
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (!app.bundlePath.isEmpty())
            running.insert(physicalPath(app.bundlePath));
    }
    // The loop goes over the known copies and not over the processes, so the order of preference
    // decides when several copies run at once.
    for (const QString &copy : std::as_const(known)) {
        if (running.contains(copy))
            return copy;
    }
    return {};
}

/// The main program's bundle: the one enclosing the sender, else the running one, else the
/// registered one.
QString mainProgramBundle(const QString &senderBundlePath)
{
    if (!senderBundlePath.isEmpty()) {
        // The climb starts at the parent, so the sender's own bundle is not a candidate. From
        // "/Applications/Main.app/Contents/Library/LoginItems/Monitor.app" it begins at
        // "LoginItems" and reaches "Main.app" three steps later. It ends at "/" or ".", both one
        // character long.
        QString folder = QFileInfo(QDir::cleanPath(senderBundlePath)).path();
        while (folder.size() > 1) {
            if (folder.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
                const platform::BundlePtr bundle = platform::Bundle::atPath(folder);
                // The identifier is compared too, because another program's bundle may enclose the
                // sender; in that case the climb goes on.
                if (bundle && bundle->bundleIdentifier() == kMainBundleId)
                    return bundle->bundlePath();
            }
            folder = QFileInfo(folder).path();
        }
    }
    if (QString running = runningBundleFor(kMainBundleId); !running.isEmpty())
        return running;
    const QList<QUrl> registered = platform::LaunchServices::applicationURLsForBundleIdentifier(kMainBundleId);
    return registered.isEmpty() ? QString() : registered.first().toLocalFile();
}

UpdaterItemPtr rederive(const UpdaterItemPtr &item)
{
    AppUpdateReaderBuilder reader;
    return UpdaterItemBuilder::rederived(item, reader);
}

} // namespace

// WatcherSettings and Consts ----------------------------------------------------------------------

WatcherSettings &WatcherSettings::GetInstance()
{
    static WatcherSettings settings;
    return settings;
}

QString WatcherSettings::getMainAppBundleID() const { return kMainBundleId; }
QString WatcherSettings::getMonitorAppBundleID() const { return kMainBundleId + QStringLiteral("-Monitor"); }
QString WatcherSettings::helperAppBundleID() const { return kMainBundleId + QStringLiteral("-UIHelper"); }

Consts &Consts::GetInstance()
{
    static Consts consts;
    return consts;
}

std::optional<QUrl> Consts::getCustomNotificationHelpURL() const
{
    return ObjcLinkManager::urlForLinkType(qint64(PGLink::remainingFilesHelp));
}

// WatcherMessage ----------------------------------------------------------------------------------

QString WatcherMessage::messageExtension() { return QStringLiteral("trfortd"); }

std::optional<QByteArray> WatcherMessage::serialize(bool withUpdaterItems) const
{
    QJsonArray items;
    for (const PathForRemovePtr &path : m_arrObjs) {
        if (path)
            items.append(QJsonObject::fromVariantMap(path->toDictionary()));
    }
    QJsonObject root{{QStringLiteral("items"), items}};
    // The member is written even when the list is empty, since loadFromBytes recognises the helper
    // by the presence of "updaterItems" and not by its content.
    if (withUpdaterItems) {
        QJsonArray updates;
        for (const UpdaterItemPtr &item : m_updates) {
            // An item that has no dictionary form is left out, and the rest of the message is
            // still written.
            if (const auto dictionary = UpdaterItemBuilder::dictFor(item))
                updates.append(QJsonObject::fromVariantMap(*dictionary));
        }
        root.insert(QStringLiteral("updaterItems"), updates);
    }
    return kHeader + '\n' + QJsonDocument(root).toJson(QJsonDocument::Compact);
}

platform::Result<QString> WatcherMessage::saveForTransmit(const QString &senderBundleId) const
{
    const platform::Result<QString> folder = platform::PrivateMessageFolder::folderFor(senderBundleId);
    if (!folder)
        return folder.error();
    // The sender's identifier alone decides whether update items are written: a message sent as
    // the monitor loses those set with setItemsToUpdate.
    const auto bytes = serialize(senderBundleId == WatcherSettings::GetInstance().helperAppBundleID());
    if (!bytes)
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the message cannot be written"));
    return writeAtomically(freshName(*folder, g_watcherCounter, messageExtension()), *bytes);
}

bool WatcherMessage::send(const QString &senderBundleId, const QString &senderBundlePath) const
{
    if (m_arrObjs.isEmpty() && m_updates.isEmpty())
        return false;
    // The receiver is looked up before anything is written, so no message file is left behind when
    // there is no main program.
    const QString mainBundle = mainProgramBundle(senderBundlePath);
    if (mainBundle.isEmpty()) {
        qCWarning(lcMessages) << "no main program to hand the message to";
        return false;
    }
    const platform::Result<QString> path = saveForTransmit(senderBundleId);
    if (!path) {
        // The request is lost; the main program is still launched or brought forward.
        qCWarning(lcMessages) << "cannot write the message:" << path.error().message();
        platform::Workspace::openFile(mainBundle, mainBundle, true);
        return false;
    }
    return platform::Workspace::openFile(*path, mainBundle, true);
}

bool WatcherMessage::loadFromPath(const QString &path)
{
    const WatcherSettings &settings = WatcherSettings::GetInstance();
    const platform::Result<QByteArray> bytes =
        readPrivateMessageFile(path, companionFolders({settings.helperAppBundleID(), settings.getMonitorAppBundleID()}));
    if (!bytes) {
        qCInfo(lcMessages) << bytes.error().message();
        return false;
    }
    if (!loadFromBytes(*bytes))
        return false;
    // The file goes only after its content has been accepted; a message that fails to load stays
    // on disk. The path is cleaned just as it was for reading, so the file removed has the name
    // that was checked.
    QFile::remove(QDir::cleanPath(path));
    return true;
}

bool WatcherMessage::loadFromBytes(const QByteArray &bytes)
{
    // The line feed is part of the comparison, so a header followed by anything else is refused,
    // and skipping one byte more than the header's length lands on the first byte of the JSON.
    if (!bytes.startsWith(kHeader + '\n'))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.mid(kHeader.size() + 1), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();

    QList<PathForRemovePtr> paths;
    if (root.value(QStringLiteral("items")).isArray()) {
        for (const QJsonValue &element : root.value(QStringLiteral("items")).toArray()) {
            // Elements are judged one by one: one that yields no path object is dropped, and the
            // others still load.
            if (PathForRemovePtr item = PathForRemove::initFromDictionary(element.toVariant()))
                paths << item;
        }
    }
    // Only the key counts here. A message with "updaterItems": null is marked as coming from the
    // helper although it brings no updates.
    const bool fromHelper = root.contains(QStringLiteral("updaterItems"));
    QList<UpdaterItemPtr> updates;
    if (root.value(QStringLiteral("updaterItems")).isArray()) {
        for (const QJsonValue &element : root.value(QStringLiteral("updaterItems")).toArray()) {
            const UpdaterItemPtr claimed = element.isObject() ? UpdaterItemBuilder::buildItemFor(element.toObject().toVariantMap()) : nullptr;
            // What the file says about an update is only a claim: the item that rederive returns
            // is kept in its place, and a claim for which it returns nothing is dropped.
            if (UpdaterItemPtr fresh = claimed ? rederive(claimed) : nullptr)
                updates << fresh;
        }
    }
    if (paths.isEmpty() && updates.isEmpty())
        return false;
    // The members change only from here on, after the last refusal, so a failed load leaves the
    // message with its earlier content.
    m_arrObjs = std::move(paths);
    m_updates = std::move(updates);
    m_isLoadedDataSentFromHelper = fromHelper;
    return true;
}

// FileMessage ------------------------------------------------------------------------------------

FileMessage FileMessage::CreateMessageForMonitorToExcludeRemovedPaths(const QVariantList &paths)
{
    QVariantList texts;
    for (const QVariant &path : paths) {
        if (path.typeId() == QMetaType::QString)
            texts << path;
    }
    // Type 1 marks the message as a command; without it messageExtension is empty and both
    // saveToFile and transmit refuse the message.
    return FileMessage(1, QVariantMap{{QStringLiteral("command"), QStringLiteral("exclude-paths")},
                                      {QStringLiteral("paths"), texts}});
}

FileMessage FileMessage::CreateMessageForMonitorToCancelExcludeRemovedPaths()
{
    return FileMessage(1, QVariantMap{{QStringLiteral("command"), QStringLiteral("clear-exclude-paths")}});
}

QString FileMessage::messageExtension() const
{
    return m_type == 1 ? QStringLiteral("msgfortdhelp") : QString();
}

QString FileMessage::receiverAppBundleId() { return WatcherSettings::GetInstance().getMonitorAppBundleID(); }

platform::Result<QString> FileMessage::saveToFile() const
{
    if (messageExtension().isEmpty())
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("not a command"));
    const platform::Result<QString> folder = platform::PrivateMessageFolder::folderFor(receiverAppBundleId());
    if (!folder)
        return folder.error();
    // Encoding comes before the choice of a name, so data that cannot be archived uses up no
    // counter value and leaves no file.
    const platform::Result<QByteArray> bytes = platform::KeyedArchive::encode(m_data);
    if (!bytes)
        return bytes.error();
    return writeAtomically(freshName(*folder, g_commandCounter, messageExtension()), *bytes);
}

bool FileMessage::transmit() const
{
    // A message read from a file has type 0 and stops here, so a received command cannot be sent
    // on as it is.
    if (m_type != 1 || !m_data.isValid())
        return false;
    // The search comes before saveToFile, so commands do not pile up in the folder while no
    // monitor is there to read and delete them.
    const QString monitor = runningMonitorBundle();
    if (monitor.isEmpty())
        return false;
    const platform::Result<QString> path = saveToFile();
    if (!path) {
        qCWarning(lcMessages) << "cannot write the monitor's command:" << path.error().message();
        return false;
    }
    return platform::Workspace::openFile(*path, monitor, false);
}

std::optional<FileMessage> FileMessage::loadFromFile(const QString &path)
{
    const platform::Result<QByteArray> bytes = readPrivateMessageFile(path, companionFolders({receiverAppBundleId()}));
    if (!bytes) {
        qCInfo(lcMessages) << bytes.error().message();
        return std::nullopt;
    }
    // The file is deleted before its bytes are decoded, so one that was read but holds no valid
    // archive is gone as well. A file refused by the read above stays.
    QFile::remove(QDir::cleanPath(path));
    return fromArchiveBytes(*bytes);
}

std::optional<FileMessage> FileMessage::fromArchiveBytes(const QByteArray &bytes)
{
    // Decoding is limited to these classes. Both the plain and the mutable names are listed
    // because a keyed archive records the class name of each object.
    const QSet<QString> allowed{QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"),
                                QStringLiteral("NSArray"),      QStringLiteral("NSMutableArray"),
                                QStringLiteral("NSString"),     QStringLiteral("NSMutableString")};
    const platform::Result<QVariant> root = platform::KeyedArchive::decode(bytes, allowed);
    if (!root)
        return std::nullopt;
    // The root is not checked for being a dictionary here; the two Read functions test that
    // themselves and return false for another type.
    return FileMessage(0, *root);
}

bool FileMessage::ReadExcludePaths(QStringList *paths, const FileMessage &message)
{
    if (message.m_data.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap data = message.m_data.toMap();
    const QVariant command = data.value(QStringLiteral("command"));
    const QVariant list = data.value(QStringLiteral("paths"));
    // The types are tested before the values because QVariant converts freely: a number, for
    // instance, would also give a text through toString.
    if (command.typeId() != QMetaType::QString || command.toString() != QLatin1String("exclude-paths")
        || list.typeId() != QMetaType::QVariantList)
        return false;
    // A null paths turns the call into a mere test for the command. Otherwise the list is
    // replaced, not extended, and only after all checks, so a false result leaves it untouched. An
    // array without texts gives an empty list and true.
    if (paths) {
        paths->clear();
        for (const QVariant &path : list.toList()) {
            if (path.typeId() == QMetaType::QString)
                *paths << path.toString();
        }
    }
    return true;
}

bool FileMessage::ReadCancelExcludeRemovedPathsFromMessage(const FileMessage &message)
{
    if (message.m_data.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant command = message.m_data.toMap().value(QStringLiteral("command"));
    // A missing "command" gives an invalid QVariant, whose type is not QString, so the answer is
    // false without a separate test for the key.
    return command.typeId() == QMetaType::QString && command.toString() == QLatin1String("clear-exclude-paths");
}

// TrashMonitorMessenger ----------------------------------------------------------------------------

void TrashMonitorMessenger::excludeRemovedPaths(const QStringList &paths)
{
    QVariantList list;
    for (const QString &path : paths)
        list << path;
    // The result of transmit is dropped, so the caller cannot tell a delivered command from one
    // that found no running monitor.
    FileMessage::CreateMessageForMonitorToExcludeRemovedPaths(list).transmit();
}

void TrashMonitorMessenger::cancelExcludeRemovedPaths()
{
    FileMessage::CreateMessageForMonitorToCancelExcludeRemovedPaths().transmit();
}

} // namespace purgo
