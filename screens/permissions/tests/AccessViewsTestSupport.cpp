/*
 * Gives the permission tests a stand-alone application environment. While an `AccessViewsScope`
 * lives, the main bundle, the controls' resource bundle and the program icon are replaced for the
 * whole process, so two scopes should not overlap. Its temporary folder acts as the access probe:
 * `grant` and `revoke` add and remove one file, and the closure from `environment` looks at the
 * folder afresh on each call. The remaining functions read text attributes and save pictures
 * without needing a scope.
 */
#include "foundation/base/SmallUtilities.h"
#include "screens/permissions/tests/AccessViewsTestSupport.h"

#include "toolkit/common-controls/CommonControlsBundle.h"
#include "foundation/base/TextAttributes.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QVersionNumber>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace purgo::test {

void setProgramIcon()
{
    QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new `QImage` has uninitialised pixels, so the corners outside the rounded square must be
    // cleared.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2D, 0x8F, 0xFF));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(16, 16, 224, 224), 52, 52);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(16, 16, 224, 224), Qt::AlignCenter, QStringLiteral("P"));
    painter.end();
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

// `m_mail` is built from `m_home`, which works because `m_home` is declared first in the class.
AccessViewsScope::AccessViewsScope() : m_mail(m_home.filePath(QStringLiteral("Library/Mail")))
{
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
    // The package's images as the program carries them.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::Bundle::atPath(
        binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources/TQCommonCocoaControls_TQCommonCocoaControls.bundle")));
    // The folder starts out empty, so access counts as not granted until `grant` is called.
    QDir().mkpath(m_mail);
    setProgramIcon();
}

AccessViewsScope::~AccessViewsScope()
{
    platform::Bundle::setMainBundlePath({});
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
    QGuiApplication::setWindowIcon(QIcon());
}

void AccessViewsScope::grant() const
{
    // Opening for writing creates the file, and the destructor closes it. It stays empty, as its
    // presence is what matters.
    QFile file(m_mail + QStringLiteral("/V10"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
}

void AccessViewsScope::revoke() const
{
    QFile::remove(m_mail + QStringLiteral("/V10"));
}

TQDiskAccessGuidanceEnvironment AccessViewsScope::environment(const QString &version) const
{
    TQDiskAccessGuidanceEnvironment env;
    // Copied so that the probe holds the path itself and not a pointer to the scope.
    const QString folder = m_mail;
    env.probe = [folder] { return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(folder, QVersionNumber(14, 2)); };
    env.systemVersion = systemVersion(version);
    return env;
}

QVariantMap attributesAt(const AttributedStringGeneratorPtr &generator, const QString &text, const QString &part)
{
    if (!generator)
        return {};
    const AttributedString out = generator->attributedString(text);
    // Only the first occurrence of `part` counts, and only its first character is looked up.
    const qsizetype at = out.string.indexOf(part);
    if (at < 0)
        return {};
    // Runs may overlap (a tag's run over the whole text's): each attribute as drawn there.
    QVariantMap attributes;
    for (const auto &run : out.runs) {
        // The end is exclusive: a run with start 3 and length 4 covers positions 3 to 6.
        if (run.start <= at && at < run.start + run.length) {
            for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it)
                attributes.insert(it.key(), attributeAt(out, at, it.key()));
        }
    }
    return attributes;
}

void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace purgo::test
