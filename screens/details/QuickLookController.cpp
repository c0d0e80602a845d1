/*
 * Supplies the preview panel with the files to show and passes on its key presses as
 * notifications. Callers replace the item list, which reloads the panel currently under control;
 * the panel then asks for the count and for each item. Answers are given only to the panel
 * registered by beginPreviewPanelControl, until endPreviewPanelControl releases it.
 */
#include "screens/details/QuickLookController.h"

#include "toolkit/cocoa/Event.h"
#include "platform/NotificationCenter.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>

#include <mutex>

namespace purgo {

QString FileQLItem::previewItemTitle() const
{
    // For "/tmp/a.txt" this gives "a.txt"; a path ending in a slash gives an empty title.
    return QFileInfo(m_filePath).fileName();
}

QuickLookController &QuickLookController::sharedQuickLookController()
{
    // Created on first use and never deleted, so the delegate and data source pointers given to a
    // panel stay valid until the process ends.
    static QuickLookController *controller = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { controller = new QuickLookController; });
    return *controller;
}

void QuickLookController::showPreviewPanel()
{
    // Existence is tested first, so visibility is asked only of a panel that already exists.
    if (platform::PreviewPanel::sharedPreviewPanelExists() && platform::PreviewPanel::sharedPreviewPanel()->isVisible()) {
        platform::PreviewPanel::sharedPreviewPanel()->orderOut();
        return;
    }
    platform::PreviewPanel::sharedPreviewPanel()->makeKeyAndOrderFront();
}

void QuickLookController::setFileItemByPath(const QString &path)
{
    m_items = {std::make_shared<FileQLItem>(path)};
    reload();
}

void QuickLookController::setFileItemsByPaths(const QStringList &paths)
{
    m_items.clear();
    for (const QString &path : paths)
        m_items.append(std::make_shared<FileQLItem>(path));
    reload();
}

void QuickLookController::reload()
{
    // With no panel under control there is nothing to refresh; the items wait in m_items.
    if (m_previewPanel)
        m_previewPanel->reloadData();
}

std::optional<QString> QuickLookController::currentFilePath() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    // This is the first path of the list, whichever item the panel is displaying.
    return m_items.first()->filePath();
}

void QuickLookController::beginPreviewPanelControl(platform::PreviewPanel &panel)
{
    // Set before the data source is attached, because the count and item queries answer only for
    // the panel recorded here.
    m_previewPanel = &panel;
    panel.setDelegate(this);
    panel.setDataSource(this);
}

void QuickLookController::endPreviewPanelControl(platform::PreviewPanel &panel)
{
    // A late end from another panel leaves the current one in control. After a release, a panel
    // still using this data source is told it has 0 items.
    if (m_previewPanel == &panel)
        m_previewPanel = nullptr;
}

int QuickLookController::numberOfPreviewItemsInPreviewPanel(const platform::PreviewPanel &panel) const
{
    return &panel == m_previewPanel ? int(m_items.size()) : 0;
}

platform::PreviewItemPtr QuickLookController::previewItemAtIndex(const platform::PreviewPanel &panel, int index) const
{
    if (&panel != m_previewPanel || index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index);
}

bool QuickLookController::previewPanelHandleEvent(platform::PreviewPanel &, const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    // If the conversion fails, the notice is still posted with an invalid "Event" value, and the
    // press still counts as handled.
    const std::optional<Event> converted = Event::fromQt(event);
    platform::NotificationCenter::defaultCenter().post(
        KeyPressedNotification, {},
        {{QStringLiteral("Event"), converted ? QVariant::fromValue(converted->keyCode) : QVariant()},
         {QStringLiteral("Type"), quicklookType}});
    return true;
}

QImage QuickLookController::transitionImageForPreviewItem(const platform::PreviewItemPtr &item) const
{
    if (!item)
        return {};
    return WorkspaceIcons::iconForFile(item->previewItemURL().toLocalFile());
}

} // namespace purgo
