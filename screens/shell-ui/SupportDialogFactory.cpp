/*
 * Builds the one support dialog with the application's styles, images and texts, and shows it
 * centred on a window. Two process-wide hooks behind a mutex connect it to the rest of the
 * program. The background view maker is read once, when shared() first creates the factory, so it
 * must be installed before that. The e-mail composer is looked up for each message, so it can be
 * set or replaced at any later time.
 */
#include "screens/shell-ui/SupportDialogFactory.h"

#include "screens/shell-ui/ShellMainWindow.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoDefaults.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <atomic>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcSupportDialog, "purgo.shell.support")

struct Hooks
{
    QMutex mutex;
    TQSupportDialogFactory::EmailComposer composer;
    TQSupportDialogFactory::BackgroundViewMaker backgroundViewMaker;
};

// Created on first use, so the hooks can be installed before the factory exists.
Hooks &hooks()
{
    static Hooks instance;
    return instance;
}

MarkupStyleBridgePtr style(FigmaTextStyle textStyle, FigmaColor colour, TextAlignment alignment)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->objcApplyWithFigmaStyle(textStyle, colour, alignment, LineBreakMode::byWordWrapping,
                                    MarkupStyleBridge::DefaultTag());
    return bridge;
}

// Turns a null QImage into no value, so the configurator's optional images are either usable or
// absent.
std::optional<QImage> image(const QString &name)
{
    const QImage found = namedImage(name);
    if (found.isNull())
        return std::nullopt;
    return found;
}

// The composer is copied under the lock and called after its release. Called under the lock, a
// composer that used setEmailComposer or hasEmailComposer would deadlock, as QMutex is not
// recursive. With no composer, `done` gets false, so the dialog still hears an answer.
void composeEmail(const std::optional<QString> &type, const std::optional<QString> &body, bool attach,
                  std::function<void(bool handed)> done)
{
    TQSupportDialogFactory::EmailComposer composer;
    {
        const QMutexLocker lock(&hooks().mutex);
        composer = hooks().composer;
    }
    if (composer) {
        composer(type, body, attach, std::move(done));
        return;
    }
    // exchange returns the earlier value, so exactly one caller sees false and logs, even when
    // several threads arrive together.
    static std::atomic_bool logged{false};
    if (!logged.exchange(true))
        qCInfo(lcSupportDialog) << "no e-mail composer is installed; the support message is not sent";
    if (done)
        done(false);
}

} // namespace

// The setting is read through PromoDefaults on each call and not cached here, so a change made
// elsewhere shows at the next read.
bool ProfileReportAttachmentSetting::isNeedToAttachProfileReport() const
{
    return PromoDefaults().isNeedToAttachProfileReport();
}

void ProfileReportAttachmentSetting::setIsNeedToAttachProfileReport(bool attach)
{
    PromoDefaults().setIsNeedToAttachProfileReport(attach);
}

void TQSupportDialogFactory::setEmailComposer(EmailComposer composer)
{
    const QMutexLocker lock(&hooks().mutex);
    hooks().composer = std::move(composer);
}

bool TQSupportDialogFactory::hasEmailComposer()
{
    const QMutexLocker lock(&hooks().mutex);
    return bool(hooks().composer);
}

void TQSupportDialogFactory::setBackgroundViewMaker(BackgroundViewMaker maker)
{
    const QMutexLocker lock(&hooks().mutex);
    hooks().backgroundViewMaker = std::move(maker);
}

bool TQSupportDialogFactory::hasBackgroundViewMaker()
{
    const QMutexLocker lock(&hooks().mutex);
    return bool(hooks().backgroundViewMaker);
}

TQSupportDialogFactory &TQSupportDialogFactory::shared()
{
    // Allocated and not deleted on purpose of lifetime: a static object would destroy the dialog's
    // widgets during static destruction, when the QApplication may already be gone.
    static TQSupportDialogFactory *const factory = new TQSupportDialogFactory;
    return *factory;
}

TQSupportDialogFactory::TQSupportDialogFactory()
{
    m_supportDialogWC = std::make_unique<TQSupportDialogWC>();
    BackgroundViewMaker maker;
    {
        const QMutexLocker lock(&hooks().mutex);
        maker = hooks().backgroundViewMaker;
    }
    QWidget *background = maker ? maker() : nullptr;
    // Covers both a missing maker and a maker that returns null, so the configurator gets a panel
    // in either case.
    if (!background) {
        auto *plain = new ColoredView;
        plain->setBackgroundColor(color(FigmaColor::pop_up_bg1));
        plain->setCornerRadius(CommonComponentsDrawer::popupWindowsCornerRadius);
        background = plain;
    }
    m_supportDialogWC->setConfigurator(makeConfigurator(background));
    // The send button's images are its whole face; the title is drawn over them.
    if (m_supportDialogWC->sendButton)
        m_supportDialogWC->sendButton->setImagePosition(ImagePosition::imageOverlaps);
}

TQSupportDialogWC::Configurator TQSupportDialogFactory::makeConfigurator(QWidget *backgroundView)
{
    const MarkupStyleBridgePtr placeholder = style(FigmaTextStyle::popups_footnote102, FigmaColor::text_7, TextAlignment::left);
    const MarkupStyleBridgePtr header = style(FigmaTextStyle::popups_headline104, FigmaColor::text_1, TextAlignment::center);
    const MarkupStyleBridgePtr message = style(FigmaTextStyle::popups_subtitle102, FigmaColor::text_7, TextAlignment::center);
    const MarkupStyleBridgePtr checkbox = style(FigmaTextStyle::popups_footnote102, FigmaColor::text_7, TextAlignment::left);
    checkbox->setBaselineOffset(1.0F, MarkupStyleBridge::DefaultTag());
    const MarkupStyleBridgePtr typing = style(FigmaTextStyle::popups_footnote102, FigmaColor::text_6, TextAlignment::left);

    TQSupportDialogWC::Configurator c;
    // The panel tells its radius through the "cornerRadius" property (a coloured view through its
    // own accessor).
    const QVariant radius = backgroundView ? backgroundView->property("cornerRadius") : QVariant();
    // The radius is chosen in three steps: a ColoredView's accessor, then a valid "cornerRadius"
    // property, then the drawer's constant. A plain QWidget with the property set to 12 gives 12,
    // and without it the constant. A null view fails the first two steps and also gets the
    // constant.
    auto *coloured = qobject_cast<ColoredView *>(backgroundView);
    c.windowCornerRadius = coloured ? coloured->cornerRadius()
                                    : radius.isValid() ? radius.toDouble() : CommonComponentsDrawer::popupWindowsCornerRadius;
    c.controlsTop = 18;
    c.controlsLeading = 24;
    c.placeholderAttrStringStyle = placeholder;
    c.headerTitleStyle = header;
    c.messageLabelStyle = message;
    c.attachmentCheckboxStyle = checkbox;
    c.cursorColor = std::nullopt;
    c.activeAreaBackgroundColor = color(FigmaColor::bg_10);
    c.textViewBackgroundColor = color(FigmaColor::bg_15);
    c.textViewTextColor = color(FigmaColor::text_6).resolved();
    c.sendButtonImageSet = {namedImage(QStringLiteral("support_preview_send_btn")),
                            namedImage(QStringLiteral("support_preview_send_btn_hover")),
                            namedImage(QStringLiteral("support_preview_send_btn_click"))};
    c.sendButtonStyle = modifier(FigmaCustomButtonStyle::supporPreviewSendButton);
    c.attachProfileDataOwner = std::make_shared<ProfileReportAttachmentSetting>();
    c.textViewtypingAttrs = typing->attributesFor(MarkupStyleBridge::DefaultTag());
    // Captures nothing, so it does not depend on the factory, and composeEmail finds the composer
    // at the moment of sending. An empty subject or body is passed on as no value, so the composer
    // can tell it from text the user entered.
    c.createEmail = [](const QString &subject, const QString &body, bool attach, std::function<void(bool handed)> done) {
        composeEmail(subject.isEmpty() ? std::nullopt : std::optional<QString>(subject),
                     body.isEmpty() ? std::nullopt : std::optional<QString>(body), attach, std::move(done));
    };
    c.emailCustomSubject = std::nullopt;
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    // Without a main bundle the name is an empty string.
    c.defaultAppName = main ? main->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString() : QString();
    c.titleTopDistance = 17;
    c.backgroundView = backgroundView;
    c.checkboxImage = image(QStringLiteral("checkbox0"));
    c.checkboxAlternateImage = image(QStringLiteral("checkbox1"));
    c.textViewBorderWidth = 0;
    c.textViewBorderColor = std::nullopt;
    return c;
}

void TQSupportDialogFactory::showSupportDialog(QWidget *window)
{
    // The main window stands in when the caller gives none. It can be null too, while no provider
    // is set, so the call below may receive a null window.
    if (!window)
        window = ShellMainWindow::window();
    // Showing brings the dialog to the front and makes it key.
    showWindowInTheCenter(*m_supportDialogWC, nullptr, window);
}

} // namespace purgo
