/*
 * Replaces the list controller's neighbours with objects that note requests in public fields and
 * do little else. Alerts and panels never open: the host answers their completions inside the
 * call, so a test gets past them without an event loop. The search bar is the one that drives the
 * controller: typing stores the text and then notifies the delegate, which can read the query back
 * at once. Screen state and saved queries live in these objects, so a test that needs a clean
 * start needs new ones.
 */
#pragma once

// The neighbours of the list controller in its tests: the column host, the bottom bar, the
// delegate and the search bar, each recording what it was asked.

#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace purgo::test {

class RecordingHost final : public AppsListColumnHost
{
public:
    ScreenState state = ScreenStateApplications;
    QStringList calls;
    // Null until a test supplies a manager.
    std::shared_ptr<ConcurrentSelectionAlertManager> alerts;

    ScreenState screenState() const override { return state; }
    // Not noted in `calls`; a test reads the new value from `state`.
    void setScreenState(ScreenState s) override { state = s; }
    void onScanStarted() override { calls.append(QStringLiteral("scanStarted")); }
    void onScanFinished() override { calls.append(QStringLiteral("scanFinished")); }
    void updateRemainsCheckbox() override { calls.append(QStringLiteral("remainsCheckbox")); }
    std::shared_ptr<ConcurrentSelectionAlertManager> concurrentSelectionAlertManager() const override { return alerts; }
    void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &, std::function<void(bool)> completion) override
    {
        calls.append(QStringLiteral("folderAlert"));
        // The alert counts as confirmed straight away, whereas the open panel below counts as
        // cancelled with false.
        completion(true);
    }
    void showUserFolderOpenPanel(std::function<void(bool)> completion) override
    {
        calls.append(QStringLiteral("openPanel"));
        completion(false);
    }
    void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, std::function<void()> completion) override
    {
        calls.append(QStringLiteral("review ") + item->displayName());
        if (completion)
            completion();
    }
    // The two overloads can be told apart in `calls`: this one adds the flag as a digit, as in
    // "review Tool 1", and the other stops after the name.
    void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool deleteBinary) override
    {
        calls.append(QStringLiteral("review %1 %2").arg(item->displayName()).arg(deleteBinary));
    }
};

class RecordingBottomBar final : public AppsListBottomBar
{
public:
    int updates = 0;
    int recommendations = 0;
    void updateRemoveStatus() override { ++updates; }
    void tryToShowRecommendationsAfterSomeDelay() override { ++recommendations; }
};

class RecordingDelegate final : public AppsListVCProtocol
{
public:
    QList<AppsContainerPtr> selections;
    int filterChanges = 0;
    QList<std::int64_t> lightScans;
    void appsListVCSelectedAppItem(AppsListVC &, const AppsContainerPtr &item, std::int32_t, bool) override { selections.append(item); }
    void appsListVCFiltersWasChanged(AppsListVC &) override { ++filterChanges; }
    void appListVCOnLightScanFound(AppsListVC &, std::int64_t count) override { lightScans.append(count); }
};

/// A search bar whose text the test types; states are saved by key.
class FakeSearchBar final : public SearchBarPresenter
{
public:
    FakeSearchBar() : m_view(new QWidget) {}
    // The view has no parent here, so it is deleted by hand. QPointer turns null if a parent has
    // already destroyed the widget, and deleting null does nothing.
    ~FakeSearchBar() override { delete m_view.data(); }

    void type(const QString &text)
    {
        // Stored before the notice, because the delegate may call searchQuery() while it handles
        // the change.
        m_text = text;
        if (m_delegate)
            m_delegate->onSearhQueryDidChanged();
    }
    void clearSearchField() override
    {
        // Clearing an empty field notifies nobody, so a delegate that clears the field in response
        // to a change does not loop.
        if (!m_text.isEmpty())
            type(QString());
    }
    SearchBarPresenterDelegate *delegate() const override { return m_delegate; }
    void setDelegate(SearchBarPresenterDelegate *delegate) override { m_delegate = delegate; }
    QWidget *view() const override { return m_view; }
    void makeSearchFieldActive() override {}
    void makeSearchFieldHidden(bool) override {}
    QString searchQuery() const override { return m_text; }
    bool isActive() const override { return !m_text.isEmpty(); }
    bool isInFocus() const override { return false; }
    QWidget *highlightViewForOverlay() const override { return m_view; }
    QWidget *nextKeyView() const override { return m_next; }
    void setNextKeyView(QWidget *view) override { m_next = view; }
    void saveStateWithKey(const QString &key) override { saved.insert(key, m_text); }
    // Restoring changes the text without notifying the delegate, unlike type(). A key that was
    // never saved gives an empty query.
    void restoreStateWithKey(const QString &key) override { m_text = saved.value(key); }

    QHash<QString, QString> saved;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_next;
    QString m_text;
    SearchBarPresenterDelegate *m_delegate = nullptr;
};

} // namespace purgo::test
