/*
 * Fills the groups whose extensions lie as bundles in a folder, trying every entry found as an
 * item of the group's own kind. The scanner asks the group's virtual builder for each item, so a
 * new kind of group needs only its own override. Entries that turn out to have no name or no
 * bundle identifier are dropped before delivery. Scanner and delegate are tied weakly, and only
 * the running background work keeps the scanner and the group alive.
 */
#include "engine/extensions/scanners/ContentPathGroups.h"

#include "engine/extensions/model/ExtItem.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::extensions {

namespace {

template<typename Item>
GenericExtItemPtr makeItem(const std::shared_ptr<GenericExtGroup> &group, bool enabled, const QString &path)
{
    auto item = std::make_shared<Item>(group);
    item->initWithContentPath(enabled, path);
    return item;
}

/// Every entry below `folder` but ".DS_Store": sub-folders are descended into, packages are
/// listed but not opened, symbolic links are never followed.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        // A folder that does not exist gives an empty list, so a missing " Disabled" or system
        // folder needs no check of its own.
        const QStringList names =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            if (name == QStringLiteral(".DS_Store"))
                continue;
            const QString path = current + QLatin1Char('/') + name;
            // Listed before the folder test, so sub-folders, packages and links are all
            // candidates; the test below decides only about descending. The link check is needed
            // because isDir() follows links, and a link to a parent folder would otherwise be
            // walked in circles.
            entries << path;
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink() && !platform::FileSystem::isPackage(path))
                pending << path;
        }
    }
    return entries;
}

} // namespace

GenericExtItemPtr ExtGroupWithContentPath::buildItemForGroupWithEnableState(bool enabled, const QString &path)
{
    // shared_from_this() requires that a shared pointer already owns the group, here and in the
    // overrides below.
    return makeItem<GenericExtItem>(shared_from_this(), enabled, path);
}

std::shared_ptr<ExtScanner> ExtGroupWithContentPath::buildScanner()
{
    return std::make_shared<ExtScannerByContentPath>(
        std::static_pointer_cast<ExtGroupWithContentPath>(shared_from_this()));
}

GenericExtItemPtr InternetPluginsExtGroup::buildItemForGroupWithEnableState(bool enabled, const QString &path)
{
    return makeItem<InternetPluginExtItem>(shared_from_this(), enabled, path);
}

GenericExtItemPtr WidgetsExtGroup::buildItemForGroupWithEnableState(bool enabled, const QString &path)
{
    return makeItem<WidgetExtItem>(shared_from_this(), enabled, path);
}

GenericExtItemPtr ScreenSaversExtGroup::buildItemForGroupWithEnableState(bool enabled, const QString &path)
{
    return makeItem<ScreenSaverExtItem>(shared_from_this(), enabled, path);
}

GenericExtItemPtr PreferencePanesExtGroup::buildItemForGroupWithEnableState(bool enabled, const QString &path)
{
    return makeItem<PreferencePanesExtItem>(shared_from_this(), enabled, path);
}

void ExtScannerByContentPath::startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate,
                                                    Completion completion)
{
    // Set before the background work starts, because the deliveries read it.
    m_delegate = delegate;
    auto finish = [completion = std::move(completion)] {
        platform::onMain([completion] {
            if (completion)
                completion();
        });
    };
    const auto group = m_group.lock();
    const auto folder = group ? group->contentPath() : std::nullopt;
    // Without a folder there is nothing to scan, but the completion still runs, so a caller
    // waiting for it is not left hanging.
    if (!folder || folder->isEmpty()) {
        finish();
        return;
    }
    auto self = shared_from_this();
    platform::DispatchQueue::global().async([self, group, folder = *folder, finish] {
        self->searchItemsInPath(group, folder, true, false);
        self->searchItemsInPath(group, folder + QStringLiteral(" Disabled"), false, false);
        // For the content path "/Users/ann/Library/Widgets" this is "Widgets" under the resolved
        // "/Library". The path must not end in a slash: fileName() would then be empty, and "
        // Disabled" above would name an entry inside the folder instead of its twin.
        const QString system = platform::SystemRoot::resolve(QStringLiteral("/Library")) + QLatin1Char('/') + QFileInfo(folder).fileName();
        self->searchItemsInPath(group, system, true, true);
        finish();
    });
}

void ExtScannerByContentPath::searchItemsInPath(const std::shared_ptr<ExtGroupWithContentPath> &group,
                                                const QString &folder, bool enabled, bool isSystem)
{
    for (const QString &path : entriesBelow(folder)) {
        const auto item = group->buildItemForGroupWithEnableState(enabled, path);
        if (!item)
            continue;
        // Applies to all three folders, so even an item found in the " Disabled" folder cannot be
        // switched.
        item->setCanBeDisabled(false);
        if (isSystem)
            item->setIsSystem(true);
        // The walk also lists plain folders and loose files; requiring a bundle identifier keeps
        // them out of the group.
        if (item->hasName() && item->bundleID())
            deliver(item);
    }
}

void ExtScannerByContentPath::deliver(const GenericExtItemPtr &item)
{
    // Held weakly, so a queued delivery does nothing once the scanner or its delegate is gone.
    // Whoever wants the items must therefore keep the scanner until the completion has run.
    std::weak_ptr<ExtScannerByContentPath> weak = weak_from_this();
    platform::onMain([weak, item] {
        const auto self = weak.lock();
        if (const auto delegate = self ? self->m_delegate.lock() : nullptr)
            delegate->addItemFromScanner(item, self.get());
    });
}

} // namespace purgo::extensions
