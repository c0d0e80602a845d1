#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>

#include <functional>
#include <memory>

namespace purgo {

class VOVevezEreziviHTMLControllerHandler;

/// The web view of the maker's pages: a rich-text browser that shows local HTML pages, HTML text
/// and about:blank. Every load and every link the user activates asks the navigation policy
/// first; a finished load is reported. Scripts are not run here: `evaluateScript` records the
/// script and drops it.
///
///     WebPageView view;
///     connectWebPageView(view, bridge); // the bridge decides and hears about finished loads
///     view.load(QUrl::fromLocalFile(page));
class WebPageView final : public QTextBrowser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPageView)

public:
    using Decision = std::function<void()>;
    /// Decides on `url` by calling exactly one of `allow` and `cancel`.
    using NavigationPolicy = std::function<void(const QUrl &url, const Decision &allow, const Decision &cancel)>;

    explicit WebPageView(QWidget *parent = nullptr);
    ~WebPageView() override;

    /// Without a policy every load is allowed.
    void setNavigationPolicy(NavigationPolicy policy) { m_policy = std::move(policy); }

    /// Asks the policy, then shows `url`: a local HTML file or about:blank; other addresses show
    /// nothing. Links in the page resolve against it.
    void load(const QUrl &url);
    /// Shows `html` after the policy allowed `baseUrl` (about:blank when empty).
    void loadHtml(const QString &html, const QUrl &baseUrl = {});

    /// Records `script` as handed to the page; nothing executes it.
    void evaluateScript(const QString &script);
    [[nodiscard]] const QStringList &evaluatedScripts() const { return m_scripts; }

    /// The address shown now (about:blank before the first load).
    [[nodiscard]] QUrl currentUrl() const { return m_current; }

signals:
    /// A load that the policy allowed has finished.
    void loadFinished(const QUrl &url);

private:
    void activateLink(const QUrl &link);
    [[nodiscard]] bool allowed(const QUrl &url) const;

    NavigationPolicy m_policy;
    QStringList m_scripts;
    QUrl m_current = QUrl(QStringLiteral("about:blank"));
};

/// Forwards every navigation decision of `view` to `handler` and tells it about every finished
/// load, with a script block that evaluates in `view`. The handler must outlive the view's use.
void connectWebPageView(WebPageView &view, const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &handler);

} // namespace purgo
