#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"

#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/internal/RulePaths.h"
#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/files/FileItem.h"
#include "engine/files/PathsGenerator.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo {

namespace {

std::mutex g_testModeLock;
KnowledgeBaseData::TestModeProvider g_testMode;

bool isTestMode()
{
    KnowledgeBaseData::TestModeProvider provider;
    {
        std::lock_guard guard(g_testModeLock);
        provider = g_testMode;
    }
    return provider && provider();
}

/// The plain rule document of the test mode, when there is one.
std::optional<QByteArray> testModeDocument()
{
    if (!isTestMode())
        return std::nullopt;
    const std::optional<QString> folder = PathsGenerator().buildApplicationFolderPathInApplicationSupport();
    if (!folder)
        return std::nullopt;
    QFile file(*folder + QStringLiteral("/KnowledgeBase.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString lastComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

const QStringList &KnowledgeBaseSystemDomains::bundleIdentifiers()
{
    static const QStringList ids = {
        QStringLiteral("com.apple.ActivityMonitor"), QStringLiteral("com.apple.AddressBook"),
        QStringLiteral("com.apple.airport.airportutility"), QStringLiteral("com.apple.appstore"),
        QStringLiteral("com.apple.audio.AudioMIDISetup"), QStringLiteral("com.apple.Automator"),
        QStringLiteral("com.apple.backup.launcher"), QStringLiteral("com.apple.BluetoothFileExchange"),
        QStringLiteral("com.apple.bootcampassistant"), QStringLiteral("com.apple.calculator"),
        QStringLiteral("com.apple.Chess"), QStringLiteral("com.apple.ColorSyncUtility"),
        QStringLiteral("com.apple.Console"), QStringLiteral("com.apple.dashboardlauncher"),
        QStringLiteral("com.apple.Dictionary"), QStringLiteral("com.apple.DigitalColorMeter"),
        QStringLiteral("com.apple.Disk-Utility"), QStringLiteral("com.apple.DiskUtility"),
        QStringLiteral("com.apple.exposelauncher"), QStringLiteral("com.apple.FaceTime"),
        QStringLiteral("com.apple.FontBook"), QStringLiteral("com.apple.gamecenter"),
        QStringLiteral("com.apple.Grab"), QStringLiteral("com.apple.grapher"),
        QStringLiteral("com.apple.iBooksX"), QStringLiteral("com.apple.iCal"),
        QStringLiteral("com.apple.iChat"), QStringLiteral("com.apple.Image_Capture"),
        QStringLiteral("com.apple.iTunes"), QStringLiteral("com.apple.keychainaccess"),
        QStringLiteral("com.apple.launchpad.launcher"), QStringLiteral("com.apple.mail"),
        QStringLiteral("com.apple.Maps"), QStringLiteral("com.apple.MigrateAssistant"),
        QStringLiteral("com.apple.Notes"), QStringLiteral("com.apple.PhotoBooth"),
        QStringLiteral("com.apple.Photos"), QStringLiteral("com.apple.Preview"),
        QStringLiteral("com.apple.QuickTimePlayerX"), QStringLiteral("com.apple.reminders"),
        QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.ScriptEditor2"),
        QStringLiteral("com.apple.siri.launcher"), QStringLiteral("com.apple.Siri"),
        QStringLiteral("com.apple.Stickies"), QStringLiteral("com.apple.systempreferences"),
        QStringLiteral("com.apple.SystemProfiler"), QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.apple.TextEdit"), QStringLiteral("com.apple.VoiceOverUtility"),
        QStringLiteral("com.apple.X11redirect"), QStringLiteral("com.apple"),
        QStringLiteral("net.java.openjdk"), QStringLiteral("org.cups"),
    };
    return ids;
}

void KnowledgeBaseSystemDomains::EnumerateDomains(const std::function<void(const DomainBundleIdentifierPtr &)> &f)
{
    for (const QString &id : bundleIdentifiers()) {
        if (auto domain = DomainBundleIdentifier::make(id))
            f(domain);
    }
}

KnowledgeBaseData::KnowledgeBaseData(Private)
    : m_separators(std::make_shared<KBSeparators>())
    , m_mutableSystemSkipList(std::make_shared<MutableSystemSkipList>())
    , m_mutableSkipList(std::make_shared<MutableExtensionsSkipList>())
{
}

void KnowledgeBaseData::setTestModeProvider(TestModeProvider provider)
{
    std::lock_guard guard(g_testModeLock);
    g_testMode = std::move(provider);
}

bool KnowledgeBaseData::hasTestModeProvider()
{
    std::lock_guard guard(g_testModeLock);
    return bool(g_testMode);
}

KnowledgeBaseDataPtr KnowledgeBaseData::makeEmpty() { return std::make_shared<KnowledgeBaseData>(Private{}); }

KnowledgeBaseDataPtr KnowledgeBaseData::initWithPath(const std::optional<QString> &path, KnowledgeBaseLoadOptions options)
{
    std::optional<QByteArray> stored;
    if (path) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly))
            stored = file.readAll();
    }
    return initWithStoredData(stored, options);
}

KnowledgeBaseDataPtr KnowledgeBaseData::initWithStoredData(const std::optional<QByteArray> &stored,
                                                           KnowledgeBaseLoadOptions options)
{
    std::optional<QByteArray> document;
    if (stored && !stored->isEmpty())
        document = DataDecompressor::decompressData(*stored);
    if (std::optional<QByteArray> plain = testModeDocument()) {
        if (document)
            DataChangeCommon::wipe(*document);
        document = std::move(plain);
        options.allowPrivilegedScripts = false;
    }
    if (!document)
        return makeEmpty();
    KnowledgeBaseDataPtr data = initWithDocument(*document, options);
    DataChangeCommon::wipe(*document);
    return data;
}

KnowledgeBaseDataPtr KnowledgeBaseData::initWithDocument(const QByteArray &document, KnowledgeBaseLoadOptions options)
{
    KnowledgeBaseDataPtr data = makeEmpty();
    if (std::unique_ptr<KBXMLDocument> xml = KBXMLDocument::make(document, options.appleSilicon)) {
        data->m_isParsed = true;
        data->readDocument(*xml, options);
    }
    return data;
}

void KnowledgeBaseData::readDocument(KBXMLDocument &document, const KnowledgeBaseLoadOptions &options)
{
    // Rules.
    if (const auto rules = document.rules()) {
        rules->iterateRules([this](const KBXMLRule &element) {
            if (auto rule = SearchRule::make(element))
                m_searchRules.push_back(std::move(rule));
        });
    }

    // The Library's places.
    if (LibraryPlacesPtr places = LibraryPlaces::read(document))
        m_libraryPlaces = std::move(places);

    // Separators (the four exist even without the section).
    const auto separators = document.separators();
    m_separators = std::make_shared<KBSeparators>(separators ? &*separators : nullptr);

    // Domains and their files.
    if (const auto domains = document.domains()) {
        domains->iterateDomains([this](const KBXMLDomain &d) {
            DomainIdentifierPtr id = d.domain();
            if (!id)
                return;
            auto group = std::make_shared<KnowledgeRecordGroup>(id, d.isSystem(), d.isSeparateApp(), d.isCommonDomain(),
                                                                d.hide().value_or(false), d.hideInRemains().value_or(false),
                                                                d.parentDomain());
            if (const std::optional<QString> component = d.sharedComponent())
                group->setSharedComponent(*component);
            addGroup(group);
            d.iterateGroups([&](const KBXMLFileGroup &g) {
                const bool system = g.isSystem();
                const std::int32_t type = g.dependencyType();
                if (!system && type == -1)
                    return;
                g.iterateFiles([&](const KBXMLFile &f) {
                    const std::optional<QString> path = f.path();
                    if (!path)
                        return;
                    const bool hide = f.hideInRemains().value_or(false);
                    addRecord(system ? KnowledgeRecord::makeSystemItem(group, hide, *path)
                                     : std::make_shared<KnowledgeRecord>(group, *path, hide, type));
                });
            });
        });
    }

    // Domain groups.
    if (const auto groups = document.domainGroups()) {
        groups->iterateDomainGroups([this](const KBXMLDomainGroup &element) {
            KBXMLDomainGroup expanded = element;
            if (expanded.path)
                expanded.path = internal::expandRulePath(*expanded.path);
            for (auto *list : {&expanded.directoryPaths, &expanded.filePaths}) {
                for (std::optional<QString> &entry : *list) {
                    if (entry)
                        entry = internal::expandRulePath(*entry);
                }
            }
            auto group = std::make_shared<KnowledgeRecordDomainGroup>(expanded);
            for (const DomainIdentifierPtr &sub : group->subdomains()) {
                if (sub)
                    m_domainGroupRecordByAppUniqueIdentifier.insert(sub->uniqueIdentifier(), group);
            }
            if (group->path())
                m_domainGroupRecordByPath.insert(*group->path(), group);
        });
    }

    // Custom domains.
    if (const auto custom = document.customDomains()) {
        custom->iterateOverCustomDomains([this](const KBXMLCustomDomainDefinition &definition) {
            if (auto made = KnowledgeRecordCustomDomainDefinition::make(definition.domainId(), definition.rawJSON()))
                m_customDomainDefinitions.append(made);
        });
    }

    // Removal scripts.
    if (const auto scripts = document.customScripts()) {
        const bool privileges = options.allowPrivilegedScripts;
        scripts->iterateBundleScripts([this, privileges](const KBXMLBundleScripts &entry) {
            const QString key = entry.domainIdentifier()->uniqueIdentifier();
            if (entry.preremovalScripts())
                m_preremovalScriptsByDomainId.insert(
                    key, std::make_shared<const KnowledgeRecordRemovalScripts>(*entry.preremovalScripts(), privileges));
            if (entry.postremovalScripts())
                m_postremovalScriptsByDomainId.insert(
                    key, std::make_shared<const KnowledgeRecordRemovalScripts>(*entry.postremovalScripts(), privileges));
        });
    }

    // System skip list.
    m_mutableSystemSkipList->clearContent();
    if (const auto skipList = document.systemSkipList()) {
        for (const KBXMLSystemSkipListItem &item : skipList->items()) {
            const QString &path = item.path();
            m_mutableSystemSkipList->addPath(path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("~/"))
                                                 ? internal::expandRulePath(path)
                                                 : path);
        }
    }

    // Extension skip list.
    if (const auto extensions = document.extensionsSkipList()) {
        for (const auto &item : extensions->items())
            m_mutableSkipList->addItem(std::make_shared<const KBExtensionSkipItem>(*item));
    }

    // The system's own domains are always system domains.
    KnowledgeBaseSystemDomains::EnumerateDomains([this](const DomainBundleIdentifierPtr &id) {
        KnowledgeRecordGroupPtr group = m_recordGroups.value(id->uniqueIdentifier());
        if (!group) {
            group = KnowledgeRecordGroup::GroupWithDomainIdentifier(id);
            addGroup(group);
        }
        if (group->systemType() != KBTriState::yes)
            group->markAsSystem();
    });

    // Update entries.
    if (const auto updater = document.updater())
        m_updatesSearchInfo = updater->updateInfo();
}

KnowledgeRecordGroupPtr KnowledgeBaseData::groupByDomainIdentifier(const DomainIdentifier *identifier) const
{
    if (!identifier)
        return nullptr;
    return m_recordGroups.value(identifier->uniqueIdentifier());
}

void KnowledgeBaseData::enumerateRecordsForFileItem(const FileItem &item, const std::function<void(KnowledgeRecord &)> &f) const
{
    const auto it = m_recordsByFileNames.constFind(item.getNameWithExt());
    if (it == m_recordsByFileNames.constEnd())
        return;
    const QString fullPath = item.buildFullPath();
    for (KnowledgeRecord *record = it->get(); record; record = record->nextRecord().get()) {
        if (record->path() != fullPath)
            continue;
        record->setUsed(true);
        if (f)
            f(*record);
    }
}

void KnowledgeBaseData::addGroup(const KnowledgeRecordGroupPtr &group)
{
    if (!group || !group->domainIdentifier())
        return;
    m_recordGroups.insert(group->domainIdentifier()->uniqueIdentifier(), group);
}

void KnowledgeBaseData::addRecord(const KnowledgeRecordPtr &record)
{
    if (!record)
        return;
    KnowledgeRecordPtr &head = m_recordsByFileNames[lastComponent(record->path())];
    record->setNextRecord(head);
    head = record;
}

void KnowledgeBaseData::clearUsedMarks() const
{
    for (const KnowledgeRecordPtr &head : m_recordsByFileNames) {
        for (KnowledgeRecord *record = head.get(); record; record = record->nextRecord().get())
            record->setUsed(false);
    }
}

} // namespace purgo
