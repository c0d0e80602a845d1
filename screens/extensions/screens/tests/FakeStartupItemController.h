/*
 * Stands in for a real startup-item controller: tests set its public fields, and the overridden
 * getters return them. A switch request is logged first, then either applied and announced to the
 * listeners or, with deferSwitch, left for the test to finish by changing the fields and calling
 * notify(). Listeners are held weakly, so registering one does not keep it alive. The name and the
 * inner object come from the wrapped item, which therefore must not be null.
 */
#pragma once

#include "engine/extensions/startup/StartupItemController.h"

#include <QtCore/QList>

#include <algorithm>

namespace purgo::test {

/// A startup-item controller whose answers the test sets; switching records the request and,
/// unless `deferSwitch`, takes effect at once and tells the listeners.
class FakeStartupItemController final : public extensions::StartupItemController
{
public:
    explicit FakeStartupItemController(std::shared_ptr<extensions::GenericExtItem> item) : m_item(std::move(item)) {}

    // The item belongs to no group (null) and has only its name set.
    [[nodiscard]] static std::shared_ptr<extensions::GenericExtItem> makeItem(const QString &name = QStringLiteral("Agent"))
    {
        auto item = std::make_shared<extensions::GenericExtItem>(nullptr);
        item->setName(name);
        return item;
    }

    // Entries are not checked for duplicates: a listener added twice is told twice.
    void addListener(const std::weak_ptr<extensions::StartupItemControllerListener> &listener) override
    {
        listeners.push_back(listener);
    }
    // Also sweeps out entries whose listener has already died, and removes every entry of the
    // given listener if it was added more than once.
    void removeListener(const extensions::StartupItemControllerListener *listener) override
    {
        std::erase_if(listeners, [listener](const auto &weak) {
            const auto live = weak.lock();
            return !live || live.get() == listener;
        });
    }
    // Expired entries can stay in the list until the next removal, so they are skipped here;
    // listeners.size() may be larger.
    [[nodiscard]] int liveListenerCount() const
    {
        return int(std::count_if(listeners.begin(), listeners.end(), [](const auto &weak) { return !weak.expired(); }));
    }
    void notify()
    {
        // Iterates over a copy because a listener may add or remove listeners during the callback,
        // which would invalidate iterators into the original. One removed during the round is
        // still told if it is alive.
        const auto copy = listeners;
        for (const auto &weak : copy)
            if (const auto live = weak.lock())
                live->startupItemControllerStateDidChange(*this);
    }

    QString icon() const override { return {}; }
    QString largeIcon() const override { return {}; }
    QString itemDescription() const override { return description; }
    bool shouldManageInSystemPreferences() const override { return manage; }
    void manageInSystemPreferencesWithDialogueWindow(const Window &) override { ++manageRequests; }
    std::optional<QDateTime> creationDate() const override { return created; }
    bool isNew() const override { return isNewValue; }
    void setIsNew(bool value) override
    {
        isNewValue = value;
        // Counts every call, whatever value is passed and even if nothing changes.
        ++clearNewCount;
    }
    QString name() const override { return m_item->name(); }
    bool canBeDisabled() const override { return canBeDisabledValue; }
    bool isBroken() const override { return broken; }
    bool canBeRemoved() const override { return removable; }
    bool isLoading() const override { return loading; }
    // Loading hides the stored value: with enabledValue true and loading true this returns false.
    bool enabled() const override { return !loading && enabledValue; }
    void setEnabledStateWithWindow(const Window &, bool value) override
    {
        // Logged before the deferSwitch test, so deferred requests can be checked too. In that
        // case enabledValue and changedByUser stay as they were and no listener is told.
        switchRequests.append(value);
        if (deferSwitch)
            return;
        enabledValue = value;
        changedByUser = true;
        notify();
    }
    // Inverts the stored enabledValue, not the result of enabled(), so the loading flag has no
    // influence on the value requested.
    void switchEnabledWithWindow(const Window &window) override { setEnabledStateWithWindow(window, !enabledValue); }
    bool isValueWasChangedInAppByUser() const override { return changedByUser; }
    extensions::StartupItemsExtGroupItemKind kind() const override { return kindValue; }
    std::optional<QString> parentApplicationName() const override { return parentName; }
    qint64 size() const override { return bytes; }
    std::optional<QString> path() const override { return pathValue; }
    std::optional<QString> mainAppPath() const override { return mainApp; }
    std::optional<QString> executablePath() const override { return pathValue; }
    std::shared_ptr<extensions::GenericExtItem> innerObject() const override { return m_item; }

    std::vector<std::weak_ptr<extensions::StartupItemControllerListener>> listeners;
    QString description = QStringLiteral("Launch Agent");
    bool manage = false;
    int manageRequests = 0;
    std::optional<QDateTime> created;
    bool isNewValue = false;
    int clearNewCount = 0;
    bool canBeDisabledValue = true;
    bool broken = false;
    bool removable = true;
    bool loading = false;
    bool enabledValue = true;
    bool deferSwitch = false;
    QList<bool> switchRequests;
    bool changedByUser = false;
    extensions::StartupItemsExtGroupItemKind kindValue = extensions::StartupItemsExtGroupItemKind::launchAgent;
    std::optional<QString> parentName;
    qint64 bytes = 0;
    std::optional<QString> pathValue;
    std::optional<QString> mainApp;

private:
    std::shared_ptr<extensions::GenericExtItem> m_item;
};

} // namespace purgo::test
