#pragma once

#include "engine/apps-list/AppsList.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace purgo {

/// Cleans the leftovers list after an applications scan; keeps no state of its own.
///
/// `validateContent` takes out leftovers whose only findings are "Application Support" folders
/// that hold nothing but a "NativeMessagingHosts" folder (browsers leave those for any helper
/// that registers with them), writing one status line per removed leftover into the report's
/// status history. `validateNames` tells every leftover whether its display name is unique
/// among the leftovers, ignoring case.
///
///     LeftOversValidator::validateContent();   // the shared manager's leftovers
///     LeftOversValidator::validateNames();
///
/// Synchronous, on the caller's thread, without a lock of its own (the list serialises its own
/// iteration).
class LeftOversValidator final
{
public:
    LeftOversValidator() = delete;

    /// The folder whose presence alone makes a leftover's folder worthless.
    static inline const QString nativeMessagingHostsName = QStringLiteral("NativeMessagingHosts");
    /// How many single sub-folders the folder test follows below the folder it started at.
    static constexpr int maxFolderDepth = 64;

    /// On the shared list manager's leftovers list.
    static void validateContent();
    static void validateNames();
    /// On the given list (nothing for null).
    static void validateContent(const AppsListPtr &leftovers);
    static void validateNames(const AppsListPtr &leftovers);

    /// The leftover's dependencies are one "Application Support" group of folders that each hold
    /// only a "NativeMessagingHosts" folder (items without a path pass). True also posts the
    /// status line.
    [[nodiscard]] static bool isLeftoverWithOnlyNativeMessagingHosts(const AppsContainerPtr &item);

    /// The folder holds, besides ".DS_Store" entries, exactly one entry: a folder (links
    /// followed) that is "NativeMessagingHosts" or passes the same test. A listing that fails
    /// counts as empty. False at a folder already visited in this test (the same device and
    /// inode, so a link loop ends) and more than `maxFolderDepth` levels down.
    [[nodiscard]] static bool isFolderWithOnlyNativeMessagingHosts(const QString &path);

    /// "Bundle id: <id>, contains only NativeMessagingHosts, at paths: "<p1>; <p2>"".
    [[nodiscard]] static QString statusLine(const QString &uniqueIdentifier, const QStringList &paths);
};

} // namespace purgo
