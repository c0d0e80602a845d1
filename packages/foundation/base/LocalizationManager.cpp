#include "packages/foundation/base/LocalizationManager.h"

#include "packages/foundation/base/BundleInfo.h"
#include "packages/foundation/base/StringFormat.h"
#include "packages/foundation/base/StringsFile.h"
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

struct TQLocalizationManager::Tables
{
    std::mutex lock;
    QHash<QString, QStringList> folders;                                // resources folder → language folders
    QHash<QString, std::shared_ptr<const StringsFile::Table>> byPath;  // null: absent or unreadable

    QStringList searchFolders(const QString &resources, const QVariantMap &info)
    {
        std::lock_guard guard(lock);
        const auto it = folders.constFind(resources);
        if (it != folders.constEnd())
            return *it;
        QStringList found;
        for (const QString &candidate : localizationCandidates(preferredLanguages(), info)) {
            const QString folder = resources + QLatin1Char('/') + candidate + QStringLiteral(".lproj");
            if (QFileInfo(folder).isDir())
                found.append(folder);
        }
        found.append(resources);
        folders.insert(resources, found);
        return found;
    }

    std::shared_ptr<const StringsFile::Table> table(const QString &path)
    {
        {
            std::lock_guard guard(lock);
            const auto it = byPath.constFind(path);
            if (it != byPath.constEnd())
                return *it;
        }
        std::shared_ptr<const StringsFile::Table> parsed;
        if (QFileInfo(path).isFile()) {
            auto result = StringsFile::readFile(path);
            if (result.ok())
                parsed = std::make_shared<const StringsFile::Table>(std::move(result).value());
            else
                qWarning("unreadable text table %s: %s", qPrintable(path), qPrintable(result.error().toString()));
        }
        std::lock_guard guard(lock);
        byPath.insert(path, parsed);
        return parsed;
    }
};

TQLocalizationManager &TQLocalizationManager::shared()
{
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
        g_preferredLanguages = std::move(languages);
    }
    TQLocalizationManager &manager = shared();
    std::lock_guard guard(manager.m_lock);
    manager.m_tables = std::make_shared<Tables>(); // the language folders depend on the list
}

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
    if (applicationSupport.isEmpty())
        return;
    QString folderRoot = applicationSupport;
    if (const QString identifier = bundle->bundleIdentifier(); !identifier.isEmpty())
        folderRoot += QLatin1Char('/') + identifier;
    folderRoot += QStringLiteral("/LocalizationStrings");
    const QString languageFolder = folderRoot + QLatin1Char('/') + *code + QStringLiteral(".lproj");
    const QString stampPath = languageFolder + QStringLiteral("/app.ver");
    const QString resources = bundle->resourcesPath();
    const QString archivePath = resources.isEmpty() ? QString()
                                                    : resources + QLatin1Char('/') + *code + QStringLiteral(".lproj.zip");

    if (!QFileInfo::exists(folderRoot))
        QDir().mkpath(folderRoot); // a failure shows at step 12

    const platform::BundlePtr mainBundle = platform::Bundle::mainBundle();
    const QString currentStamp = versionStamp(mainBundle ? mainBundle->infoDictionary() : QVariantMap());
    std::optional<QString> storedStamp;
    if (QFile file(stampPath); file.open(QIODevice::ReadOnly))
        storedStamp = StringsFile::decodeText(file.read(4096));

    const bool current = QFileInfo(languageFolder).isDir() && !forceOverride && storedStamp == currentStamp;
    if (!current && !archivePath.isEmpty() && QFileInfo(archivePath).isFile()) {
        if (unzipper.unzipFileAtPath(archivePath, folderRoot)) {
            QSaveFile stamp(stampPath);
            if (stamp.open(QIODevice::WriteOnly)) {
                QByteArray data("\xFF\xFE", 2);
                data.append(reinterpret_cast<const char *>(currentStamp.utf16()), currentStamp.size() * 2);
                stamp.write(data);
                if (!stamp.commit())
                    qWarning("could not write %s", qPrintable(stampPath));
            }
        }
    }

    // 11: the override, once per process.
    std::lock_guard guard(m_lock);
    if (!m_overrideInstalled) {
        m_overrideInstalled = true;
        if (mainBundle) {
            const QString listPath = mainBundle->pathForResource(QStringLiteral("LocsTablesList"), QStringLiteral("plist"));
            if (!listPath.isEmpty()) {
                const auto list = platform::PropertyList::readFile(listPath);
                if (list.ok() && list->metaType().id() == QMetaType::QVariantList) {
                    QSet<QString> names;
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
    m_localizationBundle = folderBundle ? folderBundle : bundle;
    m_tables = std::make_shared<Tables>(); // unpacked files may have changed
}

QString TQLocalizationManager::localizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                     const QString &value, const QString &table) const
{
    platform::BundlePtr redirectTo;
    {
        std::lock_guard guard(m_lock);
        if (m_redirectedTables && m_rememberedMainBundlePath && m_redirectedTables->contains(table)
            && bundle.bundlePath() == *m_rememberedMainBundlePath)
            redirectTo = m_localizationBundle;
    }
    return systemLocalizedStringForKey(redirectTo ? *redirectTo : bundle, key, value, table);
}

QString TQLocalizationManager::systemLocalizedStringForKey(const platform::Bundle &bundle, const QString &key,
                                                           const QString &value, const QString &table) const
{
    QString resources = bundle.resourcesPath();
    if (!QFileInfo(resources).isDir())
        resources = bundle.bundlePath(); // a plain folder of language folders
    return lookUp(resources, bundle.infoDictionary(), key, value, table);
}

QString TQLocalizationManager::lookUp(const QString &resources, const QVariantMap &info, const QString &key,
                                      const QString &value, const QString &table) const
{
    const QString fallback = value.isEmpty() ? key : value;
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    if (tableName.contains(QLatin1Char('/')) || tableName.startsWith(QLatin1Char('.')))
        return fallback;
    std::shared_ptr<Tables> tables;
    {
        std::lock_guard guard(m_lock);
        tables = m_tables;
    }
    for (const QString &folder : tables->searchFolders(resources, info)) {
        if (const auto found = tables->table(folder + QLatin1Char('/') + tableName + QStringLiteral(".strings"))) {
            const auto it = found->constFind(key);
            return it != found->constEnd() ? *it : fallback;
        }
    }
    return fallback;
}

QString localized(const QString &table, const QString &key, const QString &englishDefault)
{
    const platform::BundlePtr mainBundle = platform::Bundle::mainBundle();
    if (!mainBundle)
        return englishDefault;
    return TQLocalizationManager::shared().localizedStringForKey(*mainBundle, key, englishDefault, table);
}

QString localizedFormat(const QString &table, const QString &key, const QString &englishFormat,
                        const QVariantList &arguments)
{
    QString format = localized(table, key, englishFormat);
    if (!StringFormat::isCompatible(englishFormat, format))
        format = englishFormat;
    return StringFormat::format(format, arguments);
}

} // namespace purgo
