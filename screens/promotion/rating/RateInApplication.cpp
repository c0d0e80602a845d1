/*
 * Supplies the rate manager with its factory and hooks it to the rest of the program. The factory
 * settles the statistics folder and the shared decoder once, in its constructor, while loaders and
 * presenters are made anew on request. At launch, setUpRatingOnLaunch fetches the manager from the
 * shared services, gives it the contact-us answer and then reports the launch.
 */
#include "screens/promotion/rating/RateInApplication.h"

#include "screens/shell-ui/SupportDialogFactory.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SharedServices.h"
#include "platform/desktop/ApplicationActivation.h"
#include "engine/promotion/PromoSettings.h"
#include "screens/promotion/rating/RateWindows.h"

#include <QtWidgets/QApplication>

namespace purgo {

RateManagerFactoryImp::RateManagerFactoryImp() : m_rateDataDecompressor(std::make_shared<RateDataDecompressorImp>())
{
    const std::optional<QString> folder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    Q_ASSERT(folder);
    if (folder)
        m_privateAnalyticsDirectory = QUrl::fromLocalFile(*folder + QStringLiteral("/Usage"));
}

std::optional<QUrl> RateManagerFactoryImp::infoFileUrl(const QString &typeIdentifier, const QString &variant)
{
    // Must come before the directory is read, so that the address below is built from the loaded
    // data.
    PromoSettings::LoadTidewellData();
    const std::optional<QUrl> directory = PromoSettings::getServerPromoDirectory();
    if (!directory)
        return std::nullopt;
    return RateInfoFile::url(*directory, typeIdentifier, variant);
}

RateUniversalHTMLLoaderPtr RateManagerFactoryImp::makeLoader(const QString &typeIdentifier, const QString &variant)
{
    const QString fullId = RateInfoFile::fullId(typeIdentifier, variant);
    // A missing promotion directory still gives a loader, only with an empty address, so callers
    // get no null here.
    return std::make_shared<RateUniversalHTMLLoaderImp>(typeIdentifier, fullId, infoFileUrl(typeIdentifier, variant).value_or(QUrl()));
}

RateHTMLPresenterPtr RateManagerFactoryImp::makePresenter()
{
    return std::make_shared<RateHTMLPresenterImp>();
}

std::shared_ptr<RateManager> makeConfiguredRateManager()
{
    return RateManager::make(std::make_shared<RateManagerFactoryImp>());
}

void setUpRatingOnLaunch()
{
    static bool done = false;
    if (done)
        return;
    const std::shared_ptr<RateManager> manager = SharedServices::shared().rate();
    if (!manager)
        return;
    // Set only once a manager exists: a call that found none leaves the step open for a later one.
    done = true;
    manager->setContactUsPresenter([] {
        // Brings the program in front of the others, then the dialog over the main window.
        TQSupportDialogFactory::shared().showSupportDialog();
    });
    manager->onDidFinishLaunch();
}

CustomButtonStyleModifierPtr RateMeButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::indents20();
}

CustomButtonStyleModifierPtr RateFeedbackCustomButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::rateFeedbackStyle();
}

} // namespace purgo
