#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace purgo {

/// One application the update scan leaves out, by bundle path.
class UpdaterSkipItem
{
public:
    virtual ~UpdaterSkipItem() = default;
    [[nodiscard]] virtual QString path() const = 0;
};
using UpdaterSkipItemPtr = std::shared_ptr<const UpdaterSkipItem>;

class UpdaterSkipItemImpl final : public UpdaterSkipItem
{
public:
    explicit UpdaterSkipItemImpl(QString path) : m_path(std::move(path)) {}
    [[nodiscard]] QString path() const override { return m_path; }

private:
    const QString m_path;
};

/// Told when an application leaves or joins the skip list (also when one of its versions is
/// skipped). Called on the thread that made the change, after it.
class UpdatesSkipListListener
{
public:
    virtual ~UpdatesSkipListListener() = default;
    virtual void onRemovedFromSkipList(const QString &path) = 0;
    virtual void onAddedToSkipList(const QString &path) = 0;
};

/// The updates the user does not want to see: skipped applications (by bundle path) and, per
/// application path, one skipped version text.
class UpdatesSkipList
{
public:
    virtual ~UpdatesSkipList() = default;
    [[nodiscard]] virtual std::vector<UpdaterSkipItemPtr> skippedItems() const = 0;
    virtual void setSkippedItems(std::vector<UpdaterSkipItemPtr> items) = 0;
    virtual void remove(const QString &path) = 0;
    virtual void add(const QString &path) = 0;
    [[nodiscard]] virtual bool shouldSkip(const QString &version, const QString &key) const = 0;
    virtual void skip(const QString &version, const QString &key) = 0;
    virtual void reset() = 0;
};

/// The skip list kept in the application-group suite shared with the helper programs:
/// "KEY_skip_Updates" (array of paths) and "updater_skipped_versions" (a JSON object as data;
/// in the standard suite when the group suite cannot be opened). Every change posts
/// "SkipListChangedNotification". Thread-safe: the scan asks from its worker threads.
///
///     UpdatesSkipListImpl list;
///     list.skip(QStringLiteral("2.0"), appPath);
///     list.shouldSkip(QStringLiteral("2.0"), appPath);   // true
class UpdatesSkipListImpl final : public UpdatesSkipList
{
public:
    static inline const QString kSkippedItemsKey = QStringLiteral("KEY_skip_Updates");
    static inline const QString kSkippedVersionsKey = QStringLiteral("updater_skipped_versions");
    static inline const QString kChangedNotification = QStringLiteral("SkipListChangedNotification");

    /// Reads the skipped applications; saves, posts and tells nothing.
    UpdatesSkipListImpl();

    void setListener(const std::weak_ptr<UpdatesSkipListListener> &listener);
    [[nodiscard]] std::shared_ptr<UpdatesSkipListListener> listener() const;

    [[nodiscard]] std::vector<UpdaterSkipItemPtr> skippedItems() const override;
    void setSkippedItems(std::vector<UpdaterSkipItemPtr> items) override;
    void remove(const QString &path) override;
    void add(const QString &path) override;
    [[nodiscard]] bool shouldSkip(const QString &version, const QString &key) const override;
    void skip(const QString &version, const QString &key) override;
    void reset() override;
    /// True when the path is a skipped application (exact text).
    [[nodiscard]] bool isSkipped(const QString &path) const;

private:
    [[nodiscard]] static platform::UserDefaultsPtr groupDefaults();
    [[nodiscard]] static platform::UserDefaultsPtr versionsDefaults();
    [[nodiscard]] QMap<QString, QString> readSkippedVersions() const;
    void writeSkippedVersions(const QMap<QString, QString> &versions);
    /// Stores the paths and rebuilds `m_paths`; the caller holds the lock.
    void saveSkippedItemsLocked();

    mutable QMutex m_mutex;
    std::weak_ptr<UpdatesSkipListListener> m_listener;
    std::vector<UpdaterSkipItemPtr> m_skippedItems;
    QSet<QString> m_paths;
};

} // namespace purgo
