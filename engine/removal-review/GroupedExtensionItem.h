#pragma once

#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-protocols/ExtensionItems.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class SimpleFileTree;

/// The review row of an extension that comes with files of its own: the rows of those files
/// and the extension's own row are its children (the extension's last). It caches the
/// extension's icon, name and size for the list, and keeps a tree of the files of its file rows
/// for the list to show below it. Made by the extension's own code.
///
///     auto row = ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(extension, rows);
class RemoveDisplayGroupedExtensionItem final : public ReviewDisplayItem
{
public:
    RemoveDisplayGroupedExtensionItem(GenericExtItemPtr extItem, QList<ReviewDisplayItemPtr> subItems);

    [[nodiscard]] const GenericExtItemPtr &extItem() const { return m_extItem; }
    [[nodiscard]] QString getCachedIcon() const override { return m_cachedIcon; }
    [[nodiscard]] std::optional<QString> getCachedName() const override { return m_cachedName; }
    [[nodiscard]] quint64 getCachedSize() const override { return quint64(m_cachedSize); }
    /// Empty until the first size update.
    [[nodiscard]] QString getCachedDisplaySize() const override { return m_cachedDisplaySize.value_or(QString()); }
    [[nodiscard]] const std::shared_ptr<SimpleFileTree> &getCachedSimpleTree() const { return m_cachedFakeFileTree; }

    /// False while the extension's total size is unknown; then every child ready (true without).
    [[nodiscard]] bool isCanRemove() const override;
    /// Updates the children, then takes the extension's size once.
    void updateCachedSize() override;

protected:
    void didCreate() override;

private:
    const GenericExtItemPtr m_extItem;
    QList<ReviewDisplayItemPtr> m_pendingSubItems;
    QString m_cachedIcon;
    QString m_cachedName;
    qint64 m_cachedSize = 0;
    std::optional<QString> m_cachedDisplaySize;
    std::shared_ptr<SimpleFileTree> m_cachedFakeFileTree;
};

} // namespace purgo
