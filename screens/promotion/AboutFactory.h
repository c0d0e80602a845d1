#pragma once

#include "toolkit/common-controls/windows/AboutWindow.h"

#include <functional>
#include <memory>

namespace purgo {

class AboutWindowBackgroundVC;

/// Fills the suite's About window with the application's texts, styles, images, version line,
/// measures, the uninstall guide and the contact-us action.
///
///     auto about = AboutFactory::generateAboutWithContactUsBlock([] { showSupportDialog(); });
///     about->showWindow(nullptr);
class AboutFactory final
{
public:
    AboutFactory() = delete;

    /// A new window whose contact-us button runs `contactUs`; in test mode it carries the mark.
    [[nodiscard]] static std::unique_ptr<TQAboutWC> generateAboutWithContactUsBlock(std::function<void()> contactUs);
    /// The configurator over `background` (the view of an `AboutWindowBackgroundVC`).
    [[nodiscard]] static TQAboutWC::Configurator makeConfigurator(QWidget *background);
};

} // namespace purgo
