/*
 * Sets up a Qt file dialog in which application bundles, folders on disk, behave like single
 * files. A proxy model over the dialog's file system model decides what is enabled, selectable and
 * expandable, asking the panel for its suffixes at each query. Entering a bundle is turned into
 * choosing it.
 */
#include "programs/purgo/delegate/OpenAppPanel.h"

#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QFileDialog>

#include <sys/stat.h>

namespace purgo {

namespace {

/// The panel's view of the folder: entries the rule refuses are disabled, plain folders can be
/// opened but not chosen, and bundles have nothing inside to show.
class BundleLeavesModel final : public QSortFilterProxyModel
{
public:
    explicit BundleLeavesModel(const OpenAppPanel &panel) : m_panel(panel) {}

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        const QString path = pathOf(index);
        if (path.isEmpty())
            return flags;
        if (!OpenAppPanel::shouldEnableURL(path, m_panel.allowedSuffixes()))
            return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Plain folders stay enabled so the user can walk through them: "/opt" opens but cannot be
        // picked, while a bundle keeps both flags.
        if (QFileInfo(path).isDir() && !ApplicationDirectoryUtils::isApplicationAtPath(path))
            flags &= ~Qt::ItemIsSelectable;
        return flags;
    }
    bool hasChildren(const QModelIndex &parent) const override
    {
        const QString path = pathOf(parent);
        if (!path.isEmpty() && ApplicationDirectoryUtils::isApplicationAtPath(path))
            return false;
        return QSortFilterProxyModel::hasChildren(parent);
    }

private:
    [[nodiscard]] QString pathOf(const QModelIndex &index) const
    {
        // An invalid index, such as the root, gives an empty path, and the callers then keep the
        // base model's answer.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        return files && index.isValid() ? files->filePath(mapToSource(index)) : QString();
    }

    const OpenAppPanel &m_panel;
};

} // namespace

OpenAppPanel::OpenAppPanel(QWidget *parent)
    : m_pOpenPanel(new QFileDialog(parent))
{
    // The dialog becomes the owner of this object, so deleting the dialog, or its parent, deletes
    // the panel too.
    setParent(m_pOpenPanel);
    // The proxy model and the item views found below exist only in Qt's own dialog, so the native
    // one is ruled out first.
    m_pOpenPanel->setOption(QFileDialog::DontUseNativeDialog);
    // Bundles are folders to the file system: the panel chooses folders, and the model lets only
    // bundles be chosen.
    m_pOpenPanel->setFileMode(QFileDialog::Directory);
    m_pOpenPanel->setProxyModel(new BundleLeavesModel(*this));
    for (auto *view : m_pOpenPanel->findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Opening a bundle chooses it instead of showing its insides.
    connect(m_pOpenPanel, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
        if (!ApplicationDirectoryUtils::isApplicationAtPath(folder))
            return;
        // The dialog steps back to the parent folder so that the bundle is an entry there and can
        // be selected.
        m_pOpenPanel->setDirectory(QFileInfo(folder).absolutePath());
        m_pOpenPanel->selectFile(folder);
        // Queued, so the dialog finishes entering the folder before it closes; called by name
        // because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(m_pOpenPanel, "accept", Qt::QueuedConnection);
    });
}

OpenAppPanel::~OpenAppPanel() = default;

void OpenAppPanel::setAllowedSuffixes(const QStringList &suffixes)
{
    m_allowedSuffixes = suffixes;
}

bool OpenAppPanel::shouldEnableURL(const QString &path, const QStringList &allowedSuffixes)
{
    // A suffix match is decided by the text alone, ignoring case, without touching the disk.
    for (const QString &suffix : allowedSuffixes) {
        if (!suffix.isEmpty() && path.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    // lstat does not follow links, so a link to a folder is refused unless its name matches a
    // suffix.
    struct stat status = {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QFileDialog *OpenAppPanel::getOpenPanel() const
{
    return m_pOpenPanel;
}

} // namespace purgo
