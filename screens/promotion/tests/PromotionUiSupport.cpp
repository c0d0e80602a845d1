/*
 * Prepares a private system root, home folder, defaults suite and program bundle for the
 * promotion's window tests, and undoes these global settings afterwards. The pages that tests
 * write go into the promotion's cache folder, which is also the one folder the page handler may
 * load from. The picture helpers save what a test shows into the artefacts folder under the binary
 * directory.
 */
#include "screens/promotion/tests/PromotionUiSupport.h"

#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/common-controls/CommonControlsBundle.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

namespace purgo::test {

// The root is set before anything asks for the cache folder, so that promotion files land in the
// temporary directory.
void PromotionUiFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("root"));
    m_home = m_root + QStringLiteral("/Users/tester");
    ASSERT_TRUE(QDir().mkpath(m_home));
    platform::SystemRoot::set(m_root, m_home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
    // The program's own bundle: its images, links and settings.
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::Bundle::atPath(
        binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources/TQCommonCocoaControls_TQCommonCocoaControls.bundle")));
    test::writeFile(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                    QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                      "<key>ProductVersion</key><string>14.4.1</string></dict></plist>"));
    // As the start-up wiring has it: the promotion pages load from the cache folder only.
    QDir().mkpath(cacheFolder());
    VOVevezEreziviHTMLControllerHandlerImp::setLocalPageFolders({cacheFolder()});
}

// These settings are static, so each is put back for the next test; the system root goes last.
void PromotionUiFixture::TearDown()
{
    VOVevezEreziviHTMLControllerHandlerImp::setLocalPageFolders({});
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
    platform::Bundle::setMainBundlePath({});
    platform::UserDefaults::setStandardSuiteName({});
    platform::SystemRoot::reset();
}

// Gives an empty string when there is no cache folder.
QString PromotionUiFixture::cacheFolder() const
{
    return PromoManager::promoCacheFolderPath().value_or(QString());
}

QUrl PromotionUiFixture::writePage(const QString &relativePath, const QByteArray &html) const
{
    const QString path = cacheFolder() + QLatin1Char('/') + relativePath;
    test::writeFile(path, html);
    return QUrl::fromLocalFile(path);
}

HTMLContentData PromotionUiFixture::content(const std::optional<QUrl> &page, QSizeF size, const QVariantMap &customData,
                                            qint64 version)
{
    HTMLContentData data;
    data.version = version;
    data.htmlURL = page;
    data.contentSize = size;
    // An empty map leaves customData unset, so a test can describe content without any.
    if (!customData.isEmpty())
        data.customData = HTMLContentCustomData{customData};
    return data;
}

void savePicture(QWidget *widget, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void savePictureWithSheet(QWidget *parent, QWidget *sheet, const QString &name)
{
    ASSERT_TRUE(parent && sheet);
    QImage picture = parent->grab().toImage();
    QPainter painter(&picture);
    const QPoint origin = parent->geometry().topLeft();
    // Both geometries are in screen coordinates, so subtracting the parent's corner gives the
    // sheet's place in the picture. A parent at (100, 50) and a sheet at (300, 50) give (200, 0).
    painter.drawPixmap(sheet->geometry().topLeft() - origin, sheet->grab());
    // Painting has to end before the image is saved.
    painter.end();
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace purgo::test
