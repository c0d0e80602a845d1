// Fuzz target: the address text a promotion page asks for, as the offer sheet decides on it and
// as the rating sheet's page bridge does. A page loads only from inside the promotion cache
// (resolved, by whole path components) or is about:blank; only the exact close commands end an
// offer; only http(s) with a host goes to the browser; the bridge calls exactly one of its two
// blocks and never lets an app address or another scheme load.
#include "toolkit/cocoa/WebPageBridge.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "screens/promotion/OfferSheet.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

/// Takes every address the bridge would hand to the desktop, so nothing is ever opened.
class Swallow final : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &) {}
};

struct Scene
{
    QTemporaryDir dir;
    QString cache;
    Swallow swallow;
    std::shared_ptr<purgo::VOVevezEreziviHTMLControllerHandlerImp> bridge;

    Scene()
    {
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        purgo::platform::SystemRoot::set(dir.filePath(QStringLiteral("root")), home);
        purgo::platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.fuzz"));
        cache = dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(cache + QStringLiteral("/Rate_in"));
        QFile page(cache + QStringLiteral("/Rate_in/rate.html"));
        if (page.open(QIODevice::WriteOnly))
            page.write("<p>page</p>");
        QFile outside(dir.filePath(QStringLiteral("outside.html")));
        if (outside.open(QIODevice::WriteOnly))
            outside.write("<p>outside</p>");
        QFile::link(dir.filePath(QStringLiteral("outside.html")), cache + QStringLiteral("/link.html"));
        purgo::VOVevezEreziviHTMLControllerHandlerImp::setLocalPageFolders({cache});
        for (const char *scheme : {"http", "https", "mailto", "macappstore", "macappstores"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &swallow, "open");
        bridge = std::make_shared<purgo::VOVevezEreziviHTMLControllerHandlerImp>();
        bridge->setIdentifier(QStringLiteral("rate"));
    }
    ~Scene()
    {
        for (const char *scheme : {"http", "https", "mailto", "macappstore", "macappstores"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
};

Scene &scene()
{
    static Scene instance;
    return instance;
}

bool insideCache(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(scene().cache).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl url(text);

    using D = purgo::OfferNavigationDecision;
    switch (purgo::decideOfferNavigation(text, scene().cache)) {
    case D::none:
        if (!text.isEmpty())
            std::abort();
        break;
    case D::use:
        if (!text.startsWith(QLatin1String("file://")) || !insideCache(QUrl(text)))
            std::abort();
        break;
    case D::endSheet:
        if (text != QLatin1String("app://close") && text != QLatin1String("app://close_no_events"))
            std::abort();
        break;
    case D::openInBrowser: {
        const QString scheme = url.scheme().toLower();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            std::abort();
        break;
    }
    case D::ignore:
        break;
    }

    int allowed = 0;
    int cancelled = 0;
    QString action;
    bool acted = false;
    scene().bridge->setAppActionWithBlock([&](const QString &name) {
        action = name;
        acted = true;
    });
    scene().bridge->webViewWithLoad(url, [&] { ++allowed; }, [&] { ++cancelled; });
    if (allowed + cancelled != 1)
        std::abort();
    if (allowed == 1 && url.toString(QUrl::FullyEncoded) != QLatin1String("about:blank") && !insideCache(url))
        std::abort();
    if (acted && (url.scheme() != QLatin1String("app") || allowed == 1))
        std::abort();
    return 0;
}

#include "OfferNavigationFuzz.moc"
