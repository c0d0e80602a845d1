/*
 * Answers identifier requests from the game library, blocking the calling thread for a limited
 * time if its folders are not yet known.
 */
#include "programs/purgo/wiring/GamesWiring.h"

namespace purgo {

GamesLibraryIdentifiers::GamesLibraryIdentifiers(std::shared_ptr<SteamManager> library, qint64 firstScanPatienceMs)
    : m_library(std::move(library)), m_firstScanPatienceMs(firstScanPatienceMs)
{
}

std::optional<QString> GamesLibraryIdentifiers::bundleIdForAppAtPath(const QString &path) const
{
    if (!m_library)
        return std::nullopt;
    // The wait's result is ignored: after a timeout the look-up still runs with whatever is known.
    if (!m_library->appFolders())
        (void)m_library->waitForScans(m_firstScanPatienceMs);
    return m_library->bundleIdForAppAtPath(path);
}

void installGamesLibrary()
{
    DomainIdentifierBuilder::shared()->setGamesBundleIdentifierSource(
        std::make_shared<GamesLibraryIdentifiers>(SteamManager::shared()));
}

} // namespace purgo
