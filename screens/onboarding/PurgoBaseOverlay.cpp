/*
 * Draws the dimming and shortcut hint of the onboarding pages and loads a page's form into its
 * controller. `loadNib` runs the registered builder with the controller as owner; the builder
 * hands over an overlay view, which `viewFactoryMethod` then returns. `resetOverlayKeyFrames`
 * records the applications list, whose rectangle positions the hint, and painting cuts the boxes
 * out of the dimming.
 */
#include "screens/onboarding/PurgoBaseOverlay.h"

#include "engine/texts/OverlayLocalizable.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QMetaObject>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// HightlightRectangleOverlayView

HightlightRectangleOverlayView::HightlightRectangleOverlayView(QWidget *parent) : FrameSettableOverlayView(parent)
{
    // The box lies over a live control, so mouse events must pass to what is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---------------------------------------------------------------------------------------------
// PurgoBaseOverlayView

PurgoBaseOverlayView::PurgoBaseOverlayView(QWidget *parent) : OverlayView(parent) {}

PurgoBaseOverlayView::~PurgoBaseOverlayView() = default;

QString PurgoBaseOverlayView::appsListViewKey()
{
    return QStringLiteral("PurgoBaseOverlayView::appsListViewKey");
}

const MarkupStyleBridge &PurgoBaseOverlayView::shortcutBridge()
{
    // Built once and kept for the program's life, so the returned reference stays valid.
    static const MarkupStyleBridgePtr bridge = [] {
        auto made = std::make_shared<MarkupStyleBridge>();
        ParagraphStyle paragraph;
        paragraph.alignment = TextAlignment::left;
        paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
        const QString whole = MarkupStyleBridge::DefaultTag();
        made->setParagraphStyle(paragraph, whole);
        made->setForegroundColor(Qt::white, whole);
        made->setFont(FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 15), whole);
        made->setFont(FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeueMedium, 17), QStringLiteral("b"));
        return made;
    }();
    return *bridge;
}

void PurgoBaseOverlayView::awakeFromNib()
{
    // A second call must not add another label with its own constraints.
    if (m_shortcutTextField)
        return;
    auto *label = new TQTextField(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttributedStringValue(shortcutBridge().convertString(OverlayLocalizable::cmdShortcut()));
    setTranslatesAutoresizingMaskIntoConstraints(label, false);
    using A = LayoutAttribute;
    // Leading and top are kept because `placeShortcutLabel` rewrites their constants. The trailing
    // edge stays 100 inside the view, so a wider list leaves the hint less room.
    m_leadingConstraint = LayoutConstraint::make(label, A::leading, LayoutRelation::equal, this, A::leading, 1.0, 10);
    m_topConstraint = LayoutConstraint::make(label, A::top, LayoutRelation::equal, this, A::top, 1.0, 0);
    const auto trailing = LayoutConstraint::make(label, A::trailing, LayoutRelation::equal, this, A::trailing, 1.0, -100);
    LayoutConstraint::activate({m_leadingConstraint, m_topConstraint, trailing});
    label->hide();
    m_shortcutTextField = label;
}

void PurgoBaseOverlayView::setRect(const QRectF &rect, const QString &key)
{
    // The base stores the rectangle first, since `placeShortcutLabel` reads it back by key.
    OverlayView::setRect(rect, key);
    if (key == appsListViewKey())
        placeShortcutLabel();
}

void PurgoBaseOverlayView::placeShortcutLabel()
{
    if (!m_shortcutTextField)
        return;
    // In a view 712 high, a list at (138, 64, 370, 540) has its top edge 712 - 604 = 108 below the
    // view's top, so the hint goes to top 105 and leading 138 + 370 + 45 = 553.
    const QRectF list = rectForKey(appsListViewKey());
    if (list.isEmpty()) {
        m_shortcutTextField->hide();
        return;
    }
    // y grows upwards: the list's top edge lies at y + height above the bottom.
    m_topConstraint->setConstant(height() - (list.y() + list.height()) - 3);
    m_leadingConstraint->setConstant(list.x() + list.width() + 45);
    m_shortcutTextField->setVisible(!hidesShortcutLabel());
}

bool PurgoBaseOverlayView::shouldHighlightRectForKey(const QString &key) const
{
    return key != appsListViewKey() && OverlayView::shouldHighlightRectForKey(key);
}

void PurgoBaseOverlayView::drawOverlay(QPainter &painter)
{
    OverlayView::drawOverlay(painter);
    // `children()` holds direct children only, so a box nested in another widget gets no hole.
    // `geometry()` counts y downwards and is flipped before drawing.
    for (QObject *child : children()) {
        const auto *box = qobject_cast<HightlightRectangleOverlayView *>(child);
        if (box && box->highlight)
            drawTransparentRectWithDefaultMinOffsetFromBorder(painter, flipped(QRectF(box->geometry()), height()));
    }
}

// ---------------------------------------------------------------------------------------------
// PurgoBaseOverlayVC

void PurgoBaseOverlayVC::loadNib(const std::optional<QString> &name)
{
    QString form = name.value_or(QString());
    if (form.isEmpty()) {
        // During construction `metaObject()` answers for the class whose constructor is running,
        // so a page must call this from its own constructor. "purgo::RemainsTabOverlayVC" becomes
        // "RemainsTabOverlayVC".
        form = QString::fromLatin1(metaObject()->className());
        if (const qsizetype colons = form.lastIndexOf(QLatin1String("::")); colons >= 0)
            form = form.mid(colons + 2);
    }
    if (NibRegistry::hasNib(form) && NibRegistry::loadNib(form, this)) {
        m_isLoaded = true;
        // The controller takes the form's overlay view now, so that it goes with the controller.
        static_cast<void>(view());
    }
}

OverlayView *PurgoBaseOverlayVC::viewFactoryMethod()
{
    if (m_overlayView)
        return m_overlayView;
    qWarning("An onboarding page's form did not give it an overlay view.");
    // This view has no hint label, so `placeShortcutLabel` returns at once on it.
    return new PurgoBaseOverlayView;
}

void PurgoBaseOverlayVC::resetOverlayKeyFrames()
{
    // The base forgets the stored rectangles, so the list has to be recorded after it.
    OverlayVC::resetOverlayKeyFrames();
    setViewRect(m_appsListView, PurgoBaseOverlayView::appsListViewKey());
}

} // namespace purgo
