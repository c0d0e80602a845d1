/*
 * Holds the type-independent half of a setting: finding its suite, asking its delegate, telling
 * its listeners, and walking a list of settings. The typed store() calls mayChange() before
 * touching the suite and notifyDidChange() once the write and cache update are done.
 */
#include "foundation/preferences/PreferenceItem.h"

namespace purgo {

PreferenceItemBase::PreferenceItemBase(QString key, PreferenceSuite suite, bool live, bool resetsWithAll)
    : m_key(std::move(key))
    , m_suite(suite)
    , m_live(live)
    , m_resetsWithAll(resetsWithAll)
{
}

PreferenceItemBase::~PreferenceItemBase() = default;

platform::UserDefaultsPtr PreferenceItemBase::suite() const
{
    if (m_suite) {
        if (platform::UserDefaultsPtr defaults = m_suite())
            return defaults;
    }
    return platform::UserDefaults::standard();
}

// With no delegate, or one already destroyed, every write is allowed.
bool PreferenceItemBase::mayChange()
{
    const std::shared_ptr<PreferenceItemDelegate> delegate = m_delegate.lock();
    if (!delegate || delegate->preferenceItemShouldChange(*this))
        return true;
    m_listeners.invoke([this](PreferenceItemListener &l) { l.preferenceItemDidRefuseChange(*this); });
    return false;
}

void PreferenceItemBase::notifyDidChange()
{
    m_listeners.invoke([this](PreferenceItemListener &l) { l.preferenceItemDidChange(*this); });
    emit changed();
}

// Each item resets through its own setValue(), so delegates can still refuse and a cached setting
// already at its default writes nothing.
void PreferenceItemList::resetToDefaults() const
{
    for (const std::shared_ptr<PreferenceItemBase> &item : m_items) {
        if (item->resetsWithAll())
            item->resetToDefault();
    }
}

void PreferenceItemList::forgetCachedValues() const
{
    for (const std::shared_ptr<PreferenceItemBase> &item : m_items)
        item->forgetCachedValue();
}

} // namespace purgo
