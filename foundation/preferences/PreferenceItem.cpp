#include "foundation/preferences/PreferenceItem.h"

namespace purgo {

PreferenceItemBase::PreferenceItemBase(QString key)
    : m_key(std::move(key))
{
}

PreferenceItemBase::~PreferenceItemBase() = default;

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
}

} // namespace purgo
