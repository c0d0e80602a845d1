/*
 * Lays out browser data under the fixture's home folder and reads it back, so tests run against
 * real files. Path helpers hang each browser's folder below `m_home`, and the writers put JSON,
 * PNG and manifest files there. A test builds its tree first, runs the code it checks, then
 * compares what `readJson` returns.
 */
#pragma once

#include "engine/extensions/model/tests/ExtModelFixture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>

namespace purgo::extensions::test {

/// Two valid Chromium extension identifiers, and the ones of the shared sample profile.
inline const QString kExtA = QStringLiteral("aaaabbbbccccddddeeeeffffgggghhhh");
// Identifiers have 32 letters from a to p. `kExtA` uses a to h and `kExtB` i to p, so A sorts
// before B when records or keys are ordered.
inline const QString kExtB = QStringLiteral("ppppoooonnnnmmmmllllkkkkjjjjiiii");
inline const QString kSampleBlacklist = QStringLiteral("pncfbmialoiaghdehhbnbhkkgmjanfhe");
inline const QString kSampleRemover = QStringLiteral("jcgpghgjhhahcefnfpbncdmhhddedhnk");

/// A home folder of browser data, with the model's services quiet (see `ExtModelFixture`).
class BrowserFixture : public ExtModelFixture
{
protected:
    QString chromeFolder() const { return m_home + QStringLiteral("/Library/Application Support/Google/Chrome"); }
    QString operaFolder() const { return m_home + QStringLiteral("/Library/Application Support/com.operasoftware.Opera"); }
    QString firefoxFolder() const { return m_home + QStringLiteral("/Library/Application Support/Firefox"); }
    QString safariFolder() const { return m_home + QStringLiteral("/Library/Safari/Extensions"); }
    QString safariCaches() const { return m_home + QStringLiteral("/Library/Caches/com.apple.Safari/Extensions"); }

    static void writeJson(const QString &path, const QJsonObject &object)
    {
        purgo::test::writeFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    // Missing JSON syntax and a top-level array both come back as an empty object, so tests of
    // broken files compare raw bytes instead.
    static QJsonObject readJson(const QString &path)
    {
        return QJsonDocument::fromJson(purgo::test::readFile(path)).object();
    }
    // `ASSERT_TRUE` needs a void function and leaves only this helper on failure; the calling test
    // goes on.
    static void writePng(const QString &path, int size = 4)
    {
        // `QImage::save` creates no folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    /// An extension folder "<profile>/Extensions/<id>/<version>_0" with a manifest; its path.
    static QString addChromiumExtension(const QString &profile, const QString &id, const QJsonObject &manifest,
                                        const QString &version = QStringLiteral("1.0"))
    {
        const QString folder = profile + QStringLiteral("/Extensions/") + id + QLatin1Char('/') + version + QStringLiteral("_0");
        writeJson(folder + QStringLiteral("/manifest.json"), manifest);
        return folder;
    }

    /// Chrome's "Local State" naming the profiles.
    void writeLocalState(const QStringList &profiles)
    {
        // For "Default" the file reads {"profile":{"info_cache":{"Default":{"name":"Default"}}}};
        // the key is the profile's folder name.
        QJsonObject cache;
        for (const QString &name : profiles)
            cache.insert(name, QJsonObject{{QStringLiteral("name"), name}});
        writeJson(chromeFolder() + QStringLiteral("/Local State"),
                  QJsonObject{{QStringLiteral("profile"), QJsonObject{{QStringLiteral("info_cache"), cache}}}});
    }
};

} // namespace purgo::extensions::test
