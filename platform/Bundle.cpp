/*
 * Works out a bundle folder's layout and Info dictionary, and derives its identifier, versions and
 * the places of its executable, receipt and resources from them. Accessors that depend on the
 * folder's contents go through load(), directly or by way of infoDictionary(); it settles
 * m_layout, m_infoPlistPath and m_info once per object, so a later change on disk is not seen by
 * that object. Objects for the same folder share parsed dictionaries through a process-wide cache
 * that is checked against stat(). The main bundle is kept apart from this in a state guarded by a
 * mutex, with an atomic counter that moves whenever its path is set.
 */
#include "platform/Bundle.h"

#include "platform/MachO.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcBundle, "purgo.platform.bundle")

namespace purgo::platform {

namespace {

// Guarded by `mutex`. An empty overridePath means the executable's bundle; `bundle` is the object
// last handed out, kept so that repeated calls share its loaded dictionary.
struct MainBundleState
{
    QMutex mutex;
    QString overridePath;
    BundlePtr bundle;
};

MainBundleState &mainState()
{
    static MainBundleState state;
    return state;
}

// Atomic so that callers can poll it without taking the mutex of the main bundle's state.
std::atomic<quint64> g_mainBundleGeneration{0};

/// Info dictionaries read before, by file: a scan asks many bundle objects for the same
/// Info.plist. An entry answers only while the file is the same (device, inode, size,
/// modification and change times), and only files last changed more than two seconds before
/// they were read are kept, since a file rewritten within the clock's granularity could keep
/// its times.
class InfoDictionaryCache final
{
public:
    static InfoDictionaryCache &shared()
    {
        static InfoDictionaryCache cache;
        return cache;
    }

    // `st` must be a fresh stat() of `path`. An entry whose identity no longer matches counts as a
    // miss and stays until keep() replaces it. The result is a copy, so it stays valid when the
    // table is cleared after the lock is released.
    std::optional<QVariantMap> find(const QString &path, const struct stat &st)
    {
        std::lock_guard guard(m_lock);
        const auto it = m_entries.constFind(path);
        if (it == m_entries.constEnd() || !(it->identity == Identity::of(st)))
            return std::nullopt;
        return it->info;
    }

    void keep(const QString &path, const struct stat &st, const QVariantMap &info)
    {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Whole seconds are compared: a file changed at second 100 is refused at second 101 and
        // kept from second 102 on. A time in the future is refused as well.
        if (st.st_ctim.tv_sec + 2 > now.tv_sec || st.st_mtim.tv_sec + 2 > now.tv_sec)
            return;
        std::lock_guard guard(m_lock);
        // The table is emptied as a whole rather than entry by entry. That costs a new read of
        // each file still in use but keeps the memory bounded without tracking ages.
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        m_entries.insert(path, Entry{Identity::of(st), info});
    }

private:
    // The change time is compared besides the modification time because a program can set the
    // latter back after a rewrite, while the kernel updates the former itself.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};
        struct timespec changed {};
        static Identity of(const struct stat &st) { return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
        friend bool operator==(const Identity &a, const Identity &b)
        {
            return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
                && a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec
                && a.changed.tv_nsec == b.changed.tv_nsec;
        }
    };
    struct Entry
    {
        Identity identity;
        QVariantMap info;
    };
    static constexpr qsizetype kMaxEntries = 4096;
    std::mutex m_lock;
    QHash<QString, Entry> m_entries;
};

QString executableFile()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    // canonicalFilePath() is empty when the link's target does not exist, which leads on to the
    // step for a deleted executable.
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty()) {
        // A program whose file was deleted (its bundle removed before it started, or while it
        // ran) still knows where it was: the kernel names the path with a mark behind it.
        static const QString deletedMark = QStringLiteral(" (deleted)");
        const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        // "/opt/X.app/Contents/MacOS/X (deleted)" loses its last 10 characters and becomes
        // "/opt/X.app/Contents/MacOS/X". A target without the mark leaves the path empty.
        if (target.endsWith(deletedMark))
            path = target.chopped(deletedMark.size());
    }
    return path;
}

/// A name from the Info dictionary used as one path component.
bool isPlainFileName(const QString &name)
{
    // A NUL is refused because it would end the path early once it is passed to the system as a C
    // string.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..") && !name.contains(QChar(u'\0'));
}

// Values of another type are not converted: a version stored as a number gives an empty string,
// the same as a missing key.
QString stringValue(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

Bundle::Bundle(QString path) : m_path(QDir::cleanPath(path)) {}

BundlePtr Bundle::atPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return nullptr;
    return std::make_shared<Bundle>(path);
}

BundlePtr Bundle::mainBundle()
{
    MainBundleState &state = mainState();
    QMutexLocker lock(&state.mutex);
    QString path = state.overridePath;
    if (path.isEmpty())
        path = bundlePathForExecutable(executableFile());
    // The Bundle constructor cleans its path too, so the comparison below needs a cleaned one.
    // Otherwise an override such as "/x/A.app/" would never equal "/x/A.app", and each call would
    // build a new object and load it again.
    path = QDir::cleanPath(path);
    if (!state.bundle || state.bundle->bundlePath() != path)
        state.bundle = std::make_shared<Bundle>(path);
    return state.bundle;
}

QString Bundle::bundlePathForExecutable(const QString &executablePath)
{
    const QString folder = QFileInfo(executablePath).absolutePath(); // cleaned, need not exist
    const QString contents = QFileInfo(folder).absolutePath();
    // "/Applications/Notes.app/Contents/MacOS/Notes" gives "/Applications/Notes.app", while
    // "/usr/bin/tool" gives "/usr/bin". Without the last condition, a program in "/Contents/MacOS"
    // would make the root of the file system its bundle.
    if (QFileInfo(folder).fileName() == QLatin1String("MacOS")
        && QFileInfo(contents).fileName() == QLatin1String("Contents") && contents != QLatin1String("/Contents"))
        return QFileInfo(contents).absolutePath();
    return folder;
}

// Bundles handed out earlier stay valid, since their holders share ownership; the next
// mainBundle() call builds a new one. The counter moves even when the same path is set again.
void Bundle::setMainBundlePath(const QString &path)
{
    MainBundleState &state = mainState();
    QMutexLocker lock(&state.mutex);
    state.overridePath = path;
    state.bundle.reset();
    g_mainBundleGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Read the number before deriving anything from mainBundle(). If the path changes in between, the
// stored number is then already out of date and the value is derived again; read afterwards, a new
// number could be stored with an old value.
quint64 Bundle::mainBundleGeneration()
{
    return g_mainBundleGeneration.load(std::memory_order_acquire);
}

const QStringList &Bundle::packageExtensions()
{
    static const QStringList extensions{
        QStringLiteral("app"),       QStringLiteral("appex"),     QStringLiteral("bundle"),
        QStringLiteral("component"), QStringLiteral("driver"),    QStringLiteral("framework"),
        QStringLiteral("kext"),      QStringLiteral("mdimporter"), QStringLiteral("plugin"),
        QStringLiteral("prefpane"),  QStringLiteral("qlgenerator"), QStringLiteral("saver"),
        QStringLiteral("service"),   QStringLiteral("systemextension"), QStringLiteral("wdgt"),
        QStringLiteral("xpc"),
    };
    return extensions;
}

bool Bundle::isPackageExtension(const QString &extension)
{
    // One leading dot at most is dropped: ".App" matches "app", while "..app" and an empty string
    // match nothing.
    QStringView ext(extension);
    if (ext.startsWith(QLatin1Char('.')))
        ext = ext.sliced(1);
    for (const QString &known : packageExtensions()) {
        if (ext.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Runs its body once per object; threads that call it meanwhile wait until the fields are set.
// After that the fields are only read, which is why the accessors need no lock.
void Bundle::load() const
{
    std::call_once(m_loadOnce, [this] {
        const struct
        {
            const char *relative;
            Layout layout;
        } candidates[] = {
            {"/Contents/Info.plist", Layout::Standard},
            {"/Resources/Info.plist", Layout::FrameworkStyle},
            {"/Info.plist", Layout::Flat},
        };
        // The order decides when several files exist: a folder with both "Contents/Info.plist" and
        // "Info.plist" is Standard. The first file found is final, even if it turns out to be
        // unreadable below.
        for (const auto &candidate : candidates) {
            const QString path = m_path + QLatin1String(candidate.relative);
            if (QFileInfo(path).isFile()) {
                m_layout = candidate.layout;
                m_infoPlistPath = path;
                break;
            }
        }
        if (m_infoPlistPath.isEmpty()) {
            // Without an Info.plist the folders decide: "Resources" without "Contents" means
            // FrameworkStyle, and anything else keeps the default, Standard.
            if (!QFileInfo(m_path + QStringLiteral("/Contents")).isDir()
                && QFileInfo(m_path + QStringLiteral("/Resources")).isDir())
                m_layout = Layout::FrameworkStyle;
            return;
        }
        InfoDictionaryCache &cache = InfoDictionaryCache::shared();
        struct stat st {};
        // The file is described before it is read. If it is replaced between the two steps, the
        // new content is stored under the old identity and a later find() misses, instead of
        // serving old content for the new file.
        const bool described = ::stat(QFile::encodeName(m_infoPlistPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
        if (described) {
            if (std::optional<QVariantMap> known = cache.find(m_infoPlistPath, st)) {
                m_info = std::move(*known);
                return;
            }
        }
        // A failed read is not cached: m_info stays empty for this object, but another object for
        // the same folder tries again.
        auto info = PropertyList::readDictionaryFile(m_infoPlistPath);
        if (info) {
            m_info = std::move(info).value();
            if (described)
                cache.keep(m_infoPlistPath, st, m_info);
        } else {
            qCInfo(lcBundle) << "unreadable Info.plist:" << info.error().toString();
        }
    });
}

QString Bundle::infoPlistPath() const
{
    load();
    return m_infoPlistPath;
}

const QVariantMap &Bundle::infoDictionary() const
{
    load();
    return m_info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return infoDictionary().value(key);
}

QString Bundle::bundleIdentifier() const
{
    return stringValue(infoDictionary(), QStringLiteral("CFBundleIdentifier"));
}

QString Bundle::bundleVersion() const
{
    return stringValue(infoDictionary(), QStringLiteral("CFBundleVersion"));
}

QString Bundle::shortVersionString() const
{
    return stringValue(infoDictionary(), QStringLiteral("CFBundleShortVersionString"));
}

QString Bundle::executablePath() const
{
    // infoDictionary() runs load(), so m_layout is settled before the switch below reads it.
    const QString name = stringValue(infoDictionary(), QStringLiteral("CFBundleExecutable"));
    if (!isPlainFileName(name))
        return {};
    switch (m_layout) {
    case Layout::Standard:
        return m_path + QStringLiteral("/Contents/MacOS/") + name;
    case Layout::FrameworkStyle:
    case Layout::Flat:
        return m_path + QLatin1Char('/') + name;
    }
    return {};
}

// Nothing is kept here: each call reads the executable's header again, and a failed read gives the
// same answer as a missing executable.
std::optional<QList<qint32>> Bundle::executableArchitectures() const
{
    const QString executable = executablePath();
    if (executable.isEmpty())
        return std::nullopt;
    auto types = MachO::architecturesOfFile(executable);
    if (!types)
        return std::nullopt;
    return *types;
}

QString Bundle::appStoreReceiptPath() const
{
    // Needed because no dictionary value is asked for here; without it m_layout would still be the
    // default, Standard.
    load();
    switch (m_layout) {
    case Layout::Standard:
        return m_path + QStringLiteral("/Contents/_MASReceipt/receipt");
    case Layout::FrameworkStyle:
    case Layout::Flat:
        return m_path + QStringLiteral("/_MASReceipt/receipt");
    }
    return {};
}

QString Bundle::resourcesPath() const
{
    load();
    switch (m_layout) {
    case Layout::Standard:
        return m_path + QStringLiteral("/Contents/Resources");
    case Layout::FrameworkStyle:
        return m_path + QStringLiteral("/Resources");
    case Layout::Flat:
        return m_path;
    }
    return {};
}

QString Bundle::pathForResource(const QString &name, const QString &type, const QString &subdirectory) const
{
    if (name.isEmpty())
        return {};
    QString fileName = name;
    if (!type.isEmpty())
        fileName += type.startsWith(QLatin1Char('.')) ? type : QLatin1Char('.') + type;
    const QString resources = resourcesPath();
    const QString inner = subdirectory.isEmpty() ? fileName : subdirectory + QLatin1Char('/') + fileName;
    // For "Main" and "nib" this tries "Main.nib", "en.lproj/Main.nib" and "Base.lproj/Main.nib" in
    // the resources folder.
    for (const char *localisation : {"", "en.lproj/", "Base.lproj/"}) {
        const QString candidate = QDir::cleanPath(resources + QLatin1Char('/') + QLatin1String(localisation) + inner);
        // A name from the Info dictionary is outside data: it must not lead out of the bundle.
        if (!SystemRoot::isStrictlyInside(candidate, resources))
            return {};
        // A folder counts as found too, so a resource may itself be a bundle.
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace purgo::platform
