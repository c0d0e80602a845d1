#pragma once

#include <QtCore/QString>

#include <memory>

namespace purgo::extensions {

class ExtensionDependencyItem;
using ExtensionDependencyItemPtr = std::shared_ptr<ExtensionDependencyItem>;

/// The owner of dependency items: hears their sizes and their removal.
class ExtensionDependencyItemParent
{
public:
    virtual ~ExtensionDependencyItemParent() = default;
    virtual void onExtensionDependencyItemCalculatedSize(ExtensionDependencyItem &item) = 0;
    virtual void onExtensionDependencyItemRemoved(ExtensionDependencyItem &item) = 0;
    /// What the history log files the owner's removed files under; empty for nothing.
    [[nodiscard]] virtual QString extensionLogGroupIdentifier() const { return {}; }
};

} // namespace purgo::extensions
