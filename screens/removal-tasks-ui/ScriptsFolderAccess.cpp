/*
 * Builds a folder chooser, opens it without blocking and returns while the user is still deciding;
 * the answer comes later through the callback.
 */
#include "screens/removal-tasks-ui/ScriptsFolderAccess.h"

#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <QtWidgets/QFileDialog>

namespace purgo {

QPointer<QFileDialog> ScriptsFolderAccess::requestScriptsFolderAccess(const QString &folder, QWidget *window,
                                                                      std::function<void(int)> completion)
{
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing to attach a sheet to, so the panel blocks the whole
    // application.
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setDirectory(folder);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog, so that the message and the prompt are shown as given.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setWindowTitle(AppleScriptsManager2Localizable::message());
    panel->setLabelText(QFileDialog::Accept, AppleScriptsManager2Localizable::prompt());
    // Deletion on close is deferred to the event loop, so the panel still exists while
    // `completion` runs.
    QObject::connect(panel, &QDialog::finished, panel, [panel, completion = std::move(completion)](int response) {
        panel->close();
        if (completion)
            completion(response);
    });
    panel->open();
    return panel;
}

} // namespace purgo
