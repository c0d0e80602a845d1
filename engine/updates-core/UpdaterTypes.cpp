/*
 * Converts the updater's small value types to and from the raw numbers, log names and generic
 * errors used elsewhere. Conversions from raw values check their range first and give nothing for
 * a number that names no enumerator. An UpdaterError pairs a kind with either an underlying error
 * or a list of texts, and carriesError decides which kinds may keep the error. toError packs that
 * into a platform::Error whose code is the kind's position, and fromError reverses it, so the two
 * must change together and depend on the declaration order of Kind.
 */
#include "engine/updates-core/UpdaterTypes.h"

namespace purgo {

// The bounds are checked before the cast because static_cast would accept 8 or -1 and yield a
// value with no enumerator, which the switch in updaterItemTypeLogName turns into an empty name.
std::optional<UpdaterItemType> updaterItemTypeFromRaw(int raw)
{
    // The 7 is the raw value of custom, the last type; a type added after it must raise this bound
    // and join the array in allUpdaterItemTypes.
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return static_cast<UpdaterItemType>(raw);
}

// Walks the known refusals instead of casting, so a refusal missing from this list is never
// recognised.
std::optional<UpdateInstallRefusal> updateInstallRefusalFromRaw(qint64 raw)
{
    for (const UpdateInstallRefusal refusal :
         {UpdateInstallRefusal::insecureOffer, UpdateInstallRefusal::informationalOnly, UpdateInstallRefusal::otherProcessor}) {
        // The enumerator is widened to 64 bits rather than raw narrowed to int. Narrowing
        // 4294967296 would typically give 0, which is insecureOffer; compared this way it matches
        // nothing.
        if (raw == qint64(refusal))
            return refusal;
    }
    return std::nullopt;
}

// The array is a function-local static: it is built once, on the first call, and the returned
// reference stays valid afterwards. Each type sits at the index equal to its raw value, so
// homebrew, raw 6, is element 6.
const std::array<UpdaterItemType, 8> &allUpdaterItemTypes()
{
    static const std::array<UpdaterItemType, 8> types = {
        UpdaterItemType::testFlight, UpdaterItemType::sparkle, UpdaterItemType::electron, UpdaterItemType::squirrel,
        UpdaterItemType::appStore,   UpdaterItemType::iOS,     UpdaterItemType::homebrew, UpdaterItemType::custom,
    };
    return types;
}

QString updaterItemTypeLogName(UpdaterItemType type)
{
    // With no default label, a compiler that warns about incomplete switches points out a new type
    // that has no name here.
    switch (type) {
    case UpdaterItemType::testFlight:
        return QStringLiteral("testFlight");
    case UpdaterItemType::sparkle:
        return QStringLiteral("sparkle");
    case UpdaterItemType::electron:
        return QStringLiteral("electron");
    case UpdaterItemType::squirrel:
        return QStringLiteral("squirrel");
    case UpdaterItemType::appStore:
        return QStringLiteral("appStore");
    case UpdaterItemType::iOS:
        return QStringLiteral("iOS");
    case UpdaterItemType::homebrew:
        return QStringLiteral("homebrew");
    case UpdaterItemType::custom:
        return QStringLiteral("custom");
    }
    // Reached only by a value outside the enumerators, such as one cast without a range check.
    return {};
}

// ---------------------------------------------------------------------------------------------

UpdaterError::UpdaterError(Kind kind, std::optional<platform::Error> error)
    : m_kind(kind)
    , m_error(carriesError(kind) ? std::move(error) : std::nullopt)
{
}

// Fills the list of texts after construction, since the constructor takes no list. The kind
// carries no error, so m_error stays empty.
UpdaterError UpdaterError::brewInstallationFailed(QStringList errors)
{
    UpdaterError e(Kind::brewInstallationFailed);
    e.m_errors = std::move(errors);
    return e;
}

// The constructor asks this before storing an error, so one passed with a kind from the second
// group is dropped. True means that an error may be present, not that it is: m_error can still be
// empty and has to be tested before use.
bool UpdaterError::carriesError(Kind kind)
{
    switch (kind) {
    case Kind::CIDownloadFailed:
    case Kind::CIUpdateError:
    case Kind::CIUnarhiveError:
    case Kind::CIFailedInstallHelper:
    case Kind::updateNotFound:
    case Kind::updateError:
    case Kind::appStoreUpdateError:
    case Kind::purchaseFailed:
    case Kind::downloadFailed:
    case Kind::caskUpgradeScriptFailed:
        return true;
    case Kind::brewInstallationFailed:
    case Kind::CINoDownloadURL:
    case Kind::CIUnsupportedUpdateFileType:
    case Kind::oldMacOSVersion:
    case Kind::applicationNoLongerExist:
    case Kind::undefinedError:
    case Kind::notSignedIn:
    case Kind::noDownloads:
    case Kind::cancelled:
    case Kind::cantContinueUpdate:
    case Kind::failedToReasCaskInformation:
    case Kind::didNotFindBrewExecutable:
        return false;
    }
    // Needed for a value outside the enumerators; it then counts as carrying no error.
    return false;
}

// toError uses these names as its message, but fromError reads the kind from the code, so the
// spelling plays no part in the way back.
QString UpdaterError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::CIDownloadFailed:
        return QStringLiteral("CIDownloadFailed");
    case Kind::CIUpdateError:
        return QStringLiteral("CIUpdateError");
    case Kind::CIUnarhiveError:
        return QStringLiteral("CIUnarhiveError");
    case Kind::CIFailedInstallHelper:
        return QStringLiteral("CIFailedInstallHelper");
    case Kind::updateNotFound:
        return QStringLiteral("updateNotFound");
    case Kind::updateError:
        return QStringLiteral("updateError");
    case Kind::appStoreUpdateError:
        return QStringLiteral("appStoreUpdateError");
    case Kind::purchaseFailed:
        return QStringLiteral("purchaseFailed");
    case Kind::downloadFailed:
        return QStringLiteral("downloadFailed");
    case Kind::caskUpgradeScriptFailed:
        return QStringLiteral("caskUpgradeScriptFailed");
    case Kind::brewInstallationFailed:
        return QStringLiteral("brewInstallationFailed");
    case Kind::CINoDownloadURL:
        return QStringLiteral("CINoDownloadURL");
    case Kind::CIUnsupportedUpdateFileType:
        return QStringLiteral("CIUnsupportedUpdateFileType");
    case Kind::oldMacOSVersion:
        return QStringLiteral("oldMacOSVersion");
    case Kind::applicationNoLongerExist:
        return QStringLiteral("applicationNoLongerExist");
    case Kind::undefinedError:
        return QStringLiteral("undefinedError");
    case Kind::notSignedIn:
        return QStringLiteral("notSignedIn");
    case Kind::noDownloads:
        return QStringLiteral("noDownloads");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    case Kind::cantContinueUpdate:
        return QStringLiteral("cantContinueUpdate");
    case Kind::failedToReasCaskInformation:
        return QStringLiteral("failedToReasCaskInformation");
    case Kind::didNotFindBrewExecutable:
        return QStringLiteral("didNotFindBrewExecutable");
    }
    return {};
}

// Builds the text from the kind's own number and, for kinds that carry an error, a bar and that
// error's code. A downloadFailed whose error has code 28 gives "906|28"; without an error it gives
// "906|111".
QString UpdaterError::errorCodeText() const
{
    // The lambda reads m_error at the time of the call and supplies 111 when it is empty, so the
    // bar is always followed by a number.
    const auto withError = [this](const char *prefix) {
        return QString::fromLatin1(prefix) + (m_error ? QString::number(m_error->code()) : QStringLiteral("111"));
    };
    switch (m_kind) {
    case Kind::CIDownloadFailed: return withError("911|");
    case Kind::CIUpdateError: return withError("910|");
    case Kind::CIUnarhiveError: return withError("913|");
    case Kind::CIFailedInstallHelper: return withError("912|");
    case Kind::purchaseFailed: return withError("905|");
    case Kind::downloadFailed: return withError("906|");
    case Kind::updateNotFound: return withError("900|");
    case Kind::updateError: return withError("902|");
    case Kind::appStoreUpdateError: return withError("916|");
    case Kind::caskUpgradeScriptFailed: return withError("918|");
    case Kind::brewInstallationFailed: return QStringLiteral("917");
    case Kind::CINoDownloadURL: return QStringLiteral("909");
    case Kind::CIUnsupportedUpdateFileType: return QStringLiteral("914");
    case Kind::oldMacOSVersion: return QStringLiteral("915");
    case Kind::applicationNoLongerExist: return QStringLiteral("901");
    case Kind::undefinedError: return QStringLiteral("903");
    case Kind::notSignedIn: return QStringLiteral("904");
    case Kind::noDownloads: return QStringLiteral("907");
    case Kind::cancelled: return QStringLiteral("908");
    // The "|1" here is fixed text and not an error's code; it keeps this kind apart from
    // undefinedError, which is plain "903".
    case Kind::cantContinueUpdate: return QStringLiteral("903|1");
    case Kind::failedToReasCaskInformation: return QStringLiteral("919");
    case Kind::didNotFindBrewExecutable: return QStringLiteral("920");
    }
    return QStringLiteral("903");
}

platform::Error UpdaterError::toError() const
{
    // The code is the zero-based position in Kind: CIDownloadFailed is 0 and
    // brewInstallationFailed is 10. Inserting or reordering kinds changes what an existing code
    // means to fromError.
    const int code = static_cast<int>(m_kind);
    // The texts are joined with line feeds because fromError splits at the same character; "a" and
    // "b" travel as "a\nb".
    const QString message = m_kind == Kind::brewInstallationFailed ? m_errors.join(QLatin1Char('\n')) : kindName(m_kind);
    if (m_error)
        return platform::Error(Domain, code, message, *m_error);
    return platform::Error(Domain, code, message);
}

std::optional<UpdaterError> UpdaterError::fromError(const platform::Error &error)
{
    // The upper bound is the last enumerator, at position 21. A kind appended after it has to take
    // its place here, or its errors are turned away.
    constexpr int last = static_cast<int>(Kind::didNotFindBrewExecutable);
    // The domain is compared as well, because another domain may use the same small numbers for
    // other meanings.
    if (error.domain() != Domain || error.code() < 0 || error.code() > last)
        return std::nullopt;
    const auto kind = static_cast<Kind>(error.code());
    // Splitting an empty string gives a list with one empty text, so an empty message is mapped to
    // an empty list by hand; otherwise an error without texts would not equal itself after the
    // round trip.
    if (kind == Kind::brewInstallationFailed)
        return brewInstallationFailed(error.message().isEmpty() ? QStringList() : error.message().split(QLatin1Char('\n')));
    // The underlying error goes back through the constructor, which discards it again if the kind
    // does not carry one.
    if (const platform::Error *underlying = error.underlying())
        return UpdaterError(kind, *underlying);
    return UpdaterError(kind);
}

} // namespace purgo
