#pragma once

#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// A removal item for an application bundle as a whole: removes the bundle folder like any file
/// item of the run (to the Trash or permanently as the run wants).
///
///     auto item = std::make_shared<AppRemoveItem>(u"/Applications/Tool.app"_s);
class AppRemoveItem final : public UnifiedRemoveFileItem
{
public:
    explicit AppRemoveItem(QString path) : m_path(std::move(path)) {}

    /// The bundle's path.
    [[nodiscard]] const QString &path() const { return m_path; }

    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override;
    void enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const override;
    [[nodiscard]] QString getUnifiedRemoveFileItemPath() const override { return m_path; }

private:
    const QString m_path;
};

} // namespace purgo
