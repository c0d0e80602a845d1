#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// Reads a text editor's update feed: a property list whose "SUFeedEntries" describe releases.
/// The newest entry newer than the installed build that the running system can run is offered,
/// with notes from its embedded RTFD or, failing that, from its upgrade page.
class BBEditUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The entry chosen from the feed.
    struct Choice
    {
        QVariantMap entry;
        QString build;
        QString version;
        QString downloadText;
        QUrl downloadURL;
    };
    /// The chosen entry with what was learnt about it.
    struct Entry
    {
        QString build;
        QString version;
        quint64 size = 0;
        std::optional<QDateTime> date;
        std::optional<QUrl> downloadURL;
        std::optional<QString> htmlDescription;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit BBEditUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// `chooseEntry` with the download size and the notes.
    [[nodiscard]] platform::Result<std::optional<Entry>> bestEntry(const QByteArray &data, const QString &installedBuild);
    /// The notes of an entry: its RTFD as plain text, else its upgrade page's text; never fails.
    [[nodiscard]] virtual std::optional<QString> entryDescription(const QVariantMap &entry);

    /// The entry of the feed to offer: the property-list parser's error, `failedReadData` for
    /// another structure or a chosen entry without version or download address, nothing when
    /// no entry applies.
    [[nodiscard]] static platform::Result<std::optional<Choice>> chooseEntry(const QByteArray &data, const QString &installedBuild);
    /// The plain text of an entry's "SUFeedEntryDescriptionRTFD": nothing without one, the
    /// reader's error when it cannot be read.
    [[nodiscard]] static std::optional<platform::Result<QString>> rtfdDescription(const QVariantMap &entry);
};

} // namespace purgo
