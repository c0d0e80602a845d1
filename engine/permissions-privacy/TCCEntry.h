#pragma once

#include "engine/permissions-privacy/AppPermissionType.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace purgo {

/// How the client of a privacy-database row is written (raw values as the column stores them).
enum class TCCClientType { bundleID, absolutePath };
/// The decision recorded for a client.
enum class TCCAuthValue { denied, unknown, allowed, limited };
/// Why the decision was recorded (raw values "1" to "12").
enum class TCCAuthReason {
    error = 1,
    userConsent,
    userSet,
    systemSet,
    servicePolicy,
    mdmPolicy,
    overridePolicy,
    missingUsageString,
    promptTimeout,
    preflightUnknown,
    entitled,
    appTypePolicy,
};

/// The case of a column text; nothing for a text that is no raw value.
[[nodiscard]] std::optional<TCCClientType> tccClientTypeFromRaw(const QString &raw);
[[nodiscard]] std::optional<TCCAuthValue> tccAuthValueFromRaw(const QString &raw);
[[nodiscard]] std::optional<TCCAuthReason> tccAuthReasonFromRaw(const QString &raw);

/// One row of the privacy-permission database as the program holds it. Every read gives a new
/// `id`, so two reads of one row are unequal.
struct TCCEntry
{
    QUuid id;
    QString service;
    std::optional<AppPermissionType> accessType;
    QString client;
    std::optional<TCCClientType> clientType;
    std::optional<TCCAuthValue> authValue;
    std::optional<TCCAuthReason> authReason;
    std::optional<QDateTime> lastModified;
    std::optional<QByteArray> csreq;
    std::optional<QString> indirectObjectIdentifier;

    /// True when the client is allowed, fully or limited.
    [[nodiscard]] bool isGranted() const
    {
        return authValue == TCCAuthValue::allowed || authValue == TCCAuthValue::limited;
    }

    friend bool operator==(const TCCEntry &, const TCCEntry &) = default;
};

} // namespace purgo
