#pragma once

// A main bundle of our own for one test: its Info dictionary and the product-links resource.

#include "foundation/cocoa-core/UtmMarks.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

namespace purgo::test {

/// Makes `mainBundle()` a bundle with `info` and, unless `links` is empty, a
/// "Resources/ProductLinks.plist" holding `links`; restores the real main bundle when it ends.
class MainBundleScope final
{
public:
    MainBundleScope(const QVariantMap &info, const QVariantMap &links)
    {
        const QString bundle = m_dir.filePath(QStringLiteral("Purgo.app"));
        EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        if (!links.isEmpty()) {
            EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Resources/ProductLinks.plist"),
                                                          links, platform::PropertyList::Format::Xml)
                            .ok());
        }
        platform::Bundle::setMainBundlePath(bundle);
    }
    ~MainBundleScope() { platform::Bundle::setMainBundlePath({}); }
    MainBundleScope(const MainBundleScope &) = delete;
    MainBundleScope &operator=(const MainBundleScope &) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }

    /// The Info dictionary of this product at `version` (none when empty).
    [[nodiscard]] static QVariantMap purgoInfo(const QString &version)
    {
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1234")}};
        if (!version.isEmpty())
            info.insert(QStringLiteral("CFBundleShortVersionString"), version);
        return info;
    }
    [[nodiscard]] static QVariantMap makerHost(const QString &host)
    {
        return QVariantMap{{UtmMarks::makerWebHostKey, host}};
    }

private:
    QTemporaryDir m_dir;
};

} // namespace purgo::test
