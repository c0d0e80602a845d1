#pragma once

#include "platform/Bundle.h"
#include "platform/Error.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace purgo {

/// Why a reader could not tell whether an application has an update. Two kinds carry a value:
/// `failedLoadData` an underlying error (may be absent), `undefinedError` a text.
class UpdaterReaderError
{
public:
    enum class Kind {
        failedLoadData,
        undefinedError,
        brokenBundle,
        invalidSUFeedURL,
        urlNotFound,
        attemptToGetJsonInfoSize,
        failedReadData,
        failedReadDownloadURLFromYMLFile,
        emptyData,
        wrongDataFormat,
        notSupportedAppType,
        skippedApp,
        notSupportedForThisMacOSVersion,
        testFlightApp,
    };

    explicit UpdaterReaderError(Kind kind) : m_kind(kind) {}
    [[nodiscard]] static UpdaterReaderError failedLoadData(std::optional<platform::Error> underlying);
    [[nodiscard]] static UpdaterReaderError undefinedError(QString description);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::optional<platform::Error> &underlying() const { return m_underlying; }
    [[nodiscard]] const QString &text() const { return m_text; }
    /// The kind's name as written above ("failedLoadData", …).
    [[nodiscard]] static QString kindName(Kind kind);

    /// As a platform error (domain `Domain`, the kind's position as code), so that readers can
    /// fail through `Result`; `fromError` gives it back, or nothing for any other error.
    [[nodiscard]] platform::Error toError() const;
    [[nodiscard]] static std::optional<UpdaterReaderError> fromError(const platform::Error &error);
    static inline const QString Domain = QStringLiteral("com.quillory.UpdaterReaderError");

    friend bool operator==(const UpdaterReaderError &a, const UpdaterReaderError &b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_underlying == b.m_underlying;
    }

private:
    Kind m_kind;
    std::optional<platform::Error> m_underlying;
    QString m_text;
};

/// One read of one application's update source. Readers are synchronous: `read` may download
/// and block its thread. It gives the found update, null when the installed version is current,
/// or an error (as a rule an `UpdaterReaderError::toError`).
class UpdateReader
{
public:
    virtual ~UpdateReader() = default;
    [[nodiscard]] virtual platform::Result<UpdaterItemPtr> read() = 0;
};

/// The fields every reader starts from: the bundle, its identifier and its installed version.
/// `make` fails with `brokenBundle` when the identifier or the installed version is missing.
class BaseUpdateReader : public UpdateReader
{
public:
    struct Fields
    {
        platform::BundlePtr bundle;
        QString bundleIdentifier;
        AppVersion currentAppVersion;
    };
    [[nodiscard]] static platform::Result<Fields> fieldsFor(const platform::BundlePtr &bundle);

    explicit BaseUpdateReader(Fields fields) : m_fields(std::move(fields)) {}
    /// Finds nothing and never fails.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override { return UpdaterItemPtr(); }

    [[nodiscard]] const platform::BundlePtr &bundle() const { return m_fields.bundle; }
    [[nodiscard]] const QString &bundleIdentifier() const { return m_fields.bundleIdentifier; }
    [[nodiscard]] const AppVersion &currentAppVersion() const { return m_fields.currentAppVersion; }

    /// Notes a document the read took its offer from: the address asked for and, when the
    /// answer came from elsewhere after redirects, that one too. The fetcher's document loads
    /// note what they load; the found update is judged by them (`installRefusal`). A reader
    /// used again keeps what earlier reads noted, which can only refuse more.
    void noteOfferDocument(const QUrl &asked, const std::optional<QUrl> &answeredFrom = std::nullopt) const;
    [[nodiscard]] const QList<QUrl> &offerDocuments() const { return m_offerDocuments; }
    /// True once an answer came from a plain-http address after an authenticated request: what
    /// the read loads is then kept out of the document cache, where only the address asked for
    /// would be remembered.
    [[nodiscard]] bool answerLeftAuthenticatedAddress() const { return m_leftAuthenticatedAddress; }

private:
    Fields m_fields;
    mutable QList<QUrl> m_offerDocuments; // what the read noted, bookkeeping of const reads too
    mutable bool m_leftAuthenticatedAddress = false;
};

/// Makes the reader of one source type for a bundle; the construction may fail.
using UpdateReaderMaker = std::function<platform::Result<std::unique_ptr<UpdateReader>>(const platform::BundlePtr &)>;

/// Which maker reads which raw `UpdaterItemType`. The reader libraries fill it and the program
/// installs it at start-up; tests make their own with fakes. Copyable; the process-wide set is
/// guarded and read at every use.
class UpdateReaderMakers
{
public:
    void set(int rawType, UpdateReaderMaker maker) { m_makers[rawType] = std::move(maker); }
    [[nodiscard]] const UpdateReaderMaker *find(int rawType) const;

    /// The process-wide set; empty until the program installs one.
    [[nodiscard]] static UpdateReaderMakers installed();
    static void install(UpdateReaderMakers makers);

private:
    std::map<int, UpdateReaderMaker> m_makers;
};

} // namespace purgo
