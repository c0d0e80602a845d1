#include "toolkit/guard-ui/StuckScanAlert.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace purgo {

StuckScanAlert::~StuckScanAlert()
{
    if (m_box)
        m_box->deleteLater();
}

void StuckScanAlert::setSuppressionButtonTitle(const QString &title)
{
    m_suppressionTitle = title;
    if (m_box && m_box->checkBox())
        m_box->checkBox()->setText(title);
}

void StuckScanAlert::setSuppressionButtonChecked(bool checked)
{
    m_suppressionChecked = checked;
    if (m_box && m_box->checkBox())
        m_box->checkBox()->setChecked(checked);
}

bool StuckScanAlert::isSuppressionButtonChecked() const
{
    if (m_box && m_box->checkBox())
        return m_box->checkBox()->isChecked();
    return m_suppressionChecked;
}

void StuckScanAlert::build(QWidget *parent)
{
    m_box = new QMessageBox(parent);
    m_box->setWindowModality(Qt::WindowModal);
    m_box->setIcon(QMessageBox::Warning);
    m_box->setText(m_messageText);
    m_box->setInformativeText(m_informativeText);
    m_buttons.clear();
    for (const QString &title : m_buttonTitles)
        m_buttons.append(m_box->addButton(title, QMessageBox::AcceptRole));
    if (!m_buttons.isEmpty()) {
        m_box->setDefaultButton(qobject_cast<QPushButton *>(m_buttons.constFirst()));
        m_box->setEscapeButton(m_buttons.constLast());
    }
    if (m_showsSuppression) {
        auto *checkBox = new QCheckBox(m_suppressionTitle, m_box);
        checkBox->setChecked(m_suppressionChecked);
        m_box->setCheckBox(checkBox);
    }
}

void StuckScanAlert::beginSheetModalForWindow(QObject *window, std::function<void(int)> completion)
{
    auto *parent = qobject_cast<QWidget *>(window);
    if (!m_box || m_box->parentWidget() != parent) {
        if (m_box)
            m_box->deleteLater();
        build(parent);
    }
    QObject::disconnect(m_box, &QMessageBox::buttonClicked, nullptr, nullptr);
    QMessageBox *const box = m_box;
    const QList<QAbstractButton *> buttons = m_buttons;
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, completion = std::move(completion)](QAbstractButton *button) {
                         const qsizetype index = buttons.indexOf(button);
                         if (completion)
                             completion(LimitedTimePerformerAlert::FirstButtonResponse + int(std::max<qsizetype>(index, 0)));
                     });
    box->open();
}

void StuckScanAlert::endSheetModal()
{
    if (!m_box || !m_box->isVisible())
        return;
    QObject::disconnect(m_box, &QMessageBox::buttonClicked, nullptr, nullptr);
    m_box->done(0);
}

} // namespace purgo
