#pragma once

#include <QtCore/QString>

namespace purgo {

/// The header of a detail pane with the contact-us and news buttons, as the panes that show it
/// see it: they make it by name ("DefaultHeaderControllerWithContactUsAndNews",
/// `DefaultHeaderControllerWithContactUsAndNews` in ContactUsHeader.h) and configure it once.
class HeaderWithContactUsAndNews
{
public:
    virtual ~HeaderWithContactUsAndNews() = default;
    /// Configures the inner header once: title, description, no second description.
    virtual void configureHeader(const QString &title, const QString &description) = 0;
};

} // namespace purgo
