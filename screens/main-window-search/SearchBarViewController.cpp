/*
 * Runs a search bar that rests as a small magnifier button and grows into a text field. Clicks,
 * keys, focus and window events come in through one event filter or the field's signals and lead
 * to expand() or collapse(), which set the state flags and hand a completion to animateTo(). That
 * function places the widgets at once or over 0.2 s, then runs the completion, which settles the
 * active state. Edits are passed to the delegate, and saved queries sit in one table shared by all
 * bars. The widgets exist once loadView() has run, so expand(), collapse() and the clearing and
 * restoring calls ask for view() first.
 */
#include "screens/main-window-search/SearchBarViewController.h"

#include "screens/main-window-controls/ListCompanionViews.h"
#include "engine/texts/AppsListLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/Dispatch.h"
#include "platform/animation/Animation.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace purgo {

namespace {

/// The named image, else a 16-point picture of our own.
QImage imageOr(const QString &name, const std::function<void(QPainter &)> &draw)
{
    return namedImageOrDrawn(name, QSize(16, 16), draw);
}

// The drawn picture takes its colour at the time of the call, so it has to be made again after a
// switch of appearance; applyAppearanceColours() does that.
QImage magnifierImage()
{
    return imageOr(QStringLiteral("search_bar_icon"), [](QPainter &p) {
        p.setPen(QPen(appropriateAppearance_cgColor(color(FigmaColor::text_3)), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(7, 7), 4.6, 4.6);
        // The circle crosses the diagonal near 10.25 (7 + 4.6 × 0.707), so a handle that starts at
        // 10.4 joins its stroke without a gap.
        p.drawLine(QPointF(10.4, 10.4), QPointF(14, 14));
    });
}

QImage clearImage()
{
    return imageOr(QStringLiteral("search_bar_clear"), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(appropriateAppearance_cgColor(color(FigmaColor::text_8)));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.6, 5.6), QPointF(10.4, 10.4));
        p.drawLine(QPointF(10.4, 5.6), QPointF(5.6, 10.4));
    });
}

} // namespace

SearchBarInteractiveAreaView::SearchBarInteractiveAreaView(QWidget *parent) : View(parent)
{
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(2.0, 2.0);
    shadow->setColor(QColor::fromRgbF(0.675, 0.694, 0.722, 0.33));
    shadow->setBlurRadius(5.9);
    setGraphicsEffect(shadow);
    setAttribute(Qt::WA_Hover);
}

// Hover is worked out afresh because no enter event comes when the pointer already rests on the
// area. Disabling drops the hover outline, while an active area keeps its own.
void SearchBarInteractiveAreaView::setUserInteractionsEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        setHovered(false);
    else
        setHovered(underMouse());
    update();
}

void SearchBarInteractiveAreaView::setActive(bool active)
{
    m_active = active;
    if (!active && m_enabled)
        setHovered(underMouse());
    update();
}

void SearchBarInteractiveAreaView::setHovered(bool hovered)
{
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void SearchBarInteractiveAreaView::enterEvent(QEnterEvent *event)
{
    View::enterEvent(event);
    if (m_enabled)
        setHovered(true);
}

void SearchBarInteractiveAreaView::leaveEvent(QEvent *event)
{
    View::leaveEvent(event);
    setHovered(false);
}

void SearchBarInteractiveAreaView::mousePressEvent(QMouseEvent *event)
{
    View::mousePressEvent(event);
    // The base handler may leave the press ignored, and it would then travel on to the parent
    // widget. A disabled area swallows the press as well, without running the action.
    event->accept();
    if (m_enabled && actionBlock)
        actionBlock();
}

void SearchBarInteractiveAreaView::drawRect(QPainter &painter, const QRectF &)
{
    // Half a pixel of inset centres the 1-pixel outline on whole pixels; without it half the
    // stroke would fall outside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = height() / 2.0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appropriateAppearance_cgColor(color(FigmaColor::bg_6)));
    painter.drawRoundedRect(bounds, radius, radius);
    if (!m_hovered && !m_active)
        return;
    // The active colour wins when the area is both active and hovered.
    painter.setPen(QPen(appropriateAppearance_cgColor(color(m_active ? FigmaColor::search_stroke_select : FigmaColor::search_stroke_state)), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds, radius, radius);
}

QHash<QString, QString> &SearchBarViewController::savedSearchQueries()
{
    static QHash<QString, QString> queries;
    return queries;
}

SearchBarViewController::SearchBarViewController(const QString &nibName) : ViewController(nibName) {}

SearchBarViewController::~SearchBarViewController()
{
    // The application object may already be gone when a bar is destroyed late, hence the test of
    // qApp.
    if (m_monitoringClicks && qApp)
        qApp->removeEventFilter(this);
    if (m_animation)
        m_animation->stop();
}

// The presenter's view() is const and the base's is not, hence the cast. Callers that use it just
// for its effect dereference m_root right after, so loadView() must have run by the time it
// returns.
QWidget *SearchBarViewController::view() const
{
    return const_cast<SearchBarViewController *>(this)->ViewController::view();
}

void SearchBarViewController::loadView()
{
    m_root = new QWidget();
    m_root->setObjectName(QStringLiteral("SearchBarViewController"));
    m_root->resize(260, 34);
    m_area = new SearchBarInteractiveAreaView(m_root);
    m_imageView = new QLabel(m_area);
    m_imageView->setPixmap(QPixmap::fromImage(magnifierImage()));
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setAccessibleName(AppsListLocalizable::searchFieldPlaceholder());
    m_container = new QWidget(m_area);
    m_container->setHidden(true);
    m_textField = new QLineEdit(m_container);
    m_textField->setObjectName(QStringLiteral("uaid:SearchTextField"));
    m_textField->setFrame(false);
    m_textField->setPlaceholderText(AppsListLocalizable::searchFieldPlaceholder());
    m_textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The clear button does not exist yet, so this call colours the field and the magnifier; the
    // button gets its picture below.
    applyAppearanceColours();
    QFont font = m_textField->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_textField->setFont(font);
    m_textField->installEventFilter(this);
    m_clearButton = new Button(m_container);
    m_clearButton->setObjectName(QStringLiteral("uaid:ClearSearchButton"));
    m_clearButton->setImage(clearImage());
    m_clearButton->setHidden(true);
    connect(m_clearButton, &Button::activated, this, &SearchBarViewController::clearSearchTextPressed);
    // textEdited fires for the user's edits but not for setText() or clear(). Code that changes
    // the text itself must therefore update the clear button and tell the delegate on its own.
    connect(m_textField, &QLineEdit::textEdited, this, &SearchBarViewController::textDidChange);
    connect(m_textField, &QLineEdit::editingFinished, this, &SearchBarViewController::editingDidEnd);
    const QPointer<SearchBarViewController> weak(this);
    m_area->actionBlock = [weak] {
        if (weak)
            weak->expand(true);
    };
    m_root->installEventFilter(this);
    setView(m_root);
    // Lays out the resting button through collapse(false). That asks for view() again, so the view
    // has to be set before this call.
    setButtonSize(m_buttonSize);
}

void SearchBarViewController::applyAppearanceColours()
{
    if (!m_textField)
        return;
    const Appearance appearance = AppAppearance::effective();
    if (m_colouredFor == appearance)
        return; // also ends the palette change this call makes itself
    m_colouredFor = appearance;
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::Text, appropriateAppearance_cgColor(color(FigmaColor::text_3)));
    palette.setColor(QPalette::PlaceholderText, appropriateAppearance_cgColor(color(FigmaColor::other_3)));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_textField->setPalette(palette);
    if (m_imageView)
        m_imageView->setPixmap(QPixmap::fromImage(magnifierImage()));
    if (m_clearButton)
        m_clearButton->setImage(clearImage());
}

// Places the field and the clear button inside the area by hand, from its present width. With the
// magnifier hidden, an area of 300 by 34 gives a container at x 14 and 278 wide, a clear button at
// (258, 9) and a field 252 wide. At the resting width of 34 the field's width would be negative,
// so it is held at 0.
void SearchBarViewController::layoutContent()
{
    if (!m_area)
        return;
    const int h = m_area->height();
    const int clearSide = 16;
    const int left = m_needToHideButtonImage ? 14 : int(m_buttonSize);
    m_container->setGeometry(left, 0, std::max(0, m_area->width() - left - 8), h);
    m_clearButton->setGeometry(m_container->width() - clearSide - 4, (h - clearSide) / 2, clearSide, clearSide);
    m_textField->setGeometry(0, 0, std::max(0, m_container->width() - clearSide - 10), h);
}

// Serves the root, the field and the window, and the whole application while the bar is expanded.
// An event of the field can thus come here twice; the repeat does no harm, since setActiveState()
// ignores an unchanged value and collapse() returns while a shrink runs.
bool SearchBarViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize) {
        // Laying out goes through animateTo(), which would cut a running transition short, so a
        // resize during one is left alone.
        if (!m_animation) {
            if (m_isExpanded)
                applyExpandedLayout(false, {});
            else
                applyCollapsedLayout(false, {});
        }
    } else if (watched == m_textField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            clearSearchField();
            collapse(true);
            return true;
        }
        if (key->key() == Qt::Key_Tab) {
            // Tab goes to the chosen view instead of Qt's own focus order, and is consumed even
            // when there is no such view.
            if (m_nextKeyView)
                m_nextKeyView->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (watched == m_textField
               && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)) {
        // A switch of appearance: the colours were resolved for the one before.
        applyAppearanceColours();
    } else if (watched == m_textField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        scheduleActiveStateUpdate();
    } else if (watched == m_observedWindow && event->type() == QEvent::WindowDeactivate) {
        if (m_isExpanded && searchQuery().isEmpty())
            collapse(true);
    } else if (m_monitoringClicks && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The application filter also sees the press on its way to the native window object, which
        // is not a widget. The press is not consumed, so whatever was clicked still gets it.
        if (mouse->button() == Qt::LeftButton && watched->isWidgetType())
            handleOutsideClick(mouse->globalPosition().toPoint());
    }
    return ViewController::eventFilter(watched, event);
}

// Collapses an expanded, empty bar on a press outside its root, or on the magnifier when that is
// visible. A bar with a query stays open wherever the press lands.
void SearchBarViewController::handleOutsideClick(const QPoint &globalPosition)
{
    if (!m_isExpanded || !searchQuery().isEmpty() || !m_root)
        return;
    const QRect viewRect(m_root->mapToGlobal(QPoint(0, 0)), m_root->size());
    const QRect imageRect(m_imageView->mapToGlobal(QPoint(0, 0)), m_imageView->size());
    const bool overImage = m_imageView->isVisible() && imageRect.contains(globalPosition);
    if (!viewRect.contains(globalPosition) || overImage)
        collapse(true);
}

QString SearchBarViewController::searchQuery() const
{
    return m_textField ? m_textField->text() : QString();
}

bool SearchBarViewController::isInFocus() const
{
    return m_textField && m_textField->window() && m_textField->hasFocus();
}

QWidget *SearchBarViewController::highlightViewForOverlay() const
{
    return m_area;
}

void SearchBarViewController::textDidChange()
{
    m_clearButton->setHidden(searchQuery().isEmpty());
    if (m_delegate)
        m_delegate->onSearhQueryDidChanged();
}

// Reached on Return as well as on loss of focus, so Return in an empty field shrinks the bar too.
void SearchBarViewController::editingDidEnd()
{
    scheduleActiveStateUpdate();
    if (searchQuery().isEmpty())
        collapse(true);
}

void SearchBarViewController::clearSearchField()
{
    (void)view();
    // Read before the field is emptied, because clear() emits no textEdited and the delegate is
    // told from here, just once and not at all for an empty field.
    const bool hadText = !searchQuery().isEmpty();
    m_textField->clear();
    m_clearButton->setHidden(true);
    if (hadText && m_delegate)
        m_delegate->onSearhQueryDidChanged();
}

void SearchBarViewController::clearSearchTextPressed()
{
    clearSearchField();
    collapse(true);
}

// While the bar is still growing nothing is done, as the completion of expand() will focus the
// field.
void SearchBarViewController::makeSearchFieldActive()
{
    (void)view();
    if (!m_isExpanded)
        expand(true);
    else if (!m_isExpanding)
        m_textField->setFocus();
}

// Hiding collapses without animation but keeps the query. Showing the bar again does not expand
// it.
void SearchBarViewController::makeSearchFieldHidden(bool hidden)
{
    (void)view();
    m_root->setHidden(hidden);
    if (hidden && m_isExpanded)
        collapse(false);
}

void SearchBarViewController::setActiveState(bool active)
{
    if (active == m_isActive)
        return;
    // Stored before anyone is told, so the delegate already reads the new value from isActive()
    // and a nested call with the same value ends at once.
    m_isActive = active;
    if (m_delegate)
        m_delegate->searchBarIsActiveStateChanged(*this, active);
    if (active)
        AppNotification::CreateSearchBarBecameActiveNotification();
    else
        AppNotification::CreateSearchBarBecameNotActiveNotification();
}

// The state comes from the field's focus at the time the block runs, not from the event that asked
// for it. The weak pointer covers a bar destroyed in between.
void SearchBarViewController::scheduleActiveStateUpdate()
{
    if (!m_root || !m_root->window())
        return;
    const QPointer<SearchBarViewController> weak(this);
    platform::onMain([weak] {
        if (weak && weak->m_textField)
            weak->setActiveState(weak->m_textField->hasFocus());
    });
}

// The flags change at the start and the focus moves at the end. With animated false the completion
// runs before this returns, so isExpanding() is already false again.
void SearchBarViewController::expand(bool animated)
{
    (void)view();
    if (m_isExpanding)
        return;
    m_isExpanded = true;
    m_isExpanding = true;
    if (!m_monitoringClicks && qApp) {
        qApp->installEventFilter(this);
        m_monitoringClicks = true;
    }
    // Looked up on each expansion, since the view may have moved to another window; the filter
    // then leaves the old window and goes to the new one.
    if (QWidget *window = m_root->window(); window && window != m_observedWindow) {
        if (m_observedWindow)
            m_observedWindow->removeEventFilter(this);
        m_observedWindow = window;
        window->installEventFilter(this);
    }
    // Stops presses on the open bar from calling expand() again through the area's action.
    m_area->setUserInteractionsEnabled(false);
    m_area->setActive(true);
    applyExpandedLayout(animated, [this] {
        m_textField->setFocus();
        m_isExpanding = false;
        setActiveState(true);
    });
}

void SearchBarViewController::collapse(bool animated)
{
    (void)view();
    if (m_isCollapsing)
        return;
    m_isExpanded = false;
    // Set before the container is hidden: hiding takes the focus from the field, which can end its
    // editing and call collapse() again through editingDidEnd(). The guard above turns that call
    // away.
    m_isCollapsing = true;
    if (m_monitoringClicks && qApp) {
        qApp->removeEventFilter(this);
        m_monitoringClicks = false;
    }
    m_container->setHidden(true);
    applyCollapsedLayout(animated, [this] {
        m_area->setActive(false);
        // Clicks come back with the completion, not at the start. The application filter sees a
        // press before the area does, so an enabled area would answer a click on the magnifier by
        // expanding the bar that this click had just collapsed.
        m_area->setUserInteractionsEnabled(true);
        m_isCollapsing = false;
        setActiveState(false);
    });
}

void SearchBarViewController::applyExpandedLayout(bool animated, std::function<void()> done)
{
    const int h = int(m_buttonSize);
    const QRect area(0, (m_root->height() - h) / 2, m_root->width(), h);
    // A magnifier that has to go shrinks to a point at its own centre, (17, 17) for a button of
    // 34, and is hidden at the end. Otherwise it keeps its square at the left edge.
    const QRect image = m_needToHideButtonImage ? QRect(h / 2, h / 2, 0, 0) : QRect(0, 0, h, h);
    m_container->setHidden(false);
    animateTo(area, image, animated, [this, done] {
        if (m_needToHideButtonImage)
            m_imageView->setHidden(true);
        if (done)
            done();
    });
}

void SearchBarViewController::applyCollapsedLayout(bool animated, std::function<void()> done)
{
    const int h = int(m_buttonSize);
    // The button is centred vertically in the root: 34 points in a root 50 high give y = 8.
    const QRect area(int(m_buttonXPosition), (m_root->height() - h) / 2, h, h);
    m_imageView->setHidden(false);
    animateTo(area, QRect(0, 0, h, h), animated, done);
}

// Moves the area and the magnifier to their target rectangles and then runs `done`, which may be
// empty. Without animation everything, `done` included, has happened on return.
void SearchBarViewController::animateTo(const QRect &area, const QRect &image, bool animated, std::function<void()> done)
{
    if (m_animation) {
        // A transition started while another runs: the running one ends where it was going.
        m_animation->stop();
        // Deleted here rather than left to the deferred deletion, so m_animation is empty when the
        // interrupted completion runs. An early stop() emits no finished(), so that completion has
        // to be called by hand; it is taken out of m_pendingDone first and cannot run twice.
        delete m_animation.data();
        if (std::function<void()> interrupted = std::exchange(m_pendingDone, {}))
            interrupted();
    }
    if (!animated) {
        m_area->setGeometry(area);
        m_imageView->setGeometry(image);
        layoutContent();
        if (done)
            done();
        return;
    }
    auto *group = new QParallelAnimationGroup(this);
    // With no start value the animation sets out from the present geometry, which after an
    // interruption is the end rectangle of the earlier transition.
    auto *areaAnimation = new QPropertyAnimation(m_area, "geometry", group);
    areaAnimation->setDuration(int(animationDuration * 1000));
    areaAnimation->setEasingCurve(QEasingCurve::OutQuad);
    areaAnimation->setEndValue(area);
    auto *imageAnimation = new QPropertyAnimation(m_imageView, "geometry", group);
    imageAnimation->setDuration(int(animationDuration * 1000));
    imageAnimation->setEasingCurve(QEasingCurve::OutQuad);
    imageAnimation->setEndValue(image);
    group->addAnimation(areaAnimation);
    group->addAnimation(imageAnimation);
    // The container, the field and the clear button have no animation of their own and follow the
    // area's width step by step.
    connect(areaAnimation, &QVariantAnimation::valueChanged, this, [this] { layoutContent(); });
    connect(group, &QAbstractAnimation::finished, this, [this] {
        layoutContent();
        if (std::function<void()> finished = std::exchange(m_pendingDone, {}))
            finished();
    });
    // Sets the end rectangles itself, because an interrupted animation stops short of them.
    m_pendingDone = [this, area, image, done] {
        m_area->setGeometry(area);
        m_imageView->setGeometry(image);
        layoutContent();
        if (done)
            done();
    };
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// An expanded bar just stores the position; its next collapse uses it.
void SearchBarViewController::setButtonXPosition(double x, bool animated)
{
    m_buttonXPosition = x;
    if (!m_isExpanded && m_root)
        collapse(animated);
}

void SearchBarViewController::setButtonSize(double size)
{
    m_buttonSize = size;
    if (!m_isExpanded && m_root)
        collapse(false);
}

// Replaces what was saved under the key, and an empty query is stored too.
void SearchBarViewController::saveStateWithKey(const QString &key)
{
    savedSearchQueries().insert(key, searchQuery());
}

void SearchBarViewController::restoreStateWithKey(const QString &key)
{
    (void)view();
    // Taking removes the entry, so a second restore with the same key gives an empty query, just
    // as an unknown key does.
    const QString value = savedSearchQueries().take(key);
    m_textField->setText(value);
    m_clearButton->setHidden(value.isEmpty());
    // Told even when the text is the same as before. An empty query does not shrink a bar that is
    // already open.
    if (m_delegate)
        m_delegate->onSearhQueryDidChanged();
    if (!value.isEmpty() && !m_isExpanded)
        expand(false);
}

} // namespace purgo
