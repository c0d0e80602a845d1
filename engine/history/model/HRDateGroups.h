#pragma once

#include "engine/history/model/HRViewModels.h"
#include "foundation/preferences/PreferenceItem.h"

#include <QtCore/QList>

#include <cstdint>
#include <memory>

/// The two services behind the history's lists: the days (one group of sessions per calendar
/// day, newest first) and the sessions of a day with the sort order the user chose.
///
///     const auto groups = HRDateGroupComposer().composeGroups(sessionViewModels);
///     HRLogsListProxyImpl proxy(groups.first()->sessions());
///     proxy.setSortType(HRLogsListProxySortType::path); // remembered in the user defaults
namespace purgo {

class HRGroupComposer
{
public:
    virtual ~HRGroupComposer() = default;
    [[nodiscard]] virtual QList<HRRemovalLogGroupViewModelPtr> composeGroups(const QList<HRRemovalLogSessionViewModelPtr> &from) = 0;
};

/// Sorts the sessions newest first (stable) and cuts them into days of the system's time zone;
/// a session joins the current group when it lies on the day of the group's first (newest)
/// session. Group IDs count 0, 1, 2, … from the newest day; a group's date is that of its
/// newest session. Stateless.
class HRDateGroupComposer final : public HRGroupComposer
{
public:
    [[nodiscard]] QList<HRRemovalLogGroupViewModelPtr> composeGroups(const QList<HRRemovalLogSessionViewModelPtr> &from) override;
};

enum class HRLogsListProxySortType : std::int64_t { date = 0, path = 1 };

class HRLogsListProxy
{
public:
    virtual ~HRLogsListProxy() = default;
    [[nodiscard]] virtual HRLogsListProxySortType sortType() const = 0;
    virtual void setSortType(HRLogsListProxySortType sortType) = 0;
    [[nodiscard]] virtual const QList<HRRemovalLogSessionViewModelPtr> &items() const = 0;
};

/// Holds the sessions as given (it never reorders them; the lists apply the order) and the
/// sort type, which it reads from and writes to the user default "HRLogsListSortType" (0: date,
/// 1: path; anything else reads as date).
class HRLogsListProxyImpl final : public HRLogsListProxy
{
public:
    explicit HRLogsListProxyImpl(QList<HRRemovalLogSessionViewModelPtr> items);

    [[nodiscard]] HRLogsListProxySortType sortType() const override { return m_sortType; }
    /// Stores the case and writes its raw value (the setting stores only a change).
    void setSortType(HRLogsListProxySortType sortType) override;
    [[nodiscard]] const QList<HRRemovalLogSessionViewModelPtr> &items() const override { return m_items; }

    static inline const QString SortTypeKey = QStringLiteral("HRLogsListSortType");

private:
    HRLogsListProxySortType m_sortType = HRLogsListProxySortType::date;
    const PreferenceItem<qint64>::Ptr m_preferenceItem;
    const QList<HRRemovalLogSessionViewModelPtr> m_items;
};

} // namespace purgo
