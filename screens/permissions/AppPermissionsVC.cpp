/*
 * Shows an application's privacy permissions as two labelled sections of cards that wrap into
 * rows. `updateWithInfo` compares each section's kinds with the previous ones and hands changed
 * kinds, sorted, to that section's container, which discards its cards and builds new ones. A
 * container measures one card controller per kind through `fittingSize`, lets the static `flow`
 * assign rows and sizes, then stacks the card views accordingly. Width travels the same way:
 * `setFixedWidth` subtracts the wider label and passes the rest to both containers, and each
 * rebuilds. A pressed card opens its link through one opener shared by all cards, or through the
 * workspace.
 */
#include "screens/permissions/AppPermissionsVC.h"

#include "engine/texts/AppPermissionsLocalizable.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/StateStyle.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/desktop/Workspace.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr double kCardRadius = 11;
constexpr double kCardBorder = 0.5;
constexpr double kCardHeight = 28;

// One opener for all cards. While it is empty the workspace opens links, so passing an empty
// function to `setUrlOpener` restores the default.
std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

StateDrawablePtr cardLook(FigmaColor fill)
{
    return std::make_shared<SolidStateDrawItem>(kCardRadius, color(fill), color(FigmaColor::app_permision_label_2_stroke_state),
                                                kCardBorder);
}

/// The major system version of the root, read now (13 and later have the new settings links).
int runningMajorVersion()
{
    const std::optional<QString> version = MacOSVersion().version();
    if (!version)
        return 13;
    // Only the part before the first dot counts: "14.5" gives 14. The floor of 11 also catches
    // "10.15" and text that is no number, for which `toInt` yields 0.
    return std::max(11, version->section(QLatin1Char('.'), 0, 0).toInt());
}

QList<AppPermissionType> sorted(const AppPermissionTypeSet &kinds)
{
    QList<AppPermissionType> list(kinds.cbegin(), kinds.cend());
    std::sort(list.begin(), list.end(), [](AppPermissionType a, AppPermissionType b) { return int(a) < int(b); });
    return list;
}

/// The card's root: keeps the button over its bounds and the icon at its leading offset.
class CardRootView final : public View
{
public:
    explicit CardRootView(std::function<void()> place) : m_place(std::move(place)) {}
    void layoutView() override
    {
        View::layoutView();
        m_place();
    }

private:
    std::function<void()> m_place;
};

} // namespace

void AppPermissionCardButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setDrawState(StateStyle{cardLook(FigmaColor::app_permision_label_2_bg_state), cardLook(FigmaColor::app_permision_label_2_bg_click)},
                 State::normal);
    setDrawState(StateStyle{cardLook(FigmaColor::app_permision_label_2_bg_hover), cardLook(FigmaColor::app_permision_label_2_bg_click)},
                 State::hovered);
}

CustomButtonStyleModifierPtr AppPermissionCardButton::styleModifier() const
{
    // The icon is 18 wide and centred at 18, so it ends at 27; the margin of 32 leaves 5 points
    // before the title. A change to `iconCentre` or `iconPointSize` needs a matching change here.
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::text_3))}),
        makeFigmaButtonStyle(FigmaTextStyle::footnote_1),
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::baseLineOffset(0.5f),
                                     CustomButtonStyleDefaultModifier::textMargin(32, 8)}),
    });
}

AppPermissionCardVC::AppPermissionCardVC(QObject *parent)
    : ViewController(QStringLiteral("AppPermissionCardVC"), parent)
{
}

void AppPermissionCardVC::setUrlOpener(std::function<bool(const QUrl &url)> opener)
{
    urlOpener() = std::move(opener);
}

void AppPermissionCardVC::loadView()
{
    auto *root = new CardRootView([this] {
        if (m_cardButton)
            placeIcon();
    });
    auto *button = new AppPermissionCardButton(root);
    auto *icon = new ImageView(root);
    // The icon lies on top of the button, so without this a press on the icon would not reach the
    // button below it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->awakeFromNib();
    connect(button, &Button::activated, this, &AppPermissionCardVC::onBtnPressed);
    m_cardButton = button;
    m_iconImageView = icon;
    root->resize(120, int(kCardHeight));
    setView(root);
}

QSizeF AppPermissionCardVC::fittingSize(double width)
{
    // Calling `view()` first also loads the card, so the button exists when it is asked for its
    // hint. The width returned is the button's own wish and can exceed `width`; `flow` does the
    // capping. The height is at least 28.
    view()->resize(int(std::ceil(width)), int(kCardHeight));
    const QSize hint = m_cardButton->sizeHint();
    return QSizeF(hint.width(), std::max<double>(kCardHeight, hint.height()));
}

void AppPermissionCardVC::placeIcon()
{
    const QSize size = m_iconImageView->image().isNull() ? QSize() : QSize(iconPointSize, iconPointSize);
    // With an image the leading offset is 18 - 18 / 2 = 9; without one `size` is empty and the
    // offset stays at the centre, 18.
    m_iconLeading = size.isEmpty() ? iconCentre : iconCentre - size.width() / 2.0;
    m_cardButton->setGeometry(view()->rect());
    m_iconImageView->setGeometry(QRectF(m_iconLeading, (view()->height() - iconPointSize) / 2.0, iconPointSize, iconPointSize).toRect());
    m_iconImageView->raise();
}

void AppPermissionCardVC::setAccessType(std::optional<AppPermissionType> type)
{
    if (!type || type == m_accessType)
        return;
    m_accessType = type;
    (void)view();
    // The kind's drawing at the symbols' 18-point small size, as a symbol: its white mark in the
    // cards' icon tint.
    QImage image = AppPermissionTypes::icon(*type);
    if (!image.isNull()) {
        // The loop below reads and writes raw pixels as unpremultiplied `QRgb`, so the format has
        // to be fixed after scaling, which may return a different one.
        image = image.scaled(iconPointSize, iconPointSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
        const QColor tint = color(FigmaColor::app_permision_label_2_icon).resolved();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = line[x];
                // The lowest channel measures how white a pixel is and scales its opacity: 128 or
                // less vanishes, 192 gives (192 - 128) * 2 = 128, about half, and 255 gives 254,
                // nearly all. A saturated colour has a low channel and so disappears like a dark
                // one, leaving the white mark in the tint.
                const int whiteness = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
                const int alpha = qAlpha(pixel) * std::clamp((whiteness - 128) * 2, 0, 255) / 255;
                line[x] = qRgba(tint.red(), tint.green(), tint.blue(), alpha);
            }
        }
    }
    m_iconImageView->setImage(image);
    m_cardButton->setTitle(AppPermissionTypes::title(*type));
    m_cardButton->setToolTip(AppPermissionsLocalizable::manageAccess());
    placeIcon();
}

void AppPermissionCardVC::onBtnPressed()
{
    if (!m_accessType)
        return;
    const std::optional<QUrl> url = AppPermissionTypes::settingsURL(*m_accessType, runningMajorVersion());
    if (!url)
        return;
    if (urlOpener())
        (void)urlOpener()(*url);
    else
        (void)platform::Workspace::openURL(*url);
}

AppPermissionCardsContainer::AppPermissionCardsContainer(QWidget *parent)
    : View(parent)
{
    auto *stack = new StackView(StackView::Orientation::vertical, this);
    stack->setSpacing(m_lineSpacing);
    m_rootStack = stack;
    // Has to follow the assignment of `m_rootStack`, because it runs `rebuild`, which uses the
    // stack. A new container therefore already counts one rebuild.
    setFixedWidth(m_fixedWidth);
}

// Fills rows greedily in input order. With 300 available, a gap of 8 and widths 100, 120 and 90,
// the first two cards take 228; the third needs 98 more, 326 in all, so it wraps and `rowWidths`
// becomes 228, 90. An empty input still yields one row width of 0.
CardFlow AppPermissionCardsContainer::flow(const QList<QSizeF> &fittingSizes, double available, double interItemSpacing,
                                           double minItemWidth, double maxItemWidth)
{
    CardFlow result;
    available = std::max(0.0, available);
    const double limit = std::min(maxItemWidth, available);
    // The minimum wins over the available width: with 30 available and a minimum of 50, cards are
    // 50 wide and overflow the row.
    const double w0 = std::max(minItemWidth, limit);
    double rowWidth = 0;
    int cardsInRow = 0;
    int row = 0;
    result.rowWidths.append(0);
    for (const QSizeF &fitting : fittingSizes) {
        double w = std::max(minItemWidth, std::min(limit, fitting.width()));
        w = std::ceil(std::min(w, w0));
        const double h = std::ceil(fitting.height());
        const double needed = w + (cardsInRow > 0 ? interItemSpacing : 0);
        if (cardsInRow > 0 && available < rowWidth + needed) {
            ++row;
            rowWidth = 0;
            cardsInRow = 0;
            result.rowWidths.append(0);
        }
        ++cardsInRow;
        result.cards.append({row, w, h});
        rowWidth += cardsInRow > 1 ? w + interItemSpacing : w;
        result.rowWidths[row] = rowWidth;
    }
    return result;
}

void AppPermissionCardsContainer::setFixedWidth(double width)
{
    m_fixedWidth = width;
    // Qualified because this class's own `setFixedWidth` hides the widget's; an unqualified call
    // would recurse without end.
    QWidget::setFixedWidth(int(std::round(width)));
    rebuild();
}

void AppPermissionCardsContainer::setAccessTypes(const QList<AppPermissionType> &types)
{
    m_accessTypes = types;
    rebuild();
}

void AppPermissionCardsContainer::rebuild()
{
    ++m_rebuilds;
    m_cardVCs.clear();
    for (QWidget *row : m_rootStack->arrangedSubviews()) {
        m_rootStack->removeArrangedSubview(row);
        delete row;
    }
    if (!m_accessTypes.isEmpty()) {
        // These three values repeat the start of `flow`, so that cards are measured at the widest
        // size it may give them. The two computations have to change together.
        const double available = std::max(0.0, m_fixedWidth - m_contentInsets.left() - m_contentInsets.right());
        const double limit = std::min(m_maxItemWidth, available);
        const double w0 = std::max(m_minItemWidth, limit);
        QList<QSizeF> fitting;
        for (AppPermissionType type : m_accessTypes) {
            auto card = std::make_shared<AppPermissionCardVC>();
            (void)card->view();
            card->setAccessType(type);
            fitting.append(card->fittingSize(w0));
            m_cardVCs.append(card);
        }
        const CardFlow placed = flow(fitting, available, m_interItemSpacing, m_minItemWidth, m_maxItemWidth);
        StackView *row = nullptr;
        int rowIndex = -1;
        // `flow` returns one entry per size in input order, so `i` names the same card in
        // `placed.cards` and `m_cardVCs`. Row numbers never decrease, so a changed number is
        // enough to start a new stack.
        for (qsizetype i = 0; i < placed.cards.size(); ++i) {
            const CardFlow::Card &card = placed.cards.at(i);
            if (card.row != rowIndex) {
                row = new StackView(StackView::Orientation::horizontal);
                row->setSpacing(m_interItemSpacing);
                m_rootStack->addArrangedSubview(row);
                rowIndex = card.row;
            }
            QWidget *cardView = m_cardVCs.at(i)->view();
            cardView->setFixedSize(int(card.width), int(card.height));
            row->addArrangedSubview(cardView);
            // Added to a shown container, a row and its cards would be shown only at the next
            // turn of the event loop, and until then they measure as empty: the container's
            // height below would leave them out.
            cardView->show();
            row->show();
        }
    }
    m_rootStack->move(m_contentInsets.left(), m_contentInsets.top());
    m_rootStack->adjustSize();
    updateGeometry();
    // Only the height follows the content; the width was fixed by `setFixedWidth`. Without kinds
    // the hint's height is 0 and the container collapses.
    const QSize hint = sizeHint();
    resize(width(), hint.height());
}

QSize AppPermissionCardsContainer::sizeHint() const
{
    if (m_accessTypes.isEmpty())
        return QSize(-1, 0);
    const int height = int(std::ceil(m_rootStack->sizeHint().height())) + m_contentInsets.top() + m_contentInsets.bottom();
    return QSize(-1, height);
}

AppPermissionsVC::AppPermissionsVC(QObject *parent)
    : ViewController(QStringLiteral("AppPermissionsVC"), parent)
{
}

double AppPermissionsVC::cardsWidthFor(double fixedWidth, double generalLabelWidth, double folderLabelWidth)
{
    // The wider label, rounded up, sets the label column for both sections, so their cards start
    // at the same offset. For 454 with labels of 60.2 and 85.5 this gives 454 - 86 - 10 = 358.
    return fixedWidth - std::max(std::ceil(generalLabelWidth), std::ceil(folderLabelWidth)) - labelToContainerSpacing;
}

void AppPermissionsVC::loadView()
{
    auto *root = new View;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const auto section = [&](QPointer<QWidget> &container, QPointer<TQTextField> &label,
                             QPointer<AppPermissionCardsContainer> &cards) {
        container = new QWidget(root);
        auto *row = new QHBoxLayout(container);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(labelToContainerSpacing));
        label = new TQTextField(container);
        cards = new AppPermissionCardsContainer(container);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(cards, 0, Qt::AlignTop);
        row->addStretch(1);
        column->addWidget(container);
    };
    section(m_generalAccessViewContainer, m_generalAccessesLabel, m_generalAccessCardsContainer);
    section(m_folderAccessViewContainer, m_folderAccessesLabel, m_foldersAccessCardsContainer);
    column->addStretch(1);
    setView(root);
}

void AppPermissionsVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    Q_ASSERT(m_generalAccessViewContainer && m_folderAccessViewContainer && m_generalAccessCardsContainer
             && m_foldersAccessCardsContainer && m_generalAccessesLabel && m_folderAccessesLabel);
    view()->setAttribute(Qt::WA_NoSystemBackground, false);
    const auto labelStyle = [](const QString &text) {
        const FigmaTextStyle style = FigmaTextStyle::footnote_2;
        return MarkupStyleBridge::attributedString(FigmaColor::text_7, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                   std::nullopt, std::nullopt, style)
            ->convertString(text);
    };
    m_generalAccessesLabel->setAttributedStringValue(labelStyle(AppPermissionsLocalizable::accessTo()));
    m_folderAccessesLabel->setAttributedStringValue(labelStyle(AppPermissionsLocalizable::folderAccess()));
    // Runs after the labels have their text, because the cards' width is computed from the labels'
    // size hints. It also applies a width that was set before the view was loaded.
    updateCardsWidth();
}

void AppPermissionsVC::setFixedWidth(double width)
{
    m_fixedWidth = width;
    updateCardsWidth();
}

void AppPermissionsVC::updateCardsWidth()
{
    if (!isViewLoaded())
        return;
    const double cards = cardsWidthFor(m_fixedWidth, m_generalAccessesLabel->sizeHint().width(),
                                       m_folderAccessesLabel->sizeHint().width());
    // Reverses `cardsWidthFor` to recover the wider label's width: 454 - 358 - 10 = 86.
    const int labelWidth = int(m_fixedWidth - cards - labelToContainerSpacing);
    m_generalAccessesLabel->setFixedWidth(labelWidth);
    m_folderAccessesLabel->setFixedWidth(labelWidth);
    m_generalAccessCardsContainer->setFixedWidth(cards);
    m_foldersAccessCardsContainer->setFixedWidth(cards);
}

void AppPermissionsVC::updateWithInfo(const AppPermissionsInfo &info)
{
    (void)view();
    // Copied before `m_info` is overwritten, since both comparisons below need the old value. On
    // the first call there is none, so both sections are filled and empty ones hidden; later, an
    // unchanged section keeps its cards.
    const std::optional<AppPermissionsInfo> previous = m_info;
    m_info = info;
    if (!previous || previous->generalAccesses() != info.generalAccesses()) {
        m_generalAccessCardsContainer->setAccessTypes(sorted(info.generalAccesses()));
        m_generalAccessViewContainer->setVisible(!info.generalAccesses().isEmpty());
    }
    if (!previous || previous->foldersAccesses() != info.foldersAccesses()) {
        m_foldersAccessCardsContainer->setAccessTypes(sorted(info.foldersAccesses()));
        m_folderAccessViewContainer->setVisible(!info.foldersAccesses().isEmpty());
    }
}

} // namespace purgo
