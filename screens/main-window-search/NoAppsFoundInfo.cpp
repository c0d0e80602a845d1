/*
 * Words and draws the page for a search that found nothing. NoAppsFoundInfo picks the message and
 * the button title for the list that was searched; the controller shows them under a picture.
 * updateContent() pulls an info object from the weakly held data source, sets the title and text,
 * and then lays the page out, since the sizes depend on both. Resizes reach layout() through an
 * event filter on the root, and a press goes to the delegate in the info fetched last.
 */
#include "screens/main-window-search/NoAppsFoundInfo.h"

#include "screens/main-window-controls/ListCompanionViews.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "engine/texts/NoAppsFoundForSearchQueryVCLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

namespace purgo {

// Both values go into one arg() call, which fills the places in a single pass: a query that itself
// contains "%1" stays as typed. With two chained calls it would be taken for a place to fill.
QString NoAppsFoundInfo::getTextMessageWithStyleTag(const QString &tag) const
{
    // The query is a value: escaped before it is wrapped, it can neither close the tag nor style.
    const QString query = QStringLiteral("<%1>%2</%1>").arg(tag, MarkupStyleBridge::prepareString(searchQueryString));
    // There is no default label, so a compiler that checks enum switches can point out a source
    // left out here. getBtnTitle() has the same cases and must grow along with this one.
    switch (noAppsFoundSource) {
    case NoAppsFoundSource::extensions:
        return AppDependenciesLocalizable::noExtensionsForSearchRequest(query);
    case NoAppsFoundSource::startupPrograms:
        return AppDependenciesLocalizable::noStartupItemsForSearchRequest(query);
    case NoAppsFoundSource::fileExtensions:
        return DefaultApplicationsLocalizable::noDefaultApplicatitonsFor(query);
    case NoAppsFoundSource::remains:
        return AppDependenciesLocalizable::noRemainsForSearchRequest(query);
    case NoAppsFoundSource::applications:
        return AppDependenciesLocalizable::noApplicationsForSearchRequest(query);
    case NoAppsFoundSource::updates:
        return UpdaterLocalizable::noUpdatesForSearchRequest(query);
    }
    // Reached just for a value outside the enumerators, and gives an empty message.
    return {};
}

QString NoAppsFoundInfo::getBtnTitle() const
{
    switch (noAppsFoundSource) {
    case NoAppsFoundSource::extensions:
        return NoAppsFoundForSearchQueryVCLocalizable::showAllExtensionsBtnTitle();
    case NoAppsFoundSource::startupPrograms:
        return NoAppsFoundForSearchQueryVCLocalizable::showAllStartupProgramsBtnTitle();
    case NoAppsFoundSource::fileExtensions:
        return NoAppsFoundForSearchQueryVCLocalizable::showAllFilesExtensionsBtnTitle();
    case NoAppsFoundSource::remains:
        return NoAppsFoundForSearchQueryVCLocalizable::showAllRemainsBtnTitle();
    case NoAppsFoundSource::applications:
        return NoAppsFoundForSearchQueryVCLocalizable::showAllApplicationsBtnTitle();
    case NoAppsFoundSource::updates:
        return UpdaterLocalizable::showAllUpdatesBtnTitle();
    }
    return {};
}

NoAppsFoundForSearchQueryVC::NoAppsFoundForSearchQueryVC(const QString &nibName) : ViewController(nibName) {}

void NoAppsFoundForSearchQueryVC::loadView()
{
    auto *root = new ColoredView();
    root->setObjectName(QStringLiteral("NoAppsFoundForSearchQueryVC"));
    root->setBackgroundColor(color(FigmaColor::bg_6));
    m_root = root;
    m_appImage = new QLabel(root);
    QImage picture = namedImage(QStringLiteral("no_apps_search_query_img"));
    if (picture.isNull()) {
        // A magnifier of our own where the picture is missing.
        picture = QImage(192, 192, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
        picture.fill(Qt::transparent);
        // Set before the painter opens, so the drawing below is in points: 192 pixels at ratio 2
        // make a canvas of 96 by 96.
        picture.setDevicePixelRatio(2.0);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appropriateAppearance_cgColor(color(FigmaColor::stroke_1)), 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(appropriateAppearance_cgColor(color(FigmaColor::bg_4)));
        p.drawEllipse(QPointF(42, 42), 26, 26);
        // The ring has its centre at 42 and a radius of 26. The handle starts about 28 from the
        // centre, within the ring's stroke of 7, so the two join; its far end at 84 plus half the
        // stroke stays inside 96.
        p.drawLine(QPointF(62, 62), QPointF(84, 84));
    }
    m_appImage->setPixmap(QPixmap::fromImage(picture));
    m_appImage->setAlignment(Qt::AlignCenter);
    m_textLabel = new TQTextField(root);
    m_button = new ShowAllApplicationsCustomButton(root);
    connect(m_button, &Button::activated, this, &NoAppsFoundForSearchQueryVC::showAllApplicationAction);
    // Installed after the children exist, because layout() checks for the root but uses the
    // picture, the text and the button unchecked.
    root->installEventFilter(this);
    root->resize(420, 420);
    setView(root);
    // Fills the page from a data source set before the view was loaded; an updateContent() call
    // made back then returned early for want of a label.
    updateContent();
}

bool NoAppsFoundForSearchQueryVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layout();
    // The resize is passed on to the base class, so handling it here doesn't swallow it.
    return ViewController::eventFilter(watched, event);
}

void NoAppsFoundForSearchQueryVC::layout()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    // The block starts 140 above the middle: a root 420 high gives 210 - 140 = 70. Below a height
    // of 280 it is held at the top edge instead of going negative.
    const int top = std::max(0, m_root->height() / 2 - 140);
    m_appImage->setGeometry(0, top, w, 100);
    const int textWidth = std::max(0, w - 80);
    // Has to come before sizeHint(), which measures the height of the text as wrapped to this
    // width.
    m_textLabel->setPreferredMaxLayoutWidth(textWidth);
    const int textHeight = m_textLabel->sizeHint().height() + 6;
    m_textLabel->setGeometry(40, top + 116, textWidth, textHeight);
    // At least 200 wide, or the title's own width plus 32 if that is more. On a page 420 wide, a
    // button of 200 starts at x = 110, and its top is 16 below the text.
    const QSize button(std::max(200, m_button->sizeHint().width() + 32), 32);
    m_button->setGeometry((w - button.width()) / 2, top + 132 + textHeight, button.width(), button.height());
}

void NoAppsFoundForSearchQueryVC::updateContent()
{
    const auto dataSource = m_dataSource.lock();
    // Without a data source, or before loadView() has made the label, the page is left as it is.
    if (!dataSource || !m_textLabel)
        return;
    // Replaces the stored info even with null. The title and text shown then stay, and a press
    // does nothing.
    m_noAppsInfo = dataSource->getNoAppsFoundInfo();
    if (!m_noAppsInfo)
        return;
    m_button->setTitle(m_noAppsInfo->getBtnTitle());
    MarkupStyleBridge bridge;
    bridge.applyFigmaStyle(MarkupStyleBridge::DefaultTag(), FigmaTextStyle::body_302, FigmaColor::text_7, TextAlignment::center,
                           LineBreakMode::byWordWrapping, std::nullopt);
    // The tag name must be the same one that is passed to getTextMessageWithStyleTag() below; it
    // sets the query in body_304 inside a message in body_302, both in one colour.
    bridge.applyFigmaStyle(QStringLiteral("searchQ"), FigmaTextStyle::body_304, FigmaColor::text_7, TextAlignment::center,
                           LineBreakMode::byWordWrapping, std::nullopt);
    m_textLabel->setAttributedStringValue(bridge.convertString(m_noAppsInfo->getTextMessageWithStyleTag(QStringLiteral("searchQ"))));
    layout();
}

// The page doesn't touch the search itself; it asks the delegate to clear the field. Without an
// info or a delegate the press is ignored.
void NoAppsFoundForSearchQueryVC::showAllApplicationAction()
{
    if (m_noAppsInfo && m_noAppsInfo->searchCleanerDelegate)
        m_noAppsInfo->searchCleanerDelegate->clearSearchField();
}

// Has to run before the page is asked for by name from the factory. An empty nib name falls back
// to the class's own.
void registerNoAppsFoundForSearchQueryVC()
{
    ViewControllerFactory::registerClass(QStringLiteral("NoAppsFoundForSearchQueryVC"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<NoAppsFoundForSearchQueryVC>(nibName.isEmpty() ? QStringLiteral("NoAppsFoundForSearchQueryVC") : nibName);
    });
}

} // namespace purgo
