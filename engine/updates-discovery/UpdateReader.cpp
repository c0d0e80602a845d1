/*
 * Holds the shared groundwork of the update readers: their error type, the fields they start from,
 * the registry of reader makers and the record of consulted addresses. Reader errors travel as
 * platform errors through `toError` and come back through `fromError`, which relies on the kind's
 * number and the message. The registry is process-wide behind a mutex, whereas the address record
 * belongs to one reader and has no lock.
 */
#include "platform/Bundle.h"
#include "engine/updates-discovery/UpdateReader.h"

#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QMutex>

#include <array>

namespace purgo {

namespace {

QMutex g_makersMutex;
// Callers must hold `g_makersMutex` while they use the returned reference. The function-local
// static is built on first use, so installing makers does not depend on the initialization order
// of other globals.
UpdateReaderMakers &installedMakers()
{
    static UpdateReaderMakers makers;
    return makers;
}

} // namespace

UpdaterReaderError UpdaterReaderError::failedLoadData(std::optional<platform::Error> underlying)
{
    UpdaterReaderError error(Kind::failedLoadData);
    error.m_underlying = std::move(underlying);
    return error;
}

UpdaterReaderError UpdaterReaderError::undefinedError(QString description)
{
    UpdaterReaderError error(Kind::undefinedError);
    error.m_text = std::move(description);
    return error;
}

QString UpdaterReaderError::kindName(Kind kind)
{
    // Indexed by the enum's numeric value, so the order must match `Kind` exactly: `brokenBundle`
    // is 2 and finds the third name. A new kind needs its name at the same position, and `at`
    // throws if the index is past the end.
    static const std::array<QString, 14> names{
        QStringLiteral("failedLoadData"), QStringLiteral("undefinedError"), QStringLiteral("brokenBundle"),
        QStringLiteral("invalidSUFeedURL"), QStringLiteral("urlNotFound"), QStringLiteral("attemptToGetJsonInfoSize"),
        QStringLiteral("failedReadData"), QStringLiteral("failedReadDownloadURLFromYMLFile"), QStringLiteral("emptyData"),
        QStringLiteral("wrongDataFormat"), QStringLiteral("notSupportedAppType"), QStringLiteral("skippedApp"),
        QStringLiteral("notSupportedForThisMacOSVersion"), QStringLiteral("testFlightApp")};
    return names.at(static_cast<std::size_t>(kind));
}

platform::Error UpdaterReaderError::toError() const
{
    const int code = static_cast<int>(m_kind);
    // An `undefinedError` carries its text as the message, which is where `fromError` reads it
    // back. The other kinds use their name.
    const QString message = m_kind == Kind::undefinedError ? m_text : kindName(m_kind);
    if (m_underlying)
        return platform::Error(Domain, code, message, *m_underlying);
    return platform::Error(Domain, code, message);
}

std::optional<UpdaterReaderError> UpdaterReaderError::fromError(const platform::Error &error)
{
    // The bound is the last enumerator. It has to move when a kind is added after `testFlightApp`,
    // or the new code would not be recognized. The range check comes before the cast, so codes
    // outside 0 to 13 never become a `Kind`.
    constexpr int last = static_cast<int>(Kind::testFlightApp);
    if (error.domain() != Domain || error.code() < 0 || error.code() > last)
        return std::nullopt;
    const auto kind = static_cast<Kind>(error.code());
    if (kind == Kind::undefinedError)
        return undefinedError(error.message());
    if (kind == Kind::failedLoadData)
        return failedLoadData(error.underlying() ? std::optional<platform::Error>(*error.underlying()) : std::nullopt);
    return UpdaterReaderError(kind);
}

platform::Result<BaseUpdateReader::Fields> BaseUpdateReader::fieldsFor(const platform::BundlePtr &bundle)
{
    // One error serves a null bundle, an empty identifier and an unreadable version alike, so
    // callers cannot tell the three apart.
    const auto broken = UpdaterReaderError(UpdaterReaderError::Kind::brokenBundle).toError();
    if (!bundle)
        return broken;
    const QString identifier = bundle->bundleIdentifier();
    if (identifier.isEmpty())
        return broken;
    const auto version = UpdaterAppVersionReader::installedVersion(*bundle);
    if (!version)
        return broken;
    return Fields{bundle, identifier, *version};
}

const UpdateReaderMaker *UpdateReaderMakers::find(int rawType) const
{
    const auto it = m_makers.find(rawType);
    // A maker set to an empty function counts as absent, so a non-null result can be called. The
    // pointer refers into this set, so a copy from `installed` must be kept alive while it is
    // used.
    return it == m_makers.end() || !it->second ? nullptr : &it->second;
}

UpdateReaderMakers UpdateReaderMakers::installed()
{
    // The copy is made while the lock is held, so a later `install` does not change a set the
    // caller already has.
    QMutexLocker locker(&g_makersMutex);
    return installedMakers();
}

void UpdateReaderMakers::install(UpdateReaderMakers makers)
{
    QMutexLocker locker(&g_makersMutex);
    installedMakers() = std::move(makers);
}

void BaseUpdateReader::noteOfferDocument(const QUrl &asked, const std::optional<QUrl> &answeredFrom) const
{
    m_offerDocuments.append(asked);
    // An answer from the address asked for adds nothing new. Otherwise both are listed, and a step
    // from an authenticated to an unauthenticated address sets the flag, which stays set for the
    // reader's lifetime.
    if (answeredFrom && !answeredFrom->isEmpty() && *answeredFrom != asked) {
        m_offerDocuments.append(*answeredFrom);
        if (isAuthenticatedUpdateAddress(asked) && !isAuthenticatedUpdateAddress(*answeredFrom))
            m_leftAuthenticatedAddress = true;
    }
}

} // namespace purgo
