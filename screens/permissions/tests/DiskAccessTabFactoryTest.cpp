// The program's Disk Access tab: its configuration against the text-style and colour tables of
// both descriptions, the screenshots, the configuration read before and after a grant, the page of
// systems that need no access, and the tab as the factory makes it, missing and granted.

#include "screens/permissions/DiskAccessTabFactory.h"
#include "screens/permissions/tests/AccessViewsTestSupport.h"

#include "screens/permissions/DiskAccessConfig.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/preferences/DiskAccessTabLocalizable.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo {
namespace {

// Reads the font back out of the attributes that textAttributes builds for a style, so the tests
// take their expected fonts from the style table instead of spelling out family and size.
QFont fontOfStyle(FigmaTextStyle style)
{
    return textAttributes(style).value(TextAttribute::font).value<QFont>();
}

// Holds what the tests share. Googletest builds a new fixture object for each test, so no test
// inherits the access state another one left in m_scope.
class DiskAccessTabFactoryTest : public ::testing::Test
{
protected:
    // Lives as long as the fixture, so it is set up before a test body starts and torn down after
    // it ends. The last test uses it to grant and revoke access and to make the environment for a
    // system version.
    test::AccessViewsScope m_scope;
};

// Each style of the configurator by the number one description gives and the name the other
// gives, with its palette colour by number and by asset name.
TEST_F(DiskAccessTabFactoryTest, StylesMatchBothTables)
{
    const auto c = TQDiskAccessTabFactory::makeConfigurator();
    // One string with three parts, plain, bold and path, so that three rows can look at different
    // places in the output of a tagged-text generator.
    const QString steps = QStringLiteral("Open <b>Settings</b>\n<path>Privacy</path>");
    const struct
    {
        const char *name;
        AttributedStringGeneratorPtr generator;
        QString text;
        QString part;
        // The style and colour are kept as plain numbers next to their names. The loop casts the
        // numbers, so the two ways of naming an entry are checked against each other.
        int style;
        FigmaTextStyle named;
        int colour;
        const char *asset;
    } rows[] = {
        {"title", c.titleLabelStyle, QStringLiteral("Title"), QStringLiteral("Title"), 32, FigmaTextStyle::fda_largetitle3, 212,
         "tq_figma_preferences_fda_text_title_select"},
        {"description", c.descriptionLabelStyle, QStringLiteral("Text"), QStringLiteral("Text"), 34, FigmaTextStyle::fda_title1,
         211, "tq_figma_preferences_fda_text_subtitle_select"},
        {"step text", c.firstStepInstructionTextStyle.attrStringStyle, steps, QStringLiteral("Open"), 29,
         FigmaTextStyle::fda_body1, 212, "tq_figma_preferences_fda_text_title_select"},
        {"step bold", c.firstStepInstructionTextStyle.attrStringStyle, steps, QStringLiteral("Settings"), 33,
         FigmaTextStyle::fda_subtitle3, 212, "tq_figma_preferences_fda_text_title_select"},
        {"step path", c.otherStepsInstructionTextStyle.attrStringStyle, steps, QStringLiteral("Privacy"), 30,
         FigmaTextStyle::fda_body3, 211, "tq_figma_preferences_fda_text_subtitle_select"},
        {"drag label", c.dragIconLabelStyle, QStringLiteral("Drag <b>Purgo</b>"), QStringLiteral("Drag"), 29,
         FigmaTextStyle::fda_body1, 212, "tq_figma_preferences_fda_text_title_select"},
        {"drag label bold", c.dragIconLabelStyle, QStringLiteral("Drag <b>Purgo</b>"), QStringLiteral("Purgo"), 31,
         FigmaTextStyle::fda_body4, 212, "tq_figma_preferences_fda_text_title_select"},
        {"granted title", c.accessGrantedTitleStyle, QStringLiteral("On"), QStringLiteral("On"), 58,
         FigmaTextStyle::popups_footnote104, 217, "tq_figma_preferences_text_title"},
        {"granted description", c.accessGrantedDescriptionStyle, QStringLiteral("Yes"), QStringLiteral("Yes"), 56,
         FigmaTextStyle::popups_footnote102, 216, "tq_figma_preferences_text_subtitle"},
        {"link", c.linkStyle, QStringLiteral("Help"), QStringLiteral("Help"), 56, FigmaTextStyle::popups_footnote102, 161,
         "tq_figma_link_state"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Ties number to name: 32 has to be the value of fda_largetitle3. An enumerator inserted
        // ahead of it would shift the values and fail here, even if the configurator itself still
        // used the right name.
        EXPECT_EQ(static_cast<FigmaTextStyle>(row.style), row.named);
        EXPECT_EQ(assetName(static_cast<FigmaColor>(row.colour)), QString::fromLatin1(row.asset));
        // Looks at the attributes of one part of the generated text, such as "Settings" within the
        // steps, because a tagged text carries different fonts in different places.
        const QVariantMap attributes = test::attributesAt(row.generator, row.text, row.part);
        // Stops the test when nothing was found for the part. Reading on would compare default
        // fonts and colours and hide the real cause.
        ASSERT_FALSE(attributes.isEmpty());
        EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(), fontOfStyle(row.named));
        // The attribute holds a plain QColor, while color() returns an object that still has to be
        // resolved, so the expected side is resolved before the comparison.
        EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(),
                  color(static_cast<FigmaColor>(row.colour)).resolved());
    }
    // Underlining is checked outside the table because only the link row expects it.
    EXPECT_EQ(test::attributesAt(c.linkStyle, QStringLiteral("Help"), QStringLiteral("Help"))
                  .value(TextAttribute::underlineStyle)
                  .toInt(),
              int(underlineStyleSingle));

    // The button: margins 16 and 16, the font of style 16 (button text body 102), colour 67.
    EXPECT_EQ(static_cast<FigmaTextStyle>(16), FigmaTextStyle::button_text_body_102);
    EXPECT_EQ(assetName(static_cast<FigmaColor>(67)), QStringLiteral("tq_figma_button_text_1"));
    // The downcast gives access to the list of modifiers. Its size is pinned to 3, so a modifier
    // added to the button style fails here even if font and colour stay the same.
    auto compound = std::dynamic_pointer_cast<const CompoundCustomButtonStyleModifier>(c.grantAccessButtonStyle);
    ASSERT_TRUE(compound);
    EXPECT_EQ(compound->modifiers().size(), 3);
    // Starts from a default style and lets the compound modifier write into it, so the font and
    // colour read below are the outcome of applying it.
    CustomButtonStyle button;
    c.grantAccessButtonStyle->apply(button);
    EXPECT_EQ(button.font, fontOfStyle(FigmaTextStyle::button_text_body_102));
    EXPECT_EQ(button.textColor.resolved(), color(static_cast<FigmaColor>(67)).resolved());

    EXPECT_EQ(c.descriptionString, DiskAccessTabLocalizable::diskAccessNotGrantedDescription());
    EXPECT_EQ(c.accessGrantedDescriptionString, DiskAccessTabLocalizable::diskAccessGrantedDescription());
    EXPECT_EQ(c.leftPanelWidth, 377);
    EXPECT_EQ(c.leftPanelHeight, 465);
    EXPECT_EQ(c.leftPanelGrantedWidth, 310);
    EXPECT_EQ(c.leftPanelGrantedHeight, 265);
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas and pass too many arguments to the macro.
    EXPECT_EQ(c.edgeInsets, (EdgeInsets{8, 0, 0, 31}));
    EXPECT_EQ(c.backgroundImageCornerRadius, 8);
    // The fixed picture stays null. The configurator offers getScreenshotImage instead, which
    // picks a picture by system and access state.
    EXPECT_TRUE(c.screenshotImage.isNull());
    EXPECT_EQ(c.linkUrl, PGLinkItem::info(PGLink::fullDiskAccessHelp).url);
    // Covers the three states of both image buttons and the left background, seven images in all.
    // Only their presence is checked, not their content.
    for (const QImage &image : {c.hoverImageLinkButtonImageSet.image, c.hoverImageLinkButtonImageSet.hoverImage,
                                c.hoverImageLinkButtonImageSet.alternativeImage, c.grantAccessButtonImageSet.image,
                                c.grantAccessButtonImageSet.hoverImage, c.grantAccessButtonImageSet.alternativeImage,
                                c.leftBackgroundImage})
        EXPECT_FALSE(image.isNull());
    // Only checks that an action is set. It is not run here.
    EXPECT_TRUE(c.openDiskAccessAction);
}

// Generates the same text with both styles, notes each line spacing, sets the spacings to 0 and
// compares what is left. Any other difference in fonts, colours or paragraph settings then shows
// up as unequal strings.
TEST_F(DiskAccessTabFactoryTest, TheTwoStepStylesDifferOnlyInLineSpacing)
{
    const auto c = TQDiskAccessTabFactory::makeConfigurator();
    // Has a plain, a bold and a path part, a line break and plain text after the path, so the
    // comparison also covers the return from a tag to the base style.
    const QString text = QStringLiteral("Open <b>Settings</b>\n<path>Privacy</path> and more");
    AttributedString first = c.firstStepInstructionTextStyle.attrStringStyle->attributedString(text);
    AttributedString other = c.otherStepsInstructionTextStyle.attrStringStyle->attributedString(text);
    ASSERT_EQ(first.runs.size(), other.runs.size());
    // Returns the line spacings it finds and overwrites them in the same string. The string is
    // taken by non-const reference because the later comparison needs the changed version.
    const auto spacingOf = [](AttributedString &s, double replacement) {
        QList<double> spacings;
        for (auto &run : s.runs) {
            // Runs without a paragraph style add nothing, so the returned list can be shorter than
            // the list of runs.
            if (!run.attributes.contains(TextAttribute::paragraphStyle))
                continue;
            // This is a copy of the stored style. Changing its spacing has no effect on the run
            // until the copy is inserted again below.
            auto paragraph = run.attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
            spacings.append(paragraph.lineSpacing);
            paragraph.lineSpacing = replacement;
            run.attributes.insert(TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
        }
        return spacings;
    };
    // Both strings have to be neutralised before they are compared: with 7 in one and 9 in the
    // other they could not be equal.
    const QList<double> firstSpacings = spacingOf(first, 0);
    const QList<double> otherSpacings = spacingOf(other, 0);
    // An empty list would let the loop below pass without checking a single value.
    ASSERT_FALSE(firstSpacings.isEmpty());
    for (double s : firstSpacings)
        EXPECT_EQ(s, 7);
    for (double s : otherSpacings)
        EXPECT_EQ(s, 9);
    // Also covers the case of no spacings in the second string: the first is known to have
    // paragraph styles, so equality requires them in the second too.
    EXPECT_EQ(first, other);

    const auto &tags = c.firstStepInstructionTextStyle.decorativeTextViewStyles;
    // Both keys have to exist before they are read, as the values checked below would otherwise
    // come from a style that nobody configured.
    ASSERT_TRUE(tags.contains(QStringLiteral("n")) && tags.contains(QStringLiteral("ar")));
    EXPECT_EQ(tags[QStringLiteral("n")].rightMargin, 9);
    EXPECT_EQ(tags[QStringLiteral("n")].leftMargin, 0);
    EXPECT_TRUE(tags[QStringLiteral("n")].image.isNull());
    // The "ar" tag puts an image into the line with 4.5 before it and 3.5 after it, 8 beside the
    // image itself. The "n" tag has no image and only adds 9 on its right.
    EXPECT_EQ(tags[QStringLiteral("ar")].leftMargin, 4.5);
    EXPECT_EQ(tags[QStringLiteral("ar")].rightMargin, 3.5);
    EXPECT_FALSE(tags[QStringLiteral("ar")].image.isNull());
    EXPECT_TRUE(tags[QStringLiteral("ar")].hasLineBreakIntegrity);
}

// Runs through the four combinations of the two flags and compares each picture with the asset of
// the expected name.
TEST_F(DiskAccessTabFactoryTest, ScreenshotByEraAndState)
{
    const auto c = TQDiskAccessTabFactory::makeConfigurator();
    ASSERT_TRUE(c.getScreenshotImage);
    const struct
    {
        bool isNew;
        bool granted;
        const char *image;
    } rows[] = {{true, true, "new_access_granted_screenshot"},
                {true, false, "new_access_not_granted_screenshot"},
                {false, true, "old_access_granted_screenshot"},
                {false, false, "old_access_not_granted_screenshot"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.image);
        const QImage shown = c.getScreenshotImage(row.isNew, row.granted);
        // Two null images compare equal, so without this check a missing asset would make the
        // comparison below pass.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, namedImage(QString::fromLatin1(row.image)));
    }
    // The rows compare by asset name and would not notice two assets with the same pixels. This
    // makes sure the granted pictures of the two eras really differ.
    EXPECT_NE(c.getScreenshotImage(true, true), c.getScreenshotImage(false, true));
}

// The program's configuration probes on every read: made before the grant, it reports the grant.
TEST_F(DiskAccessTabFactoryTest, ConfigReadBeforeAndAfterAGrant)
{
    // The directory and all it contains are deleted when this object goes out of scope, so nothing
    // written below outlives the test.
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("Users/ann"));
    const QString folder = root.path() + QStringLiteral("/System/Library/CoreServices");
    QDir().mkpath(folder);
    // Gives the temporary root a system version of 14.2. It is written before the root is
    // switched, so the file is in place for the first read.
    ASSERT_TRUE(bool(platform::PropertyList::writeFile(folder + QStringLiteral("/SystemVersion.plist"),
                                                       QVariantMap{{QStringLiteral("ProductVersion"), QStringLiteral("14.2")}},
                                                       platform::PropertyList::Format::Xml)));
    // Redirects system paths and the home folder to the temporary directory, so the result of the
    // probe does not depend on the machine running the test.
    platform::SystemRoot::set(root.path(), home);
    const QString mail = home + QStringLiteral("/Library/Mail");
    // Creates the missing parents as well, so this also brings the home folder into being.
    QDir().mkpath(mail);

    PurgoDiskAccessConfig config;
    ASSERT_TRUE(config.bundle());
    // Compares paths rather than bundle pointers, so a separate object for the same bundle is
    // accepted.
    EXPECT_EQ(config.bundle()->bundlePath(), platform::Bundle::mainBundle()->bundlePath());
    EXPECT_EQ(config.appName(), QStringLiteral("Purgo"));
    // The Mail folder exists at this point but is empty, and that counts as no access.
    EXPECT_FALSE(config.isFullDiskAccessGranted());
    // Opening for writing creates the file. It stays at zero bytes: an entry in the folder is
    // enough to turn the answer, its content does not matter.
    QFile file(mail + QStringLiteral("/V10"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(config.isFullDiskAccessGranted());
    // Undoes the redirection, so that later tests in this process do not look into a directory
    // that is about to be deleted.
    platform::SystemRoot::reset();
}

TEST_F(DiskAccessTabFactoryTest, NoAccessNeededPage)
{
    std::unique_ptr<PreferencesNoNeedDiskAccessView> view(PreferencesNoNeedDiskAccessView::make());
    ASSERT_TRUE(view->descriptionLabel);
    EXPECT_EQ(view->descriptionLabel->stringValue(), PreferencesWCLocalizable::fullDiskAccessIsNotRequired());
    // value(0) yields an empty run if the label has no text, so the checks below fail instead of
    // reading out of range. Binding the reference to a member of that temporary keeps the whole
    // temporary alive.
    const auto &paragraph = view->descriptionLabel->attributedStringValue().runs.value(0).attributes;
    EXPECT_EQ(paragraph.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().alignment, TextAlignment::center);
    EXPECT_EQ(paragraph.value(TextAttribute::font).value<QFont>(), fontOfStyle(static_cast<FigmaTextStyle>(79)));
    EXPECT_EQ(view->HeightRestoreIdentifier(), QStringLiteral("PreferencesNoNeedDiskAccessView"));
    EXPECT_FALSE(view->isHeightResizable());
    // This page has no state to follow: loading and updating have to leave the text as it was
    // after make().
    view->loadDefaultInformation();
    view->updateData();
    EXPECT_EQ(view->descriptionLabel->stringValue(), PreferencesWCLocalizable::fullDiskAccessIsNotRequired());
    test::saveGrab(view.get(), QStringLiteral("disk-access-not-required"));
}

// The tab as the preferences window gets it, on 12 and 14, while access is missing and once it
// is granted.
TEST_F(DiskAccessTabFactoryTest, TabFromTheFactoryMissingAndGranted)
{
    // Each version is paired with the era flag that tabScreenshot expects: 12.7 goes with the old
    // pictures, 14.2 with the new ones.
    for (const auto &[version, isNew] : {std::pair{QStringLiteral("12.7"), false}, std::pair{QStringLiteral("14.2"), true}}) {
        SCOPED_TRACE(version.toStdString());
        // The first pass ends with access granted, so the second would start in the wrong state
        // without this.
        m_scope.revoke();
        const auto tab = TQDiskAccessTabFactory::makeDiskAccessTab(m_scope.environment(version));
        ASSERT_TRUE(tab->configurator());
        QWidget *view = tab->view();
        view->resize(900, 600); // the preferences window's content with this tab's panel widths
        tab->updateData();
        EXPECT_EQ(tab->isShowingGranted(), false);
        ASSERT_TRUE(tab->leftImageView);
        EXPECT_EQ(tab->leftImageView->image(), TQDiskAccessTabFactory::tabScreenshot(isNew, false));
        test::saveGrab(view, QStringLiteral("disk-access-tab-%1-missing").arg(version));

        // The same tab object is kept across the grant, so the switch to the granted form has to
        // come from updateData and not from building a new tab.
        m_scope.grant();
        tab->updateData();
        EXPECT_EQ(tab->isShowingGranted(), true);
        // Asks isHidden because the tab is not shown in this test. For a widget inside an unshown
        // parent isVisible would be false in any case.
        EXPECT_TRUE(tab->accessGrantedContainer && !tab->accessGrantedContainer->isHidden());
        test::saveGrab(view, QStringLiteral("disk-access-tab-%1-granted").arg(version));
    }
}

} // namespace
} // namespace purgo
