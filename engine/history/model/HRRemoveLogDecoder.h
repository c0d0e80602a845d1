#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

/// The removal logs as the history reads them back: only the members it needs, every leaf a
/// JSON string; other members (the "removed" lists, "context", "error_key") are ignored.
///
///     HRRemoveLogDecoderImpl decoder;
///     for (const HRDecodedRemoveLog &log : decoder.decode(urlsOfTheLogFolder)) { ... }
///
/// The log folder is writable by the user, so a file is read only when it is a regular file of
/// at most `MaxFileSize` bytes whose nesting stays within `MaxDepth`; anything else is skipped.
namespace purgo {

/// One file of "moved to trash"; all five members required.
struct HRRemovedFileItem
{
    enum class CodingKeys { pathInTrash, originalPath, size, modificationDate, isDirectory };
    [[nodiscard]] static QString stringValue(CodingKeys key);

    QString pathInTrash;
    QString originalPath;
    QString size;
    QString modificationDate;
    QString isDirectory;

    friend bool operator==(const HRRemovedFileItem &, const HRRemovedFileItem &) = default;
};

/// One group of "changes". A group without "moved to trash" (all its files were deleted) reads
/// as a group without Trash moves, so that the other groups of its log stay restorable.
struct HRChange
{
    enum class CodingKeys { movedToTrash };
    [[nodiscard]] static QString stringValue(CodingKeys key);

    QList<HRRemovedFileItem> movedToTrash;

    friend bool operator==(const HRChange &, const HRChange &) = default;
};

/// One element of "custom_changes".
struct HRCustomChange
{
    enum class CodingKeys { type, modificationDate, path, bundleID };
    [[nodiscard]] static QString stringValue(CodingKeys key);

    QString type;
    QString modificationDate;
    std::optional<QString> path;
    std::optional<QString> bundleID;

    friend bool operator==(const HRCustomChange &, const HRCustomChange &) = default;
};

/// The root of a log file.
struct HRDecodedRemoveLog
{
    enum class CodingKeys { application, date, changes, customChanges };
    [[nodiscard]] static QString stringValue(CodingKeys key);

    QString application;
    QString date;
    /// By group identifier.
    QMap<QString, HRChange> changes;
    std::optional<QList<HRCustomChange>> customChanges;
    /// Not coded: the file it was read from.
    std::optional<QUrl> logsFileURL;

    /// The record of a log's text; an error when it is not JSON, nests deeper than `MaxDepth`,
    /// misses a required member or has a non-text where a text is required.
    [[nodiscard]] static platform::Result<HRDecodedRemoveLog> decode(const QByteArray &json);
    /// The record with the same keys; "custom_changes" only when present, never the URL.
    [[nodiscard]] QJsonObject encode() const;

    friend bool operator==(const HRDecodedRemoveLog &, const HRDecodedRemoveLog &) = default;

    /// Files larger than this are not read.
    static constexpr qint64 MaxFileSize = qint64(64) * 1024 * 1024;
    /// Texts nesting objects and arrays deeper than this are not decoded (a log nests five deep).
    static constexpr int MaxDepth = 32;
};

class HRRemoveLogDecoder
{
public:
    virtual ~HRRemoveLogDecoder() = default;
    /// The logs that could be read, in the order of `fileURLs`; never fails.
    [[nodiscard]] virtual QList<HRDecodedRemoveLog> decode(const QList<QUrl> &fileURLs) = 0;
};

/// Reads each file whole and decodes it; a file that cannot be read or decoded is skipped
/// without a message. Stateless.
class HRRemoveLogDecoderImpl final : public HRRemoveLogDecoder
{
public:
    [[nodiscard]] QList<HRDecodedRemoveLog> decode(const QList<QUrl> &fileURLs) override;

    /// The whole content of a regular file of at most `HRDecodedRemoveLog::MaxFileSize` bytes
    /// (a pipe or device is refused without reading it, so it cannot stall the reader).
    [[nodiscard]] static platform::Result<QByteArray> readLogFile(const QString &path);
};

} // namespace purgo
