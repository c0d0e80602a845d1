// The details wiring: the contact-us presenter finds the settings panel's controller.
#include "app/shell/wiring/DetailsWiring.h"

#include "app/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "preferences/ui/ContactUsAndNewsPanelViewController.h"

#include <gtest/gtest.h>

using namespace purgo;

TEST(DetailsWiringTest, TheContactUsPresenterGetsTheSettingsPanel)
{
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
    EXPECT_FALSE(ContactUsAndNewsPanelPresenterImpl::make());
    wireDetails();
    const auto presenter = ContactUsAndNewsPanelPresenterImpl::make();
    ASSERT_TRUE(presenter);
    auto *panel = dynamic_cast<ContactUsAndNewsPanelViewController *>(&presenter->vc());
    ASSERT_TRUE(panel);
    EXPECT_EQ(presenter->view(), panel->view());
    EXPECT_TRUE(panel->contactUsButton());
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
}
