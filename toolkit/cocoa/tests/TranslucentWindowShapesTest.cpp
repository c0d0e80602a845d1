// Translucent windows without a compositor: cut to what they paint, a window that paints nothing
// shows nothing, and nothing is cut where a compositor runs.
#include "toolkit/cocoa/TranslucentWindowShapes.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/desktop/Compositor.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace purgo {
namespace {

/// A translucent window that paints a rounded card, or nothing.
class Card final : public QWidget
{
public:
    explicit Card(bool paints) : m_paints(paints)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlag(Qt::FramelessWindowHint);
        resize(200, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_paints)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, QColor(0xF4, 0xF6, 0xF9));
    }

private:
    bool m_paints;
};

class TranslucentWindowShapesTest : public ::testing::Test
{
protected:
    void SetUp() override { TranslucentWindowShapes::start(); }
    void TearDown() override { platform::Compositor::setAnswerForTesting(std::nullopt); }
};

TEST_F(TranslucentWindowShapesTest, WithoutACompositorAWindowShowsOnlyWhatItPaints)
{
    platform::Compositor::setAnswerForTesting(false);
    Card card(true);
    card.show();
    test::processEvents();
    const QRegion shown = card.mask();
    ASSERT_FALSE(shown.isEmpty()) << "the card's clear corners would show black";
    EXPECT_TRUE(shown.contains(QPoint(100, 60)));
    EXPECT_TRUE(shown.contains(QPoint(100, 1)) && shown.contains(QPoint(1, 60))) << "its edges show";
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 119), QPoint(199, 119)})
        EXPECT_FALSE(shown.contains(corner)) << corner.x() << "," << corner.y();

    // Resized, it is cut again to its new size.
    card.resize(300, 120);
    test::processEvents();
    EXPECT_TRUE(card.mask().contains(QPoint(280, 60)));
    EXPECT_FALSE(card.mask().contains(QPoint(299, 0)));
}

TEST_F(TranslucentWindowShapesTest, AWindowThatPaintsNothingShowsNothing)
{
    platform::Compositor::setAnswerForTesting(false);
    Card stage(false);
    stage.show();
    test::processEvents();
    EXPECT_FALSE(stage.mask().isEmpty()) << "no shape: the whole window would show black";
    EXPECT_FALSE(stage.mask().intersects(stage.rect()));
}

TEST_F(TranslucentWindowShapesTest, WhereACompositorRunsNothingIsCutAndAnEarlierCutGoes)
{
    platform::Compositor::setAnswerForTesting(true);
    Card card(true);
    card.show();
    test::processEvents();
    EXPECT_TRUE(card.mask().isEmpty());

    platform::Compositor::setAnswerForTesting(false);
    card.resize(210, 120);
    test::processEvents();
    ASSERT_FALSE(card.mask().isEmpty());
    // A compositor started since: the next change takes the cut away.
    platform::Compositor::setAnswerForTesting(true);
    card.resize(220, 120);
    test::processEvents();
    EXPECT_TRUE(card.mask().isEmpty());

    // A window of opaque paint is never cut.
    platform::Compositor::setAnswerForTesting(false);
    QWidget plain;
    plain.resize(100, 100);
    plain.show();
    test::processEvents();
    EXPECT_TRUE(plain.mask().isEmpty());
}

} // namespace
} // namespace purgo
