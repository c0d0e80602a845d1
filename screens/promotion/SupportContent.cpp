#include "foundation/base/SmallUtilities.h"
#include "screens/promotion/SupportContent.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/common-controls/PackageLinks.h"
#include "foundation/base/TextAttributes.h"
#include "engine/promotion/PromoManager.h"

namespace purgo {

TQSupportDialogMainView::TQSupportDialogMainView(QWidget *parent) : LayerBackedView(parent)
{
    awakeFromNib();
}

void TQSupportDialogMainView::awakeFromNib()
{
    LayerBackedView::awakeFromNib();
    setWantsLayer(true);
    setLayerMasksToBounds(true);
    setLayerCornerRadius(CommonComponentsDrawer::windowsCornerRadius);
}

void TQSupportDialogMainView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setLayerCornerRadius(radius);
    update();
}

void TQSupportDialogMainView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    LayerBackedView::drawRect(painter, dirtyRect);
    const DynamicColor border = color(FigmaColor::stroke_1);
    CommonComponentsDrawer::drawRectWithGradiendBorderInRect(painter, QRectF(rect()), m_cornerRadius,
                                                             color(FigmaColor::pop_up_bg1), border, border);
}

TQPrivacyPolicyWC::Configurator PrivacyPolicyFactory::makeConfigurator()
{
    TQPrivacyPolicyWC::Configurator c;
    c.defaultAppName = PromoManager::getAppName().value_or(QString());
    c.quitButtonStyle = modifier(FigmaCustomButtonStyle::privacyPolicyQuitButton);
    c.acceptButtonStyle = modifier(FigmaCustomButtonStyle::privacyPolicyAcceptButton);

    auto title = std::make_shared<MarkupStyleBridge>();
    title->objcApplyWithFigmaStyle(FigmaTextStyle::popups_largetitle104, FigmaColor::text_3, TextAlignment::center,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    title->setBaselineOffset(0.2F, MarkupStyleBridge::DefaultTag());
    c.titleLabelStyle = title;

    auto text = std::make_shared<MarkupStyleBridge>();
    text->objcApplyWithFigmaStyle(FigmaTextStyle::popups_footnote102, FigmaColor::text_7, TextAlignment::center,
                                  LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 8.0;
    paragraph.alignment = TextAlignment::center;
    text->setParagraphStyle(paragraph, MarkupStyleBridge::DefaultTag());
    const std::optional<QUrl> privacy = ObjcLinkManager::urlForLinkType(int(PGLink::privacyPolicyFromApp));
    const std::optional<QUrl> terms =
        TQPrivacyPolicyWindowControllerLink(TQPrivacyPolicyWindowControllerLinks::termsConditions).url();
    if (privacy && terms) {
        text->setLink(*privacy, privacyPolicyLinkTag);
        text->setLink(*terms, termsOfServiceLinkTag);
    }
    c.buttonsTitleTextViewContainerTextStyle = text;

    c.backgroundColor = color(FigmaColor::bg_10);
    c.linkTextAttributes = {{TextAttribute::foregroundColor, color(FigmaColor::link_state).resolved()},
                            {TextAttribute::cursor, int(Qt::PointingHandCursor)}};
    c.windowCornerRadius = 16.0;
    c.mainBorderColor = color(FigmaColor::stroke_1);
    c.mainBorderWidth = 1.0;
    c.quitButtonImageSet = {namedImage(QStringLiteral("privacy_policy_button_quit")),
                            namedImage(QStringLiteral("privacy_policy_button_quit_hover")),
                            namedImage(QStringLiteral("privacy_policy_button_quit_click"))};
    c.acceptButtonImageSet = {namedImage(QStringLiteral("privacy_policy_button_accept")),
                              namedImage(QStringLiteral("privacy_policy_button_accept_hover")),
                              namedImage(QStringLiteral("privacy_policy_button_accept_click"))};
    c.closeButtonImage = namedImage(QStringLiteral("close_privacy_policy_btn_icon"));
    return c;
}

} // namespace purgo
