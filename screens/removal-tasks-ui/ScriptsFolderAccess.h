#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace purgo {

/// The folder-access panel of the AppleScripts manager: choosing the Application Scripts folder
/// in it is what grants the program write access there.
class ScriptsFolderAccess final
{
public:
    ScriptsFolderAccess() = delete;

    /// Shows a folder panel opened at `folder` as a sheet (window-modal) on `window`, with the
    /// manager's message and prompt; only folders can be chosen. When the panel ends it is
    /// closed and `completion` gets its modal response (QDialog::Accepted = 1, Rejected = 0).
    /// Returns the panel, which deletes itself once closed.
    static QPointer<QFileDialog> requestScriptsFolderAccess(const QString &folder, QWidget *window,
                                                            std::function<void(int response)> completion);
};

} // namespace purgo
