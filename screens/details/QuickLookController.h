#pragma once

#include "toolkit/quicklook/PreviewPanel.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace purgo {

/// The preview item of one path.
class FileQLItem final : public platform::PreviewItem
{
public:
    explicit FileQLItem(QString path) : m_fileURL(QUrl::fromLocalFile(path)), m_filePath(std::move(path)) {}
    [[nodiscard]] QUrl previewItemURL() const override { return m_fileURL; }
    /// The last component of the path as the file manager names it.
    [[nodiscard]] QString previewItemTitle() const override;
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

private:
    QUrl m_fileURL;
    QString m_filePath;
};

/// The process's one data source and delegate of the preview panel: callers give it the paths
/// and toggle the panel; the panel asks it for the items. Key presses inside the panel become
/// "QuickLookKeyPressed" notices (user info "Event" and "Type").
///
///     QuickLookController::sharedQuickLookController().setFileItemsByPaths({path});
///     QuickLookController::showPreviewPanel();
class QuickLookController final : public platform::PreviewPanelDataSource, public platform::PreviewPanelDelegate
{
public:
    [[nodiscard]] static QuickLookController &sharedQuickLookController();
    /// Shows the shared panel as the key window, or takes it off the screen when it is shown.
    static void showPreviewPanel();

    void setFileItemByPath(const QString &path);
    void setFileItemsByPaths(const QStringList &paths);
    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] const QList<std::shared_ptr<FileQLItem>> &items() const { return m_items; }

    [[nodiscard]] bool acceptsPreviewPanelControl(const platform::PreviewPanel &) const { return true; }
    void beginPreviewPanelControl(platform::PreviewPanel &panel);
    void endPreviewPanelControl(platform::PreviewPanel &panel);
    [[nodiscard]] platform::PreviewPanel *previewPanel() const { return m_previewPanel; }

    [[nodiscard]] int numberOfPreviewItemsInPreviewPanel(const platform::PreviewPanel &panel) const override;
    [[nodiscard]] platform::PreviewItemPtr previewItemAtIndex(const platform::PreviewPanel &panel, int index) const override;
    [[nodiscard]] bool previewPanelHandleEvent(platform::PreviewPanel &panel, const QKeyEvent &event) override;
    /// The zoom picture: the workspace icon of the item's path; none without an item.
    [[nodiscard]] QImage transitionImageForPreviewItem(const platform::PreviewItemPtr &item) const;

    static inline const QString KeyPressedNotification = QStringLiteral("QuickLookKeyPressed");
    qint32 quicklookType = 0;

private:
    QuickLookController() = default;
    void reload();

    QList<std::shared_ptr<FileQLItem>> m_items;
    QPointer<platform::PreviewPanel> m_previewPanel;
};

} // namespace purgo
