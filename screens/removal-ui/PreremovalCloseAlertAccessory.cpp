#include "screens/removal-ui/PreremovalCloseAlertAccessory.h"

#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace purgo {

namespace {

constexpr int kIconSize = 16;
/// Space between the list and the text, included in the view's extra 8 points.
constexpr int kSpacing = 8;

QPixmap iconFor(const AppNameWithIcon &app)
{
    if (!app.iconPath.isEmpty() && !QImageReader::imageFormat(app.iconPath).isEmpty()) {
        const QPixmap image(app.iconPath);
        if (!image.isNull())
            return image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(kIconSize, kIconSize);
}

} // namespace

ApplicationToCloseCellView::ApplicationToCloseCellView(const AppNameWithIcon &app, QWidget *parent)
    : QWidget(parent), m_appIconView(new QLabel(this)), m_appNameLabel(new QLabel(this))
{
    setObjectName(PreremovalCloseAlertAccessoryViewController::cellId);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    m_appIconView->setFixedSize(kIconSize, kIconSize);
    m_appIconView->setPixmap(iconFor(app));
    m_appNameLabel->setText(app.name);
    m_appNameLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_appIconView);
    layout->addWidget(m_appNameLabel, 1);
}

PreremovalCloseAlertAccessoryViewController::PreremovalCloseAlertAccessoryViewController(QWidget *parent)
    : QWidget(parent), m_tableView(new QTableWidget(this)), m_labelBeneath(new QLabel(this))
{
    m_tableView->setColumnCount(1);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_tableView->verticalHeader()->setMinimumSectionSize(rowHeight);
    m_tableView->setShowGrid(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_labelBeneath->setWordWrap(true);
    m_labelBeneath->setTextFormat(Qt::PlainText);
    m_labelBeneath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PreremovalCloseAlertAccessoryViewController::configure(const QList<AppNameWithIcon> &apps, const QString &text)
{
    m_apps = apps;
    m_tableView->clearContents();
    m_tableView->setRowCount(int(m_apps.size()));
    for (int row = 0; row < m_apps.size(); ++row) {
        m_tableView->setRowHeight(row, rowHeight);
        m_tableView->setCellWidget(row, 0, new ApplicationToCloseCellView(m_apps.at(row)));
    }
    const int tableHeight = std::min(rowHeight * int(m_apps.size()), maximumTableHeight);
    m_labelBeneath->setText(text);
    const int textHeight = m_labelBeneath->heightForWidth(viewWidth);
    m_tableView->setGeometry(0, 0, viewWidth, tableHeight);
    m_labelBeneath->setGeometry(0, tableHeight + kSpacing, viewWidth, std::max(textHeight, 0));
    setFixedSize(viewWidth, std::max(textHeight, 0) + tableHeight + kSpacing);
}

ApplicationToCloseCellView *PreremovalCloseAlertAccessoryViewController::viewForRow(int row) const
{
    if (row < 0 || row >= m_apps.size())
        return nullptr;
    return qobject_cast<ApplicationToCloseCellView *>(m_tableView->cellWidget(row, 0));
}

int PreremovalCloseAlertAccessoryViewController::tableViewHeight() const
{
    return m_tableView->height();
}

// ---------------------------------------------------------------------------------------------

PreremovalCloseAlertAccessoryWidget::PreremovalCloseAlertAccessoryWidget()
    : m_view(new PreremovalCloseAlertAccessoryViewController())
{
}

PreremovalCloseAlertAccessoryWidget::~PreremovalCloseAlertAccessoryWidget()
{
    // A view that no host took is ours to free.
    if (m_view && !m_view->parentWidget())
        m_view->deleteLater();
}

void PreremovalCloseAlertAccessoryWidget::configure(const QList<AppNameWithIcon> &apps, const QString &text)
{
    if (m_view)
        m_view->configure(apps, text);
}

std::shared_ptr<PreremovalCloseAlertAccessory> PreremovalCloseAlertAccessoryWidget::make()
{
    return std::make_shared<PreremovalCloseAlertAccessoryWidget>();
}

} // namespace purgo
