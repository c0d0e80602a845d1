/*
 * Checks that waking the container embeds a controller's view, pinned to the container, with a
 * visible blur over a clear background, and that a form of another shape is left as it was built.
 * The second test registers small forms of its own under a test name and removes each one after
 * use.
 */
#include "toolkit/cocoa/AdaptiveBlendView.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/VisualEffectView.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace adaptive_blend_test {

const DynamicColor clear{QColor(Qt::transparent)};

TEST(AdaptiveBlendViewTest, TheFormShowsTheBlurOverAClearBackground)
{
    registerAdaptiveBlendForm();
    AdaptiveBlendViewControllerContainer container;
    container.resize(200, 120);
    EXPECT_TRUE(container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
        << "nothing embedded before it is woken";

    container.awakeFromNib();
    QWidget *content = container.contentController().view();
    EXPECT_EQ(content->parentWidget(), &container);
    // Sorted before the comparison, so the order in which constraints were added does not matter;
    // the expected list has to follow the order of the enum. Inactive constraints are left out.
    QList<LayoutAttribute> pinned;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraintsAffecting(content)) {
        if (c->isActive())
            pinned.append(c->firstAttribute());
    }
    std::sort(pinned.begin(), pinned.end());
    EXPECT_EQ(pinned, (QList<LayoutAttribute>{LayoutAttribute::top, LayoutAttribute::leading, LayoutAttribute::width,
                                              LayoutAttribute::height}));
    auto *root = qobject_cast<ColoredView *>(content);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->backgroundColor(), std::optional<DynamicColor>(clear));
    auto *effect = root->findChild<VisualEffectView *>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isHidden());

    // The colour is kept and can be read back, but it must not reach the root view.
    container.setOldOSBackgroundColor(DynamicColor(QColor(Qt::red)));
    EXPECT_EQ(container.oldOSBackgroundColor(), DynamicColor(QColor(Qt::red)));
    EXPECT_EQ(root->backgroundColor(), std::optional<DynamicColor>(clear)) << "the background stays clear";
}

TEST(AdaptiveBlendViewTest, FormsWithoutABlurAsFirstSubviewChangeNothing)
{
    const DynamicColor grey{QColor(Qt::gray)};
    // The first round has no subviews at all. The second has a blur, but behind a plain widget, so
    // it is not the first subview and must stay hidden over the grey background.
    for (const bool withOtherSubview : {false, true}) {
        SCOPED_TRACE(withOtherSubview);
        const QString name = QStringLiteral("AdaptiveBlendTestForm");
        NibRegistry::registerNib(name, [&](QObject *owner) {
            auto *controller = qobject_cast<AdaptiveBlendViewController *>(owner);
            auto *root = new ColoredView;
            root->setBackgroundColor(grey);
            if (withOtherSubview) {
                auto *other = new QWidget(root);
                other->setHidden(true);
                auto *effect = new VisualEffectView(root);
                effect->setHidden(true);
            }
            controller->setView(root);
            // The view is handed over first, so the root and its subviews are in place when the
            // controller wakes.
            controller->awakeFromNib();
            return true;
        });
        AdaptiveBlendViewController controller(name);
        auto *root = qobject_cast<ColoredView *>(controller.view());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->backgroundColor(), std::optional<DynamicColor>(grey));
        if (withOtherSubview) {
            EXPECT_TRUE(root->findChild<VisualEffectView *>()->isHidden());
        }
        // The form's lambda holds this round's variables by reference, so it must not stay
        // registered once they go out of scope.
        NibRegistry::unregisterNib(name);
    }
}

} // namespace adaptive_blend_test
