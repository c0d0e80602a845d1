#include "engine/updates-discovery/readers/CustomUpdateReader.h"

#include "engine/updates-discovery/readers/BBEditUpdateReader.h"
#include "engine/updates-discovery/readers/BrewUpdateReader.h"
#include "engine/updates-discovery/readers/CarbonCopyClonerUpdaterReader.h"
#include "engine/updates-discovery/readers/CisdemUpdateReader.h"
#include "engine/updates-discovery/readers/FirefoxUpdateReader.h"
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"
#include "engine/updates-discovery/readers/OmniAppsReader.h"
#include "engine/updates-discovery/readers/QNAPAppsUpdateReader.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/SimpleJsonUpdateReader.h"
#include "engine/updates-discovery/readers/SiteSuckerProUpdateReader.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-discovery/readers/SyncTwoFoldersUpdateReader.h"
#include "engine/updates-discovery/readers/TinkerToolUpdateReader.h"
#include "engine/updates-discovery/readers/VendorJsonReaders.h"
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"
#include "engine/updates-discovery/readers/VendorXmlReaders.h"

namespace purgo {

namespace {

std::vector<CustomUpdateReader::VendorRow> builtInVendorRows()
{
    using Row = CustomUpdateReader::VendorRow;
    const auto exact = [](const char *text, UpdateReaderMaker maker) { return Row{QString::fromLatin1(text), false, std::move(maker)}; };
    const auto prefix = [](const char *text, UpdateReaderMaker maker) { return Row{QString::fromLatin1(text), true, std::move(maker)}; };
    const UpdateReaderMaker firefox = FirefoxUpdateReader::make;
    const UpdateReaderMaker omni = OmniAppsReader::make;
    const UpdateReaderMaker qnap = QNAPAppsUpdateReader::make;
    const UpdateReaderMaker cisdem = CisdemUpdateReader::make;
    return {
        exact("org.mozilla.firefox", firefox),
        exact("org.mozilla.thunderbird", firefox),
        exact("com.barebones.bbedit", BBEditUpdateReader::make),
        exact("com.rogueamoeba.audiohijack", SparkleUpdateReader::make),
        exact("com.rogueamoeba.audiohijack3", SparkleUpdateReader::make),
        exact("com.rogueamoeba.farrago", SparkleUpdateReader::make),
        exact("com.rogueamoeba.soundsource", SparkleUpdateReader::make),
        exact("com.rogueamoeba.Loopback", SparkleUpdateReader::make),
        exact("com.rogueamoeba.Airfoil", SparkleUpdateReader::make),
        exact("com.rogueamoeba.Piezo", SparkleUpdateReader::make),
        exact("com.rogueamoeba.Fission", SparkleUpdateReader::make),
        exact("dev.warp.Warp-Stable", WarpUpdaterReader::make),
        exact("com.wondershare.PDFelement", WondershareUpdateReader::make),
        exact("com.wondershare.recoverit.videorepair", WondershareUpdateReader::make),
        exact("com.wondershare.AllMyTube", WondershareUpdateReader::make),
        exact("com.wondershare.mobiletrans", WondershareUpdateReader::make),
        exact("com.Snipaste", SnipasteUpdaterReader::make),
        exact("com.bjango.istatmenus", iStatMenusUpdateReader::make),
        exact("com.c-command.BBAutoComplete", CCommandAppsUpdateReader::make),
        exact("com.c-command.DropDMG", CCommandAppsUpdateReader::make),
        exact("com.c-command.EagleFiler", CCommandAppsUpdateReader::make),
        exact("com.c-command.SpamSieve", CCommandAppsUpdateReader::make),
        exact("com.bombich.ccc", CarbonCopyClonerUpdaterReader::make),
        prefix("com.koingosw.", KoingoAppsUpdateReader::make),
        prefix("com.omnigroup.", omni),
        exact("us.sitesucker.mac.sitesucker-pro", SiteSuckerProUpdateReader::make),
        exact("com.elgato.StreamDeck", ElgatoStreamDeckUpdateReader::make),
        exact("fr.Toroco.SyncTwoFolders", SyncTwoFoldersUpdateReader::make),
        exact("qnap.com.qfinder", qnap),
        exact("com.qnap.qsync", qnap),
        exact("com.qnap.jbodmanager", qnap),
        exact("com.qnap.QuDedupExTool", qnap),
        exact("com.qnap.QVRProClient", qnap),
        prefix("com.cisdem.", cisdem),
        exact("com.digiarty.VideoProc", VideoProcConverterUpdateReader::make),
        exact("com.bresink.system.tinkertool", TinkerToolUpdateReader::make),
        exact("com.bresink.system.tinkertoolsystem8", TinkerToolUpdateReader::make),
        exact("com.bresink.system.softwareupdater", TinkerToolUpdateReader::make),
        exact("com.bresink.system.prefedit", TinkerToolUpdateReader::make),
        exact("com.bresink.system.syncchecker", TinkerToolUpdateReader::make),
    };
}

} // namespace

CustomUpdateReader::Makers CustomUpdateReader::builtInMakers()
{
    Makers makers;
    makers.gitHub = GitHubBasedUpdateReader::make;
    makers.simpleJson = SimpleJsonUpdateReader::make;
    makers.vendorRows = builtInVendorRows();
    makers.homebrew = BrewUpdateReader::make;
    return makers;
}

const CustomUpdateReader::VendorRow *CustomUpdateReader::vendorRowFor(const std::vector<VendorRow> &rows, const QString &bundleIdentifier)
{
    for (const VendorRow &row : rows) {
        const bool matches = row.prefix ? bundleIdentifier.startsWith(row.text, Qt::CaseSensitive) : bundleIdentifier == row.text;
        if (matches)
            return &row;
    }
    return nullptr;
}

platform::Result<std::unique_ptr<UpdateReader>> CustomUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makerWith(builtInMakers())(bundle);
}

UpdateReaderMaker CustomUpdateReader::makerWith(Makers makers)
{
    return [makers = std::move(makers)](const platform::BundlePtr &bundle) -> platform::Result<std::unique_ptr<UpdateReader>> {
        auto fields = fieldsFor(bundle);
        if (!fields.ok())
            return fields.error();
        return std::unique_ptr<UpdateReader>(std::make_unique<CustomUpdateReader>(std::move(fields.value()), makers));
    };
}

platform::Result<UpdaterItemPtr> CustomUpdateReader::read()
{
    // The order, and why. The curated tables come first: the knowledge base's GitHub entries, then
    // the simple-JSON table. An entry there is written for one application by name, most often
    // because what the bundle itself declares (its feed, or the vendor's service the vendor table
    // below sends it to) is wrong, moved or gone; so it must win over that declaration. Then the
    // one reader the vendor table assigns to the identifier: the vendor's own service, as the
    // bundle's maker publishes it. Homebrew comes last: a catalogue any application may appear
    // in, kept by others, and the only reader whose failure is the whole read's. The first
    // candidate that answers (an update or none) ends the search, so an earlier one always
    // shadows a later one; each keeps its documents under a cache entry of its own.
    std::vector<const UpdateReaderMaker *> candidates{&m_makers.gitHub, &m_makers.simpleJson};
    if (const VendorRow *row = vendorRowFor(m_makers.vendorRows, bundleIdentifier()))
        candidates.push_back(&row->maker);

    // A candidate whose source could not be reached is remembered: when nothing else answers,
    // the read failed for want of a connection, not for want of a source.
    std::optional<platform::Error> unreachable;
    for (const UpdateReaderMaker *maker : candidates) {
        if (!*maker)
            continue;
        auto reader = (*maker)(bundle());
        if (!reader.ok())
            continue;
        auto answer = reader.value()->read();
        if (answer.ok())
            return answer;
        if (const auto error = UpdaterReaderError::fromError(answer.error());
            !unreachable && error && error->kind() == UpdaterReaderError::Kind::failedLoadData)
            unreachable = answer.error();
    }

    // No Homebrew reader in this build: the whole read is unsupported.
    if (!m_makers.homebrew)
        return unreachable ? *unreachable : readerFailure(UpdaterReaderError::Kind::notSupportedAppType);
    auto homebrew = m_makers.homebrew(bundle());
    if (!homebrew.ok())
        return unreachable ? *unreachable : homebrew.error();
    auto answer = homebrew.value()->read();
    if (!answer.ok() && unreachable)
        return *unreachable;
    return answer;
}

} // namespace purgo
