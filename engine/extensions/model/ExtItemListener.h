#pragma once

#include <memory>

namespace purgo::extensions {

class GenericExtItem;
using GenericExtItemPtr = std::shared_ptr<GenericExtItem>;

/// Told before and after every change of an item, of its switch and of its removal. Listeners
/// are held weakly and called on the thread that made the change.
class GenericExtItemListener
{
public:
    virtual ~GenericExtItemListener() = default;
    virtual void onExtItemWillChanged(GenericExtItem &) {}
    virtual void onExtItemWasChanged(GenericExtItem &) {}
    virtual void onExtItemWasRemoved(GenericExtItem &) {}
    virtual void onExtItemChangedEnableState(GenericExtItem &) {}
};

} // namespace purgo::extensions
