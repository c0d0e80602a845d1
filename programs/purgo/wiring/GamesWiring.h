#pragma once

#include "engine/apps/SteamManager.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <memory>

namespace purgo {

/// The identifier builder's source of identifiers for game launchers: the game library. A
/// launcher asked for before the library's first reading of the game store client's files has
/// ended waits for that reading (at most `firstScanPatienceMs`): answered with nothing, the
/// launcher would keep an identifier of its own for the rest of the run and be listed apart from
/// the game it starts.
class GamesLibraryIdentifiers final : public GamesBundleIdentifierSource
{
public:
    static constexpr qint64 DefaultFirstScanPatienceMs = 10 * 1000;

    explicit GamesLibraryIdentifiers(std::shared_ptr<SteamManager> library,
                                     qint64 firstScanPatienceMs = DefaultFirstScanPatienceMs);

    [[nodiscard]] std::optional<QString> bundleIdForAppAtPath(const QString &path) const override;

private:
    std::shared_ptr<SteamManager> m_library;
    qint64 m_firstScanPatienceMs;
};

/// Makes the shared game library (which starts its first reading at once) the shared identifier
/// builder's source for bundles without an identifier of their own (part of `wireScan`).
void installGamesLibrary();

} // namespace purgo
