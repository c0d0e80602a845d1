#pragma once

#include "engine/history/log/QOLog.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Turns the items of a removal into log items with their group identifiers.
class QOLogItemBuilder final
{
public:
    QOLogItemBuilder() = delete;

    struct BuiltItem
    {
        QOLogRemoveItemPtr item;
        QString groupIdentifier;
    };

    /// The log item of a removal item, its size measured now and `context` set; nothing for an
    /// item that is not logged (or has no path):
    /// - a dependency item (not a Dock icon): its path, under the unique identifier of an
    ///   application that owns it (the smallest of them); not logged without an owner;
    /// - a file row of a removal request (a `RemoveDisplayFileItem` of a `FastRemoveItem`): its
    ///   path, under the unique identifier of the request's application ("unknown" without one);
    ///   a file row of any other kind is not logged;
    /// - an application bundle item: its path, under the bundle's identifier ("unknown" without one).
    /// Safe to call from several threads at once.
    [[nodiscard]] static std::optional<BuiltItem> buildLogItem(const UnifiedRemoveItemPtr &item,
                                                               const std::optional<QString> &context);
    /// The log items of the files an item is removed through (`loggedMemberFiles`), each with
    /// its size measured now, under `groupIdentifier` ("unknown" when empty).
    [[nodiscard]] static QList<BuiltItem> buildMemberLogItems(const QString &groupIdentifier, const QStringList &paths,
                                                              const std::optional<QString> &context);

    /// The group of bundles without an identifier.
    static inline const QString UnknownGroupIdentifier = QStringLiteral("unknown");
};

/// The removal engine's log writer: one per removal run. The begin takes every file's reference
/// and size (on several threads), lets the engine start removing, then begins a run of groups
/// with the shared `QOLog`; the end writes that run's log. Both are queued one after another on
/// the writer's own queue and call back on it.
///
///     RemovalServices::setLogWriterFactory([] { return std::make_shared<QOLogAsync>(); });
class QOLogAsync final : public RemovalLogWriter
{
public:
    QOLogAsync();
    ~QOLogAsync() override;
    QOLogAsync(const QOLogAsync &) = delete;
    QOLogAsync &operator=(const QOLogAsync &) = delete;

    /// A begun run that was not ended is ended (and written) first.
    void beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                const std::optional<QString> &dockBackupPath,
                                std::function<void()> itemsWereProcessed) override;
    void endLogWithCompletion(std::function<void()> completion) override;

    /// The queue's label.
    static inline const QString QueueName = QStringLiteral("QOLogAsync.serialInternalQ");

private:
    struct State;
    std::shared_ptr<State> m_state; // shared with the queued operations
};

} // namespace purgo
