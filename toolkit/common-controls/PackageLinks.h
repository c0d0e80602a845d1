#pragma once

#include "foundation/base/DescribedLink.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The maker's pages that the package's windows open (settings of the maker).
namespace TQMakerPages {
inline const QString webHost = QStringLiteral("quillory.com");
inline const QString campaignQuery = QStringLiteral("utm_medium=from_app");
inline const QString facebookPage = QStringLiteral("https://www.facebook.com/quillory");
inline const QString youtubeChannel = QStringLiteral("https://www.youtube.com/@quillory");
inline const QString twitterProfile = QStringLiteral("https://x.com/quillory");
/// "https://<web host><path>?utm_medium=from_app".
[[nodiscard]] QString sitePage(const QString &path);
} // namespace TQMakerPages

/// Adds the application's campaign mark ("utm_source") to a page of the maker's web host and
/// leaves other addresses alone. The start-up wiring installs the application's marker; without
/// one addresses pass unchanged.
using TQUtmMarker = std::function<QUrl(const QUrl &url)>;
void setUtmMarker(TQUtmMarker marker);
[[nodiscard]] QUrl withUtmMarks(const QUrl &url);

/// The pages the About window's buttons open.
enum class TQAboutLinks { downloads, credits, quillory, facebook, youtube, twitter, termsConditions, privacyPolicy };

/// One of `TQAboutLinks` as a described link: the page with the campaign marks
/// (`withUtmMarks`), its description, no sub-items.
class TQAboutLink final : public DescribedLink
{
public:
    explicit TQAboutLink(TQAboutLinks link) : m_link(link) {}

    /// The eight cases, in the About window's order.
    [[nodiscard]] static const QList<TQAboutLinks> &allCases();
    /// Every case as a tree item, in order.
    [[nodiscard]] static QList<DescriptiveTreeItemPtr> allItems();
    /// The page as written (before the campaign marks).
    [[nodiscard]] static QString page(TQAboutLinks link);

    [[nodiscard]] TQAboutLinks link() const { return m_link; }
    [[nodiscard]] std::optional<QUrl> url() const override;
    [[nodiscard]] QString description() const override;

private:
    TQAboutLinks m_link;
};

/// The two pages of the privacy-policy acceptance window.
enum class TQPrivacyPolicyWindowControllerLinks { termsConditions, privacyPolicy };

class TQPrivacyPolicyWindowControllerLink final : public DescribedLink
{
public:
    explicit TQPrivacyPolicyWindowControllerLink(TQPrivacyPolicyWindowControllerLinks link) : m_link(link) {}

    [[nodiscard]] static const QList<TQPrivacyPolicyWindowControllerLinks> &allCases();
    [[nodiscard]] static QList<DescriptiveTreeItemPtr> allItems();

    /// The page; none when the address cannot be formed.
    [[nodiscard]] std::optional<QUrl> url() const override;
    [[nodiscard]] QString description() const override;

private:
    TQPrivacyPolicyWindowControllerLinks m_link;
};

/// The package's entry in the program's tree of link collections: "Common Cocoa Controls" with
/// "About" (the About window's links) and "Privacy Policy" (the acceptance window's two links).
class TQCommonCocoaControlsLinks final : public DescriptiveTreeItemImp
{
public:
    TQCommonCocoaControlsLinks();
    [[nodiscard]] static std::shared_ptr<TQCommonCocoaControlsLinks> make();
};

} // namespace purgo
