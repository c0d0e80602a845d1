#pragma once

#include "platform/Error.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The coded fields of a skip-list entry; raw values "path", "isDirectory", "isFile".
enum class SkipListItemKeys { path, isDirectory, isFile };
[[nodiscard]] QString rawValue(SkipListItemKeys key);
/// Exact match of one of the three names; nothing for any other text.
[[nodiscard]] std::optional<SkipListItemKeys> skipListItemKeyFromRawValue(const QString &text);

/// One entry of the user's skip list: a path and what lies there. Immutable; entries have no
/// equality of their own (the list compares paths).
///
/// Kind, tested in this order: `isFile` → file; `isDirectory` → folder; neither → application
/// (an application bundle is recorded with both flags false).
class SkipListItem final
{
    struct Private
    {
    };

public:
    enum class Kind { Application, Folder, File };

    /// `initWithPath:isDirectory:isFile:`; the path is kept exactly as given.
    [[nodiscard]] static std::shared_ptr<const SkipListItem> make(const QString &path, bool isDirectory, bool isFile);

    SkipListItem(Private, QString path, bool isDirectory, bool isFile);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] bool isDirectory() const { return m_isDirectory; }
    [[nodiscard]] bool isFile() const { return m_isFile; }
    [[nodiscard]] Kind kind() const;

    /// The stored form: {"path", "isDirectory", "isFile"}.
    [[nodiscard]] QJsonObject encode() const;
    /// "path" (text) and "isDirectory" (boolean) are required; "isFile" reads as false unless it
    /// is a boolean. Other keys are ignored.
    [[nodiscard]] static platform::Result<std::shared_ptr<const SkipListItem>> decode(const QJsonValue &value);

    /// A whole stored list; one bad entry makes the whole list unreadable.
    [[nodiscard]] static platform::Result<QList<std::shared_ptr<const SkipListItem>>> decodeList(const QByteArray &json);
    [[nodiscard]] static QByteArray encodeList(const QList<std::shared_ptr<const SkipListItem>> &items);

private:
    QString m_path;
    bool m_isDirectory;
    bool m_isFile;
};

using SkipListItemPtr = std::shared_ptr<const SkipListItem>;

} // namespace purgo
