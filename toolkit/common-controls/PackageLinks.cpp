#include "toolkit/common-controls/PackageLinks.h"

namespace purgo {

namespace {

TQUtmMarker &installedUtmMarker()
{
    static TQUtmMarker marker;
    return marker;
}

std::optional<QUrl> parsedPage(const QString &page)
{
    const QUrl url(page, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QString TQMakerPages::sitePage(const QString &path)
{
    return QStringLiteral("https://") + webHost + path + QLatin1Char('?') + campaignQuery;
}

void setUtmMarker(TQUtmMarker marker)
{
    installedUtmMarker() = std::move(marker);
}

QUrl withUtmMarks(const QUrl &url)
{
    const TQUtmMarker &marker = installedUtmMarker();
    return marker ? marker(url) : url;
}

// ---- TQAboutLink

const QList<TQAboutLinks> &TQAboutLink::allCases()
{
    static const QList<TQAboutLinks> cases{TQAboutLinks::downloads, TQAboutLinks::credits,
                                           TQAboutLinks::quillory,  TQAboutLinks::facebook,
                                           TQAboutLinks::youtube,   TQAboutLinks::twitter,
                                           TQAboutLinks::termsConditions, TQAboutLinks::privacyPolicy};
    return cases;
}

QList<DescriptiveTreeItemPtr> TQAboutLink::allItems()
{
    QList<DescriptiveTreeItemPtr> items;
    for (const TQAboutLinks link : allCases())
        items.append(std::make_shared<const TQAboutLink>(link));
    return items;
}

QString TQAboutLink::page(TQAboutLinks link)
{
    switch (link) {
    case TQAboutLinks::downloads:
        return TQMakerPages::sitePage(QStringLiteral("/downloads"));
    case TQAboutLinks::credits:
        return TQMakerPages::sitePage(QStringLiteral("/products/credits"));
    case TQAboutLinks::quillory:
        return TQMakerPages::sitePage(QString());
    case TQAboutLinks::facebook:
        return TQMakerPages::facebookPage;
    case TQAboutLinks::youtube:
        return TQMakerPages::youtubeChannel;
    case TQAboutLinks::twitter:
        return TQMakerPages::twitterProfile;
    case TQAboutLinks::termsConditions:
        return TQMakerPages::sitePage(QStringLiteral("/terms-conditions"));
    case TQAboutLinks::privacyPolicy:
        return TQMakerPages::sitePage(QStringLiteral("/privacy-policy"));
    }
    return {};
}

std::optional<QUrl> TQAboutLink::url() const
{
    const std::optional<QUrl> parsed = parsedPage(page(m_link));
    if (!parsed)
        return std::nullopt;
    return withUtmMarks(*parsed);
}

QString TQAboutLink::description() const
{
    switch (m_link) {
    case TQAboutLinks::downloads:
        return QStringLiteral("Press 'Quillory Products' btn");
    case TQAboutLinks::credits:
        return QStringLiteral("Press 'Credits' btn");
    case TQAboutLinks::quillory:
        return QStringLiteral("It opens Quillory main page");
    case TQAboutLinks::facebook:
        return QStringLiteral("Click Facebook icon");
    case TQAboutLinks::youtube:
        return QStringLiteral("Click YouTube icon");
    case TQAboutLinks::twitter:
        return QStringLiteral("Click Twitter icon");
    case TQAboutLinks::termsConditions:
        return QStringLiteral("Terms & Conditions link");
    case TQAboutLinks::privacyPolicy:
        return QStringLiteral("Privacy Policy link");
    }
    return {};
}

// ---- TQPrivacyPolicyWindowControllerLink

const QList<TQPrivacyPolicyWindowControllerLinks> &TQPrivacyPolicyWindowControllerLink::allCases()
{
    static const QList<TQPrivacyPolicyWindowControllerLinks> cases{
        TQPrivacyPolicyWindowControllerLinks::termsConditions, TQPrivacyPolicyWindowControllerLinks::privacyPolicy};
    return cases;
}

QList<DescriptiveTreeItemPtr> TQPrivacyPolicyWindowControllerLink::allItems()
{
    QList<DescriptiveTreeItemPtr> items;
    for (const TQPrivacyPolicyWindowControllerLinks link : allCases())
        items.append(std::make_shared<const TQPrivacyPolicyWindowControllerLink>(link));
    return items;
}

std::optional<QUrl> TQPrivacyPolicyWindowControllerLink::url() const
{
    switch (m_link) {
    case TQPrivacyPolicyWindowControllerLinks::termsConditions:
        return parsedPage(TQMakerPages::sitePage(QStringLiteral("/terms-conditions")));
    case TQPrivacyPolicyWindowControllerLinks::privacyPolicy:
        return parsedPage(TQMakerPages::sitePage(QStringLiteral("/privacy-policy")));
    }
    return std::nullopt;
}

QString TQPrivacyPolicyWindowControllerLink::description() const
{
    switch (m_link) {
    case TQPrivacyPolicyWindowControllerLinks::termsConditions:
        return QStringLiteral("Terms & Conditions link");
    case TQPrivacyPolicyWindowControllerLinks::privacyPolicy:
        return QStringLiteral("Privacy Policy link");
    }
    return {};
}

// ---- TQCommonCocoaControlsLinks

TQCommonCocoaControlsLinks::TQCommonCocoaControlsLinks()
    : DescriptiveTreeItemImp(
          QStringLiteral("Common Cocoa Controls"),
          {std::make_shared<const DescriptiveTreeItemImp>(QStringLiteral("About"), TQAboutLink::allItems()),
           std::make_shared<const DescriptiveTreeItemImp>(QStringLiteral("Privacy Policy"),
                                                          TQPrivacyPolicyWindowControllerLink::allItems())})
{
}

std::shared_ptr<TQCommonCocoaControlsLinks> TQCommonCocoaControlsLinks::make()
{
    return std::make_shared<TQCommonCocoaControlsLinks>();
}

} // namespace purgo
