#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "screens/default-apps/window/DefaultApplicationCell.h"

#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace purgo {

/// The cell's registration with its type: forwards the type's notice to the cell while it lives.
class DefaultApplicationCell::Listener final : public DefaultApplicationsContainerListener
{
public:
    explicit Listener(DefaultApplicationCell *cell) : m_cell(cell) {}
    void containerDidChangeDefaultApplication() override
    {
        if (m_cell)
            m_cell->containerDidChangeDefaultApplication();
    }

private:
    QPointer<DefaultApplicationCell> m_cell;
};

DefaultApplicationCell::DefaultApplicationCell(QWidget *parent)
    : TableCellViewWithTracking(parent), m_listener(std::make_shared<Listener>(this)),
      m_extensionField(new openwith::ExpansionTextField(this)), m_descriptionField(new openwith::ExpansionTextField(this)),
      m_showInFinderButton(new Button(this)), m_applicationsCountLabel(new TQTextField(this)),
      m_selectedAppNameLabel(new TQTextField(this)), m_iconImgView(new ImageView(this))
{
    setObjectName(Identifier);
    setMouseTracking(true);
    m_extensionField->setObjectName(QStringLiteral("extensionField"));
    m_descriptionField->setObjectName(QStringLiteral("descriptionField"));
    m_showInFinderButton->setObjectName(QStringLiteral("showInFinderButton"));
    m_applicationsCountLabel->setObjectName(QStringLiteral("applicationsCountLabel"));
    m_selectedAppNameLabel->setObjectName(QStringLiteral("selectedAppNameLabel"));
    m_iconImgView->setObjectName(QStringLiteral("iconImgView"));
    m_showInFinderButton->setImage(namedImage(QStringLiteral("default_app_show_files")));
    m_showInFinderButton->hide();
    connect(m_showInFinderButton, &Button::activated, this, &DefaultApplicationCell::didPressOnShowInFinderButton);
    awakeFromNib();
}

DefaultApplicationCell::~DefaultApplicationCell()
{
    if (m_container)
        m_container->removeListener(m_listener);
}

void DefaultApplicationCell::awakeFromNib()
{
    TableCellViewWithTracking::awakeFromNib();
    m_extensionField->setAllowsExpansionToolTips(true);
    m_descriptionField->setAllowsExpansionToolTips(true);
}

void DefaultApplicationCell::setContainer(const DefaultApplicationsContainerPtr &container)
{
    if (m_container)
        m_container->removeListener(m_listener);
    m_container = container;
    if (m_container)
        m_container->addListener(m_listener);
}

void DefaultApplicationCell::configureWithContainer(const DefaultApplicationsContainerPtr &container)
{
    setContainer(container);
    refreshContent();
}

void DefaultApplicationCell::didPressOnShowInFinderButton()
{
    if (const auto delegate = m_delegate.lock())
        delegate->defaultApplicationCellDidPressShowAllFiles(*this);
}

void DefaultApplicationCell::refreshContent()
{
    if (!m_container)
        return;
    const DefaultApplicationsContainer &c = *m_container;
    m_showInFinderButton->hide();
    m_showInFinderButton->setToolTip(DefaultApplicationsLocalizable::showAllFilesButtonToolTipWith(c.defaultReadableDescription()));
    m_iconImgView->setImage(c.defaultIcon());
    m_extensionField->setAttributedStringValue(openwith::styledText(c.ext(), 275, 75));
    if (c.extHint()) {
        m_extensionField->setToolTip(*c.extHint());
        m_extensionField->setAllowsExpansionToolTips(false);
    } else {
        m_extensionField->setToolTip(QString());
        m_extensionField->setAllowsExpansionToolTips(true);
    }
    m_descriptionField->setAttributedStringValue(openwith::styledText(c.defaultReadableDescription(), 277, 74));
    m_selectedAppNameLabel->setAttributedStringValue(openwith::styledText(c.defaultApplicationName(), 273, 75, TextAlignment::right));
    refreshCountLabel();
    layoutContent();
}

void DefaultApplicationCell::refreshCountLabel()
{
    if (!m_container)
        return;
    // "1 App", "2 Apps": the count with the word its number takes.
    const QString text = DefaultApplicationsLocalizable::applicationsCountOnRow(qint64(m_container->apps().size()));
    m_applicationsCountLabel->setAttributedStringValue(openwith::styledText(text, countColour(), 74));
}

void DefaultApplicationCell::containerDidChangeDefaultApplication()
{
    refreshContent();
}

void DefaultApplicationCell::updateShowAllFilesButtonVisibility()
{
    m_showInFinderButton->setVisible(isMouseOverVisiblePart(this));
}

void DefaultApplicationCell::setBackgroundStyle(BackgroundStyle style)
{
    TableCellViewWithTracking::setBackgroundStyle(style);
    if (auto *row = qobject_cast<TableRowView *>(parentWidget())) {
        m_isSelected = row->isSelected();
        refreshCountLabel();
    }
}

void DefaultApplicationCell::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    updateShowAllFilesButtonVisibility();
}

void DefaultApplicationCell::mouseMoveEvent(QMouseEvent *event)
{
    TableCellViewWithTracking::mouseMoveEvent(event);
    updateShowAllFilesButtonVisibility();
}

void DefaultApplicationCell::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_showInFinderButton->hide();
}

void DefaultApplicationCell::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void DefaultApplicationCell::layoutContent()
{
    const int w = width();
    const int cy = height() / 2;
    m_iconImgView->setGeometry(30, cy - 16, 32, 32);
    const int rightEdge = w - 30;
    // The application column is as wide as its two lines need (within 60 to 150 points, and never
    // more than half the row): the extension's description takes the rest.
    const int appNeeds = std::max(m_selectedAppNameLabel->sizeHint().width(), m_applicationsCountLabel->sizeHint().width());
    const int appWidth = std::min({150, std::max(60, w / 2 - 74), std::max(60, appNeeds)});
    m_selectedAppNameLabel->setGeometry(rightEdge - appWidth, cy - 20, appWidth, 20);
    m_applicationsCountLabel->setGeometry(rightEdge - appWidth, cy + 1, appWidth, 19);
    // The show-in-Finder button (20 points) stands 4 points before the application column and
    // 4 after the texts.
    const int buttonLeft = rightEdge - appWidth - 24;
    m_showInFinderButton->setGeometry(buttonLeft, cy - 10, 20, 20);
    const int textLeft = 74;
    const int textWidth = std::max(0, buttonLeft - 4 - textLeft);
    m_extensionField->setGeometry(textLeft, cy - 20, textWidth, 20);
    m_descriptionField->setGeometry(textLeft, cy + 1, textWidth, 19);
}

} // namespace purgo
