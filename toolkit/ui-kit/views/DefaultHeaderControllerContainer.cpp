/*
 * Makes the header controller in the constructor but attaches its view only in awakeFromNib(), and
 * adds nothing when the factory gave no controller.
 */
#include "toolkit/ui-kit/views/DefaultHeaderControllerContainer.h"

#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

DefaultHeaderControllerContainer::DefaultHeaderControllerContainer(QWidget *parent)
    : View(parent), m_defaultHeader(ViewControllerFactory::instantiateFromNib(QStringLiteral("DefaultHeaderController")))
{
}

void DefaultHeaderControllerContainer::awakeFromNib()
{
    View::awakeFromNib();
    if (m_defaultHeader)
        addToContainer(m_defaultHeader->view(), this);
}

} // namespace purgo
