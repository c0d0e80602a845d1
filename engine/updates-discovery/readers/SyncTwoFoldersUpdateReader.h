#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Reads a folder-synchronising tool's version page, plain text written for people: the
/// current version's section, its version number and macOS requirement. A requirement above
/// the running system is remembered by `MinOsVersionChecker`.
class SyncTwoFoldersUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Page
    {
        QString section; ///< the current version's text, as cut out
        QString version;
        std::optional<QString> requirement;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit SyncTwoFoldersUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The page's bytes as text: nothing unless they are valid UTF-8.
    [[nodiscard]] static std::optional<QString> pageFromBytes(const QByteArray &bytes);
    /// The current section of the page and what it says; `failedReadData` without a version.
    [[nodiscard]] static platform::Result<Page> decode(const QString &text);
};

} // namespace purgo
