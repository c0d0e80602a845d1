#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

namespace purgo {

/// One parsed crash report, as the crash-reports reader and the crash-report sender see it.
class CrashReportParser
{
public:
    virtual ~CrashReportParser() = default;

    [[nodiscard]] virtual QUrl url() const = 0;
    [[nodiscard]] virtual QString bundleID() const = 0;
    /// UTC.
    [[nodiscard]] virtual QDateTime captureDate() const = 0;
    [[nodiscard]] virtual QString processName() const = 0;
    /// The system version without "macOS ": "14.4.1 (23E224)".
    [[nodiscard]] virtual QString macOSVersion() const = 0;
    [[nodiscard]] virtual QString appVersion() const = 0;
    [[nodiscard]] virtual QString buildVersion() const = 0;
    /// The application on disk is signed with the sandbox entitlement.
    [[nodiscard]] virtual bool isSandboxedApp() const = 0;
};

class CrashReportIPSParser;
using CrashReportIPSParserPtr = std::shared_ptr<const CrashReportIPSParser>;

/// A crash report of the system's diagnostic-report format (".ips"): a one-line JSON header whose
/// "bug_type" must be "309" (string or number), then a JSON body with "captureTime", "procName",
/// "procPath", "osVersion" {"train"} and "bundleInfo" {"CFBundleIdentifier",
/// "CFBundleShortVersionString", "CFBundleVersion"}. A report of another kind, or one that lacks
/// any of these or has one of another type, gives no parser; nothing is logged.
///
///     if (const auto report = CrashReportIPSParser::make(QUrl::fromLocalFile(path)))
///         send(report->bundleID(), report->captureDate());
///
/// Immutable once made; parsers may be made on any thread, several at once.
class CrashReportIPSParser final : public CrashReportParser
{
    struct Private
    {
    };

public:
    /// Files larger than this are not read at all.
    static constexpr qint64 MaxFileBytes = 32ll * 1024 * 1024;

    /// The report in the file at `url`; null for anything but a complete crash report.
    [[nodiscard]] static CrashReportIPSParserPtr make(const QUrl &url);
    /// The same for bytes already read (`url` is only stored).
    [[nodiscard]] static CrashReportIPSParserPtr fromData(const QByteArray &data, const QUrl &url);
    /// "yyyy-MM-dd HH:mm:ss.SSSS ±hhmm" (exactly four fraction digits) as UTC; nothing otherwise.
    [[nodiscard]] static std::optional<QDateTime> parseCaptureTime(const QString &text);

    struct Fields
    {
        QString bundleID;
        QDateTime captureDate;
        QString processName;
        QString processPath;
        QString macOSVersion;
        QString appVersion;
        QString buildVersion;
        bool isSandboxedApp = false;
        QUrl url;
    };
    CrashReportIPSParser(Private, Fields fields) : m_fields(std::move(fields)) {}

    [[nodiscard]] QUrl url() const override { return m_fields.url; }
    [[nodiscard]] QString bundleID() const override { return m_fields.bundleID; }
    [[nodiscard]] QDateTime captureDate() const override { return m_fields.captureDate; }
    [[nodiscard]] QString processName() const override { return m_fields.processName; }
    [[nodiscard]] QString macOSVersion() const override { return m_fields.macOSVersion; }
    [[nodiscard]] QString appVersion() const override { return m_fields.appVersion; }
    [[nodiscard]] QString buildVersion() const override { return m_fields.buildVersion; }
    [[nodiscard]] bool isSandboxedApp() const override { return m_fields.isSandboxedApp; }
    /// The process path as the report gives it (a macOS path).
    [[nodiscard]] QString processPath() const { return m_fields.processPath; }

private:
    const Fields m_fields;
};

} // namespace purgo
