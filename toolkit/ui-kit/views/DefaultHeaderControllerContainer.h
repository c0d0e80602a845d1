#pragma once

#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

namespace purgo {

/// A view that holds the standard screen header: it makes the header controller (class
/// "DefaultHeaderController", from the view-controller factory) when it is made, and pins the
/// header's view to its edges when it wakes from its form.
class DefaultHeaderControllerContainer : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultHeaderControllerContainer)

public:
    explicit DefaultHeaderControllerContainer(QWidget *parent = nullptr);

    [[nodiscard]] const ViewControllerPtr &defaultHeader() const { return m_defaultHeader; }
    void awakeFromNib() override;

private:
    ViewControllerPtr m_defaultHeader;
};

} // namespace purgo
