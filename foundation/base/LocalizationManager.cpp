/*
 * Turns a bundle, a table name and a key into text: it picks the best language folder, parses the
 * .strings file found there and falls back to the caller's default. Set-up unpacks a language
 * archive and decides which tables of the main bundle are answered from the unpacked folder.
 * Results are kept in two layers, a shared Tables object reached through m_lock and a thread-local
 * cache for the main bundle. Set-up, reset and a language change swap in a fresh Tables and raise
 * m_generation, so a thread drops its own layer at its next main-bundle lookup. The locks here are
 * never held together, so they need no order.
 */
#include "foundation/base/LocalizationManager.h"

#include "foundation/base/BundleInfo.h"
#include "foundation/base/StringFormat.h"
#include "foundation/base/StringsFile.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

namespace purgo {

namespace {

std::mutex g_languagesLock;
std::optional<QStringList> g_preferredLanguages; // set by tests; else the system's

/// The language folders to search, best first, for a list of preferred languages.
QStringList localizationCandidates(const QStringList &preferred, const QVariantMap &info)
{
    // For the preferred list "pt_BR" and the development region "fr" the result is pt-BR, pt, fr,
    // en, English, Base. Order is priority, and a name that comes up again keeps its first, better
    // place.
    QStringList candidates;
    const auto add = [&](const QString &c) {
        if (!c.isEmpty() && !candidates.contains(c))
            candidates.append(c);
    };
    for (QString entry : preferred) {
        entry.replace(QLatin1Char('_'), QLatin1Char('-'));
        for (;;) {
            add(entry);
            const qsizetype dash = entry.lastIndexOf(QLatin1Char('-'));
            // No dash gives -1, and a dash at position 0 would leave an empty name, so both end
            // the shortening.
            if (dash <= 0)
                break;
            entry.truncate(dash);
        }
    }
    if (const auto region = bundleinfo::infoString(info, QStringLiteral("DevelopmentRegion")))
        add(*region);
    add(QStringLiteral("en"));
    add(QStringLiteral("English"));
    add(QStringLiteral("Base"));
    return candidates;
}

} // namespace

// Shared by pointer and replaced as a whole, never emptied. A lookup that copied the pointer
// before a swap finishes on the old object, and what it stores there cannot reach the new one.
struct TQLocalizationManager::Tables
{
    using TablePtr = std::shared_ptr<const StringsFile::Table>;

    /// What one bundle's lookups need: its language folders, best first, and the table file
    /// each table name resolved to (null: none of the folders has a readable one).
    struct Location
    {
        QStringList folders;
        QHash<QString, TablePtr> tables;
    };

    std::mutex lock;
    QHash<QString, Location> locations; // bundle path → its folders and resolved tables
    // Keyed by file path, so a file is parsed once even when several bundles or lookups lead to
    // it. A null entry also counts as an answer: a file that appears later is not noticed until
    // the Tables object is replaced.
    QHash<QString, TablePtr> byPath;    // parsed files; null: absent or unreadable

    /// The table `tableName` of `bundle`: the file in the first of its language folders (then
    /// its resources folder) that holds a readable one. Resolved once per set-up.
    TablePtr resolve(const platform::Bundle &bundle, const QString &tableName)
    {
        QStringList folders;
        {
            // The lock covers only the cache. It must be free again before table() is called,
            // which takes the same non-recursive mutex. Two threads may therefore resolve the same
            // name at once; both store their result and the later one stays.
            std::lock_guard guard(lock);
            const auto it = locations.constFind(bundle.bundlePath());
            if (it != locations.constEnd()) {
                const auto table = it->tables.constFind(tableName);
                if (table != it->tables.constEnd())
                    return *table;
                folders = it->folders;
            }
        }
        // searchFolders() returns at least the resources folder, so an empty list can only mean
        // that this bundle has not been searched yet.
        if (folders.isEmpty())
            folders = searchFolders(bundle);
        TablePtr found;
        for (const QString &folder : std::as_const(folders)) {
            found = table(folder + QLatin1Char('/') + tableName + QStringLiteral(".strings"));
            if (found)
                break;
        }
        std::lock_guard guard(lock);
        // Creates the entry or reuses the one another table name made, so earlier resolved names
        // are kept. A null result is stored too, which spares the next lookup the walk through the
        // folders.
        Location &location = locations[bundle.bundlePath()];
        location.folders = folders;
        return *location.tables.insert(tableName, found);
    }

    static QStringList searchFolders(const platform::Bundle &bundle)
    {
        QString resources = bundle.resourcesPath();
        // This is how the unpacked folder can serve as a bundle: when it has no resources
        // directory, its "<code>.lproj" folders are looked for directly beneath it.
        if (!QFileInfo(resources).isDir())
            resources = bundle.bundlePath(); // a plain folder of language folders
        QStringList found;
        for (const QString &candidate : localizationCandidates(preferredLanguages(), bundle.infoDictionary())) {
            const QString folder = resources + QLatin1Char('/') + candidate + QStringLiteral(".lproj");
            if (QFileInfo(folder).isDir())
                found.append(folder);
        }
        // Comes last, so a table lying outside the language folders is used only when none of them
        // has a readable one. It is added without a check, which keeps the list from being empty.
        found.append(resources);
        return found;
    }

    TablePtr table(const QString &path)
    {
        {
            std::lock_guard guard(lock);
            const auto it = byPath.constFind(path);
            if (it != byPath.constEnd())
                return *it;
        }
        TablePtr parsed;
        // A missing file is normal, since the search tries several folders, and stays silent. Only
        // a file that exists but does not parse gives a warning, and the null stored below keeps
        // later lookups from repeating it.
        if (QFileInfo(path).isFile()) {
            auto result = StringsFile::readFile(path);
            if (result.ok())
                parsed = std::make_shared<const StringsFile::Table>(std::move(result).value());
            else
                qWarning("unreadable text table %s: %s", qPrintable(path), qPrintable(result.error().toString()));
        }
        std::lock_guard guard(lock);
        // Parsing ran without the lock, so another thread may have stored the same path meanwhile.
        // Replacing its entry is harmless to that thread, because it holds its own shared pointer.
        byPath.insert(path, parsed);
        return parsed;
    }
};

TQLocalizationManager &TQLocalizationManager::shared()
{
    // The initialiser of a function-level static runs once even when several threads arrive
    // together. The main bundle is the one current at that first call.
    static TQLocalizationManager *instance = [] {
        auto *manager = new TQLocalizationManager; // lives to the end of the process
        manager->m_localizationBundle = platform::Bundle::mainBundle();
        manager->m_tables = std::make_shared<Tables>();
        return manager;
    }();
    return *instance;
}

platform::BundlePtr TQLocalizationManager::getLocalizationBundle() const
{
    std::lock_guard guard(m_lock);
    return m_localizationBundle;
}

bool TQLocalizationManager::isOverrideInstalled() const
{
    std::lock_guard guard(m_lock);
    return m_overrideInstalled;
}

void TQLocalizationManager::resetForTesting()
{
    std::lock_guard guard(m_lock);
    m_localizationBundle = platform::Bundle::mainBundle();
    m_overrideInstalled = false;
    m_redirectedTables.reset();
    m_rememberedMainBundlePath.reset();
    m_tables = std::make_shared<Tables>();
    // Raised so that threads also forget what they resolved before the reset; a new Tables alone
    // would not reach their thread-local copies.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

QStringList TQLocalizationManager::preferredLanguages()
{
    {
        std::lock_guard guard(g_languagesLock);
        if (g_preferredLanguages)
            return *g_preferredLanguages;
    }
    // The "C" and "POSIX" locales of a bare system mean the untranslated texts.
    QStringList languages = QLocale::system().uiLanguages();
    // An entry "C" becomes "en", so the search looks for en.lproj first. Duplicates that arise
    // here are removed in localizationCandidates().
    for (QString &language : languages) {
        if (language == QStringLiteral("C") || language == QStringLiteral("POSIX"))
            language = QStringLiteral("en");
    }
    return languages;
}

void TQLocalizationManager::setPreferredLanguages(std::optional<QStringList> languages)
{
    {
        std::lock_guard guard(g_languagesLock);
        // Stored before the tables are replaced. In the other order a lookup in between could fill
        // the new Tables with folders chosen from the old list. An empty optional makes
        // preferredLanguages() ask the system again.
        g_preferredLanguages = std::move(languages);
    }
    TQLocalizationManager &manager = shared();
    std::lock_guard guard(manager.m_lock);
    manager.m_tables = std::make_shared<Tables>(); // the language folders depend on the list
    manager.m_generation.fetch_add(1, std::memory_order_acq_rel);
}

// "pt-BR" gives "pt" and "zh-TW" gives "zh". "pt_BR" gives nothing: the underscore is no separator
// here, unlike in localizationCandidates(), and the pattern rejects it. An empty entry is rejected
// as well.
std::optional<QString> TQLocalizationManager::languageCode(const QString &preferredLanguage)
{
    QString code;
    if (preferredLanguage.startsWith(QStringLiteral("zh-Hans")))
        code = QStringLiteral("zh-Hans");
    else if (preferredLanguage.startsWith(QStringLiteral("zh-Hant")))
        code = QStringLiteral("zh-Hant");
    else
        code = preferredLanguage.section(QLatin1Char('-'), 0, 0);
    // The code names folders and files; anything but a language code could lead elsewhere.
    static const QRegularExpression plain(QStringLiteral("^(?:[A-Za-z]{1,8}|zh-Hans|zh-Hant)$"));
    if (!plain.match(code).hasMatch())
        return std::nullopt;
    return code;
}

// The two parts are joined without a separator: "2.1" and "305" give "2.1305". The text is only
// compared for equality with the stored stamp and is never taken apart again.
QString TQLocalizationManager::versionStamp(const QVariantMap &mainInfo)
{
    return bundleinfo::shortVersionString(mainInfo).value_or(QStringLiteral("Version"))
        + bundleinfo::bundleVersion(mainInfo).value_or(QStringLiteral("Build"));
}

void TQLocalizationManager::setupLocalizationFrom(const platform::BundlePtr &bundle, TQUnzipper &unzipper,
                                                  bool forceOverride)
{
    if (!bundle)
        return;
    // 1-3: the language.
    {
        // Held only for the assignment. The file work and unpacking below run without m_lock, so
        // they do not block other users of the manager.
        std::lock_guard guard(m_lock);
        m_localizationBundle = bundle;
    }
    const QStringList languages = preferredLanguages();
    if (languages.isEmpty())
        return;
    const std::optional<QString> code = languageCode(languages.first());
    if (!code || *code == QStringLiteral("en"))
        return;

    // 4-10: unpacking.
    const QString applicationSupport = platform::SystemRoot::resolve(QStringLiteral("~/Library/Application Support"));
    // With an empty path the folder built below would start at the root of the file system.
    if (applicationSupport.isEmpty())
        return;
    QString folderRoot = applicationSupport;
    if (const QString identifier = bundle->bundleIdentifier(); !identifier.isEmpty())
        folderRoot += QLatin1Char('/') + identifier;
    folderRoot += QStringLiteral("/LocalizationStrings");
    // For the code "fr" this is "<folderRoot>/fr.lproj", with the stamp inside it, while the
    // archive is "fr.lproj.zip" in the resources. The archive is unpacked into folderRoot, so it
    // has to contain the "fr.lproj" folder itself.
    const QString languageFolder = folderRoot + QLatin1Char('/') + *code + QStringLiteral(".lproj");
    const QString stampPath = languageFolder + QStringLiteral("/app.ver");
    const QString resources = bundle->resourcesPath();
    const QString archivePath = resources.isEmpty() ? QString()
                                                    : resources + QLatin1Char('/') + *code + QStringLiteral(".lproj.zip");

    if (!QFileInfo::exists(folderRoot))
        QDir().mkpath(folderRoot); // a failure shows at step 12

    const platform::BundlePtr mainBundle = platform::Bundle::mainBundle();
    const QString currentStamp = versionStamp(mainBundle ? mainBundle->infoDictionary() : QVariantMap());
    // Stays empty when the stamp cannot be opened. An empty optional equals no string, so the
    // archive is then unpacked again.
    std::optional<QString> storedStamp;
    if (QFile file(stampPath); file.open(QIODevice::ReadOnly))
        storedStamp = StringsFile::decodeText(file.read(4096));

    // With a stored "2.1305" and a current "2.2306" the archive is unpacked; with equal stamps it
    // is left alone unless the caller forces it. Without an archive the folder stays as it is.
    const bool current = QFileInfo(languageFolder).isDir() && !forceOverride && storedStamp == currentStamp;
    if (!current && !archivePath.isEmpty() && QFileInfo(archivePath).isFile()) {
        if (unzipper.unzipFileAtPath(archivePath, folderRoot)) {
            // Written only after a successful unpacking, so a failed one is tried again at the
            // next set-up. QSaveFile puts the stamp in place at commit, so a half-written one is
            // never read.
            QSaveFile stamp(stampPath);
            if (stamp.open(QIODevice::WriteOnly)) {
                QByteArray data("\xFF\xFE", 2);
                // size() counts 16-bit units, hence the factor of two: "2.1305" gives 12 bytes
                // after the 2-byte mark.
                data.append(reinterpret_cast<const char *>(currentStamp.utf16()), currentStamp.size() * 2);
                stamp.write(data);
                if (!stamp.commit())
                    qWarning("could not write %s", qPrintable(stampPath));
            }
        }
    }

    // 11: the override, once per process.
    std::lock_guard guard(m_lock);
    // The table names and the main bundle's path are taken on the first pass only; later set-ups
    // still replace the folder bundle and the tables. The flag is set even when no list is found,
    // and then no table is redirected.
    if (!m_overrideInstalled) {
        m_overrideInstalled = true;
        if (mainBundle) {
            const QString listPath = mainBundle->pathForResource(QStringLiteral("LocsTablesList"), QStringLiteral("plist"));
            if (!listPath.isEmpty()) {
                const auto list = platform::PropertyList::readFile(listPath);
                if (list.ok() && list->metaType().id() == QMetaType::QVariantList) {
                    QSet<QString> names;
                    // One entry that is not a string discards the whole list, so a malformed
                    // resource redirects nothing instead of some tables.
                    bool allStrings = true;
                    for (const QVariant &name : list->toList()) {
                        allStrings = allStrings && name.metaType().id() == QMetaType::QString;
                        names.insert(name.toString());
                    }
                    if (allStrings)
                        m_redirectedTables = names;
                }
            }
            m_rememberedMainBundlePath = mainBundle->bundlePath();
        }
    }
    // 12: the folder bundle.
    const platform::BundlePtr folderBundle = platform::Bundle::atPath(folderRoot);
    // Redirected tables are looked up here from now on. If no bundle can be made of the folder,
    // the caller's bundle answers them instead.
    m_localizationBundle = folderBundle ? folderBundle : bundle;
    m_tables = std::make_shared<Tables>(); // unpacked files may have changed
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

QString TQLocalizationManager::localizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                     const QString &value, const QString &table) const
{
    // The shared pointer must outlive the call below, as it keeps the table alive if another
    // thread swaps the tables meanwhile.
    const auto found = resolvedTable(bundle, table);
    return textFrom(found.get(), key, value);
}

QString TQLocalizationManager::systemLocalizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                           const QString &value, const QString &table) const
{
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    if (!isPlainTableName(tableName))
        return value.isEmpty() ? key : value;
    std::shared_ptr<Tables> tables;
    {
        std::lock_guard guard(m_lock);
        tables = m_tables;
    }
    return textFrom(tables->resolve(bundle, tableName).get(), key, value);
}

bool TQLocalizationManager::isPlainTableName(const QString &table)
{
    // The name is joined to a folder path, so "sub/Texts" and "../Texts" fail on the slash and
    // ".Texts" on the leading dot.
    return !table.contains(QLatin1Char('/')) && !table.startsWith(QLatin1Char('.'));
}

QString TQLocalizationManager::textFrom(const StringsFile::Table *table, const QString &key, const QString &value)
{
    if (table) {
        const auto it = table->constFind(key);
        // A key that is present with an empty text returns that empty text; the default serves
        // only a missing key or table.
        if (it != table->constEnd())
            return *it;
    }
    return value.isEmpty() ? key : value;
}

std::shared_ptr<const StringsFile::Table> TQLocalizationManager::resolvedTable(const platform::Bundle &bundle,
                                                                              const QString &table) const
{
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    if (!isPlainTableName(tableName))
        return nullptr;
    platform::BundlePtr redirectTo;
    std::shared_ptr<Tables> tables;
    {
        std::lock_guard guard(m_lock);
        // The main bundle is recognised by its path, so another object for the same folder is
        // redirected too. A redirected table that is absent from the folder bundle gives null and
        // thus the caller's default; the main bundle's own file is not tried.
        if (m_redirectedTables && m_rememberedMainBundlePath && m_redirectedTables->contains(table)
            && bundle.bundlePath() == *m_rememberedMainBundlePath)
            redirectTo = m_localizationBundle;
        tables = m_tables;
    }
    return tables->resolve(redirectTo ? *redirectTo : bundle, tableName);
}

namespace {

/// What one thread keeps of the main bundle's tables until the manager or the main bundle
/// changes: the table file each name resolved to, and for translated formats whether they fit
/// the English text and the kinds of the handed arguments, with the chosen format read once.
struct MainTablesOfThread
{
    struct CheckedFormat
    {
        QString english;
        quint64 kinds = 0;
        StringFormat::Compiled chosen; // the translation when it fits, else the English text
    };

    // The manager's counter starts at 0, so this start value makes a thread's first lookup go
    // through the reset in mainBundleTable().
    quint64 generation = ~quint64(0);
    quint64 bundleGeneration = ~quint64(0);
    QHash<QString, std::shared_ptr<const StringsFile::Table>> tables;
    // By the translation's characters, which the tables above keep alive and unchanged.
    QHash<const QChar *, CheckedFormat> formats;
};

thread_local MainTablesOfThread t_mainTables;

/// The kinds of up to 16 handed arguments in one number; nothing for more.
std::optional<quint64> argumentKinds(const QVariantList &arguments)
{
    if (arguments.size() > 16)
        return std::nullopt;
    quint64 kinds = 0;
    for (const QVariant &argument : arguments) {
        const auto kind = StringFormat::kindOf(argument);
        // Four bits per argument, so 16 fill the number. Adding 1 keeps a kind numbered 0 apart
        // from no argument: kinds 0 and 2 give 1, then 1 * 16 + 3 = 19. A value without a kind
        // counts as 15.
        kinds = (kinds << 4) | (kind ? quint64(*kind) + 1 : 0xF);
    }
    return kinds;
}

} // namespace

// The returned pointer belongs to this thread's cache. It holds until a later call on the same
// thread finds a changed generation, so it must not be stored or handed to another thread.
const StringsFile::Table *TQLocalizationManager::mainBundleTable(const QString &table, bool &haveBundle) const
{
    MainTablesOfThread &resolved = t_mainTables;
    // Read before resolving. If a set-up slips in afterwards, the result is filed under the old
    // number and dropped at the next call; read later, an old table could pass for a new one.
    const quint64 generation = m_generation.load(std::memory_order_acquire);
    const quint64 bundleGeneration = platform::Bundle::mainBundleGeneration();
    if (resolved.generation != generation || resolved.bundleGeneration != bundleGeneration) {
        // Must go together with the tables: its keys are addresses of their characters, and a
        // freed address can come back for a different text.
        resolved.formats.clear();
        resolved.tables.clear();
        resolved.generation = generation;
        resolved.bundleGeneration = bundleGeneration;
    }
    haveBundle = true;
    auto it = resolved.tables.constFind(table);
    if (it == resolved.tables.constEnd()) {
        const platform::BundlePtr mainBundle = platform::Bundle::mainBundle();
        if (!mainBundle) {
            // Not remembered, so the next call looks for a main bundle again.
            haveBundle = false;
            return nullptr;
        }
        it = resolved.tables.insert(table, resolvedTable(*mainBundle, table));
    }
    return it->get();
}

QString TQLocalizationManager::localizedInMainBundle(const QString &table, const QString &key,
                                                     const QString &value) const
{
    // Every thread keeps the tables it resolved for the main bundle, so that a lookup costs two
    // hash look-ups and no lock.
    bool haveBundle = false;
    const StringsFile::Table *found = mainBundleTable(table, haveBundle);
    // Without a main bundle the default is returned as it is, even when empty; the key does not
    // stand in for it as it does in textFrom().
    return haveBundle ? textFrom(found, key, value) : value;
}

QString TQLocalizationManager::localizedFormatInMainBundle(const QString &table, const QString &key,
                                                           const QString &englishFormat,
                                                           const QVariantList &arguments) const
{
    bool haveBundle = false;
    const StringsFile::Table *found = mainBundleTable(table, haveBundle);
    const auto it = found ? found->constFind(key) : StringsFile::Table::const_iterator();
    if (!found || it == found->constEnd())
        return StringFormat::format(englishFormat, arguments);
    const QString &translation = *it;
    const std::optional<quint64> kinds = argumentKinds(arguments);
    // More than 16 arguments do not fit the number, so such a call is checked afresh each time.
    if (!kinds)
        return formatLocalized(translation, englishFormat, arguments);
    MainTablesOfThread::CheckedFormat &checked = t_mainTables.formats[translation.constData()];
    // A new entry has kinds 0, the same as a call without arguments, so only its null English text
    // shows that nothing was checked yet. Comparing addresses first spares the text comparison
    // when the caller passes the same string again.
    const bool known = checked.kinds == *kinds && !checked.english.isNull()
                       && (checked.english.constData() == englishFormat.constData() || checked.english == englishFormat);
    if (!known) {
        checked.english = englishFormat;
        checked.kinds = *kinds;
        checked.chosen = StringFormat::compile(
            StringFormat::isCompatible(englishFormat, translation, arguments) ? translation : englishFormat);
    }
    return StringFormat::format(checked.chosen, arguments);
}

QString localized(const QString &table, const QString &key, const QString &englishDefault)
{
    return TQLocalizationManager::shared().localizedInMainBundle(table, key, englishDefault);
}

QString localized(const platform::Bundle &bundle, const QString &table, const QString &key,
                  const QString &englishDefault)
{
    // The order of the arguments changes here: table comes last and key first. All are QString, so
    // a mix-up would still compile.
    return TQLocalizationManager::shared().localizedStringForKey(bundle, key, englishDefault, table);
}

QString formatLocalized(const QString &localizedFormat, const QString &englishFormat, const QVariantList &arguments)
{
    // The English text needs no check; a translation must ask only for what the caller hands over.
    const bool english = localizedFormat.constData() == englishFormat.constData() || localizedFormat == englishFormat;
    // A lookup that found nothing has returned the English text itself, which skips the check.
    if (!english && !StringFormat::isCompatible(englishFormat, localizedFormat, arguments))
        return StringFormat::format(englishFormat, arguments);
    return StringFormat::format(localizedFormat, arguments);
}

QString localizedFormat(const QString &table, const QString &key, const QString &englishFormat,
                        const QVariantList &arguments)
{
    return TQLocalizationManager::shared().localizedFormatInMainBundle(table, key, englishFormat, arguments);
}

QString localizedFormat(const platform::Bundle &bundle, const QString &table, const QString &key,
                        const QString &englishFormat, const QVariantList &arguments)
{
    // Nothing is remembered on this path: the translation is checked and its format read at each
    // call.
    return formatLocalized(localized(bundle, table, key, englishFormat), englishFormat, arguments);
}

} // namespace purgo
