/*
 * Runs the card with an item's icon, name, size, count, developer, verification and permissions,
 * placed by hand from a set of layout numbers. setConfig clears the earlier answers, shows loading
 * rows and asks the configuration for developer and verification; both answers end in
 * updateSecurityInfo, which judges them together. setExpertMode moves the card between two sets of
 * numbers, at once or in animated steps. The methods share m_layout, the permissions opacity and
 * the developer row flag, and relayout turns them into geometry, so in a loaded view a change to
 * one of these or to a text has to be followed by relayout.
 */
#include "screens/details-info/AppGeneralInfoViewContoller.h"

#include "engine/apps-model/AppSecurityState.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoveredView.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Popover.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "screens/permissions/AppPermissionsVC.h"
#include "platform/Dispatch.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace purgo {

namespace {

constexpr double PermissionsFixedWidth = 450;
// Height of the fully open permissions section. relayout scales it by the section's opacity, so
// half open, at 0.5, it adds 59 to the card.
constexpr int PermissionsSectionHeight = 118;
constexpr int RowHeight = 18;
constexpr int HintImageSize = 16;
constexpr double CardBorderWidth = 1.0;
constexpr double CardCornerRadius = 12.0;

// Text passed here is read as markup, so names and other outside values go through prepareString
// first. The bridge is made for this one conversion and then dropped.
AttributedString styled(const QString &text, FigmaTextStyle style, FigmaColor colour, TextAlignment alignment,
                        LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(colour, alignment, mode, std::nullopt, std::nullopt, style)->convertString(text);
}

// No answer and an unknown state both give an empty text. The signed but not notarized case is not
// found here, as it depends on the developer too; updateSecurityInfo handles it.
QString notarizationText(std::optional<NotarizationState> state)
{
    if (!state)
        return {};
    switch (*state) {
    case NotarizationState::appleSystem:
        return AppDependenciesLocalizable::notarizationAppleSystem();
    case NotarizationState::appStore:
        return AppDependenciesLocalizable::notarizationAppStore();
    case NotarizationState::notarizedDeveloperID:
        return AppDependenciesLocalizable::notarizationNotarized();
    case NotarizationState::insecure:
        return AppDependenciesLocalizable::notarizationNotVerified();
    case NotarizationState::unknown:
        break;
    }
    return {};
}

/// Places a text field: its text lays out at the field's width (so its alignment applies) and the
/// field is at least as tall as its text.
void place(TQTextField *field, int x, int y, int width, int height)
{
    // The width is set first because the size hint depends on it: a text that needs two lines gets
    // the height of two even if one was asked for. A negative width, such as 0 - 8 in a very
    // narrow card, becomes 0.
    field->setPreferredMaxLayoutWidth(qMax(0, width));
    field->setGeometry(x, y, qMax(0, width), qMax(height, field->sizeHint().height()));
}

QColor figma(FigmaColor colour)
{
    return appropriateAppearance_cgColor(color(colour));
}

} // namespace

// --- card and count button ---------------------------------------------------------------------

AppGeneralInfoContentView::AppGeneralInfoContentView(QWidget *parent) : View(parent), m_layer(platform::Layer::create())
{
    m_layer->setBorderWidth(CardBorderWidth);
    m_layer->setCornerRadius(CardCornerRadius);
}

void AppGeneralInfoContentView::setBorderColor(const QColor &colour)
{
    // The colour is kept twice: drawRect paints from the member and the layer holds its own copy.
    // Both setters keep the two equal.
    m_borderColor = colour;
    m_layer->setBorderColor(colour);
    setNeedsDisplay();
}

void AppGeneralInfoContentView::setBackgroundColor(const QColor &colour)
{
    m_backgroundColor = colour;
    m_layer->setBackgroundColor(colour);
    setNeedsDisplay();
}

void AppGeneralInfoContentView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is centred on the path, so the path is drawn in by half the border to keep the
    // stroke inside the view. At a width of 100 the path runs from 0.5 to 99.5 and the stroke
    // covers 0 to 100.
    const double border = CardBorderWidth;
    path.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), CardCornerRadius,
                        CardCornerRadius);
    painter.fillPath(path, m_backgroundColor);
    painter.setPen(QPen(m_borderColor, border));
    painter.drawPath(path);
}

CountLabelButton::CountLabelButton(QWidget *parent) : Button(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// --- controller --------------------------------------------------------------------------------

const QString AppGeneralInfoViewContoller::backgroundColorAnimationKey = QStringLiteral("CABasicAnimation_backgroundColor");

// The configuration starts as the empty one and setConfig swaps null for it as well, so the other
// methods dereference m_config without a test.
AppGeneralInfoViewContoller::AppGeneralInfoViewContoller(const QString &nibName)
    : ViewController(nibName), m_appPermissionsVC(std::make_shared<AppPermissionsVC>()),
      m_config(AppGeneralInfoPresenterConfig::empty())
{
}

AppGeneralInfoViewContoller::~AppGeneralInfoViewContoller()
{
    // A hover may still have its popover open, and with the controller gone no leave would come to
    // close it.
    if (m_securityPopover)
        m_securityPopover->close();
}

void AppGeneralInfoViewContoller::loadView()
{
    auto *root = new View;
    root->setObjectName(QStringLiteral("AppGeneralInfoViewContoller"));
    contentView = new AppGeneralInfoContentView(root);
    contentView->installEventFilter(this);
    QWidget *card = contentView;

    iconImageView = new ImageView(card);
    titleLabel = new TQTextField(card);
    descriptionLabel = new TQTextField(card);
    sizeLabel = new TQTextField(card);
    countLabelButton = new CountLabelButton(card);
    connect(countLabelButton, &Button::activated, this, [this] { countLabelButtonAction(); });
    separatorView = new ColoredView(card);

    developerLabel = new TQTextField(card);
    developerDescription = new TQTextField(card);
    developerProgressIndicator = new PGProgressIndicator(card);
    developerInsecurityImage = new ImageView(card);
    developerNameHoverView = new NSHoveredView(card);

    notarizationLabel = new TQTextField(card);
    notarizationValueLabel = new TQTextField(card);
    securityStateProgressIndicator = new PGProgressIndicator(card);
    verificationInsecurityImage = new ImageView(card);
    securityDescriptionHoverView = new NSHoveredView(card);

    separatorView2 = new ColoredView(card);
    permissionsSectionContainerView = new QWidget(card);
    permissionsVCContainer = new QWidget(permissionsSectionContainerView);
    setView(root);
    // The filter tells the controller when the root is shown, hidden or resized, which it needs
    // for the card colour, the animation test and the geometry.
    root->installEventFilter(this);
}

void AppGeneralInfoViewContoller::viewDidLoad()
{
    // 1. Permissions.
    auto *fill = new QVBoxLayout(permissionsVCContainer);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_appPermissionsVC->view());
    m_appPermissionsVC->setFixedWidth(PermissionsFixedWidth);

    // 2. Hover areas.
    developerNameHoverView->setOnHoveredValueChanged([this](bool hovered) { onHover(HoverSource::developerName, hovered); });
    securityDescriptionHoverView->setOnHoveredValueChanged(
        [this](bool hovered) { onHover(HoverSource::securityDescription, hovered); });

    // 3. Appearance.
    contentView->setBorderColor(figma(FigmaColor::stroke_1));
    setCurrentBGColor(m_isExpertModeTurnOn ? FigmaColor::bg_10 : FigmaColor::bg_11);
    separatorView->setBackgroundColor(color(FigmaColor::stroke_1));
    separatorView2->setBackgroundColor(color(FigmaColor::stroke_1));
    // The card's ground and border are resolved colours: a switch of appearance resolves them again.
    auto *appearance = new AppearanceObserver(contentView, contentView);
    appearance->addApearanceUpdateHandlerFor(QStringLiteral("card"), [this] {
        // A finished colour animation stays on the layer, because it is created with removal on
        // completion off. It would still carry colours of the old appearance.
        contentView->layer()->removeAllAnimations();
        contentView->setBorderColor(figma(FigmaColor::stroke_1));
        setCurrentBGColor(m_currentBGColor);
    });

    // 4. Loading rows.
    updateDeveloperRow(false, false);
    updateVerificationRow(false, false);

    // 5. Content, 6. layout.
    updateTexts();
    // The mode may have been set before the view existed. This brings the card into that mode in
    // one step, after the texts it measures are in place.
    applyExpertModeLayout(false, {});
}

void AppGeneralInfoViewContoller::setConfig(const AppGeneralInfoPresenterConfigPtr &config)
{
    m_config = config ? config : AppGeneralInfoPresenterConfig::empty();
    m_developerName.reset();
    m_notarizationState.reset();
    if (!isViewLoaded())
        return;
    // The rows go to loading before updateTexts, which starts the requests. A getter may answer at
    // once on the main thread, and resetting the rows after that would hide the answer just shown.
    updateDeveloperRow(false, false);
    updateVerificationRow(false, false);
    updateTexts();
}

void AppGeneralInfoViewContoller::updateTexts()
{
    const AppGeneralInfoPresenterConfig &c = *m_config;
    const auto wrap = LineBreakMode::byWordWrapping;
    // The card's rows have one line each: a name or description too long for its row ends in
    // "…" (the whole text is the tool tip) instead of running into the row below.
    const auto oneLine = LineBreakMode::byTruncatingTail;
    titleLabel->setAttributedStringValue(
        styled(MarkupStyleBridge::prepareString(c.title), FigmaTextStyle::body_104, FigmaColor::text_3, TextAlignment::left, oneLine));
    titleLabel->setToolTip(c.title);
    // The description wraps under itself where its row is too narrow for it (the rows below
    // move down by what it adds).
    descriptionLabel->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(c.description), FigmaTextStyle::footnote_2,
                                                      FigmaColor::text_8, TextAlignment::left, wrap));
    descriptionLabel->setToolTip(c.description);
    sizeLabel->setAttributedStringValue(
        styled(MarkupStyleBridge::prepareString(c.size), FigmaTextStyle::body_104, FigmaColor::text_3, TextAlignment::right, wrap));
    sizeLabel->setToolTip(c.size);
    countLabelButton->setAttributedTitle(styled(MarkupStyleBridge::prepareString(c.count), FigmaTextStyle::footnote_3,
                                                FigmaColor::link_state, TextAlignment::right, wrap));
    countLabelButton->setToolTip(c.count);
    developerLabel->setAttributedStringValue(styled(AppDependenciesLocalizable::developerString(), FigmaTextStyle::footnote_2,
                                                    FigmaColor::text_8, TextAlignment::left, wrap));
    requestDeveloperName();
    notarizationLabel->setAttributedStringValue(styled(AppDependenciesLocalizable::appVerificationLabel(), FigmaTextStyle::footnote_2,
                                                       FigmaColor::text_8, TextAlignment::left, LineBreakMode::byTruncatingTail));
    requestNotarizationState();
    iconImageView->setImage(c.iconImage.value_or(QImage()));
    updatePermissionsSection();
    relayout();
}

namespace {

/// Starts `getter` for `config`; its answer reaches `apply` on the main thread, and only while
/// the controller lives and still shows that very configuration.
template<typename Getter, typename Apply>
void requestForConfig(AppGeneralInfoViewContoller *controller, const AppGeneralInfoPresenterConfigPtr &config, const Getter &getter,
                      Apply apply)
{
    if (!getter)
        return;
    // Holding config keeps the object alive, so its address cannot pass to a new one and mislead
    // the comparison in deliver. The answer is copied into deliver, as the reference may end with
    // this call while delivery waits for the main thread.
    getter([self = QPointer<AppGeneralInfoViewContoller>(controller), config, apply](const auto &answer) {
        auto deliver = [self, config, apply, answer] {
            // Tested at delivery, not at arrival: the controller can be gone or show another item
            // by the time the main thread gets here.
            if (self && self->config() == config)
                apply(*self, answer);
        };
        if (platform::isMainThread())
            deliver();
        else
            platform::onMain(std::move(deliver));
    });
}

} // namespace

void AppGeneralInfoViewContoller::requestDeveloperName()
{
    requestForConfig(this, m_config, m_config->getCompanyName,
                     [](AppGeneralInfoViewContoller &self, const std::optional<QString> &name) {
                         // Three cases follow from this value: absent means still loading, an
                         // empty name means unsigned, and a text is the developer's name.
                         self.m_developerName = name;
                         self.updateSecurityInfo();
                     });
}

void AppGeneralInfoViewContoller::requestNotarizationState()
{
    requestForConfig(this, m_config, m_config->getNotarizationState,
                     [](AppGeneralInfoViewContoller &self, const NotarizationStateWrapperPtr &wrapper) {
                         // A null wrapper counts as no answer, so the row goes on showing
                         // progress.
                         self.m_notarizationState = wrapper ? std::optional<NotarizationState>(wrapper->state) : std::nullopt;
                         self.updateSecurityInfo();
                     });
}

// Runs after either answer and refreshes both rows, since the security state is derived from both
// values. If the verification comes first, its row is filled while the developer row stays in
// progress, and the second answer may still change the verification text.
void AppGeneralInfoViewContoller::updateSecurityInfo()
{
    if (!isViewLoaded())
        return;
    const bool loaded = m_notarizationState.has_value();
    const bool insecure = loaded && *m_notarizationState == NotarizationState::insecure;
    const AppSecurityState security = makeSecurityState(m_notarizationState, m_developerName);
    updateVerificationRow(loaded, insecure);
    verificationInsecurityImage->setImage(warningImage(security));
    const QString value = security == AppSecurityState::partlyInsecure ? AppDependenciesLocalizable::signedButNotNotarized()
                                                                        : notarizationText(m_notarizationState);
    // The verdict is read whole: a long one ("Signed but not verified by Apple") wraps onto a
    // second line rather than losing its end in a row narrower than it.
    notarizationValueLabel->setAttributedStringValue(styled(MarkupStyleBridge::prepareString(value), FigmaTextStyle::footnote_2,
                                                            FigmaColor::text_3, TextAlignment::right, LineBreakMode::byWordWrapping));

    updateDeveloperRow(m_developerName.has_value(), m_developerName && m_developerName->isEmpty());
    developerInsecurityImage->setImage(warningImage(security));
    // While the name is absent this picks the unsigned text too, but updateDeveloperRow has
    // already hidden the field, so it is not seen.
    const QString developer = m_developerName && !m_developerName->isEmpty() ? MarkupStyleBridge::prepareString(*m_developerName)
                                                                              : AppDependenciesLocalizable::unsignedDeveloper();
    developerDescription->setAttributedStringValue(
        styled(developer, FigmaTextStyle::footnote_2, FigmaColor::text_3, TextAlignment::right, LineBreakMode::byTruncatingTail));
    developerDescription->setToolTip(m_developerName.value_or(QString()));
    relayout();
}

void AppGeneralInfoViewContoller::updateDeveloperRow(bool loaded, bool insecure)
{
    const bool group = m_config->isGroupApp;
    // A group whose name came back empty loses the row altogether. The test reads m_developerName
    // rather than the arguments, so the row returns as soon as setConfig has cleared the name.
    if (group && m_developerName && m_developerName->isEmpty()) {
        developerProgressIndicator->stopAnimation();
        developerDescription->hide();
        developerInsecurityImage->hide();
        developerNameHoverView->hide();
        developerLabel->hide();
        m_developerBottomActive = false;
        relayout();
        return;
    }
    developerProgressIndicator->setAnimate(!loaded);
    m_developerBottomActive = true;
    developerLabel->show();
    developerDescription->setVisible(loaded);
    developerInsecurityImage->setVisible(!group && loaded && insecure);
    developerNameHoverView->setVisible(!group && loaded);
    relayout();
}

void AppGeneralInfoViewContoller::updateVerificationRow(bool loaded, bool insecure)
{
    if (m_config->isGroupApp) {
        notarizationLabel->hide();
        notarizationValueLabel->hide();
        securityStateProgressIndicator->stopAnimation();
        securityDescriptionHoverView->hide();
        verificationInsecurityImage->hide();
        m_notarizationTopActive = false;
        relayout();
        return;
    }
    securityStateProgressIndicator->setAnimate(!loaded);
    notarizationLabel->show();
    m_notarizationTopActive = true;
    notarizationValueLabel->setVisible(loaded);
    securityDescriptionHoverView->setVisible(loaded);
    verificationInsecurityImage->setVisible(loaded && insecure);
    relayout();
}

void AppGeneralInfoViewContoller::onHover(HoverSource source, bool isHovered)
{
    if (!isHovered) {
        if (m_securityPopover)
            m_securityPopover->close();
        m_securityPopover.reset();
        return;
    }
    QWidget *anchor = nullptr;
    Popover::RectEdge edge = Popover::RectEdge::maxY;
    if (source == HoverSource::developerName) {
        // A popover belongs to the unsigned case alone, so an unanswered name and a real one both
        // stop here.
        if (!m_developerName || !m_developerName->isEmpty())
            return;
        anchor = developerNameHoverView;
    } else {
        // An empty optional differs from any value, so an unanswered state returns here as well.
        if (m_notarizationState != NotarizationState::insecure)
            return;
        anchor = securityDescriptionHoverView;
        edge = Popover::RectEdge::minY;
    }
    const AppSecurityState security = makeSecurityState(m_notarizationState, m_developerName);
    // The pointer may enter this area while the other one's popover is open; it is closed first so
    // that two are not open together.
    if (m_securityPopover)
        m_securityPopover->close();
    m_securityPopover = MessagePopoverController::createPopoverWithMessage(hintText(security), hintSubmessage(security));
    if (m_securityPopover && m_securityPopover->popover && anchor)
        m_securityPopover->popover->showRelativeToRect(QRectF(anchor->rect()), anchor, edge);
}

void AppGeneralInfoViewContoller::countLabelButtonAction()
{
    if (m_switchExpertMode)
        m_switchExpertMode();
}

void AppGeneralInfoViewContoller::setExpertMode(bool on, bool animated, std::function<void()> completion)
{
    // Asking for the current mode changes nothing, and completion is not called in that case.
    if (on == m_isExpertModeTurnOn)
        return;
    m_isExpertModeTurnOn = on;
    if (!isViewLoaded()) {
        // Before loading there is nothing to animate: the target numbers and colour are stored,
        // completion runs at once and viewDidLoad applies the mode.
        m_layout = on ? expertLayout : normalLayout;
        m_currentBGColor = on ? FigmaColor::bg_10 : FigmaColor::bg_11;
        if (completion)
            completion();
        return;
    }
    applyExpertModeLayout(animated, std::move(completion));
}

bool AppGeneralInfoViewContoller::permissionsSectionShouldShow() const
{
    return m_isExpertModeTurnOn && !m_config->isGroupApp && m_config->permissions && m_config->permissions->permissionsAmount() >= 1;
}

void AppGeneralInfoViewContoller::updatePermissionsSection()
{
    // The contents are updated even while the section is hidden. The opacity doubles as the share
    // of its height that relayout adds to the card.
    if (m_config->permissions)
        m_appPermissionsVC->updateWithInfo(*m_config->permissions);
    m_permissionsOpacity = permissionsSectionShouldShow() ? 1 : 0;
    permissionsSectionContainerView->setVisible(m_permissionsOpacity > 0);
}

void AppGeneralInfoViewContoller::setCurrentBGColor(FigmaColor colour)
{
    // The name of the colour is kept as well as its value, so the appearance handler can resolve
    // it anew and an animation knows where it starts.
    m_currentBGColor = colour;
    contentView->setBackgroundColor(figma(colour));
}

void AppGeneralInfoViewContoller::applyExpertModeLayout(bool animated, std::function<void()> completion)
{
    const Layout target = m_isExpertModeTurnOn ? expertLayout : normalLayout;
    const FigmaColor colour = m_isExpertModeTurnOn ? FigmaColor::bg_10 : FigmaColor::bg_11;
    // Animated steps need a view that has appeared; before that the target is applied whole and
    // completion runs at once.
    if (!animated || !m_isViewDidAppear) {
        setCurrentBGColor(colour);
        m_layout = target;
        updatePermissionsSection();
        relayout();
        if (completion)
            completion();
        return;
    }
    AppAppearance::withAppAppearance([&] {
        auto animation = platform::BasicAnimation::create(QStringLiteral("backgroundColor"));
        // The start is the colour in use, so setCurrentBGColor has to wait until the animation is
        // built; called earlier, start and end would be equal.
        animation->setFromValue(figma(m_currentBGColor));
        animation->setToValue(figma(colour));
        animation->setDuration(expertModeAnimationDuration);
        animation->setRepeatCount(0);
        animation->setAutoreverses(false);
        animation->setRemovedOnCompletion(false);
        contentView->layer()->removeAllAnimations();
        contentView->layer()->addAnimation(animation, backgroundColorAnimationKey);
    });
    setCurrentBGColor(colour);

    if (m_config->permissions)
        m_appPermissionsVC->updateWithInfo(*m_config->permissions);
    const Layout from = m_layout;
    QPointer<AppGeneralInfoViewContoller> self(this);
    QList<ViewAnimationGroup::Change> changes;
    const auto member = [&](double Layout::*field) {
        changes.append({from.*field, target.*field, [self, field](double v) {
                            if (self) {
                                self->m_layout.*field = v;
                                self->relayout();
                            }
                        }});
    };
    // On this path m_layout is not assigned as a whole, so a field left out of the list would keep
    // its old value after the switch. Each step lays the card out again.
    for (double Layout::*field : {&Layout::iconImageViewWidth, &Layout::viewHeight, &Layout::infoViewRight, &Layout::titleBottom,
                                  &Layout::developerLabelTop, &Layout::infoViewLeft, &Layout::descriptionTop, &Layout::iconLeading,
                                  &Layout::notarizationLabelTop})
        member(field);
    changes.append({m_permissionsOpacity, permissionsSectionShouldShow() ? 1.0 : 0.0, [self](double v) {
                        if (!self)
                            return;
                        self->m_permissionsOpacity = v;
                        // When closing, the section stays visible until the value reaches 0, so it
                        // shrinks instead of vanishing at the start.
                        self->permissionsSectionContainerView->setVisible(v > 0);
                        self->relayout();
                    }});
    ViewAnimationGroup::run(expertModeAnimationDuration, changes, std::move(completion));
}

void AppGeneralInfoViewContoller::relayout()
{
    QWidget *root = isViewLoaded() ? ViewController::view() : nullptr;
    if (!root || !contentView)
        return;
    const Layout &l = m_layout;
    const int permissions = int(PermissionsSectionHeight * m_permissionsOpacity + 0.5);
    const int height = int(l.viewHeight + 0.5) + permissions;
    // Equal minimum and maximum fix the root's height. If that resizes the root, the event filter
    // calls relayout again, which arrives at the same height and so comes to rest.
    root->setMinimumHeight(height);
    root->setMaximumHeight(height);
    const int width = root->width();
    contentView->setGeometry(0, 0, width, height);

    const int iconSize = int(l.iconImageViewWidth + 0.5);
    iconImageView->setGeometry(int(l.iconLeading), qMax(0, (int(l.viewHeight) - iconSize) / 2), iconSize, iconSize);
    const int left = int(l.iconLeading + l.iconImageViewWidth + l.infoViewLeft);
    const int right = width - int(l.infoViewRight);
    const int infoWidth = qMax(0, right - left);
    // The size and the count take the width they need at the right (up to half the row); the
    // name and the description have the rest of their rows.
    const auto naturalWidth = [](const AttributedString &text) {
        StyledTextLayout layout(text);
        layout.layout(0);
        return int(std::ceil(layout.size().width()));
    };
    // With 300 to share, a size text 70.2 wide takes 71 + 2 = 73 and leaves the name 300 - 73 - 8
    // = 219. A size text of 200 is held to 150.
    const int sizeWidth = qMin(infoWidth / 2, naturalWidth(sizeLabel->attributedStringValue()) + 2);
    const int countWidth = qMin(infoWidth / 2, naturalWidth(countLabelButton->attributedTitle()) + 2);

    // A quarter of the height beyond the expert layout goes above the title: 40 more moves it down
    // by 10, and in expert mode the term is 0.
    const int titleTop = int((l.viewHeight - expertLayout.viewHeight) / 4 + l.descriptionTop) + 12;
    place(titleLabel, left, titleTop, infoWidth - sizeWidth - 8, 22);
    place(sizeLabel, right - sizeWidth, titleTop, sizeWidth, 22);
    const int descriptionTop = titleTop + 24 + int(l.titleBottom) - 5;
    place(descriptionLabel, left, descriptionTop, infoWidth - countWidth - 8, RowHeight);
    countLabelButton->setGeometry(right - countWidth, descriptionTop, countWidth, RowHeight);
    // Read after place, which may have made the description taller. One line of 18 puts the
    // separator 26 below the row's top, a description of 36 puts it 44 below, and the rows under
    // it follow.
    const int separatorTop = descriptionTop + qMax(RowHeight, descriptionLabel->height()) + 8;
    separatorView->setGeometry(left, separatorTop, infoWidth, 1);

    // Developer row, then the verification row below it (or in its place when it is gone).
    const int developerTop = separatorTop + int(l.developerLabelTop) - 22;
    // Lays one row out as label, warning image, value. With 300 to share and a label text 80 wide,
    // the label takes 84, the image the next 16, and the value gets 300 - 84 - 16 - 6 = 194, which
    // leaves a gap of 6 before it. The progress indicator uses the right end, where the value's
    // text ends later.
    const auto placeRow = [&](int top, TQTextField *label, TQTextField *value, PGProgressIndicator *progress, ImageView *warning,
                              NSHoveredView *hover) {
        // The label takes what its text needs (at most half the row), the value the rest.
        const int labelWidth = qMin(infoWidth / 2, naturalWidth(label->attributedStringValue()) + 4);
        place(label, left, top, labelWidth, RowHeight);
        const int valueWidth = infoWidth - labelWidth - HintImageSize - 6;
        place(value, right - valueWidth, top, valueWidth, RowHeight);
        progress->setGeometry(right - HintImageSize, top + 1, HintImageSize, HintImageSize);
        warning->setGeometry(left + labelWidth, top + 1, HintImageSize, HintImageSize);
        hover->setGeometry(left + labelWidth, top, infoWidth - labelWidth, RowHeight);
        // The hover area covers the value and the warning, and has to lie above them to get the
        // mouse.
        hover->raise();
    };
    placeRow(developerTop, developerLabel, developerDescription, developerProgressIndicator, developerInsecurityImage,
             developerNameHoverView);
    const int notarizationTop =
        m_developerBottomActive ? separatorTop + int(l.notarizationLabelTop) - 22 : developerTop;
    placeRow(notarizationTop, notarizationLabel, notarizationValueLabel, securityStateProgressIndicator, verificationInsecurityImage,
             securityDescriptionHoverView);

    const int sectionTop = int(l.viewHeight + 0.5);
    separatorView2->setGeometry(left, sectionTop - 1, infoWidth, 1);
    separatorView2->setVisible(permissions > 0);
    // The section keeps a margin of 4 above and below: fully open, 118 leaves 110 for it. While
    // the animated height is under 8, the result is held at 0.
    permissionsSectionContainerView->setGeometry(left, sectionTop + 4, infoWidth, qMax(0, permissions - 8));
    permissionsVCContainer->setGeometry(permissionsSectionContainerView->rect());
}

bool AppGeneralInfoViewContoller::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *root = isViewLoaded() ? ViewController::view() : nullptr;
    if (watched == root) {
        switch (event->type()) {
        case QEvent::Show:
            // Will appear: the card colour of the current mode; then it has appeared.
            setCurrentBGColor(m_isExpertModeTurnOn ? FigmaColor::bg_10 : FigmaColor::bg_11);
            // From here on a mode switch may animate; hiding the root turns that off again.
            m_isViewDidAppear = true;
            break;
        case QEvent::Hide:
            m_isViewDidAppear = false;
            break;
        case QEvent::Resize:
            relayout();
            break;
        default:
            break;
        }
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace purgo
