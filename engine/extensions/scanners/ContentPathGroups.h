#pragma once

#include "engine/extensions/model/ExtGroup.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo::extensions {

/// A group filled from one content folder (internet plug-ins, widgets, screen savers, preference
/// panes): the folder, its " Disabled" twin of switched-off items and the folder of the same
/// name under "/Library".
class ExtGroupWithContentPath : public GenericExtGroup
{
public:
    using GenericExtGroup::GenericExtGroup;

    /// The group's item for one entry; a plain item in this class.
    [[nodiscard]] virtual GenericExtItemPtr buildItemForGroupWithEnableState(bool enabled, const QString &path);

protected:
    [[nodiscard]] std::shared_ptr<ExtScanner> buildScanner() override;
};

class InternetPluginsExtGroup final : public ExtGroupWithContentPath
{
public:
    explicit InternetPluginsExtGroup(std::optional<QString> contentPath)
        : ExtGroupWithContentPath(ExtGroupInternetPlugins, std::move(contentPath)) {}
    GenericExtItemPtr buildItemForGroupWithEnableState(bool enabled, const QString &path) override;
};

class WidgetsExtGroup final : public ExtGroupWithContentPath
{
public:
    explicit WidgetsExtGroup(std::optional<QString> contentPath)
        : ExtGroupWithContentPath(ExtGroupWidgets, std::move(contentPath)) {}
    GenericExtItemPtr buildItemForGroupWithEnableState(bool enabled, const QString &path) override;
};

class ScreenSaversExtGroup final : public ExtGroupWithContentPath
{
public:
    explicit ScreenSaversExtGroup(std::optional<QString> contentPath)
        : ExtGroupWithContentPath(ExtGroupScreenSavers, std::move(contentPath)) {}
    GenericExtItemPtr buildItemForGroupWithEnableState(bool enabled, const QString &path) override;
};

class PreferencePanesExtGroup final : public ExtGroupWithContentPath
{
public:
    explicit PreferencePanesExtGroup(std::optional<QString> contentPath)
        : ExtGroupWithContentPath(ExtGroupPreferencePanes, std::move(contentPath)) {}
    GenericExtItemPtr buildItemForGroupWithEnableState(bool enabled, const QString &path) override;
};

/// Walks a content-path group's folders on the global queue, builds each entry's item there and
/// delivers it on the main queue; the completion follows the deliveries on the main queue.
class ExtScannerByContentPath final : public ExtScanner, public std::enable_shared_from_this<ExtScannerByContentPath>
{
public:
    explicit ExtScannerByContentPath(std::weak_ptr<ExtGroupWithContentPath> group) : m_group(std::move(group)) {}

    void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) override;

private:
    void searchItemsInPath(const std::shared_ptr<ExtGroupWithContentPath> &group, const QString &folder, bool enabled,
                           bool isSystem);
    void deliver(const GenericExtItemPtr &item);

    std::weak_ptr<ExtGroupWithContentPath> m_group;
    std::weak_ptr<GenericExtGroup> m_delegate;
};

} // namespace purgo::extensions
