#pragma once

#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo::extensions {

/// Asks the user to quit the browsers whose extensions one removal takes, before their files are
/// rewritten. Made per removal: filled with the removal's browser extensions (from any thread),
/// then asked once, on the main thread, for its sheet. The answer is 0 when no sheet was needed,
/// 3 for Continue and 2 for Cancel; Continue while a named browser still runs shows the sheet
/// again, so browser files are never edited under a running browser.
class BrowserExtensionsRemoveAlertManager final : public BrowserExtensionsRemoveAlert,
                                                  public std::enable_shared_from_this<BrowserExtensionsRemoveAlertManager>
{
public:
    static constexpr int noSheetNeeded = 0;
    static constexpr int cancelled = 2;
    static constexpr int continued = 3;

    void addInfoAboutExtensionItem(const BrowserPluginExtItemInterfacePtr &item) override;
    /// The browsers of the recorded items that run now (by the running applications' localised
    /// names), each once, in the order of the items.
    [[nodiscard]] QStringList getAffectedBrowsersNames() const;
    void showAlertWithSheetWindow(const std::shared_ptr<AlertSheetHost> &window, std::function<void(int)> completion) override;
    /// The title and the message naming `names`; false when there is no name.
    [[nodiscard]] static bool fillAlertMessageText(QString &messageText, QString &informativeText, const QStringList &names);

private:
    mutable std::mutex m_lock;
    QList<BrowserPluginExtItemInterfacePtr> m_deletedExtensions; // Guarded by m_lock.
};

} // namespace purgo::extensions
