/*
 * Lets the disk-access tests run without real permission, artwork or a browser: images are painted
 * in code, opened links are collected, and a temporary folder decides whether access counts as
 * granted. The probe looks at that folder each time it is called, so a test changes the folder
 * first and then has its tab or window probe again. The configurators are put together from the
 * same styles and painted images. The link catcher and the bundle scope change settings of the
 * whole process when made and undo them when destroyed, so a test keeps them alive as long as it
 * needs them. Answers posted to the main thread arrive only when it is given a turn.
 */
#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

#include "toolkit/common-controls/CommonControlsBundle.h"

#include "toolkit/cocoa/FontsManager.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo::test {

UrlCatcher::UrlCatcher(const QString &scheme) : m_scheme(scheme)
{
    // Qt calls the slot by its name, so "open" has to stay a slot that takes one URL. Qt keeps one
    // handler for each scheme, so two catchers for the same scheme must not be alive together: the
    // later replaces the earlier, and the first to go removes the handler.
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

// Text outside any tag takes the default tag's font and colour. The "b" tag is bold whatever the
// last argument says, so with a bold default it no longer stands out.
TQFigmaStyles::MarkupStyleBridgePtr style(double size, const QColor &colour, bool bold)
{
    auto bridge = std::make_shared<TQFigmaStyles::MarkupStyleBridge>();
    QFont font = systemFont(size, bold ? SystemFontWeight::Bold : SystemFontWeight::Regular);
    bridge->setFont(font, TQFigmaStyles::MarkupStyleBridge::DefaultTag());
    bridge->setForegroundColor(colour, TQFigmaStyles::MarkupStyleBridge::DefaultTag());
    QFont boldFont = systemFont(size, SystemFontWeight::Bold);
    bridge->setFont(boldFont, QStringLiteral("b"));
    // Paths and links have fixed colours that do not follow the colour passed in, so they can be
    // told from the text around them.
    bridge->setForegroundColor(QColor(0x0F, 0x25, 0x3A), QStringLiteral("path"));
    bridge->setFont(systemFont(size, SystemFontWeight::Medium), QStringLiteral("path"));
    bridge->setLink(QUrl(QStringLiteral("https://example.org/full-disk-access")), QStringLiteral("link"));
    bridge->setForegroundColor(QColor(0x44, 0x9D, 0xFF), QStringLiteral("link"));
    return bridge;
}

QImage drawnImage(const QSize &size, const QColor &colour, const QString &label)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the rounded rectangle leaves the corners unpainted.
    // Without this fill they would show whatever was in memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 8, 8);
    if (!label.isEmpty()) {
        // Text is drawn with the pen, which was switched off above to keep the shape free of an
        // outline.
        painter.setPen(Qt::white);
        painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter, label);
    }
    return image;
}

TQDiskAccessAlertWC::Configurator alertConfigurator()
{
    TQDiskAccessAlertWC::Configurator c;
    // The message has a line break and a link tag, so it exercises both; the colour and cursor of
    // the link are set by linkTextAttributes below.
    c.message = QStringLiteral("To detect applications and their service files, the system requires access to certain "
                               "folders.\nThe system will prompt for access through notifications. <link>Read more</link>");
    c.windowCornerRadius = 16;
    c.titleLabelStyle = style(20, QColor(0x0F, 0x25, 0x3A), true);
    c.messageTextStyle = style(13, QColor(0x40, 0x5D, 0x7A));
    c.backgroundColor = QColor(0xFE, 0xFE, 0xFE);
    c.mainBorderColor = DynamicColor(QColor(0xCC, 0xE6, 0xFF));
    c.mainBorderWidth = 1;
    c.grantAccessButtonImageSet = {drawnImage(QSize(290, 36), QColor(0x2D, 0x8F, 0xFF)),
                                   drawnImage(QSize(290, 36), QColor(0x0F, 0x7A, 0xF4)),
                                   drawnImage(QSize(290, 36), QColor(0x09, 0x6F, 0xE4))};
    c.grantAccessButtonStyle = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))});
    c.normalShowNotificationsButtonStyle =
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x44, 0x9D, 0xFF))});
    c.hoverShowNotificationsButtonStyle =
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x09, 0x6F, 0xE4))});
    c.linkTextAttributes = {{TextAttribute::foregroundColor, QColor(0x44, 0x9D, 0xFF)},
                            {TextAttribute::cursor, int(Qt::PointingHandCursor)}};
    c.alertImage = drawnImage(QSize(96, 96), QColor(0xF5, 0xA6, 0x23), QStringLiteral("!"));
    return c;
}

// Fills in both instruction pictures, each labelled with the settings name it belongs to, so a
// grab shows which one the popup chose.
TQDiskAccessInstructionPopupWC::Configurator popupConfigurator()
{
    TQDiskAccessInstructionPopupWC::Configurator c;
    c.windowCornerRadius = 12;
    c.controlsLeading = 14;
    c.controlsTop = 14;
    c.newSystemsInstructionImage = drawnImage(QSize(520, 200), QColor(0xDD, 0xEB, 0xFA), QStringLiteral("System Settings"));
    c.oldSystemsInstructionImage = drawnImage(QSize(520, 200), QColor(0xE9, 0xEC, 0xF3), QStringLiteral("System Preferences"));
    c.grantAccessButtonStyle = CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::white))});
    c.titleLabelStyle = style(24, QColor(0x0F, 0x25, 0x3A), true);
    c.descriptionLabelStyle = style(13, QColor(0x51, 0x6F, 0x8E));
    c.descriptionString = QStringLiteral("Give Purgo access to every folder, so that it finds all the service files.");
    // The first step styles the "n" and "ar" tags, the other steps only "n", as in the tab's own
    // configurator.
    c.firstStepInstructionTextStyle = {style(13, QColor(0x40, 0x5D, 0x7A)),
                                       {{QStringLiteral("n"), TQDecorativeTextViewTagStyle{}},
                                        {QStringLiteral("ar"), TQDecorativeTextViewTagStyle{}}}};
    c.otherStepsInstructionTextStyle = {style(13, QColor(0x40, 0x5D, 0x7A)),
                                        {{QStringLiteral("n"), TQDecorativeTextViewTagStyle{}}}};
    c.backgroundColor = QColor(0xFE, 0xFE, 0xFE);
    c.mainBorderColor = DynamicColor(QColor(0xCC, 0xE6, 0xFF));
    c.mainBorderWidth = 1;
    c.gradientBg = Gradient::make(DynamicColor(QColor(0xDD, 0xEB, 0xFA)), DynamicColor(QColor(0xF2, 0xF7, 0xFC)));
    c.gradientAngle = 140;
    c.grantAccessButtonImageSet = {drawnImage(QSize(240, 40), QColor(0x2D, 0x8F, 0xFF)),
                                   drawnImage(QSize(240, 40), QColor(0x0F, 0x7A, 0xF4)),
                                   drawnImage(QSize(240, 40), QColor(0x09, 0x6F, 0xE4))};
    c.dragIconLabelStyle = style(12, QColor(0x40, 0x5D, 0x7A));
    c.helpUrl = QUrl(QStringLiteral("https://example.org/help/full-disk-access"));
    c.helpBtnImagesSet = {drawnImage(QSize(28, 28), QColor(0xCE, 0xDC, 0xEB), QStringLiteral("?")),
                          drawnImage(QSize(28, 28), QColor(0xBD, 0xCB, 0xDF), QStringLiteral("?")), QImage()};
    c.continueButtonNormalStyle =
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x44, 0x9D, 0xFF))});
    c.continueButtonHoverStyle =
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(0x09, 0x6F, 0xE4))});
    c.instructionTopDistance = 20;
    return c;
}

ProbeHome::ProbeHome()
{
    // An ASSERT cannot be used in a constructor, so a folder that could not be made is reported
    // here and the test goes on.
    EXPECT_TRUE(m_dir.isValid());
}

FullDiskAccessProbe ProbeHome::probe() const
{
    // The same 14.2 is used to probe, to grant and to revoke, because the folder is worked out
    // from the version. It does not depend on the version a test gives its tab, so a tab told it
    // runs on 12.7 still reads this folder.
    const QVersionNumber version(14, 2);
    const QString folder = SecurityAndPrivacyAccessManager::probeFolderFor(m_dir.path(), version);
    // The closure holds copies of the folder and the version rather than this object, so it can be
    // run on another thread.
    return [folder, version] { return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(folder, version); };
}

void ProbeHome::grant() const
{
    const QString folder = SecurityAndPrivacyAccessManager::probeFolderFor(m_dir.path(), QVersionNumber(14, 2));
    // Succeeds when the folder is already there, so granting twice does no harm. A failed ASSERT
    // leaves only this function; the calling test carries on.
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file stays empty: it is there to give the folder an entry. It is closed when the
    // function returns.
    QFile entry(folder + QStringLiteral("/V10"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
}

PackageBundleScope::PackageBundleScope()
{
    // The path is fixed at build time from the source directory, so the tests find the bundle
    // whatever folder they are started from. The setting is shared by the whole process.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::Bundle::atPath(
        QStringLiteral(PURGO_SOURCE_DIR "/toolkit/common-controls/resources/TQCommonCocoaControls_TQCommonCocoaControls.bundle")));
}

PackageBundleScope::~PackageBundleScope()
{
    // Clears the setting instead of putting an earlier one back, so these scopes must not be
    // nested.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
}

void ProbeHome::revoke() const
{
    // Removes the folder itself along with its contents. When there is no folder nothing happens,
    // so revoking before any grant is harmless.
    QDir(SecurityAndPrivacyAccessManager::probeFolderFor(m_dir.path(), QVersionNumber(14, 2))).removeRecursively();
}

void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // The picture is not compared with anything; only a failure to save it fails the test. A file
    // of the same name is overwritten, so tests that grab in a loop put the version in the name.
    EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

void runMain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Handling events may post new ones, and this second pass delivers them. It is a single
    // bounded turn and does not wait for work on other threads; a test has to wait for that first.
    QCoreApplication::sendPostedEvents();
}

} // namespace purgo::test
