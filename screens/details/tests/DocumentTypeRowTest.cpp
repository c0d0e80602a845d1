// The rows of declared document types: the escaped title, the search button's rule and the
// icon, and the group row's look.
#include "screens/details/RemainsOutlineCells.h"

#include "engine/apps-list/AppItemInfo.h"
#include "engine/default-apps/DocumentTypesIconsLoader.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

std::shared_ptr<AppItemSupportedFileType> type(const QStringList &extensions, const QString &name)
{
    return std::make_shared<AppItemSupportedFileType>(extensions, std::nullopt, name, QStringLiteral("Notes"), true);
}

TEST(DocumentTypeRowTest, TitleEscapesNamesAndExtensionsAndTheSearchButtonSkipsAnyFile)
{
    const struct
    {
        QStringList extensions;
        QString name;
        const char *plain;
        bool searchable;
    } cases[] = {
        {{QStringLiteral("txt"), QStringLiteral("text")}, QStringLiteral("Plain <Text>"), "Plain <Text> (.txt, .text)", true},
        {{QStringLiteral("*")}, QStringLiteral("Any"), "Any (.*)", false},
        {{}, QStringLiteral("Nothing"), "Nothing (.)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain);
        AppDependenceExtCellView cell;
        cell.configWithSupporttedFileType(type(c.extensions, c.name));
        EXPECT_EQ(cell.titleField()->stringValue(), QString::fromUtf8(c.plain));
        EXPECT_EQ(cell.titleField()->toolTip(), QString::fromUtf8(c.plain));
        EXPECT_EQ(cell.ext(), c.extensions.value(0));
        EXPECT_TRUE(cell.questionButton()->isHidden());
        EXPECT_FALSE(cell.iconView()->pixmap().isNull()) << "the default file icon at least";
        EXPECT_EQ(cell.questionButton()->toolTip(), QStringLiteral("Search documents by type"));
        // Hover shows the button only for a searchable type (the pointer is not over an
        // unshown cell, so only the hidden case is checked for the rest).
        if (!c.searchable) {
            cell.mouseEntered({});
            EXPECT_TRUE(cell.questionButton()->isHidden());
        }
    }
    // The icons load on pool threads; none may outlive the application.
    EXPECT_TRUE(DocumentTypesIconsLoader::shared()->waitUntilIdle(10000));
}

TEST(DocumentTypeRowTest, ASelectedRowKeepsTheNormalTextStyle)
{
    AppDependenceExtCellView cell;
    cell.setBackgroundStyle(BackgroundStyle::emphasized);
    EXPECT_EQ(cell.backgroundStyle(), BackgroundStyle::normal);
}

} // namespace
} // namespace purgo
