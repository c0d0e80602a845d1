#include "toolkit/cocoa/ViewController.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcViewController, "purgo.cocoa.viewcontroller")
}

ViewController::ViewController(const QString &nibName, QObject *parent) : QObject(parent), m_nibName(nibName) {}

ViewController::~ViewController()
{
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget *ViewController::view()
{
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new View);
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(QWidget *view)
{
    if (m_view == view)
        return;
    if (m_view && !m_view->parentWidget())
        m_view->deleteLater();
    m_view = view;
}

void ViewController::loadView()
{
    if (m_nibName.isEmpty())
        return;
    if (!NibRegistry::loadNib(m_nibName, this) || !m_view)
        qCWarning(lcViewController) << "the view of" << m_nibName << "could not be made; it stays empty";
}

} // namespace purgo
