#include "engine/promotion/SharingMessages.h"

#include "engine/texts/SharingLocalizable.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoSettings.h"

namespace purgo {

namespace {

constexpr int kPurgoProductType = 2;

} // namespace

QString SharingMessages::productName()
{
    return PromoManager::getAppName().value_or(QStringLiteral("Purgo"));
}

QString SharingMessages::companyMention()
{
    return PromoHosts::accountHandle().value_or(QStringLiteral("@quillory"));
}

QString SharingMessages::twitterLinkForProductType(int productType)
{
    if (productType != kPurgoProductType)
        return {};
    return UtmMarks::makerWebHost() + productPagePath;
}

QString SharingMessages::facebookLinkForProductType(int productType)
{
    if (productType != kPurgoProductType)
        return {};
    return QStringLiteral("https://") + UtmMarks::makerWebHost() + productPagePath;
}

QString SharingMessages::messageWithMessageType(SharingMessagesType type, int productType)
{
    if (productType != kPurgoProductType)
        return {};
    const QString name = productName();
    switch (type) {
    case SharingMessagesType::twitter:
        return SharingLocalizable::purgoProTwitter(name, companyMention(), twitterLinkForProductType(productType));
    case SharingMessagesType::facebook:
        return SharingLocalizable::purgoProFacebook(name);
    case SharingMessagesType::emailSubject:
        return SharingLocalizable::purgoProEmailSubject(name);
    case SharingMessagesType::emailBody:
        return SharingLocalizable::emailBodyPaid(name, facebookLinkForProductType(productType));
    }
    return {};
}

} // namespace purgo
