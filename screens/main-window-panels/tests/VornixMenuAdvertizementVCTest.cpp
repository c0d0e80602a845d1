// The left menu's entry of the other cleaning product: its three looks and its presses.
#include "foundation/base/SmallUtilities.h"

#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "screens/main-window-panels/VornixMenuAdvertizementVC.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/Appearance.h"
#include "foundation/base/TextAttributes.h"
#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

class Delegate final : public VornixMenuAdvertizementVCDelegate
{
public:
    void menuAdvertizementPressed() override { ++presses; }
    int presses = 0;
};

// Gives the foreground colour of the first text run that has one. With none it returns an invalid
// QColor, which equals no real colour, so the comparison fails instead of passing by chance.
QColor nameColour(const VornixMenuAdvertizementVC &entry)
{
    for (const auto &run : entry.vornixField()->attributedStringValue().runs) {
        const QVariant colour = run.attributes.value(TextAttribute::foregroundColor);
        if (colour.isValid())
            return colour.value<QColor>();
    }
    return {};
}

class VornixEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
        // Parks the pointer far from the entry, because the look depends on where the cursor
        // really is and the tests must start without a hover.
        QCursor::setPos(QPoint(5000, 5000));
        m_menu.resize(120, 200);
        m_menu.setStyleSheet(QStringLiteral("background: #1E2B3A;"));
        m_entry = instantiateFromNib<VornixMenuAdvertizementVC>();
        // Parented before the menu is shown: Qt shows such a child together with its parent, while
        // one added to a visible parent stays hidden until shown itself. The show event is what
        // sets the button's accessible name.
        m_entry->view()->setParent(&m_menu);
        m_entry->view()->setGeometry(20, 120, 80, 64);
        m_menu.show();
        QApplication::processEvents();
    }
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }

    // Both steps are needed: the controller asks for the cursor's actual place, and the direct
    // call makes it look without waiting for an event. The point (40, 30) lies well inside the
    // entry of 80 by 64.
    void pointer(bool over)
    {
        QCursor::setPos(over ? m_entry->view()->mapToGlobal(QPoint(40, 30)) : QPoint(5000, 5000));
        if (over)
            m_entry->mouseEntered();
        else
            m_entry->mouseExited();
    }
    QString grab(const QString &name)
    {
        const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/vornix_menu_entry_") + name + QStringLiteral(".png");
        // The entry at (20, 120), 80 by 64, with 10 points of menu on each side: hence (10, 110)
        // and 100 by 84.
        m_menu.grab(QRect(10, 110, 100, 84)).save(path);
        return path;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the controller before the
    // menu that is the parent of its view.
    QWidget m_menu;
    std::shared_ptr<VornixMenuAdvertizementVC> m_entry;
};

} // namespace

TEST_F(VornixEntryTest, ThreeLooks)
{
    // Resolved for the appearance now in force, so they can be compared with the plain colours
    // found in the text.
    const QColor dim = appropriateAppearance_cgColor(color(FigmaColor::text_2));
    const QColor light = appropriateAppearance_cgColor(color(FigmaColor::text_1));
    EXPECT_EQ(m_entry->vornixField()->stringValue(), QStringLiteral("Vornix"));
    EXPECT_EQ(m_entry->actionButton()->accessibleName(), QStringLiteral("Vornix"));
    EXPECT_FALSE(m_entry->logoImgView()->image().isNull()) << "our own icon is in the bundle";

    struct Row
    {
        const char *name;
        bool selected;
        bool over;
        QString image;
        QColor colour;
    };
    // The order matters: each row starts from the state the last one left. "selected" drops the
    // hover but must keep the active icon, and "normal again" shows that neither state sticks.
    const Row rows[] = {
        {"normal", false, false, QStringLiteral("menu_icon_vornix"), dim},
        {"hovered", false, true, QStringLiteral("menu_icon_vornix_hover"), light},
        {"selected and hovered", true, true, QStringLiteral("menu_icon_vornix_active"), light},
        {"selected", true, false, QStringLiteral("menu_icon_vornix_active"), light},
        {"normal again", false, false, QStringLiteral("menu_icon_vornix"), dim},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_entry->setIsSelected(row.selected);
        pointer(row.over);
        EXPECT_EQ(m_entry->shownImageName(), row.image);
        EXPECT_EQ(nameColour(*m_entry), row.colour);
        // The last row looks like the first, so it is checked but not saved a second time.
        if (QString(row.name) != QStringLiteral("normal again"))
            grab(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
}

TEST_F(VornixEntryTest, PressesReachTheDelegateAndAResizeKeepsHovering)
{
    m_entry->actionButton()->performClick(); // no delegate: nothing
    auto delegate = std::make_shared<Delegate>();
    m_entry->setDelegate(delegate);
    m_entry->actionButton()->performClick();
    EXPECT_EQ(delegate->presses, 1);
    // Destroys the sole owner. The click that follows has no count left to check; it must simply
    // find no delegate and return.
    delegate.reset();
    m_entry->actionButton()->performClick(); // the delegate is held weakly

    // Grows the entry from 80 by 64 to 100 by 80; the events are then handled so that the layout
    // has renewed the tracking area.
    m_entry->view()->setGeometry(20, 120, 100, 80);
    QApplication::processEvents();
    auto *root = static_cast<NSViewWithTrackingArea *>(m_entry->view());
    ASSERT_TRUE(root->trackingArea());
    EXPECT_EQ(root->trackingArea()->rect(), QRectF(0, 0, 100, 80)) << "the tracking area follows the new size";
    // The point (95, 75) is outside the old bounds and inside the new ones, so a hover here
    // depends on the new size.
    QCursor::setPos(m_entry->view()->mapToGlobal(QPoint(95, 75)));
    m_entry->mouseEntered();
    EXPECT_EQ(m_entry->shownImageName(), QStringLiteral("menu_icon_vornix_hover"));
}
