/*
 * Lays out twelve picture layers inside one container layer and gives each an applier fed from a
 * shared table of timed property changes. setupScene() rebuilds everything: it empties the applier
 * groups, takes a fresh host layer, loads the images, builds the pictures and starts the appliers
 * last. Three lists have to agree: pictureLayerNames() gives the layers' names and depth, the
 * local row table in setupScene() gives geometry and image by the same index, and timeline()
 * refers to the layers by name. The constructor sets up the texts but not the scene.
 */
#include "toolkit/animations/ApplicationsView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/animations/CommonTextContainerView.h"

#include <QtCore/QHash>

namespace purgo::animations {

const QString ApplicationsView::Illustration = QStringLiteral("illustration");

ApplicationsView::ApplicationsView(QWidget *parent)
    : BaseEmptyTabAnimationViewImp(QSize(588, 592), parent)
{
    // While the base class is being constructed, a virtual call reaches the base version of
    // setupTextContainer(), so the texts of this screen need this call from the derived
    // constructor.
    setupTextContainer();
}

void ApplicationsView::setupTextContainer()
{
    // The base version runs first and the container is fetched afterwards, so the texts land on
    // whatever container it leaves in place; with a null container they are skipped.
    BaseEmptyTabAnimationViewImp::setupTextContainer();
    if (CommonTextContainerView *container = textContainer()) {
        container->setTitleText(CommonLocalizable::applicationsTitle());
        container->setSubtitleText(CommonLocalizable::applicationsSubtitle());
    }
}

// These are resource names and have to match letter for letter, including the odd one out,
// "Pasteimage-21". The row table in setupScene() repeats them as its lookup keys: a name changed
// in just one of the two places finds no entry there, and the layer gets a null image.
const QStringList &ApplicationsView::imageNames()
{
    static const QStringList names{
        QStringLiteral("PastedImage-6"),  QStringLiteral("PastedImage-7"),  QStringLiteral("PastedImage-8"),
        QStringLiteral("PastedImage-11"), QStringLiteral("Pasteimage-21"),  QStringLiteral("PastedImage-23"),
        QStringLiteral("card 1"),         QStringLiteral("card 2"),         QStringLiteral("card 3"),
        QStringLiteral("card 4"),         QStringLiteral("PastedImage-15"), QStringLiteral("PastedImage-14"),
    };
    return names;
}

// Position in this list does three jobs in setupScene(): it picks the geometry row, sets the
// depth, since later sublayers lie in front, and supplies the name that ties the layer to its
// timeline rows. The image has a different name: index 4 is layer "illust bg" with image
// "Pasteimage-21". Inserting or moving an entry means doing the same in the row table and using
// the same spelling in timeline().
const QStringList &ApplicationsView::pictureLayerNames()
{
    static const QStringList names{
        QStringLiteral("one 1"),     QStringLiteral("one 4"),     QStringLiteral("one 3"),
        QStringLiteral("one 2"),     QStringLiteral("illust bg"), QStringLiteral("box"),
        QStringLiteral("card 1@2x"), QStringLiteral("card 2@2x"), QStringLiteral("card 3@2x"),
        QStringLiteral("card 4@2x"), QStringLiteral("front"),     QStringLiteral("apps"),
    };
    return names;
}

// Times are nominal seconds (× speedK) from the set-up; positions are in the space of
// "illustration", y downwards. The four small shapes' loop moves repeat with their applier.
const Timeline &ApplicationsView::timeline()
{
    // The columns are layer name, animation key, property path, optional start value, end value,
    // begin time, duration and playing mode. Moves of one property are chained by hand: "one 1"
    // starts its first x move at 1.503659 for 0.445793, which ends at 1.949452, exactly where the
    // next x row begins. Changing a begin time or a duration therefore means checking the rows
    // that follow for that layer.
    const Playing once = Playing::Once;
    // Marks the floating moves of the four small shapes. Their second x move begins 0.001 after
    // the first ends (3.63899 + 1.79923 = 5.43822, next begin 5.43922), and the y rows begin 0.001
    // ahead of the x rows, yet the last x and y moves finish together at 6.974547.
    const Playing again = Playing::Repeating;
    // The cards fall in the order 1 to 4, beginning at 2.390612, 2.708605, 3.0 and 3.725539, and
    // bob in reverse: card 4 lifts at 4.077249, card 3 at 4.377249, card 2 at 4.677249 and card 1
    // at 5.0. A bob is 4 points up and back, for card 1 from 11 to 7 to 11. The front panel and
    // the badge begin fading in at different times but both end at 2.281 (1.881 + 0.4 and 1.939 +
    // 0.342), just before the first card starts.
    static const Timeline rows{
        {QStringLiteral("one 1"), QStringLiteral("opacityAnimation"), QStringLiteral("opacity"), std::nullopt, 1, 1.503659, 0.368193, once},
        {QStringLiteral("one 1"), QStringLiteral("positionXAnimation"), QStringLiteral("position.x"), std::nullopt, -62, 1.503659, 0.445793, once},
        {QStringLiteral("one 1"), QStringLiteral("positionYAnimation1"), QStringLiteral("position.y"), std::nullopt, -7, 1.503659, 0.445793, once},
        {QStringLiteral("one 1"), QStringLiteral("positionXAnimation1"), QStringLiteral("position.x"), std::nullopt, -47, 1.949452, 1.223713, once},
        {QStringLiteral("one 1"), QStringLiteral("positionYAnimation2"), QStringLiteral("position.y"), std::nullopt, 4, 1.949452, 1.223713, once},
        {QStringLiteral("one 1"), QStringLiteral("positionXAnimation2"), QStringLiteral("position.x"), std::nullopt, -60, 3.63899, 1.79923, again},
        {QStringLiteral("one 1"), QStringLiteral("positionYAnimation3"), QStringLiteral("position.y"), std::nullopt, -4, 3.63799, 1.79923, again},
        {QStringLiteral("one 1"), QStringLiteral("positionXAnimation3"), QStringLiteral("position.x"), std::nullopt, -47, 5.43922, 1.535327, again},
        {QStringLiteral("one 1"), QStringLiteral("positionYAnimation4"), QStringLiteral("position.y"), std::nullopt, 4, 5.43822, 1.536327, again},
        {QStringLiteral("one 4"), QStringLiteral("opacityAnimation1"), QStringLiteral("opacity"), std::nullopt, 1, 1.499661, 0.422401, once},
        {QStringLiteral("one 4"), QStringLiteral("positionXAnimation6"), QStringLiteral("position.x"), std::nullopt, -73, 1.499661, 0.5, once},
        {QStringLiteral("one 4"), QStringLiteral("positionYAnimation7"), QStringLiteral("position.y"), std::nullopt, 67, 1.499661, 0.5, once},
        {QStringLiteral("one 4"), QStringLiteral("positionXAnimation7"), QStringLiteral("position.x"), std::nullopt, -67, 2.023053, 1.155947, once},
        {QStringLiteral("one 4"), QStringLiteral("positionYAnimation8"), QStringLiteral("position.y"), std::nullopt, 56, 2.023053, 1.155947, once},
        {QStringLiteral("one 4"), QStringLiteral("positionXAnimation8"), QStringLiteral("position.x"), std::nullopt, -60, 3.63899, 1.79923, again},
        {QStringLiteral("one 4"), QStringLiteral("positionYAnimation9"), QStringLiteral("position.y"), std::nullopt, 68, 3.63799, 1.79923, again},
        {QStringLiteral("one 4"), QStringLiteral("positionXAnimation9"), QStringLiteral("position.x"), std::nullopt, -52, 5.43922, 1.535327, again},
        {QStringLiteral("one 4"), QStringLiteral("positionYAnimation10"), QStringLiteral("position.y"), std::nullopt, 56, 5.43822, 1.536327, again},
        {QStringLiteral("one 3"), QStringLiteral("opacityAnimation2"), QStringLiteral("opacity"), std::nullopt, 1, 1.515355, 0.422401, once},
        {QStringLiteral("one 3"), QStringLiteral("positionXAnimation12"), QStringLiteral("position.x"), std::nullopt, 181, 1.515355, 0.5, once},
        {QStringLiteral("one 3"), QStringLiteral("positionYAnimation13"), QStringLiteral("position.y"), std::nullopt, 54, 1.515355, 0.5, once},
        {QStringLiteral("one 3"), QStringLiteral("positionXAnimation13"), QStringLiteral("position.x"), std::nullopt, 171, 2.038747, 1.140253, once},
        {QStringLiteral("one 3"), QStringLiteral("positionYAnimation14"), QStringLiteral("position.y"), std::nullopt, 48, 2.038747, 1.140253, once},
        {QStringLiteral("one 3"), QStringLiteral("positionXAnimation14"), QStringLiteral("position.x"), std::nullopt, 181, 3.63899, 1.79923, again},
        {QStringLiteral("one 3"), QStringLiteral("positionYAnimation15"), QStringLiteral("position.y"), std::nullopt, 58, 3.63799, 1.79923, again},
        {QStringLiteral("one 3"), QStringLiteral("positionXAnimation15"), QStringLiteral("position.x"), std::nullopt, 171, 5.43922, 1.535327, again},
        {QStringLiteral("one 3"), QStringLiteral("positionYAnimation16"), QStringLiteral("position.y"), std::nullopt, 48, 5.43822, 1.536327, again},
        {QStringLiteral("one 2"), QStringLiteral("opacityAnimation3"), QStringLiteral("opacity"), std::nullopt, 1, 1.515355, 0.422401, once},
        {QStringLiteral("one 2"), QStringLiteral("positionXAnimation18"), QStringLiteral("position.x"), std::nullopt, 185, 1.515355, 0.5, once},
        {QStringLiteral("one 2"), QStringLiteral("positionYAnimation19"), QStringLiteral("position.y"), std::nullopt, -4, 1.515355, 0.5, once},
        {QStringLiteral("one 2"), QStringLiteral("positionXAnimation19"), QStringLiteral("position.x"), std::nullopt, 175, 2.038747, 1.140253, once},
        {QStringLiteral("one 2"), QStringLiteral("positionYAnimation20"), QStringLiteral("position.y"), std::nullopt, -2, 2.038747, 1.140253, once},
        {QStringLiteral("one 2"), QStringLiteral("positionXAnimation20"), QStringLiteral("position.x"), std::nullopt, 178, 3.63899, 1.79923, again},
        {QStringLiteral("one 2"), QStringLiteral("positionYAnimation21"), QStringLiteral("position.y"), std::nullopt, -13, 3.63799, 1.79923, again},
        {QStringLiteral("one 2"), QStringLiteral("positionXAnimation21"), QStringLiteral("position.x"), std::nullopt, 170, 5.43922, 1.535327, again},
        {QStringLiteral("one 2"), QStringLiteral("positionYAnimation22"), QStringLiteral("position.y"), std::nullopt, -2, 5.43822, 1.536327, again},
        {QStringLiteral("illust bg"), QStringLiteral("boundsSizeWidthAnimation"), QStringLiteral("bounds.size.width"), 80, 200, 0.717146, 0.508725, once},
        {QStringLiteral("illust bg"), QStringLiteral("boundsSizeHeightAnimation"), QStringLiteral("bounds.size.height"), 80, 200, 0.717146, 0.508725, once},
        {QStringLiteral("illust bg"), QStringLiteral("opacityAnimation4"), QStringLiteral("opacity"), std::nullopt, 1, 0.717146, 0.909822, once},
        {QStringLiteral("illust bg"), QStringLiteral("positionXAnimation24"), QStringLiteral("position.x"), std::nullopt, 67, 3.751, 1.064168, once},
        {QStringLiteral("illust bg"), QStringLiteral("positionYAnimation25"), QStringLiteral("position.y"), std::nullopt, 140, 3.75, 1.065168, once},
        {QStringLiteral("illust bg"), QStringLiteral("positionXAnimation25"), QStringLiteral("position.x"), std::nullopt, 66, 4.856056, 1.06554, once},
        {QStringLiteral("illust bg"), QStringLiteral("positionYAnimation26"), QStringLiteral("position.y"), std::nullopt, 141, 4.855056, 1.06554, once},
        {QStringLiteral("box"), QStringLiteral("boundsSizeHeightAnimation1"), QStringLiteral("bounds.size.height"), 92, 153, 1.941101, 0.365425, once},
        {QStringLiteral("box"), QStringLiteral("opacityAnimation5"), QStringLiteral("opacity"), std::nullopt, 1, 2.123813, 0.174575, once},
        {QStringLiteral("card 1@2x"), QStringLiteral("positionYAnimation30"), QStringLiteral("position.y"), -99, 11, 2.390612, 0.2, once},
        {QStringLiteral("card 1@2x"), QStringLiteral("opacityAnimation6"), QStringLiteral("opacity"), std::nullopt, 1, 2.390612, 0.2, once},
        {QStringLiteral("card 1@2x"), QStringLiteral("positionYAnimation31"), QStringLiteral("position.y"), std::nullopt, 7, 5.0, 0.3, once},
        {QStringLiteral("card 1@2x"), QStringLiteral("positionYAnimation32"), QStringLiteral("position.y"), std::nullopt, 11, 5.366412, 0.3, once},
        {QStringLiteral("card 2@2x"), QStringLiteral("positionYAnimation33"), QStringLiteral("position.y"), -93, -52, 2.708605, 0.2, once},
        {QStringLiteral("card 2@2x"), QStringLiteral("opacityAnimation7"), QStringLiteral("opacity"), std::nullopt, 1, 2.708605, 0.2, once},
        {QStringLiteral("card 2@2x"), QStringLiteral("positionYAnimation34"), QStringLiteral("position.y"), std::nullopt, -56, 4.677249, 0.3, once},
        {QStringLiteral("card 2@2x"), QStringLiteral("positionYAnimation35"), QStringLiteral("position.y"), std::nullopt, -52, 5.066412, 0.3, once},
        {QStringLiteral("card 3@2x"), QStringLiteral("positionYAnimation36"), QStringLiteral("position.y"), -89, -34, 3.0, 0.2, once},
        {QStringLiteral("card 3@2x"), QStringLiteral("opacityAnimation8"), QStringLiteral("opacity"), std::nullopt, 1, 3.0, 0.2, once},
        {QStringLiteral("card 3@2x"), QStringLiteral("positionYAnimation37"), QStringLiteral("position.y"), std::nullopt, -38, 4.377249, 0.3, once},
        {QStringLiteral("card 3@2x"), QStringLiteral("positionYAnimation38"), QStringLiteral("position.y"), std::nullopt, -34, 4.766412, 0.3, once},
        {QStringLiteral("card 4@2x"), QStringLiteral("positionYAnimation39"), QStringLiteral("position.y"), -40, -16, 3.725539, 0.15, once},
        {QStringLiteral("card 4@2x"), QStringLiteral("opacityAnimation9"), QStringLiteral("opacity"), std::nullopt, 1, 3.725539, 0.15, once},
        {QStringLiteral("card 4@2x"), QStringLiteral("positionYAnimation40"), QStringLiteral("position.y"), std::nullopt, -20, 4.077249, 0.3, once},
        {QStringLiteral("card 4@2x"), QStringLiteral("positionYAnimation41"), QStringLiteral("position.y"), std::nullopt, -16, 4.477249, 0.3, once},
        {QStringLiteral("front"), QStringLiteral("opacityAnimation10"), QStringLiteral("opacity"), std::nullopt, 1, 1.881, 0.4, once},
        {QStringLiteral("apps"), QStringLiteral("opacityAnimation11"), QStringLiteral("opacity"), std::nullopt, 1, 1.939, 0.342, once},
        {QStringLiteral("apps"), QStringLiteral("boundsSizeWidthAnimation1"), QStringLiteral("bounds.size.width"), 96, 48, 1.939, 0.417263, once},
        {QStringLiteral("apps"), QStringLiteral("boundsSizeHeightAnimation2"), QStringLiteral("bounds.size.height"), 96, 48, 1.939, 0.417263, once},
    };
    return rows;
}

void ApplicationsView::setupScene(double timeOffset)
{
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    // Emptied before the loop below appends to the middle group; otherwise a second set-up would
    // leave the appliers of the previous layers in it and start them again.
    m_appliers.clear();
    setLayer();
    const platform::LayerPtr host = layer();

    QHash<QString, SceneImage> images;
    for (const QString &name : imageNames())
        images.insert(name, PurgoAnimationsBundle::image(name));

    // The anchor sits near the bottom edge: with height 115.5 the top lies at 393 − 0.98 × 115.5 =
    // 279.81, and the left edge at 291 − 127 / 2 = 227.5. Picture positions count from that
    // corner, so "front" at (−54, 13) starts at (173.5, 292.81) on the host, to the left of the
    // container's own bounds.
    auto illustration = makeSceneLayer(Illustration, QSizeF(127, 115.5), QPointF(291, 393), QPointF(0.5, 0.98));
    illustration->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    illustration->setAllowsGroupOpacity(true);

    // Layout of one picture before its animations act. For the cards this is not where they
    // settle: card 2 is laid out at y −26, while its last timeline row ends at −52.
    struct PictureRow
    {
        const char *image;
        QRectF bounds;
        QPointF position;
        // In fractions of the bounds. At (0.5, 1) the bottom centre stays fixed while the size is
        // animated: the box, with its bottom at 124, has its top at 32 with height 92 and at −29
        // with height 153.
        QPointF anchor;
        double contentsScale; // 1: the layer's default
        double interval;      // 0: a plain applier; else the repeat interval before speedK
    };
    // "card 1@2x" is laid out from its design size 148 × 162: half of it shifted by (−6, −17).
    const PictureRow rows[] = {
        {"PastedImage-6", {0, 0, 11, 11}, {0, 0}, {0, 0}, 1, ShapesInterval},
        {"PastedImage-7", {0, 0, 22, 22}, {33, 90}, {0, 0}, 1, ShapesInterval},
        {"PastedImage-8", {0, 0, 12, 12}, {110, 81}, {0, 0}, 1, ShapesInterval},
        {"PastedImage-11", {0, 0, 18, 18}, {79, 13}, {0, 0}, 1, ShapesInterval},
        {"Pasteimage-21", {0, 0, 200, 200}, {63, 152}, {0.5, 1}, 1, IllustBgInterval},
        {"PastedImage-23", {0, -14, 207, 153}, {66, 124}, {0.5, 1}, 1, 0},
        {"card 1", {0, 0, 148.0 / 2, 162.0 / 2}, {148.0 / 2 - 6, 162.0 / 2 - 17}, {0.5, 0.5}, 2, 0},
        {"card 2", {0, 0, 170, 155}, {-18, -26}, {0, 0}, 2, 0},
        {"card 3", {0, 0, 185, 151}, {-25, -21}, {0, 0}, 2, 0},
        {"card 4", {0, 0, 208, 152}, {-37, -8}, {0, 0}, 2, 0},
        {"PastedImage-15", {0, 0, 240, 174}, {-54, 13}, {0, 0}, 1, 0},
        {"PastedImage-14", {0, 0, 28, 28}, {65, 121}, {0.5, 1}, 1, 0},
    };
    const QStringList &names = pictureLayerNames();
    for (int i = 0; i < names.size(); ++i) {
        // Plain indexing: the table must have at least as many rows as pictureLayerNames() has
        // names, or this reads past its end.
        const PictureRow &row = rows[i];
        auto picture = platform::Layer::create(names[i]);
        picture->setBounds(row.bounds);
        picture->setPosition(row.position);
        picture->setAnchorPoint(row.anchor);
        setImageWithAppearance(picture, images.value(QLatin1String(row.image)), row.contentsScale);
        picture->setContentsGravity(platform::ContentsGravity::ResizeAspect);
        // Pictures start invisible and their opacity row in timeline() brings them to 1; a new
        // picture without such a row would stay hidden.
        picture->setOpacity(0);
        picture->setAllowsGroupOpacity(true);
        std::shared_ptr<InstantAnimationApplier> applier;
        // The interval is scaled by the same speedK() that is handed to feedTimeline(); scaling
        // one without the other would let the repeats drift from the moves they repeat.
        if (row.interval > 0)
            applier = std::make_shared<InstantAnimationApplierWithRepetition>(picture, speedK() * row.interval);
        else
            applier = std::make_shared<InstantAnimationApplier>(picture);
        m_appliers.middleAppliersWithRepetition.push_back(applier);
        feedTimeline(*applier, timeline(), names[i], speedK(), *host);
        illustration->addSublayer(picture);
    }
    host->addSublayer(illustration);

    // Comes after all appliers are fed and the tree is attached, so they start from one layer time
    // read at this point, not from times that drift apart during the building.
    m_appliers.start(timeOffset, currentLayerTime());
}

} // namespace purgo::animations
