// The header of the detail panes: its texts and the second column.
#include "screens/pane-header/DefaultHeaderController.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

class HeaderTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app")); }
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }
};

} // namespace

TEST_F(HeaderTest, TextsAndTheSecondColumn)
{
    auto header = instantiateFromNib<DefaultHeaderController>(false);
    header->configureWithTitle(QStringLiteral("<b>Early</b> title"), QStringLiteral("Early description"));
    EXPECT_FALSE(header->isViewLoaded());
    QWidget *view = header->view();
    view->resize(720, 90);
    EXPECT_EQ(header->titleTextField()->stringValue(), QStringLiteral("Early title")) << "configured early, shown at load";
    EXPECT_EQ(header->descriptionTextField()->stringValue(), QStringLiteral("Early description"));

    struct Row
    {
        const char *name;
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> second;
        double width;
        double trailing;
    };
    const Row rows[] = {
        {"no second description collapses the column", QStringLiteral("Extensions"), QStringLiteral("Browser extensions"),
         std::nullopt, 0, 0},
        {"an empty second description keeps the column", QStringLiteral("Extensions"), QStringLiteral("Browser extensions"),
         QString(), 347, 30},
        {"a second description", QStringLiteral("Updates"), QStringLiteral("Newer versions"),
         QStringLiteral("Checked today"), 347, 30},
        {"unset texts show empty", std::nullopt, std::nullopt, std::nullopt, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        header->configureWithTitle(row.title, row.description, row.second);
        EXPECT_EQ(header->titleTextField()->stringValue(), row.title.value_or(QString()));
        EXPECT_EQ(header->descriptionTextField()->stringValue(), row.description.value_or(QString()));
        EXPECT_EQ(header->secondDescriptionTextField()->stringValue(), row.second.value_or(QString()));
        EXPECT_EQ(header->secondDescriptionWidthConstant(), row.width);
        EXPECT_EQ(header->secondDescriptionTrailingConstant(), row.trailing);
        EXPECT_EQ(header->secondDescriptionTextField()->isHidden(), row.width == 0);
        if (row.width > 0) {
            EXPECT_EQ(header->secondDescriptionTextField()->geometry().right() + 1, 720 - 30);
            EXPECT_LT(header->titleTextField()->geometry().right(), header->secondDescriptionTextField()->x());
        }
    }

    header->configureWithTitle(QStringLiteral("Extensions"),
                               QStringLiteral("Extensions that other applications installed into browsers and the system."));
    test::grabToArtefacts(view, QStringLiteral("pane_header_one_column"));
    header->configureWithTitle(QStringLiteral("Updates"), QStringLiteral("Applications with newer versions."),
                               QStringLiteral("Last checked a minute ago. Updates install without removing settings."));
    test::grabToArtefacts(view, QStringLiteral("pane_header_two_columns"));
}
