#pragma once

#include "toolkit/common-controls/SelectionInfoFooter.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QWidget;

namespace purgo {

/// What the counted items are; the raw values are what the owners pass.
enum class SelectedItemsType : int { applications = 0, files = 1, updates = 2 };

/// The counter behind a footer that shows how many items are selected and their size. Its owner
/// pushes every refresh into it; the footer presenter reads it and is told of each push.
///
///     auto info = std::make_shared<BaseSelectionInfo>();
///     presenter->showWithSelectionDisplayInfo(info);  // registers itself as a listener
///     info->updateWithSize(bytes, count, SelectedItemsType::files);
class BaseSelectionInfo final : public SelectionInfo
{
public:
    BaseSelectionInfo() = default;

    /// Stores size, count and type, then tells every live listener, also when nothing changed.
    void updateWithSize(qint64 size, qint64 count, SelectedItemsType type);
    /// The raw form the owners may hold; an unknown value counts as files.
    void updateWithSize(qint64 size, qint64 count, int rawType);

    [[nodiscard]] SelectedItemsType itemsType() const { return m_itemsType; }
    /// "%d app(s)" or "%d file(s)" with the count; counts above 999 keep the real count.
    [[nodiscard]] QString selectedCountText() const;
    /// "selected", formatted with the same count.
    [[nodiscard]] QString selectedStateText() const;
    [[nodiscard]] bool isUpdatesSelection() const { return m_itemsType == SelectedItemsType::updates; }

    // SelectionInfo
    [[nodiscard]] TQWeakObjects<SelectionInfoListener> &listeners() override { return m_listeners; }
    [[nodiscard]] SelectionInfoMode mode() const override { return m_mode; }
    [[nodiscard]] qint64 selectedCount() const override { return m_selectedCount; }
    /// The count phrase without its number: the footer shows the number in its own, larger label
    /// beside it ("54" then "file(s)", not "54" then "54 file(s)").
    [[nodiscard]] QString countLabel() const override;
    [[nodiscard]] std::optional<QString> stateLabel() const override { return selectedStateText(); }
    [[nodiscard]] qint64 selectedSize() const override { return m_selectedSize; }
    [[nodiscard]] bool showsDashForZeroSize() const override { return isUpdatesSelection(); }

private:
    SelectedItemsType m_itemsType = SelectedItemsType::files;
    TQWeakObjects<SelectionInfoListener> m_listeners;
    SelectionInfoMode m_mode = SelectionInfoMode::sizeAndCount;
    qint64 m_selectedCount = 0;
    qint64 m_selectedSize = 0;
};

/// The cross-promotion window of the maker's other tools; it decides itself whether to show.
class SelectionPresenter
{
public:
    virtual ~SelectionPresenter() = default;
    virtual void present() = 0;
};
using SelectionPresenterPtr = std::shared_ptr<SelectionPresenter>;

/// Makes the promotion presenter for a page, an identifier and a callback giving the window to
/// attach to. Set by start-up wiring once the promotion package provides it.
using SelectionPresenterFactory = std::function<SelectionPresenterPtr(
    const QUrl &url, const QString &identifier, std::function<QWidget *()> windowBlock)>;

/// Shows the cross-promotion window once, in one experiment group, when the user changes the
/// applications list's selection by mouse or keyboard. It counts nothing.
class SelectionManager final
{
public:
    /// What the manager reads from outside; each has a default that reads the real source.
    struct Hooks
    {
        /// The experiment group (0 none, 1 to 3) stored under
        /// "KOVALA_DIALOG_DATA:is_can_auto_show_dialog".
        std::function<qint64()> autoShowGroup;
        /// The offer page: the "search caches" settings link in its test-mode form.
        std::function<std::optional<QUrl>()> offerUrl;
        SelectionPresenterFactory presenterFactory;
        /// The event type of the input being delivered now (1, 2, 10, 11 count); none without one.
        std::function<std::optional<int>()> currentEventType;
    };

    /// The process-wide manager; the first call starts observing the auto-show notification.
    [[nodiscard]] static SelectionManager &shared();
    explicit SelectionManager(Hooks hooks = {});
    SelectionManager(const SelectionManager &) = delete;
    SelectionManager &operator=(const SelectionManager &) = delete;

    /// Replaces the hooks given (empty ones keep the current).
    void setHooks(Hooks hooks);
    /// Whether the program has set the offer's presenter factory.
    [[nodiscard]] bool hasPresenterFactory() const { return bool(m_hooks.presenterFactory); }

    void onSelectionChanged();
    void onToolsAutoShowUpdated();

    [[nodiscard]] SelectionPresenterPtr selectionPresenter() const { return m_selectionPresenter; }

    static inline const QString OfferIdentifier = QStringLiteral("Offer3");
    static inline const QString AutoShowGroupKey = QStringLiteral("KOVALA_DIALOG_DATA:is_can_auto_show_dialog");

private:
    Hooks m_hooks;
    SelectionPresenterPtr m_selectionPresenter;
    platform::ObserverToken m_observer;
};

} // namespace purgo
