/*
 * Checks the texts and the button forwarding of small views that accompany a list. The header cell
 * is configured twice, first with a target and no icon, then the other way round, to show that the
 * second call replaces what the first one set.
 */
#include "screens/main-window-controls/ListCompanionViews.h"

#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/common-controls/TextField.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

class RecordingTarget final : public AppDepExtensionsCellViewActionsTarget
{
public:
    QList<QObject *> senders;
    void expandButtonPressed(QObject *sender) override { senders.append(sender); }
};

TEST(ListCompanionViewsTest, ShowSystemItemsRowAndGroupHeader)
{
    ShowSystemItemsCellView cell;
    EXPECT_EQ(cell.objectName(), QStringLiteral("ShowSystemItemsButtonCell"));
    EXPECT_EQ(cell.showSystemItemsButton()->title(), QStringLiteral("Show System Agents & Daemons"));

    RecordingTarget target;
    GroupLabelWithIconCell header;
    header.configureWithIcon(QImage(), QStringLiteral("Browser <b>&</b>"), &target, true);
    EXPECT_TRUE(header.titleImage()->isHidden());
    EXPECT_EQ(header.titleLabel()->stringValue(), QStringLiteral("Browser <b>&</b>"));
    header.onExpandButtonPressed();
    // The target receives the header's expand button as the sender, not the header itself.
    EXPECT_EQ(target.senders, QList<QObject *>({header.expandButton()}));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    header.configureWithIcon(icon, QStringLiteral("Safari"), nullptr, false);
    EXPECT_FALSE(header.titleImage()->isHidden());
    header.onExpandButtonPressed(); // without a target nothing happens
    // Still one sender: the earlier target was dropped when the cell was configured with nullptr.
    EXPECT_EQ(target.senders.size(), 1);

    ShowAllApplicationsCustomButton button;
    EXPECT_TRUE(button.styleModifier());
}

} // namespace
} // namespace purgo
