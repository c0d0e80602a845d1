/*
 * Keeps the numbers behind a selection footer and decides when the offer of other tools is shown.
 * Each new size, count and type is stored and announced to the listeners, which can read the texts
 * back from it. The offer works in two steps: a notification makes the presenter when the
 * experiment group is 3, and a later selection change made by mouse or keyboard calls it. A
 * selection change before the first step shows nothing.
 */
#include "screens/selection-info/SelectionCounters.h"

#include "foundation/links/PGLink.h"
#include "engine/texts/TextTable.h"
#include "engine/apps-list/AppsList.h"
#include "toolkit/cocoa/Event.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoModeManager.h"

#include <QtWidgets/QApplication>

namespace purgo {

namespace {

const texts::TextTable &bottomBarTable()
{
    static const texts::TextTable table(QStringLiteral("BottomBarLocalizable"));
    return table;
}

} // namespace

void BaseSelectionInfo::updateWithSize(qint64 size, qint64 count, SelectedItemsType type)
{
    m_selectedSize = size;
    m_selectedCount = count;
    m_itemsType = type;
    // Told last, after all three fields are set, so a listener that reads back sees the new values
    // together.
    m_listeners.forEach([](SelectionInfoListener &listener) { listener.onSelectionInfoChanged(); });
}

void BaseSelectionInfo::updateWithSize(qint64 size, qint64 count, int rawType)
{
    const SelectedItemsType type = rawType == 0 ? SelectedItemsType::applications
                                   : rawType == 2 ? SelectedItemsType::updates
                                                  : SelectedItemsType::files;
    updateWithSize(size, count, type);
}

QString BaseSelectionInfo::selectedCountText() const
{
    if (m_itemsType == SelectedItemsType::applications)
        return bottomBarTable().format(QStringLiteral("BottomBar_ApplicationsSelected"), QStringLiteral("%d app(s)"),
                                       {m_selectedCount});
    // Updates are counted with the files phrase: 3 updates read as "3 file(s)".
    return bottomBarTable().format(QStringLiteral("BottomBar_ItemsSelected"), QStringLiteral("%d file(s)"), {m_selectedCount});
}

QString BaseSelectionInfo::countLabel() const
{
    const QString phrase = selectedCountText();
    const QString number = QString::number(m_selectedCount);
    // The number as a word of its own (a translation may place it anywhere in the phrase).
    for (qsizetype at = phrase.indexOf(number); at >= 0; at = phrase.indexOf(number, at + 1)) {
        // A digit on either side means the match is part of a longer number: for 5 in "15 of 5"
        // the match at index 1 is skipped and the one at 6 is removed.
        const qsizetype end = at + number.size();
        if ((at > 0 && phrase.at(at - 1).isDigit()) || (end < phrase.size() && phrase.at(end).isDigit()))
            continue;
        QString label = phrase;
        label.remove(at, number.size());
        return label.simplified();
    }
    // Reached when the count is not written in plain digits, as with 1000 in a phrase that says
    // "1,000"; the label then repeats the number.
    return phrase;
}

QString BaseSelectionInfo::selectedStateText() const
{
    if (m_itemsType == SelectedItemsType::applications)
        return bottomBarTable().format(QStringLiteral("ApplicationSelectedState"), QStringLiteral("selected"), {m_selectedCount});
    return bottomBarTable().format(QStringLiteral("BottomBar_Selected_State"), QStringLiteral("selected"), {m_selectedCount});
}

SelectionManager &SelectionManager::shared()
{
    static SelectionManager *manager = nullptr;
    static std::once_flag once;
    // The manager is never deleted, so it can be used until the process ends.
    std::call_once(once, [] { manager = new SelectionManager(); });
    return *manager;
}

SelectionManager::SelectionManager(Hooks hooks)
    : m_hooks{[] { return platform::UserDefaults::standard()->integer(AutoShowGroupKey, 0); },
              []() -> std::optional<QUrl> {
                  const std::optional<QUrl> url = PGLinkItem(PGLink::searchCachesSettingsFile).url();
                  if (!url)
                      return std::nullopt;
                  return PromoModeManager::shared()->urlAccordingToTestMode(*url);
              },
              {},
              []() -> std::optional<int> {
                  const std::optional<Event> event = LocalEventMonitor::currentEvent();
                  return event ? std::optional<int>(event->type) : std::nullopt;
              }}
{
    // Defaults are in place before the given hooks replace them, and both before the observer is
    // added, so a notification finds the final hooks.
    setHooks(std::move(hooks));
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::isKovalaCanBeShown_AutomaticallyNotificationName(), {},
        [this](const platform::Notification &) { onToolsAutoShowUpdated(); });
}

// An empty hook cannot clear a set one, so the three with defaults can be called unchecked; only
// presenterFactory may be empty.
void SelectionManager::setHooks(Hooks hooks)
{
    if (hooks.autoShowGroup)
        m_hooks.autoShowGroup = std::move(hooks.autoShowGroup);
    if (hooks.offerUrl)
        m_hooks.offerUrl = std::move(hooks.offerUrl);
    if (hooks.presenterFactory)
        m_hooks.presenterFactory = std::move(hooks.presenterFactory);
    if (hooks.currentEventType)
        m_hooks.currentEventType = std::move(hooks.currentEventType);
}

// Needs the factory by the time the notification comes; setting it later builds nothing until the
// next one.
void SelectionManager::onToolsAutoShowUpdated()
{
    if (m_hooks.autoShowGroup() != 3 || !m_hooks.presenterFactory)
        return;
    const std::optional<QUrl> url = m_hooks.offerUrl();
    if (!url)
        return;
    SelectionPresenterPtr presenter =
        m_hooks.presenterFactory(*url, OfferIdentifier, [] { return QApplication::activeWindow(); });
    // A factory that returns null leaves the earlier presenter in place.
    if (presenter)
        m_selectionPresenter = std::move(presenter);
}

void SelectionManager::onSelectionChanged()
{
    const std::optional<int> type = m_hooks.currentEventType();
    if (!type)
        return;
    // Left mouse down and up, key down and up: a change the user made by hand.
    if (*type != 1 && *type != 2 && *type != 10 && *type != 11)
        return;
    if (m_selectionPresenter)
        m_selectionPresenter->present();
}

} // namespace purgo
