#include "engine/promotion/PGLinks.h"

#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/RateLinks.h"

#include <QtCore/QMutex>

namespace purgo {

namespace {

QMutex &providersMutex()
{
    static QMutex mutex;
    return mutex;
}

PGLinksProviders &providers()
{
    static PGLinksProviders value;
    return value;
}

QList<DescriptiveTreeItemPtr> pgLinkCollections()
{
    PGLinksProviders given;
    {
        QMutexLocker lock(&providersMutex());
        given = providers();
    }
    QList<DescriptiveTreeItemPtr> collections;
    const auto addProvided = [&](const std::function<DescriptiveTreeItemPtr()> &provider) {
        if (provider) {
            if (DescriptiveTreeItemPtr item = provider())
                collections.append(std::move(item));
        }
    };
    addProvided(given.general);
    collections.append(PromoLinks::make());
    collections.append(SparkleUpdateLinks::make());
    addProvided(given.commonControls);
    const std::optional<QUrl> directory = PromoLink(PromoLinkType::serverDirectory, std::nullopt).url();
    collections.append(std::make_shared<RateLinks>(
        PromoModeManager::updateURLAccordingToPromoTestMode(directory.value_or(QUrl()))));
    return collections;
}

} // namespace

PGLinks::PGLinks()
    : DescriptiveTreeItemImp(Title, pgLinkCollections())
{
}

void PGLinks::setProviders(PGLinksProviders given)
{
    QMutexLocker lock(&providersMutex());
    providers() = std::move(given);
}

QString PGLinksFacade::generate()
{
    return PGLinks().treeDescription();
}

} // namespace purgo
