/*
 * Stands in for a browser extension where a test needs just the browser's name: the constructor's
 * string comes back from associatedBrowserName, and the other answers are fixed.
 */
#pragma once

#include "engine/removal-protocols/ExtensionItems.h"

namespace purgo::test {

/// A browser extension of the named browser, with no files: what the browser warning reads.
class FakeBrowserExtension final : public BrowserPluginExtItemInterface
{
public:
    explicit FakeBrowserExtension(QString browser) : m_browser(std::move(browser)) {}
    // Does not answer the listener, so a removal that waits for this item's result would not get
    // one.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    // With no paths, the item adds no files to what is to be removed.
    QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    QString associatedBrowserName() const override { return m_browser; }
    bool isRemoved() const override { return false; }
    QString name() const override { return QStringLiteral("Ext"); }
    QString buildIcon() const override { return {}; }
    qint64 totalSize() const override { return 0; }
    QList<ExtItemFile> depItemsCopy() const override { return {}; }
    qint64 deepCount() const override { return 1; }

private:
    QString m_browser;
};

} // namespace purgo::test
