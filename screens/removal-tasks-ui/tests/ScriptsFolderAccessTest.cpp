/*
 * Opens the panel twice, ends it from code once accepted and once rejected, and checks its set-up,
 * its single response and its deletion.
 */
#include "screens/removal-tasks-ui/ScriptsFolderAccess.h"

#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

using namespace purgo;

namespace {

struct Row
{
    const char *name;
    bool accept;
    int response;
};

TEST(ScriptsFolderAccess, PanelOpensAtTheFolderAsASheetAndReportsItsResponse)
{
    const Row rows[] = {{"folder chosen", true, QDialog::Accepted}, {"cancelled", false, QDialog::Rejected}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        QWidget window;
        window.show();
        int calls = 0;
        // Neither Accepted (1) nor Rejected (0), so a callback that never ran can't pass for a
        // cancelled panel.
        int response = -1;
        QPointer<QFileDialog> panel = ScriptsFolderAccess::requestScriptsFolderAccess(folder.path(), &window, [&](int r) {
            ++calls;
            response = r;
        });
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->parentWidget(), &window);
        EXPECT_EQ(panel->directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(panel->windowTitle(), AppleScriptsManager2Localizable::message());
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), AppleScriptsManager2Localizable::prompt());

        // QFileDialog makes done() protected, hence the call through QDialog; being virtual, it
        // still runs the file dialog's own version.
        if (row.accept)
            static_cast<QDialog *>(panel.data())->done(QDialog::Accepted);
        else
            panel->reject();
        // No event loop runs in this test, so the pending deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(response, row.response);
        EXPECT_TRUE(panel.isNull()) << "the panel deletes itself once closed";
    }
}

} // namespace
