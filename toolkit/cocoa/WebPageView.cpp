#include "toolkit/cocoa/WebPageView.h"

#include "toolkit/cocoa/WebPageBridge.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

namespace purgo {

WebPageView::WebPageView(QWidget *parent) : QTextBrowser(parent)
{
    // Links never load by themselves: each one goes through the policy.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebPageView::activateLink);
}

WebPageView::~WebPageView() = default;

bool WebPageView::allowed(const QUrl &url) const
{
    if (!m_policy)
        return true;
    bool decided = false;
    bool allow = false;
    m_policy(url, [&] { decided = true; allow = true; }, [&] { decided = true; });
    return decided && allow;
}

void WebPageView::load(const QUrl &url)
{
    if (!allowed(url))
        return;
    m_current = url;
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
        setSource(url, QTextDocument::HtmlResource);
    } else {
        clear();
    }
    emit loadFinished(url);
}

void WebPageView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    const QUrl base = baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl;
    if (!allowed(base))
        return;
    m_current = base;
    document()->setBaseUrl(base);
    setHtml(html);
    emit loadFinished(base);
}

void WebPageView::activateLink(const QUrl &link)
{
    load(link.isRelative() ? m_current.resolved(link) : link);
}

void WebPageView::evaluateScript(const QString &script)
{
    m_scripts.append(script);
}

void connectWebPageView(WebPageView &view, const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &handler)
{
    const std::weak_ptr<VOVevezEreziviHTMLControllerHandler> weakHandler = handler;
    view.setNavigationPolicy([weakHandler](const QUrl &url, const WebPageView::Decision &allow,
                                           const WebPageView::Decision &cancel) {
        if (const auto strong = weakHandler.lock())
            strong->webViewWithLoad(url, allow, cancel);
        else
            cancel();
    });
    QPointer<WebPageView> guarded(&view);
    QObject::connect(&view, &WebPageView::loadFinished, &view, [weakHandler, guarded](const QUrl &) {
        if (const auto strong = weakHandler.lock()) {
            strong->webViewOnLoadWithPerformJSBlock([guarded](const QString &script) {
                if (guarded)
                    guarded->evaluateScript(script);
            });
        }
    });
}

} // namespace purgo
