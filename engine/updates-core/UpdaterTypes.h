#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <memory>
#include <optional>

namespace purgo {

class UpdaterItem;
using UpdaterItemPtr = std::shared_ptr<UpdaterItem>;

/// Where an update comes from; the raw values 0 to 7 are stored and sorted on.
/// Why the program shows an update that it will not install itself (the user takes the usual way
/// out: the application itself).
enum class UpdateInstallRefusal {
    insecureOffer,     ///< found through a plain-http feed or address, no key of the application verifies it
    informationalOnly, ///< a release note that names nothing to install
    otherProcessor,    ///< built for Apple silicon alone, and this Mac has an Intel processor
};
/// The refusal of a stored raw value; nothing for any other value.
[[nodiscard]] std::optional<UpdateInstallRefusal> updateInstallRefusalFromRaw(qint64 raw);

enum class UpdaterItemType : int {
    testFlight = 0, ///< a TestFlight build; never installed by the program
    sparkle = 1,
    electron = 2,
    squirrel = 3,
    appStore = 4,
    iOS = 5, ///< an iPhone or iPad application packaged for the Mac
    homebrew = 6,
    custom = 7,
};

/// The type of a raw value; nothing outside 0 to 7.
[[nodiscard]] std::optional<UpdaterItemType> updaterItemTypeFromRaw(int raw);
/// Every type in raw order.
[[nodiscard]] const std::array<UpdaterItemType, 8> &allUpdaterItemTypes();
/// The name the update log writes for a type: "testFlight", "sparkle", …, "custom".
[[nodiscard]] QString updaterItemTypeLogName(UpdaterItemType type);

/// The installed (or offered) version and build of an application; `build` is empty when there
/// is none.
struct AppVersion
{
    QString version;
    QString build;
    friend bool operator==(const AppVersion &, const AppVersion &) = default;
};

/// Why installing an update failed. Eleven kinds carry a value (an error, which may be absent for
/// some, or Homebrew's list of messages), eleven carry none.
class UpdaterError
{
public:
    enum class Kind {
        CIDownloadFailed,        ///< error, may be absent
        CIUpdateError,           ///< error, may be absent
        CIUnarhiveError,         ///< error, may be absent
        CIFailedInstallHelper,   ///< error, may be absent
        updateNotFound,          ///< error
        updateError,             ///< error
        appStoreUpdateError,     ///< error
        purchaseFailed,          ///< error, may be absent
        downloadFailed,          ///< error, may be absent
        caskUpgradeScriptFailed, ///< error
        brewInstallationFailed,  ///< list of texts
        CINoDownloadURL,
        CIUnsupportedUpdateFileType,
        oldMacOSVersion,
        applicationNoLongerExist,
        undefinedError,
        notSignedIn,
        noDownloads,
        cancelled,
        cantContinueUpdate,
        failedToReasCaskInformation,
        didNotFindBrewExecutable,
    };

    /// A kind, with its error (ignored by kinds without one).
    explicit UpdaterError(Kind kind, std::optional<platform::Error> error = std::nullopt);
    /// `brewInstallationFailed` with Homebrew's messages.
    [[nodiscard]] static UpdaterError brewInstallationFailed(QStringList errors);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::optional<platform::Error> &error() const { return m_error; }
    [[nodiscard]] const QStringList &errors() const { return m_errors; }
    /// True for the kinds that carry an error value.
    [[nodiscard]] static bool carriesError(Kind kind);
    /// The kind's name as written above ("CIDownloadFailed", …).
    [[nodiscard]] static QString kindName(Kind kind);
    /// The code the update log shows: "911|" and the carried error's code ("911|111" when the
    /// error is absent) for the kinds with an error, a fixed code ("917", "903|1", …) otherwise.
    [[nodiscard]] QString errorCodeText() const;

    /// The error object that generic error displays show: domain `Domain`, the kind's position as
    /// its code, the kind's name as its message (Homebrew's messages, one a line, for
    /// `brewInstallationFailed`) and the carried error as the underlying one.
    [[nodiscard]] platform::Error toError() const;
    /// The update error that `toError` made, or nothing for any other error.
    [[nodiscard]] static std::optional<UpdaterError> fromError(const platform::Error &error);
    static inline const QString Domain = QStringLiteral("com.quillory.UpdaterError");

    friend bool operator==(const UpdaterError &a, const UpdaterError &b)
    {
        return a.m_kind == b.m_kind && a.m_error == b.m_error && a.m_errors == b.m_errors;
    }

private:
    Kind m_kind;
    std::optional<platform::Error> m_error;
    QStringList m_errors;
};

/// One line of the update log for an application being updated.
struct UpdateLogStatus
{
    enum class Kind { message, startInstalling, failed, updated, started, startDownloading, startExtracting };

    Kind kind = Kind::message;
    /// The text of `message` and `startInstalling`; the new version of `updated`.
    QString text;
    /// The error of `failed`, which may be absent.
    std::optional<UpdaterError> error;

    [[nodiscard]] static UpdateLogStatus started() { return {Kind::started, {}, std::nullopt}; }
    [[nodiscard]] static UpdateLogStatus updated(const QString &newVersion) { return {Kind::updated, newVersion, std::nullopt}; }
    [[nodiscard]] static UpdateLogStatus failed(const std::optional<UpdaterError> &error) { return {Kind::failed, {}, error}; }

    friend bool operator==(const UpdateLogStatus &, const UpdateLogStatus &) = default;
};

/// The update log of one run of updates; every performer reports to it. Thread-safe.
class UpdateProcessLogger
{
public:
    virtual ~UpdateProcessLogger() = default;
    virtual void logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &item) = 0;
};

} // namespace purgo
