// The program's grant-access views: the layout of each form on each system, the texts and looks
// the factory chooses, the hosting view's reload, the icon's bounce, and pictures of every form.

#include "screens/permissions/GrantAccessView.h"
#include "screens/permissions/tests/AccessViewsTestSupport.h"

#include "foundation/links/PGLink.h"
#include "screens/shell-ui/DraggableLogoView.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/animation/Layer.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"

#include "platform/animation/Animation.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace purgo {
namespace {

using UI = GrantAccessUIType;
using Window = GrantAccessWindowType;

// Flattens a layout into a list of 19 numbers so that a whole table row can be compared at once.
// The order here is the order of the expected lists, so both have to change together. A field that
// is not listed here is not checked by the layout test.
QList<double> fields(const TQGrantAccessVC::LayoutConfigurator &l)
{
    return {l.leftContainerWidth,        l.leftContainerHeight,      l.distanceBetweenContainers,
            l.rightContainerTopDistance, l.leftContainerTopDistance, l.leftContainerLeadingDistance,
            l.rightContainerWidth.value_or(-1), l.titleTrailing,     l.descriptionTrailing,
            l.descriptionTopDistance,    l.linkBtnTopDistance,       l.actionBtnTopDistance,
            l.linkBtnLeadingDistance,    l.actionBtnLeadingDistance, l.titleLeadingDistance,
            l.descriptionLeadingDistance, l.leftContainerBottomDistance, l.rightContainerTrailingDistance,
            l.activeButtonWidth};
}

class GrantAccessViewTest : public ::testing::Test
{
protected:
    // Returns the concrete scripted type rather than a general configuration, so a test can change
    // granted later and see how a view that shares the object reacts.
    std::shared_ptr<test::ScriptedDiskAccessConfig> config(bool granted)
    {
        auto c = std::make_shared<test::ScriptedDiskAccessConfig>();
        c->granted = granted;
        return c;
    }

    test::AccessViewsScope m_scope;
};

// -1 stands for an empty right-container width.
TEST_F(GrantAccessViewTest, LayoutOfEveryFormOnEverySystem)
{
    // On the pages and in the steps window the system changes the first numbers: the page goes
    // from 344 by 273 with a gap of 20 on 13 to 370 by 325 with a gap of 6 on 12. The steps window
    // on 12 has a negative gap, -45. The logo window has the same layout on both. A grant changes
    // one number, the ninth, descriptionTrailing, from 0 to 25.
    const struct
    {
        const char *name;
        UI form;
        bool isNew;
        // In the order that fields() returns them.
        QList<double> expected;
    } rows[] = {
        {"page, 13", UI::preferences(false), true, {344, 273, 20, 5, 4, 0, -1, 0, 0, 12, 14, 20, 0, 0, 2, 2, 10, 0, 304}},
        {"page, 12", UI::preferences(false), false, {370, 325, 6, 5, 4, 0, -1, 0, 0, 12, 14, 20, 0, 0, 2, 2, 10, 0, 304}},
        {"page granted, 13", UI::preferences(true), true, {344, 273, 20, 5, 4, 0, -1, 0, 25, 12, 14, 20, 0, 0, 2, 2, 10, 0, 304}},
        {"steps, 13", UI::window(Window::steps(false)), true, {344, 273, 10, 30, 5, 20, 335, 10, 0, 12, 6, 25, 0, 0, 0, 1, 25, 0, 298}},
        {"steps, 12: overlapping", UI::window(Window::steps(false)), false,
         {350, 325, -45, 30, -40, 20, 335, 10, 0, 12, 6, 25, 0, 0, 0, 1, 25, 0, 298}},
        {"steps granted, 12", UI::window(Window::steps(true)), false,
         {350, 325, -45, 30, -40, 20, 335, 10, 25, 12, 6, 25, 0, 0, 0, 1, 25, 0, 298}},
        {"logo, 13", UI::window(Window::animatedLogo()), true, {270, 241, 23, 3, 19, 24, 328, 5, 5, 12, 6, 25, 0, 0, 0, 0, 22, 0, 298}},
        {"logo, 12", UI::window(Window::animatedLogo()), false, {270, 241, 23, 3, 19, 24, 328, 5, 5, 12, 6, 25, 0, 0, 0, 0, 22, 0, 298}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fields(GrantAccessFactory::layoutConfigurator(row.form, row.isNew)), row.expected);
    }
    // The factory takes the same table, with the system from its environment.
    const auto c = GrantAccessFactory::makeConfigurator(config(false), UI::window(Window::steps(false)),
                                                        m_scope.environment(QStringLiteral("12.7")));
    // Index 4 is the steps window on 12, matching the form and version passed above. A row
    // inserted before it would shift the index.
    EXPECT_EQ(fields(c.layoutConfigurator), rows[4].expected);
    // The configurator is not handed to a controller here, so no parent widget takes over the logo
    // view and the test has to delete it.
    delete c.logoViewConfigurator->logoView.data();
}

// Two forms are equal only if both the case and the granted value it carries agree: steps and page
// differ even when both are granted. withGranted changes the carried value and keeps the case. The
// logo window carries none, so it comes back unchanged.
TEST_F(GrantAccessViewTest, FormsCompareByCaseAndCarriedValue)
{
    EXPECT_NE(UI::window(Window::steps(true)), UI::preferences(true));
    EXPECT_NE(UI::window(Window::steps(true)), UI::window(Window::steps(false)));
    EXPECT_NE(UI::preferences(true), UI::preferences(false));
    EXPECT_EQ(UI::window(Window::animatedLogo()), UI::window(Window::animatedLogo()));
    EXPECT_EQ(UI::window(Window::animatedLogo()).withGranted(true), UI::window(Window::animatedLogo()));
    EXPECT_EQ(UI::window(Window::steps(false)).withGranted(true), UI::window(Window::steps(true)));
    EXPECT_EQ(UI::preferences(true).withGranted(false), UI::preferences(false));
}

TEST_F(GrantAccessViewTest, TextsAndLooksOfEachForm)
{
    const QString name = QStringLiteral("Purgo");
    // The step texts receive the name wrapped in bold tags, while the granted titles and the logo
    // window's drag texts receive it plain. Mixing them up would show in the string comparison.
    const QString bold = QStringLiteral("<b>Purgo</b>");
    using Help = GrantAccessHelpViewType;
    const struct
    {
        const char *name;
        UI form;
        // The version selects the wording. On 13 and later the rows expect the LPSettings texts
        // and the goToPreferences button title, on 12 the older texts and the title from
        // ExtensionsLocalizable.
        const char *version;
        QString title;
        QString description;
        QString button;
        Help help;
        // False for the pages and true for the window forms, whatever the system or access state.
        bool scaled;
        const char *leftImage; // empty: none
    } rows[] = {
        {"page, 13", UI::preferences(false), "13.0", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessStepsShortLPSettingsWithAppName(bold),
         PreferencesWCLocalizable::goToPreferencesButtonTitle(), Help::displaySteps, false, "pref_ga_left_container_content_steps"},
        {"page, 12", UI::preferences(false), "12.7", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessStepsShortWithAppName(bold), ExtensionsLocalizable::fullDiskAccessCellButtonTitle(),
         Help::displaySteps, false, ""},
        {"page granted, 13", UI::preferences(true), "14.2", PreferencesWCLocalizable::fullDiskAccessGrantedTitleWithAppName(name),
         PreferencesWCLocalizable::fullDiskAccessGrantedDescription(), PreferencesWCLocalizable::goToPreferencesButtonTitle(),
         Help::granted, false, "pref_ga_left_container_content_granted"},
        {"steps, 12", UI::window(Window::steps(false)), "12.7", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessStepsWithAppName(bold), ExtensionsLocalizable::fullDiskAccessCellButtonTitle(),
         Help::displaySteps, true, ""},
        {"steps, 13", UI::window(Window::steps(false)), "13.0", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessStepsShortLPSettingsWithAppName(bold),
         PreferencesWCLocalizable::goToPreferencesButtonTitle(), Help::displaySteps, true, "pref_ga_left_container_content_steps"},
        {"steps granted, 12", UI::window(Window::steps(true)), "12.7", PreferencesWCLocalizable::fullDiskAccessGrantedTitleWithAppName(name),
         PreferencesWCLocalizable::fullDiskAccessGrantedDescription(), ExtensionsLocalizable::fullDiskAccessCellButtonTitle(),
         Help::granted, true, ""},
        {"logo, 12", UI::window(Window::animatedLogo()), "12.7", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessSteps_DragWithAppName(name), ExtensionsLocalizable::fullDiskAccessCellButtonTitle(),
         Help::empty, true, ""},
        {"logo, 13", UI::window(Window::animatedLogo()), "13.0", PreferencesWCLocalizable::fullDiskAccessDescription(),
         PreferencesWCLocalizable::grantDiskAccessSteps_DragLPSettingsWithAppName(name),
         PreferencesWCLocalizable::goToPreferencesButtonTitle(), Help::empty, true, "pref_ga_left_container_content_steps"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The state is read from the form and given to the configuration, so the two cannot
        // contradict each other within a row.
        const bool granted = row.form.granted();
        const auto c = GrantAccessFactory::makeConfigurator(config(granted), row.form,
                                                            m_scope.environment(QString::fromLatin1(row.version)));
        EXPECT_EQ(c.titleString, row.title);
        EXPECT_EQ(c.descriptionString, row.description);
        EXPECT_EQ(c.btnTitle, row.button);
        EXPECT_EQ(c.grantAccessHelpViewConfig.type, row.help);
        EXPECT_EQ(c.grantAccessHelpViewConfig.useScale, row.scaled);
        EXPECT_EQ(c.grantAccessHelpViewConfig.appName, QStringLiteral("Purgo"));
        // The factor is set in each row, including those where useScale is false, so it says
        // nothing about whether scaling applies.
        EXPECT_EQ(c.grantAccessHelpViewConfig.scaleCoef, 0.79);
        EXPECT_FALSE(c.grantAccessHelpViewConfig.appIcon.isNull());
        // The button that leads to the settings is hidden once access is granted, although its
        // title is still filled in and checked above.
        EXPECT_EQ(c.hideActionButton, granted);
        EXPECT_EQ(c.hideLogoView, !row.form.isLogoWindow());
        // An empty name in the table expects a null image, which is the case for the rows on 12.
        EXPECT_EQ(c.leftContainerImageViewContent,
                  *row.leftImage ? namedImage(QString::fromLatin1(row.leftImage)) : QImage());
        EXPECT_EQ(c.linkString, PreferencesWCLocalizable::readDetailedInstruction());
        EXPECT_EQ(c.linkBtnURL, PGLinkItem::info(PGLink::fullDiskAccessHelp).url);
        EXPECT_EQ(c.noAccessNeededString, PreferencesWCLocalizable::fullDiskAccessIsNotRequired());
        EXPECT_EQ(c.noAccessNeededTopDistance, 15);
        // The simplified layout is not used by any of these forms: its flag is off and its
        // optional parts are unset.
        EXPECT_FALSE(c.useSimplifiedLayout);
        EXPECT_FALSE(c.simplifiedLayoutConfigurator);
        EXPECT_FALSE(c.titleStringSimplified);
        ASSERT_TRUE(c.actionBtnStyle);
        // Applies the configured modifier and the expected one to two default styles and compares
        // the results field by field, so the check does not depend on both being the same object.
        CustomButtonStyle shown, expected;
        c.actionBtnStyle->apply(shown);
        modifier(FigmaCustomButtonStyle::openPreferencesButton)->apply(expected);
        EXPECT_EQ(shown.font, expected.font);
        EXPECT_EQ(shown.textColor.resolved(), expected.textColor.resolved());
        EXPECT_EQ(shown.kern, expected.kern);
        EXPECT_EQ(shown.headIndent, expected.headIndent);
        // Passes only if all three images are present, since a single null one makes the condition
        // true.
        EXPECT_FALSE(c.actionButtonImgSet.image.isNull() || c.actionButtonImgSet.hoverImage.isNull()
                     || c.actionButtonImgSet.alternativeImage.isNull());
        ASSERT_TRUE(c.logoViewConfigurator);
        const auto &logo = *c.logoViewConfigurator;
        EXPECT_EQ(logo.logoContainerCornerRadius, 14);
        EXPECT_EQ(logo.logoContainerWidth, 180);
        EXPECT_EQ(logo.logoContainerHeight, 180);
        EXPECT_EQ(logo.logoContainerBottomDistance, 10);
        // The configurator holds the logo view under a more general type. The cast proves that it
        // is the draggable icon and gives access to its size.
        auto *icon = qobject_cast<DraggableLogoView *>(logo.logoView.data());
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->iconSize(), QSizeF(146, 146));
        // Each pass gets its own icon from the factory and no controller adopts it, so it is
        // deleted here after its last use.
        delete icon;
    }
    // The bold name carries text style 79 in colour 279 inside the description.
    const auto c = GrantAccessFactory::makeConfigurator(config(false), UI::preferences(false), m_scope.environment("13.0"));
    // The same text is looked up at two places: "Purgo" lies inside the bold tags and has colour
    // 279, "Add" lies outside and has colour 277.
    const QVariantMap boldAttributes = test::attributesAt(c.descriptionStyle, QStringLiteral("Add <b>Purgo</b>"), name);
    const QVariantMap plainAttributes = test::attributesAt(c.descriptionStyle, QStringLiteral("Add <b>Purgo</b>"), QStringLiteral("Add"));
    EXPECT_EQ(boldAttributes.value(TextAttribute::foregroundColor).value<QColor>(), color(static_cast<FigmaColor>(279)).resolved());
    EXPECT_EQ(plainAttributes.value(TextAttribute::foregroundColor).value<QColor>(), color(static_cast<FigmaColor>(277)).resolved());
    // As in the loop, this configurator reaches no controller, so its icon is deleted by hand.
    delete c.logoViewConfigurator->logoView.data();
}

// Follows one hosting view from no content, through its first controller, to the replacement after
// a grant, and then checks that the logo window behaves differently.
TEST_F(GrantAccessViewTest, ReloadReplacesTheControllerAndFollowsTheAccessState)
{
    // The test keeps its own pointer to the configuration, so it can change the access state
    // behind the view's back later on.
    auto c = config(false);
    std::unique_ptr<GrantAccessView> view(GrantAccessView::make(UI::window(Window::steps(false))));
    view->setEnvironment(m_scope.environment(QStringLiteral("13.0")));
    view->reloadContent(); // without a configuration: nothing
    EXPECT_FALSE(view->vc());
    EXPECT_FALSE(view->content());

    // Setting the configuration builds the controller at once. No separate reload is needed, as
    // the next check shows.
    view->setConfig(c);
    ASSERT_TRUE(view->vc());
    EXPECT_EQ(view->content(), view->vc()->view());
    EXPECT_EQ(view->content()->parentWidget(), view.get());
    // A weak pointer does not keep the old controller alive, so expired() below really tells
    // whether the view has let go of it.
    std::weak_ptr<TQGrantAccessVC> first = view->vc();
    // QPointer turns null when the widget is destroyed, which makes the deletion visible without
    // touching a dead object.
    QPointer<QWidget> firstContent = view->content();

    c->granted = true;
    // Changing the flag alone does not notify the view. This call reads the state again, moves the
    // form from steps(false) to steps(true) and replaces the controller.
    view->updateData();
    EXPECT_EQ(view->uiType(), UI::window(Window::steps(true)));
    EXPECT_TRUE(first.expired()) << "the old controller goes with its content";
    // Lets pending events run before the widget is checked, so a deletion that was left to the
    // event loop has taken place by then.
    test::processEvents();
    EXPECT_FALSE(firstContent) << "and so does its view";
    ASSERT_TRUE(view->vc() && view->vc()->configurator());
    EXPECT_TRUE(view->vc()->configurator()->hideActionButton);
    // The controller is not a QObject child of the view. Its lifetime depends on shared ownership
    // alone, which is why dropping the last pointer was enough above.
    EXPECT_EQ(view->findChildren<TQGrantAccessVC *>().size(), 0);
    EXPECT_EQ(view->content()->parentWidget(), view.get());

    EXPECT_EQ(view->HeightRestoreIdentifier(), QStringLiteral("GrantAccessView"));
    EXPECT_FALSE(view->isHeightResizable());

    // The logo window keeps its form after a grant, and its icon bounces.
    std::unique_ptr<GrantAccessView> logo(GrantAccessView::make(UI::window(Window::animatedLogo())));
    // The configuration is still the granted one from above, yet the form stays the same and the
    // title remains the one for missing access.
    logo->setEnvironment(m_scope.environment(QStringLiteral("13.0")));
    logo->setConfig(c);
    EXPECT_EQ(logo->uiType(), UI::window(Window::animatedLogo()));
    ASSERT_TRUE(logo->vc() && logo->vc()->configurator());
    EXPECT_EQ(logo->vc()->configurator()->titleString, PreferencesWCLocalizable::fullDiskAccessDescription());
    auto *icon = qobject_cast<DraggableLogoView *>(logo->vc()->logoView());
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->layer());
    // Comparing the whole list also rules out a second animation on the layer.
    EXPECT_EQ(icon->layer()->animationKeys(), QStringList{QStringLiteral("transform.translation.y")});
}

TEST_F(GrantAccessViewTest, TheBounceShowsTheConfiguredBundle)
{
    auto c = config(false);
    // The factory returns a callable that holds the configuration and can be applied to whatever
    // widget the controller has as its logo.
    const auto animate = GrantAccessFactory::logoAnimation(c);
    animate(nullptr); // no view: nothing to do
    QWidget plain;
    animate(&plain); // not the program's icon view: left alone

    DraggableLogoView icon(QSizeF(146, 146));
    // The icon has no picture of its own at first, so the bundle, the image and the layer checked
    // after the call are the work of the animation callable.
    EXPECT_TRUE(icon.image().isNull());
    animate(&icon);
    EXPECT_EQ(icon.bundle(), c->mainBundle);
    EXPECT_EQ(icon.image().size(), QSize(146, 146));
    ASSERT_TRUE(icon.layer());
    const auto bounce =
        std::dynamic_pointer_cast<platform::KeyframeAnimation>(icon.layer()->animationForKey(QStringLiteral("transform.translation.y")));
    ASSERT_TRUE(bounce);
    // The size has to be right before the values are read by index, because the last row asks for
    // index 171.
    ASSERT_EQ(bounce->values().size(), 172);
    // The first arc follows a parabola with its peak of 22.5 at sample 30: at sample 59 it gives
    // 22.5 * (1 - (29/30)^2) = 1.475, and at 60 it is back at 0. The next arc reaches a quarter of
    // that height, 5.625, at sample 75. Later samples are lower still, and the last one is 0, so a
    // repeat starts from the resting position without a jump.
    const struct
    {
        int index;
        double value;
    } rows[] = {{0, 0}, {30, 22.5}, {59, 1.475}, {60, 0}, {75, 5.625}, {97, 1.4}, {108, 0.2748}, {112, 0}, {171, 0}};
    // The values are computed in floating point, so they are compared with a small tolerance. The
    // index is printed on failure to identify the sample.
    for (const auto &row : rows)
        EXPECT_NEAR(bounce->values()[row.index].toDouble(), row.value, 1e-9) << row.index;
    EXPECT_EQ(bounce->duration(), 1.2);
    // An infinite repeat count keeps the icon bouncing until the animation is removed.
    EXPECT_TRUE(std::isinf(bounce->repeatCount()));
}

TEST_F(GrantAccessViewTest, ConfirmButtonTakesTheSharedConfirmStyle)
{
    ConfirmAccessToHomeFolderButton a, b;
    EXPECT_EQ(a.styleModifier(), CustomButtonStyleModifierImp::confirmAccessToHomeFolderStyle());
    EXPECT_EQ(a.styleModifier(), b.styleModifier()) << "one style per process";
}

// Every form, granted and not, on 13, and the overlapping steps window on 12.
TEST_F(GrantAccessViewTest, PicturesOfEveryForm)
{
    const struct
    {
        const char *name;
        UI form;
        // The access state of the configuration, kept apart from the form because the logo window
        // has no granted form: its two rows differ only in this flag.
        bool granted;
        const char *version;
        QSize size;
    } rows[] = {
        {"page-13-missing", UI::preferences(false), false, "13.0", {760, 400}},
        {"page-13-granted", UI::preferences(true), true, "13.0", {760, 400}},
        {"page-12-missing", UI::preferences(false), false, "12.7", {760, 400}},
        {"steps-13-missing", UI::window(Window::steps(false)), false, "13.0", {760, 400}},
        {"steps-13-granted", UI::window(Window::steps(true)), true, "13.0", {760, 400}},
        {"steps-12-missing", UI::window(Window::steps(false)), false, "12.7", {760, 400}},
        {"logo-13-missing", UI::window(Window::animatedLogo()), false, "13.0", {680, 300}},
        {"logo-13-granted", UI::window(Window::animatedLogo()), true, "13.0", {680, 300}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<GrantAccessView> view(GrantAccessView::make(row.form));
        // Has to come before setConfig, which builds the content straight away and needs the
        // system version to choose texts and layout.
        view->setEnvironment(m_scope.environment(QString::fromLatin1(row.version)));
        view->resize(row.size);
        view->setConfig(config(row.granted));
        ASSERT_TRUE(view->content());
        // The content is sized directly as well, so the picture does not depend on the hosting
        // view passing its size on while it is not shown.
        view->content()->resize(row.size);
        // The logo window reports not granted even when the configuration says otherwise. The
        // other forms follow the configuration.
        EXPECT_EQ(view->uiType().granted(), row.form.isLogoWindow() ? false : row.granted);
        test::saveGrab(view.get(), QStringLiteral("grant-access-%1").arg(QString::fromLatin1(row.name)));
    }
}

} // namespace
} // namespace purgo
