#include "screens/promotion/VornixAdvertisementVC.h"

#include "screens/details/DraggableWKWebView.h"
#include "engine/texts/BottomBarLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Workspace.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "platform/Bundle.h"
#include "platform/desktop/Workspace.h"
#include "engine/promotion/PromoManager.h"

#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtGui/QPalette>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

struct NotificationName
{
    QMutex mutex;
    QString name = PromoManager::vornixAdvertisementHtmlChangedNotificationName;
};

NotificationName &notificationName()
{
    static NotificationName instance;
    return instance;
}

} // namespace

VornixAdvertisementVC::VornixAdvertisementVC(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent)
    , m_htmlControllerHandler(std::make_shared<VOVevezEreziviHTMLControllerHandlerImp>())
{
    m_htmlControllerHandler->setIdentifier(QStringLiteral("extratools"));
    registerNib();
}

VornixAdvertisementVC::~VornixAdvertisementVC() = default;

QString VornixAdvertisementVC::htmlChangedNotificationName()
{
    const QMutexLocker lock(&notificationName().mutex);
    return notificationName().name;
}

void VornixAdvertisementVC::registerNib()
{
    const QString name = QStringLiteral("VornixAdvertisementVC");
    if (NibRegistry::hasNib(name))
        return;
    NibRegistry::registerNib(name, [](QObject *owner) {
        auto *controller = qobject_cast<VornixAdvertisementVC *>(owner);
        if (!controller)
            return false;
        auto *view = new QWidget;
        auto *layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *container = new QWidget(view);
        layout->addWidget(container);
        controller->setView(view);
        controller->setWebViewContainer(container);
        return true;
    });
}

const QList<PromotedProduct> &VornixAdvertisementVC::products()
{
    static const QList<PromotedProduct> all{
        {QStringLiteral("Vornix"), QStringLiteral("com.quillory.Vornix-PRO-Tri"), QStringLiteral("/vornix")},
        {QStringLiteral("Purgo"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("/purgo")},
        {QStringLiteral("Zeltra"), QStringLiteral("com.quillory.Zeltra"), QStringLiteral("/zeltra")},
        {QStringLiteral("Kovala"), QStringLiteral("com.quillory.Kovala"), QStringLiteral("/kovala")},
        {QStringLiteral("Tidewell"), QStringLiteral("com.quillory.Tidewell"), QStringLiteral("/tidewell")},
        {QStringLiteral("Dozez"), QStringLiteral("com.quillory.Dozez"), QStringLiteral("/dozez")},
    };
    return all;
}

std::optional<PromotedProduct> VornixAdvertisementVC::productForAction(const QString &action)
{
    // The page asks through an "app://" address, whose host part reaches us in lower case.
    for (const PromotedProduct &product : products()) {
        const QString name = QStringLiteral("open") + product.key + QStringLiteral("AppOrPage");
        if (action.compare(name, Qt::CaseInsensitive) == 0)
            return product;
    }
    return std::nullopt;
}

QString VornixAdvertisementVC::errorPageHtml(const QString &hex)
{
    return QStringLiteral("    <style>\n        html, body {\n            background: #") + hex
           + QStringLiteral(" !important;\n        }\n    </style>\n    <center><br><br>Oops. Something's broken...<br><h1>"
                            "\u25D5\uFE35\u25D5</h1></center>");
}

QString VornixAdvertisementVC::errorPageBackgroundHex()
{
    const QColor colour = AppAppearance::withAppAppearance([] { return color(FigmaColor::bg_10).resolved(); });
    const QColor rgb = colour.toRgb();
    if (!colour.isValid() || !rgb.isValid())
        return QStringLiteral("666666ff");
    return QStringLiteral("%1%2%3")
        .arg(qRound(rgb.redF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(rgb.greenF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(rgb.blueF() * 255), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void VornixAdvertisementVC::setEnvironment(Environment environment)
{
    m_environment = std::move(environment);
}

void VornixAdvertisementVC::viewDidLoad()
{
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        htmlChangedNotificationName(), {}, [this](const platform::Notification &) { loadURL(); },
        platform::DispatchQueue::main());
    Q_ASSERT(m_webViewContainer);
    if (!m_webViewContainer)
        return;
    WebPageView *webView = makeDraggableWKWebView(m_webViewContainer);
    webView->setFrameShape(QFrame::NoFrame);
    // The view paints its whole rectangle: where a page leaves its background open (the error
    // page's style is beyond the rich-text view), the palette's background shows.
    for (QWidget *widget : {static_cast<QWidget *>(webView), webView->viewport()})
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QPalette palette = webView->palette();
    const QColor background = AppAppearance::withAppAppearance([] { return color(FigmaColor::bg_10).resolved(); });
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    webView->setPalette(palette);
    auto *layout = new QVBoxLayout(m_webViewContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView);
    m_webView = webView;
    const std::weak_ptr<VOVevezEreziviHTMLControllerHandler> weakHandler = m_htmlControllerHandler;
    webView->setNavigationPolicy([weakHandler](const QUrl &url, const WebPageView::Decision &allow,
                                               const WebPageView::Decision &cancel) {
        if (url.isEmpty())
            return allow();
        if (const auto handler = weakHandler.lock())
            handler->webViewWithLoad(url, allow, cancel);
        else
            cancel();
    });
    connect(webView, &WebPageView::loadFinished, this, [this](const QUrl &) { didFinishNavigation(); });
    view()->installEventFilter(this);
    loadURL();
}

void VornixAdvertisementVC::loadURL()
{
    Q_ASSERT(m_webView);
    if (!m_webView)
        return;
    const std::shared_ptr<HTMLContentSource> downloader =
        m_environment.downloader ? m_environment.downloader() : PromoManager::GetInstance()->getExtraToolsDownloader();
    const std::optional<HTMLContentData> content = downloader ? downloader->buildContentData() : std::nullopt;
    if (content && content->htmlURL) {
        m_webView->load(*content->htmlURL);
        return;
    }
    m_webView->loadHtml(errorPageHtml(errorPageBackgroundHex()));
}

void VornixAdvertisementVC::didFinishNavigation()
{
    const QPointer<WebPageView> guarded(m_webView);
    m_htmlControllerHandler->webViewOnLoadWithPerformJSBlock([guarded](const QString &script) {
        if (guarded)
            guarded->evaluateScript(script);
    });
    const QPointer<VornixAdvertisementVC> self(this);
    m_htmlControllerHandler->setAppActionWithBlock([self](const QString &action) {
        if (self)
            self->performAppAction(action);
    });
}

void VornixAdvertisementVC::performAppAction(const QString &action)
{
    const std::optional<PromotedProduct> product = productForAction(action);
    if (!product)
        return;
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const bool isThisProgram = main && main->bundleIdentifier() == product->bundleIdentifier;
    const bool installed = m_environment.isInstalled
                               ? m_environment.isInstalled(product->bundleIdentifier)
                               : [&] {
                                     const auto lookup = TQWorkspace::applicationLookup();
                                     return lookup && lookup->urlForApplicationWithBundleIdentifier(product->bundleIdentifier);
                                 }();
    if (installed && !isThisProgram) {
        if (m_environment.openApplication)
            m_environment.openApplication(product->bundleIdentifier);
        else
            static_cast<void>(TQWorkspace::openAppWithBundleId(product->bundleIdentifier));
        return;
    }
    const QUrl page(QStringLiteral("https://") + UtmMarks::makerWebHost() + product->pagePath);
    if (m_environment.openURL)
        m_environment.openURL(page);
    else
        static_cast<void>(platform::Workspace::openURL(page));
}

void VornixAdvertisementVC::viewDidAppear()
{
    if (m_webView)
        m_webView->evaluateScript(viewDidAppearScript);
}

bool VornixAdvertisementVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Show)
        viewDidAppear();
    return ViewController::eventFilter(watched, event);
}

QString VornixAdvertisementVC::actionTitle()
{
    return BottomBarLocalizable::remove();
}

QSet<QString> VornixAdvertisementVC::possibleActionTitles()
{
    return {BottomBarLocalizable::remove()};
}

} // namespace purgo
