#pragma once

#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace purgo {

/// The two icon buttons of the headers: contact us and news. It only draws them and runs the
/// actions its owner hands it; a press before any action was set does nothing.
class ContactUsAndNewsPanelViewController final : public ContactUsAndNewsPanel
{
public:
    ContactUsAndNewsPanelViewController() = default;
    ~ContactUsAndNewsPanelViewController() override;
    ContactUsAndNewsPanelViewController(const ContactUsAndNewsPanelViewController &) = delete;
    ContactUsAndNewsPanelViewController &operator=(const ContactUsAndNewsPanelViewController &) = delete;

    /// Replaces both actions (either may be empty).
    void setActions(std::function<void()> contactUs, std::function<void()> showNews);

    // ContactUsAndNewsPanel
    [[nodiscard]] QWidget *view() override;
    void setContactUsBlock(std::function<void()> block) override { m_contactUsBlock = std::move(block); }
    void setShowNewsBlock(std::function<void()> block) override { m_showNewsBlock = std::move(block); }

    void showContactUsAction();
    void showNewsAction();

    [[nodiscard]] ButtonWithTrackingArea *contactUsButton() const { return m_contactUsButton; }
    [[nodiscard]] ButtonWithTrackingArea *showNewsButton() const { return m_showNewsButton; }

    static constexpr int ButtonSide = 28;

private:
    void viewDidLoad();

    std::function<void()> m_contactUsBlock;
    std::function<void()> m_showNewsBlock;
    QPointer<QWidget> m_view;
    QPointer<ButtonWithTrackingArea> m_showNewsButton;
    QPointer<ButtonWithTrackingArea> m_contactUsButton;
};

} // namespace purgo
