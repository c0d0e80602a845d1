#include "screens/pane-header/DefaultHeaderController.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/common-controls/TextField.h"

#include <functional>

namespace purgo {

namespace {

constexpr int TopMargin = 20;
constexpr int TitleToDescription = 6;
constexpr int ColumnGap = 20;
constexpr int NoColumnTrailing = 30;

/// The root view: lays the fields out on every resize.
class HeaderRootView final : public ColoredView
{
public:
    explicit HeaderRootView(std::function<void()> layout) : m_layout(std::move(layout)) {}
    void layoutView() override { m_layout(); }

private:
    std::function<void()> m_layout;
};

AttributedString styled(const std::optional<QString> &text, FigmaTextStyle style, FigmaColor colour)
{
    return MarkupStyleBridge::attributedString(colour, TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt,
                                               std::nullopt, style)
        ->convertString(text.value_or(QString()));
}

} // namespace

DefaultHeaderController::DefaultHeaderController(const QString &nibName, QObject *parent) : ViewController(nibName, parent) {}

void DefaultHeaderController::loadView()
{
    auto *root = new HeaderRootView([this] { layoutFields(); });
    root->setObjectName(QStringLiteral("DefaultHeaderController"));
    m_titleTextField = new TQTextField(root);
    m_descriptionTextField = new TQTextField(root);
    m_secondDescriptionTextField = new TQTextField(root);
    setView(root);
}

void DefaultHeaderController::viewDidLoad()
{
    if (auto *root = qobject_cast<ColoredView *>(ViewController::view()))
        root->setBackgroundColor(color(FigmaColor::bg_10));
    updateTexts();
}

void DefaultHeaderController::configureWithTitle(const std::optional<QString> &title,
                                                 const std::optional<QString> &description,
                                                 const std::optional<QString> &secondDescription)
{
    m_customTitle = title;
    m_customDescription = description;
    m_secondDescription = secondDescription;
    updateTexts();
}

void DefaultHeaderController::updateTexts()
{
    if (!isViewLoaded() || !m_titleTextField)
        return;
    const bool hasSecond = m_secondDescription.has_value();
    m_secondDescriptionTrailing = hasSecond ? SecondDescriptionTrailing : 0.0;
    m_secondDescriptionWidth = hasSecond ? SecondDescriptionWidth : 0.0;
    m_titleTextField->setAttributedStringValue(styled(m_customTitle, FigmaTextStyle::body_104, FigmaColor::text_3));
    m_descriptionTextField->setAttributedStringValue(
        styled(m_customDescription, FigmaTextStyle::footnote_2, FigmaColor::text_8));
    m_secondDescriptionTextField->setAttributedStringValue(
        styled(m_secondDescription, FigmaTextStyle::button_text_footnote_3, FigmaColor::text_8));
    layoutFields();
}

void DefaultHeaderController::layoutFields()
{
    QWidget *root = isViewLoaded() ? ViewController::view() : nullptr;
    if (!root || !m_titleTextField)
        return;
    const int width = root->width();
    const int column = int(m_secondDescriptionWidth);
    const int trailing = int(m_secondDescriptionTrailing);
    const int leading = int(m_internalLeading);
    const int right = column > 0 ? column + trailing + ColumnGap : NoColumnTrailing;
    const int textWidth = std::max(0, width - leading - right);
    m_titleTextField->setPreferredMaxLayoutWidth(textWidth);
    m_descriptionTextField->setPreferredMaxLayoutWidth(textWidth);
    m_secondDescriptionTextField->setPreferredMaxLayoutWidth(column);
    const int titleHeight = m_titleTextField->sizeHint().height();
    m_titleTextField->setGeometry(leading, TopMargin, textWidth, titleHeight);
    m_descriptionTextField->setGeometry(leading, TopMargin + titleHeight + TitleToDescription, textWidth,
                                        m_descriptionTextField->sizeHint().height());
    m_secondDescriptionTextField->setGeometry(width - trailing - column, TopMargin, column,
                                              m_secondDescriptionTextField->sizeHint().height());
    m_secondDescriptionTextField->setVisible(column > 0);
}

} // namespace purgo
