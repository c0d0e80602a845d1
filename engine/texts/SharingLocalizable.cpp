// The share message that chooses between the free and the paid edition's text.
#include "engine/texts/SharingLocalizable.h"

namespace purgo {

QString SharingLocalizable::twitterMessage(const QString &productTag, const QString &companyMention,
                                           const QString &link, bool paid)
{
    return paid ? twitterMessage_paid(productTag, companyMention, link)
                : twitterMessage_free(productTag, companyMention, link);
}

} // namespace purgo
