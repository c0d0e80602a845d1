/*
 * Runs the notice that offers to remove what trashed applications left behind. An accepted bundle
 * is counted and searched for on the search queue; its result becomes an info, one per bundle
 * identifier, and the window is filled, faded in and timed to fade out. Queued blocks return to
 * the main queue and check there that the controller still lives, while two counters discard
 * search results and fade steps that have been overtaken. Size news refills the window through a
 * listener. Hiding clears what was collected but keeps the window for the next notice.
 */
#include "screens/monitor/RichNotificationWC.h"

#include "engine/shell-core/NotificationsManager.h"
#include "engine/shell-core/WatcherMessage.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/RichNotificationWCLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/controls/StyledButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "platform/desktop/Workspace.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace purgo::monitor {

namespace {

Q_LOGGING_CATEGORY(lcNotice, "purgo.monitor.window")

// The form below the seven constants: the top area holds the icon, the texts and Help.
// The top area is at least the window-height constant, and grows when the texts need more.
constexpr int kIconLeft = 16;
constexpr int kIconTop = 16;
constexpr int kIconSize = 44;
// The icon ends at 16 + 44 = 60, which leaves 12 between it and the texts.
constexpr int kTextLeft = 72;
constexpr int kTextTop = 14;
constexpr int kTextRightInset = 16;
constexpr int kTextBottomInset = 10;
constexpr int kTitleToDescription = 4;
constexpr int kHelpSize = 16;
constexpr int kHelpLeft = 16;
constexpr int kButtonHeight = 28;
constexpr int kButtonSpacing = 8;
constexpr int kBottomInset = 7;

// Fills in only the hooks that are empty, so a caller can replace some and keep the rest. The
// controller calls these hooks without a null check and relies on this having run in its
// constructor.
RichNotificationEnvironment withDefaults(RichNotificationEnvironment env)
{
    if (!env.showCheck)
        env.showCheck = [](const QString &bundleId, std::function<void()> ok) {
            SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithID(bundleId, std::move(ok));
        };
    if (!env.knowledgeBaseSearch)
        env.knowledgeBaseSearch = [](const platform::BundlePtr &bundle) { return KnowledgeBaseSimpleSearchInfo::generateForBundle(bundle); };
    if (!env.handOver)
        env.handOver = [](const QList<PathForRemovePtr> &paths) { NotificationsManager::GetInstance().performActionRemove(paths, {}); };
    if (!env.openURL)
        env.openURL = [](const QUrl &url) { (void)platform::Workspace::openURL(url); };
    if (!env.prepareAppearance)
        env.prepareAppearance = [] {
            AppAppearanceManager::shared().prepareBeforeAppWindowAppearsWithUserDefaults(UserDefaultsSettings::appGroupDefaults());
        };
    if (!env.screenFrame)
        env.screenFrame = [] {
            const QScreen *screen = QGuiApplication::primaryScreen();
            // With no screen a fixed frame stands in, so windowDidResize still has numbers to work
            // with. geometry() is the whole screen, including any part covered by system bars.
            return screen ? screen->geometry() : QRect(0, 0, 1440, 900);
        };
    if (!env.ownIcon)
        env.ownIcon = [] {
            const platform::BundlePtr own = platform::Bundle::mainBundle();
            return WorkspaceIcons::iconForFile(own ? own->bundlePath() : QString());
        };
    if (!env.hideApplication)
        env.hideApplication = [] {
            // This reaches the notice window too, along with the other top-level widgets of the
            // process.
            for (QWidget *widget : QApplication::topLevelWidgets())
                widget->hide();
        };
    return env;
}

/// A bridge whose default tag and emphasis tag carry the given styles.
AttributedString convert(const QString &text, FigmaTextStyle style, FigmaColor colour, FigmaTextStyle tagStyle, FigmaColor tagColour)
{
    const auto bridge = MarkupStyleBridge::attributedString(colour, TextAlignment::left, LineBreakMode::byWordWrapping,
                                                            std::nullopt, std::nullopt, style);
    bridge->objcApplyWithFigmaStyle(tagStyle, tagColour, Styles::monitorTitleStyleTag());
    return bridge->convertString(text);
}

/// The stored texts mark their emphasis with "a" tags; the window styles it with its own tag.
QString retagged(QString text)
{
    const QString tag = Styles::monitorTitleStyleTag();
    // Only the bare tag is matched; one with attributes would stay as it is, and convert gives the
    // bridge no style for it.
    text.replace(QStringLiteral("<a>"), QLatin1Char('<') + tag + QLatin1Char('>'));
    text.replace(QStringLiteral("</a>"), QStringLiteral("</") + tag + QLatin1Char('>'));
    return text;
}

} // namespace

/// Hands the infos' size news to the controller while it exists.
class RichNotificationWC::InfoListener final : public SimpleRemainsInfoListener
{
public:
    explicit InfoListener(RichNotificationWC *controller) : m_controller(controller) {}
    void onSimpleRemainsInfoChanged(SimpleRemainsInfo &) override
    {
        if (m_controller)
            m_controller->onSimpleRemainsInfoChanged();
    }

private:
    // The infos are given the listener as a shared pointer, so it may outlive the controller; the
    // QPointer then turns null and the news is dropped.
    QPointer<RichNotificationWC> m_controller;
};

// Two fixed sets of measures, chosen by whether the list has rows. relayout hides the separator
// and the list container when their heights are 0, so switching sets is enough to add or remove
// that part of the window.
RichNotificationWC::Constraints RichNotificationWC::constraintsFor(bool listShown)
{
    if (listShown)
        return {107, 1, 415, 100, 160, 14, 12};
    return {0, 0, 401, 100, 154, 15, 4};
}

RichNotificationWC::RichNotificationWC(RichNotificationEnvironment environment, QObject *parent)
    : QObject(parent), m_env(withDefaults(std::move(environment))), m_infoListener(std::make_shared<InfoListener>(this))
{
}

RichNotificationWC::~RichNotificationWC()
{
    // Comes first so that blocks still waiting on the main queue give up. They hold the flag
    // weakly: they find it either false or already gone. The window has no parent, so it is
    // deleted here, and its child views go with it.
    m_alive->store(false);
    delete m_window;
}

// --- accepting ---------------------------------------------------------------------------------

void RichNotificationWC::showNotificationForApp(const platform::BundlePtr &bundle)
{
    // A null bundle is ignored. For any other, nothing is recorded until showCheck calls back, so
    // a refused application leaves no trace in the notice.
    if (!bundle)
        return;
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    QPointer<RichNotificationWC> self(this);
    m_env.showCheck(bundle->bundleIdentifier(), [alive, self, bundle] {
        // Whatever thread showCheck calls back on, the controller's state is touched on the main
        // queue only after the lifetime check.
        platform::DispatchQueue::main().async([alive, self, bundle] {
            const auto a = alive.lock();
            if (!a || !*a || !self)
                return;
            // The same path counts once per notice, even if it is reported twice while the first
            // check is still running. hideNotification empties the map, so a later notice can take
            // the path again.
            if (self->m_arrRemovedApps.contains(bundle->bundlePath()))
                return;
            self->m_arrRemovedApps.insert(bundle->bundlePath(), bundle);
            self->configureForApp(bundle);
        });
    });
}

void RichNotificationWC::configureForApp(const platform::BundlePtr &bundle)
{
    // The first bundle of a notice gives it its name and icon path; later ones only raise the
    // counter. The counter holds the others, not the total: after three bundles it is 2, and the
    // texts add 1.
    if (m_bIsActive) {
        ++m_nOtheAppCount;
    } else {
        m_bIsActive = true;
        // The name the system shows for the application, as its bundle writes it.
        m_sMainAppName = SimpleRemainsInfo::shownNameOf(*bundle);
        m_sMainAppPath = bundle->bundlePath();
        m_nOtheAppCount = 0;
    }
    updateWindowContent();

    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    QPointer<RichNotificationWC> self(this);
    // Copied now, so that the result can be matched to the notice it was started for.
    const quint64 notice = m_notice;
    // The hook is copied into the block, so the search itself never reaches into the controller,
    // which may be destroyed while it runs.
    m_env.searchQueue.async([alive, self, bundle, notice, search = m_env.knowledgeBaseSearch] {
        RichNotificationEnvironment::KnowledgeBaseResult result = search(bundle);
        platform::DispatchQueue::main().async([alive, self, bundle, notice, result] {
            const auto a = alive.lock();
            if (a && *a && self)
                self->onKnowledgeBaseInfo(bundle, result, notice);
        });
    });
}

void RichNotificationWC::onKnowledgeBaseInfo(const platform::BundlePtr &bundle,
                                             const RichNotificationEnvironment::KnowledgeBaseResult &result, quint64 notice)
{
    // hideNotification raises m_notice: a search started under notice 3 and finishing under 4 is
    // dropped here instead of reopening a window the user has already answered.
    if (notice != m_notice) {
        // The notice it belonged to was hidden meanwhile.
        qCInfo(lcNotice) << "dropping a late search result for" << bundle->bundlePath();
        return;
    }
    const QString identifier = bundle->bundleIdentifier();
    // Copies of one application at different paths share an identifier and therefore one info and
    // one list row. The later bundle is added to the existing info, and its own search result is
    // not used.
    if (const auto existing = m_arrRemoveInfo.value(identifier)) {
        existing->addBundle(*bundle);
    } else if (auto info = SimpleRemainsInfo::make(bundle, m_infoListener, m_env.sizeStarter)) {
        if (result)
            info->appendKnowledgeBaseInfo(*result);
        // The map finds an info by identifier and m_infoOrder keeps the order of arrival, which
        // the list and the handed-over paths follow. Both are filled and cleared together. When
        // make returns null neither is touched, but the window still shows.
        m_arrRemoveInfo.insert(identifier, info);
        m_infoOrder.append(identifier);
    }
    // The new row and what is already measured show at once, not with the next measurement.
    updateWindowContent();
    showNotification();
}

void RichNotificationWC::onSimpleRemainsInfoChanged()
{
    // Sizes arrive after the window may already be up, so the total in the description and the
    // rows are made again at each report.
    updateWindowContent();
}

// --- showing and hiding ------------------------------------------------------------------------

void RichNotificationWC::showNotification()
{
    // Before the window is loaded, because the first load already makes texts whose colours are
    // resolved at that moment.
    m_env.prepareAppearance();
    loadWindowIfNeeded();
    // Applies to a window already on screen as well: a further application's result makes the
    // notice fade in again from 0.
    m_window->setWindowOpacity(0.0);
    if (m_window->size() != ShownSize)
        m_window->resize(ShownSize);
    // Replaces ShownSize with the size the content needs. A hidden window gets its resize event
    // only when it is shown, so the position has to be set by hand below.
    relayout();
    // In its corner before it shows, so that the window system maps it there.
    windowDidResize();
    m_window->show();
    fadeTo(1.0, [this] {
        if (m_background)
            m_background->setNeedsDisplay();
    });
    windowDidResize();
    // Above the other windows, the keyboard left where it is.
    m_window->raise();

    // Cleared at each showing, or a press of Help during an earlier notice would keep this one
    // from fading out.
    m_bHelpWasPressed = false;
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    QPointer<RichNotificationWC> self(this);
    platform::DispatchQueue::main().asyncAfter(FadeOutDelayMs, [alive, self] {
        const auto a = alive.lock();
        if (a && *a && self)
            self->fadeOutWindow();
    });
}

void RichNotificationWC::appearanceDidChange()
{
    // Nothing to refresh before the first showing, which makes the texts in the current appearance
    // anyway.
    if (!m_window)
        return;
    // The texts carry their colours resolved: they are made again in the new appearance.
    if (m_bIsActive)
        updateWindowContent();
    if (m_background)
        m_background->setNeedsDisplay();
    m_window->update();
}

void RichNotificationWC::fadeOutWindow()
{
    // The timer set by showNotification is not cancelled, so this may run after the window was
    // closed; it then does nothing. Pressing Help before the timer fires keeps the window open.
    if (!m_window || !m_window->isVisible() || m_bHelpWasPressed)
        return;
    // If another result arrives during this fade, showNotification starts a new one, and the
    // hiding here never happens.
    fadeTo(0.0, [this] { hideNotification(); });
}

// Ends the notice: after this the next accepted bundle starts a new one as its main application.
// The paths for removal must have been collected beforehand, since the infos are dropped here.
void RichNotificationWC::hideNotification()
{
    m_bIsActive = false;
    ++m_notice;
    ++m_fadeGeneration; // a fade under way ends here
    m_arrRemoveInfo.clear();
    m_infoOrder.clear();
    m_arrRemovedApps.clear();
    if (m_window)
        m_window->setFloating(false);
    m_env.hideApplication();
    // Closing only hides the window, as it is not set to delete itself on close;
    // loadWindowIfNeeded finds it again next time.
    if (m_window)
        m_window->close();
}

// All steps are scheduled at once, each with its own opacity and delay. With 10 steps from 0 to 1,
// step 3 would set 0.3 after three tenths of the duration. Only the last step calls done, so an
// overtaken fade never runs it.
void RichNotificationWC::fadeTo(double target, std::function<void()> done)
{
    // Raising the counter retires the steps of any earlier fade, which would otherwise pull the
    // opacity the other way.
    const quint64 generation = ++m_fadeGeneration;
    // Starting from the present opacity lets a fade that interrupts another go on without a jump.
    const double start = m_window ? m_window->windowOpacity() : target;
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    QPointer<RichNotificationWC> self(this);
    for (int step = 1; step <= FadeSteps; ++step) {
        const bool last = step == FadeSteps;
        const double alpha = start + (target - start) * step / FadeSteps;
        platform::DispatchQueue::main().asyncAfter(FadeDurationMs * step / FadeSteps, [alive, self, generation, alpha, last, done] {
            const auto a = alive.lock();
            if (!a || !*a || !self || self->m_fadeGeneration != generation)
                return;
            if (self->m_window)
                self->m_window->setWindowOpacity(alpha);
            if (last && done)
                done();
        });
    }
}

void RichNotificationWC::windowDidResize()
{
    if (!m_window)
        return;
    const QRect screen = m_env.screenFrame();
    // Keeps the right edge fixed whatever the width: on a 1440-wide screen at x 0, a 415-wide
    // window lands at 1025 less RightMargin. Adding the screen's own origin matters when the
    // primary screen does not start at 0.
    m_window->move(screen.x() + screen.width() - m_window->width() - RightMargin, screen.y() + TopMargin);
}

// --- actions -----------------------------------------------------------------------------------

void RichNotificationWC::onShowHelp()
{
    // Stops fadeOutWindow when its timer fires, so the notice is still there when the user comes
    // back from the help page.
    m_bHelpWasPressed = true;
    if (m_window)
        m_window->setFloating(true);
    // The address is optional; without one the press only keeps the window open.
    if (const auto url = Consts::GetInstance().getCustomNotificationHelpURL())
        m_env.openURL(*url);
}

void RichNotificationWC::onSelectCompleteUninstall()
{
    QList<PathForRemovePtr> paths;
    // Every info appends to the same list, so one handover covers all applications of the notice.
    for (const QString &identifier : std::as_const(m_infoOrder)) {
        if (const auto info = m_arrRemoveInfo.value(identifier))
            info->addRemoveObjectPathsToArray(paths);
    }
    m_env.handOver(paths);
    // Last, because it clears the infos the paths were gathered from.
    hideNotification();
}

// --- window ------------------------------------------------------------------------------------

void RichNotificationWC::loadWindowIfNeeded()
{
    // The window is built once and reused, so the connections below are made a single time.
    if (m_window)
        return;
    m_window = new RichNotificationWindow;
    m_window->setObjectName(QStringLiteral("RichNotificationWC"));
    // The controls are children of this view and it is a child of the window; deleting the window
    // frees them all.
    m_background = new RichNotificationView(m_window);
    m_appIconImgView = new ImageView(m_background);
    m_titleLabel = new TQTextField(m_background);
    m_pSubtitleLabel = new TQTextField(m_background);
    auto *help = new QuestionHoverButton(m_background);
    help->awakeFromNib();
    m_pHelpButton = help;
    m_topSeparator = new ColoredView(m_background);
    m_appsContainer = new QWidget(m_background);
    m_closeButton = new GrayTextButton(m_background);
    m_closeButton->awakeFromNib();
    auto *uninstall = new HelpDialogRightButton(m_background);
    uninstall->setImagePosition(ImagePosition::imageOverlaps); // the title over the button's image
    uninstall->awakeFromNib();
    m_completeUninstallButton = uninstall;
    connect(m_pHelpButton, &Button::activated, this, &RichNotificationWC::onShowHelp);
    connect(m_closeButton, &Button::activated, this, &RichNotificationWC::onNotificationClose);
    connect(m_completeUninstallButton, &Button::activated, this, &RichNotificationWC::onSelectCompleteUninstall);
    connect(m_window, &RichNotificationWindow::didResize, this, &RichNotificationWC::windowDidResize);
    connect(m_window, &RichNotificationWindow::cancelRequested, this, &RichNotificationWC::onNotificationClose);
    // Needs every control above to exist, since it fills and lays them out.
    windowDidLoad();
}

void RichNotificationWC::windowDidLoad()
{
    m_pHelpButton->setToolTip(RichNotificationWCLocalizable::helpButtonTooltip());
    // Must come before updateWindowContent, which hands rows to the list without checking that it
    // exists.
    m_appList = RemovedAppList::addToContainerView(m_appsContainer);
    m_window->setAutoFillBackground(false);
    updateWindowContent();
    m_topSeparator->setBackgroundColor(color(FigmaColor::stroke_1));
    // The layout made just above measured the button without this title; showNotification lays out
    // again after loading, and then the width fits.
    m_closeButton->setTitle(RichNotificationWCLocalizable::closeButtonTitle());
    m_completeUninstallButton->setTitle(AppsListLocalizable::uninstallButtonTitle());
    // The window is still hidden here, so the flag change does not show it.
    m_window->setFloating(true);
}

void RichNotificationWC::updateWindowContent()
{
    if (!m_window)
        return; // the first showing fills the window
    m_pSubtitleLabel->setAttributedStringValue(generateDescriptionAttributedString());
    m_titleLabel->setAttributedStringValue(generateTitleAttributedString());
    // The window is named by its heading, where a window list or assistive software shows it.
    m_window->setWindowTitle(m_titleLabel->stringValue());
    m_appIconImgView->setImage(getAppIcon());
    // Last, because it ends in relayout, which measures the texts set above.
    updateRemovedAppList();
}

QImage RichNotificationWC::getAppIcon() const
{
    // A single application is shown by its own icon. For several, or when that icon is null, the
    // program's own icon is used.
    if (m_nOtheAppCount == 0) {
        const QImage icon = WorkspaceIcons::iconForFile(m_sMainAppPath);
        if (!icon.isNull())
            return icon;
    }
    return m_env.ownIcon();
}

QString RichNotificationWC::makeTaggedString(const QString &text)
{
    const QString tag = Styles::monitorTitleStyleTag();
    return QStringLiteral("<%1>%2</%1>").arg(tag, text);
}

AttributedString RichNotificationWC::generateTitleAttributedString() const
{
    QString text;
    if (m_nOtheAppCount == 0) {
        // The name is prepared before the tag goes around it; the other way round the tag itself
        // would pass through prepareString.
        text = RichNotificationWCLocalizable::titleWithAppName(makeTaggedString(MarkupStyleBridge::prepareString(m_sMainAppName)));
    } else {
        const qint64 count = m_nOtheAppCount + 1;
        text = RichNotificationWCLocalizable::titleWithApplicationsCount(count);
        // The localized text already contains the number, and the tag is put around it afterwards:
        // with two others, each "3" in the text is wrapped. This finds the number only if the text
        // writes it in the same digits as QString::number.
        text.replace(QString::number(count), makeTaggedString(QString::number(count)));
    }
    return convert(text, FigmaTextStyle::footnote_3, FigmaColor::text_7, FigmaTextStyle::footnote_3, FigmaColor::link_state);
}

QString RichNotificationWC::sizeText() const
{
    // What Uninstall hands over, the applications' copies in the Trash with what they left: the
    // review of these files shows the same figure.
    quint64 total = 0;
    // Before the first result there are no infos and the total is 0; it is summed anew at each
    // update, so nothing has to be kept in step.
    for (const auto &info : m_arrRemoveInfo)
        total += info->getTotalSize();
    return StringFileSize::convertToStringFromFileSize(total);
}

AttributedString RichNotificationWC::generateDescriptionAttributedString() const
{
    // Outside a notice there is no application to describe, so the label is emptied.
    if (!m_bIsActive)
        return {};
    if (m_nOtheAppCount == 0) {
        // The table escapes the name and the size before they go between the tags.
        return convert(retagged(RichNotificationWCLocalizable::descriptionWithAppName(m_sMainAppName, sizeText())),
                       FigmaTextStyle::footnote_2, FigmaColor::text_7, FigmaTextStyle::footnote_2, FigmaColor::link_state);
    }
    // With several applications the emphasis comes from the text style alone, the colour being the
    // same inside and outside the tag.
    return convert(retagged(RichNotificationWCLocalizable::descriptionWithApplicationsCount(m_nOtheAppCount + 1, sizeText())),
                   FigmaTextStyle::footnote_2, FigmaColor::text_7, FigmaTextStyle::footnote_4, FigmaColor::text_7);
}

void RichNotificationWC::updateRemovedAppList()
{
    QList<RemovedAppDisplayItem> items;
    // One application needs no list. Once a second is accepted the rows follow the finished
    // searches, so the list may hold one row while the heading already says 2.
    if (m_nOtheAppCount != 0 && !m_arrRemoveInfo.isEmpty()) {
        for (const QString &identifier : std::as_const(m_infoOrder)) {
            if (const auto info = m_arrRemoveInfo.value(identifier))
                items.append(RemovedAppDisplayItem(*info));
        }
    }
    m_appList->updateWithItems(std::move(items));
    // Chosen by the rows really present, not by the counter, so no empty list area opens while the
    // searches are still running.
    m_constraints = constraintsFor(m_appList->appsCount() > 0);
    relayout();
}

// Places everything by hand from top to bottom, then fits the window to the result. The texts, the
// rows and m_constraints must be up to date before the call.
void RichNotificationWC::relayout()
{
    if (!m_window)
        return;
    const Constraints &c = m_constraints;
    const int width = int(c.windowWidth);
    const int textWidth = width - kTextLeft - kTextRightInset;
    // The width has to be set before asking for the height, which depends on where the text wraps.
    // A window 415 wide leaves 415 - 72 - 16 = 327 for it.
    m_titleLabel->setPreferredMaxLayoutWidth(textWidth);
    const int titleHeight = m_titleLabel->sizeHint().height();
    m_pSubtitleLabel->setPreferredMaxLayoutWidth(textWidth);
    const int descriptionTop = kTextTop + titleHeight + kTitleToDescription;
    const int descriptionHeight = m_pSubtitleLabel->sizeHint().height();
    // With a windowHeight of 100 and a title 18 high, the description starts at 36. At 32 high it
    // needs 78 and the area stays 100; at 60 high it needs 106 and everything below moves down by
    // 6.
    const int topArea = std::max(int(c.windowHeight), descriptionTop + descriptionHeight + kTextBottomInset);
    const int listTop = topArea + int(c.topSeparatorHeight);
    const int buttonsTop = listTop + int(c.applistHeight + c.buttonsTop);
    const int height = buttonsTop + kButtonHeight + kBottomInset;

    m_background->setGeometry(0, 0, width, height);
    m_appIconImgView->setGeometry(kIconLeft, kIconTop, kIconSize, kIconSize);
    m_titleLabel->setGeometry(kTextLeft, kTextTop, textWidth, titleHeight);
    m_pSubtitleLabel->setGeometry(kTextLeft, descriptionTop, textWidth, descriptionHeight);
    m_topSeparator->setGeometry(0, topArea, width, int(c.topSeparatorHeight));
    m_topSeparator->setVisible(c.topSeparatorHeight > 0);
    m_appsContainer->setGeometry(0, listTop, width, int(c.applistHeight));
    m_appsContainer->setVisible(c.applistHeight > 0);
    const int buttonsRight = width - int(c.rightButtonRight);
    // "Ignore" takes what its title needs (at most half), the accent button the rest.
    const int shared = int(c.buttonsWidth) - kButtonSpacing;
    // For a buttonsWidth of 160, shared is 152: this button gets between 38 and 76 and the other
    // the remaining 114 to 76, so together with the gap they always fill the width.
    const int closeWidth = std::clamp(m_closeButton->sizeHint().width(), shared / 4, shared / 2);
    const int uninstallWidth = int(c.buttonsWidth) - kButtonSpacing - closeWidth;
    m_completeUninstallButton->setGeometry(buttonsRight - uninstallWidth, buttonsTop, uninstallWidth, kButtonHeight);
    m_closeButton->setGeometry(buttonsRight - int(c.buttonsWidth), buttonsTop, closeWidth, kButtonHeight);
    // Centred on the buttons: (28 - 16) / 2 puts it 6 below their top.
    m_pHelpButton->setGeometry(kHelpLeft, buttonsTop + (kButtonHeight - kHelpSize) / 2, kHelpSize, kHelpSize);
    // On a visible window the resize leads to windowDidResize, which moves it back into its
    // corner. That method does not lay out again, so the two cannot call each other endlessly.
    if (m_window->size() != QSize(width, height))
        m_window->resize(width, height);
}

} // namespace purgo::monitor
