/*
 * Supplies the fixed palette of the user interface, along with helpers that build colours from hex
 * text or fractions and two tiled background pictures. Nearly all entries are constants that do
 * not change with the light or dark appearance; linkColorQuillory() is the exception and returns a
 * DynamicColor. Nothing is stored here, so each call makes its value anew, the pattern brushes
 * included. Several entries share a value but are written out separately, so changing one leaves
 * its twins as they were.
 */
#include "toolkit/ui-kit/style/AppColors.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ColorGenerator.h"

#include <QtGui/QPainter>

namespace purgo {

namespace {

// Channels run from 0 to 255 but alpha from 0 to 1: an alpha of 0.5 means half see-through.
QColor rgbWithAlpha(int r, int g, int b, double alpha)
{
    QColor colour(r, g, b);
    colour.setAlphaF(float(alpha));
    return colour;
}

// Text that cannot be read as a colour becomes transparent, so a mistyped constant shows up as
// something not painted and not as an error.
QColor hex(const QString &text)
{
    return tq_colorWithHexString(text).value_or(QColor(Qt::transparent));
}

// For an unknown name the image is null and the brush paints nothing.
QBrush patternBrush(const QString &name)
{
    return QBrush(AppColors::patternImage(name));
}

} // namespace

// Always sRGB, whatever the colour space of the screen in use.
QColorSpace AppColors::currentColorSpace()
{
    return QColorSpace(QColorSpace::SRgb);
}

// Expects fractions from 0 to 1; callers holding 0 to 255 values have to divide by 255.0f first.
QColor AppColors::properColorWithRed(float red, float green, float blue, float alpha)
{
    return QColor::fromRgbF(red, green, blue, alpha);
}

// Hands the empty result on, so the caller can tell unreadable text from a colour; the local hex()
// replaces it with transparent instead.
std::optional<QColor> AppColors::colorWithHexString(const std::optional<QString> &text)
{
    return tq_colorWithHexString(text);
}

// Goes through ColorGenerator directly and returns a plain QColor, so unlike colorWithHexString()
// it has no empty optional to report a failure with.
QColor AppColors::colorWithHexStringNotCacheable(const QString &text)
{
    return ColorGenerator::color(text);
}

double AppColors::colorComponentFrom(const QString &text, qsizetype start, qsizetype length)
{
    return ColorGenerator::componentFrom(text, start, length);
}

// Draws the tile afresh on each call, so code that paints often does better to keep the result.
// Names are matched exactly, including case, and an unknown one gives a null image.
QImage AppColors::patternImage(const QString &name)
{
    // "site_bg": a light grey paper with a fine dot grid; "bg_lock": pale diagonal stripes.
    if (name == QLatin1String("site_bg")) {
        // Dots at (0, 0) and (4, 4) of an 8 × 8 tile repeat as staggered rows 4 pixels apart, with
        // 8 pixels between the dots of a row.
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF2, 0xF3, 0xF5));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 1, 1), QColor(0xE3, 0xE5, 0xEA));
        painter.fillRect(QRect(4, 4, 1, 1), QColor(0xE3, 0xE5, 0xEA));
        return image;
    }
    if (name == QLatin1String("bg_lock")) {
        // The tile size and the stripe spacing belong together: the three lines follow x + y = 12,
        // 0 and 24, steps of 12 like the tile's side, so the stripes run on across tile edges.
        // Change one and the other has to follow.
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF4, 0xF8, 0xFB));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xDD, 0xE7, 0xF0), 3));
        // The middle stripe, from corner to corner. It starts and ends 3 pixels outside the tile,
        // so the line caps are cut off and leave no gap at the seams.
        painter.drawLine(QPointF(-3, 15), QPointF(15, -3));
        // This line and the next only touch the top left and bottom right corners. They paint the
        // part of the 3 pixel wide stripe that spills over from the neighbouring tiles; without
        // them the stripes would look notched where tiles meet.
        painter.drawLine(QPointF(-9, 9), QPointF(9, -9));
        painter.drawLine(QPointF(3, 21), QPointF(21, 3));
        return image;
    }
    return {};
}

QColor AppColors::separatorColor()
{
    return QColor(0xE8, 0xEC, 0xEF);
}

QColor AppColors::toolbarButtonsTextColor()
{
    return QColor(Qt::white);
}

// At 0.6 alpha, 40 percent of whatever lies beneath still shows through.
QColor AppColors::overlayBackgroundColor()
{
    return rgbWithAlpha(0x1C, 0x1F, 0x25, 0.6);
}

QColor AppColors::welcomeTextColor()
{
    return QColor(0x4C, 0x4E, 0x54);
}

QColor AppColors::welcomeButtonTextColor()
{
    return QColor(0x46, 0x8D, 0xD6);
}

// One step of blue away from welcomeTextColor(), 53 against 54: the eye sees no difference, but an
// equality check does.
QColor AppColors::commonTextColor()
{
    return QColor(0x4C, 0x4E, 0x53);
}

QColor AppColors::defaultLabelsColor()
{
    return QColor(0x5F, 0x61, 0x66);
}

// Same value as selectedFilesSeparatorColor().
QColor AppColors::bottomBarSeparatorColor()
{
    return QColor(0xDB, 0xDD, 0xE5);
}

QColor AppColors::appsListCellColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

// Shared with appsListCellSelectedSeparatorColor() and dependenciesCellSeparatorColor(), so the
// separator of an apps list cell looks the same whether selected or not.
QColor AppColors::appsListCellSeparatorColor()
{
    return QColor(0xF6, 0xF6, 0xF6);
}

QColor AppColors::appsListTableHeaderTopSeparatorColor()
{
    // The f suffix matters: dividing the integers would give 0 for each channel. 0xEA / 255 is
    // about 0.918 and reads back as 234.
    return properColorWithRed(0xEA / 255.0f, 0xEB / 255.0f, 0xF1 / 255.0f, 1.0f);
}

QColor AppColors::appsListSelectedCellBordersColor()
{
    return hex(QStringLiteral("EEEEEF"));
}

QColor AppColors::dependenciesSelectedCellColor()
{
    return QColor(0xE7, 0xF3, 0xFF);
}

// A paler blue than dependenciesSelectedCellColor(), F4F9FF against E7F3FF, so the two kinds of
// selection can be told apart.
QColor AppColors::dependenciesNotActiveSelectionColor()
{
    return hex(QStringLiteral("F4F9FF"));
}

QColor AppColors::selectedFilesSeparatorColor()
{
    return QColor(0xDB, 0xDD, 0xE5);
}

// Almost the 5F6166 of defaultLabelsColor(), with red one step lower and blue one step higher.
QColor AppColors::selectedFilesCellTextColor()
{
    return hex(QStringLiteral("5e6167"));
}

// The same gray as defaultLabelsColor().
QColor AppColors::fileSizeDescriptionLabelsColor()
{
    return QColor(0x5F, 0x61, 0x66);
}

// This value is repeated in bottomBarColor(), toolbarBackgroundColor() and
// selectedFilesBottomBarColor(); these surfaces match only as long as all four are changed
// together.
QColor AppColors::welcomeBackgroundColor()
{
    return QColor(0xF4, 0xF5, 0xFA);
}

QColor AppColors::filesSizeColor()
{
    return QColor(0x40, 0x51, 0x84);
}

QColor AppColors::dupViewAllFilesColor()
{
    return QColor(0x5D, 0x78, 0x8F);
}

QColor AppColors::commonBackgroundColor()
{
    return QColor(0xE6, 0xE6, 0xEB);
}

QColor AppColors::filesCountColor()
{
    return QColor(0xB5, 0x54, 0x59);
}

// Lighter than its partner badgeSimilarBottomColor(), F8FCFE against EEF4F7, so a blend between
// them darkens downwards.
QColor AppColors::badgeSimilarTopColor()
{
    return QColor(0xF8, 0xFC, 0xFE);
}

QColor AppColors::commonTableviewBackgroundColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

// Stays a DynamicColor, so the concrete colour is chosen when it is resolved for an appearance.
// Storing the resolved QColor would freeze the look of that moment.
DynamicColor AppColors::linkColorQuillory()
{
    return colorForFigmaColor(161);
}

QColor AppColors::badgeSimilarBottomColor()
{
    return QColor(0xEE, 0xF4, 0xF7);
}

QColor AppColors::bottomBarColor()
{
    return QColor(0xF4, 0xF5, 0xFA);
}

QColor AppColors::sizeLabelColor()
{
    return QColor(0x6D, 0x88, 0x9E);
}

QColor AppColors::badgeColor()
{
    return QColor(0xE2, 0x36, 0x36);
}

QColor AppColors::toolbarBackgroundColor()
{
    return QColor(0xF4, 0xF5, 0xFA);
}

QColor AppColors::noDuplicatesTextColor()
{
    return QColor(0x32, 0x58, 0x7C);
}

// Only a tenth opaque, so the result depends on the background; the outlines in
// phantomStickBorderColor() and phantomStickInnerBorderColor() are solid.
QColor AppColors::phantomStickColor()
{
    return rgbWithAlpha(0x67, 0x99, 0xBC, 0.1);
}

QColor AppColors::toolbarTitleTextColor()
{
    return QColor(0x81, 0x87, 0x95);
}

QColor AppColors::separatorSelectedColor()
{
    return QColor(0xBC, 0xDF, 0xED);
}

QColor AppColors::phantomStickBorderColor()
{
    return QColor(0xAC, 0xCB, 0xE0);
}

// A brush and not a colour, because the background is a repeated picture; it cannot be used where
// a QColor is needed, such as for text.
QBrush AppColors::grayTextureColor()
{
    return patternBrush(QStringLiteral("site_bg"));
}

QColor AppColors::evenRowColor()
{
    return QColor(0xF7, 0xF8, 0xFC);
}

QColor AppColors::phantomStickInnerBorderColor()
{
    return QColor(0xE0, 0xEF, 0xFB);
}

QColor AppColors::overalInnformationBorderColor()
{
    return QColor(0xD7, 0xDB, 0xE6);
}

// Also the value of heapCircleColor(). The inactive variant is grayer, E5EDF3.
QColor AppColors::selectedRowColor()
{
    return QColor(0xCB, 0xF0, 0xFF);
}

QColor AppColors::totalCircleColor()
{
    return QColor(0xEA, 0xF4, 0xFE);
}

QColor AppColors::appsListTableHeaderColor()
{
    return QColor(0x8C, 0x91, 0x9E);
}

QColor AppColors::selectedRowColorInactive()
{
    return QColor(0xE5, 0xED, 0xF3);
}

// Half see-through, like hintBackgroundColor(). Where one is painted over the other the colours
// mix, so the order and number of layers change the result.
QColor AppColors::hintHeaderColor()
{
    return rgbWithAlpha(0xD2, 0xEA, 0xF9, 0.5);
}

QColor AppColors::appsListCellSelectedSeparatorColor()
{
    return QColor(0xF6, 0xF6, 0xF6);
}

// Uses the striped tile, whose pattern lines up with the brush origin and not with the shape being
// filled.
QBrush AppColors::lockedFillColor()
{
    return patternBrush(QStringLiteral("bg_lock"));
}

QColor AppColors::hintBackgroundColor()
{
    return rgbWithAlpha(0xEE, 0xF9, 0xFF, 0.5);
}

QColor AppColors::appsListTableFooterColor()
{
    return QColor(0xBA, 0xBC, 0xC6);
}

QColor AppColors::lockedLineColor()
{
    return QColor(0xAF, 0xC8, 0xDB);
}

QColor AppColors::hintBorderColor()
{
    return QColor(0x4E, 0xA1, 0xD1);
}

// Comes to EEEEEF, the colour appsListSelectedCellBordersColor() takes from hex text.
QColor AppColors::appsListTableHeaderBottomSeparatorColor()
{
    return properColorWithRed(0xEE / 255.0f, 0xEE / 255.0f, 0xEF / 255.0f, 1.0f);
}

QColor AppColors::commonViewBorderColor()
{
    return QColor(0xCF, 0xCF, 0xD2);
}

QColor AppColors::hintChartStickColor()
{
    return QColor(0xFF, 0xDF, 0xC4);
}

QColor AppColors::appsListExtensionSelectedBordersColor()
{
    return hex(QStringLiteral("d7d7d7"));
}

// Lighter than commonViewBorderColor(), E2E2E4 against CFCFD2, and so not a drop-in replacement
// for it.
QColor AppColors::commonViewBorderColor2()
{
    return QColor(0xE2, 0xE2, 0xE4);
}

// Selection deepens the orange from FFDFC4 to FFA064, and the outline has a selected variant too,
// so fill and border have to be switched together.
QColor AppColors::hintChartSelectedStickColor()
{
    return QColor(0xFF, 0xA0, 0x64);
}

QColor AppColors::dependenciesBackgroundColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor AppColors::quickHintHeaderColor()
{
    return QColor(0xF2, 0x5A, 0x67);
}

QColor AppColors::hintChartStickBorderColor()
{
    return QColor(0xFF, 0x89, 0x4C);
}

QColor AppColors::dependenciesTableHeaderColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor AppColors::quickHintBorderColor()
{
    return QColor(0x47, 0xA2, 0xCD);
}

QColor AppColors::hintChartSelectedStickBorderColor()
{
    return QColor(0xE3, 0x81, 0x58);
}

// Slightly darker than the white of dependenciesCellColor(), which sets group rows apart from
// ordinary ones.
QColor AppColors::dependenciesGroupCellColor()
{
    return QColor(0xF5, 0xF5, 0xFA);
}

QColor AppColors::quickHintSeparatorColor()
{
    return QColor(0xAF, 0xCD, 0xDF);
}

QColor AppColors::hintChartAxisColor()
{
    return QColor(0x92, 0xAF, 0xC7);
}

QColor AppColors::dependenciesCellColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor AppColors::quickHintUnderlineButtonColor()
{
    return QColor(0x16, 0x76, 0xA3);
}

// Same blue as hintBorderColor().
QColor AppColors::chartSwitcherButtonColor()
{
    return QColor(0x4E, 0xA1, 0xD1);
}

QColor AppColors::dependenciesCellSeparatorColor()
{
    return QColor(0xF6, 0xF6, 0xF6);
}

// Not a faded form of toolbarButtonsTextColor(), which is white: this is a blue at half opacity,
// so dimming the enabled colour would not give the same look.
QColor AppColors::toolbarButtonsDisabledTextColor()
{
    return rgbWithAlpha(0x40, 0x6B, 0x8E, 0.5);
}

QColor AppColors::heapRow()
{
    return QColor(0xF7, 0xFC, 0xFF);
}

QColor AppColors::dragAndDropHintBackgroundColor()
{
    return hex(QStringLiteral("ffffff"));
}

QColor AppColors::toolbarHeapButtonTextColor()
{
    return QColor(0x6E, 0x62, 0x5E);
}

QColor AppColors::heapRowBorder()
{
    return QColor(0x91, 0xB6, 0xD3);
}

QColor AppColors::selectedFilesBackgroundColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor AppColors::toolbarSizeTextColor()
{
    return QColor(0x5A, 0x6D, 0x7E);
}

QColor AppColors::heapRowFolderBackground()
{
    return QColor(0xF2, 0xF5, 0xF9);
}

QColor AppColors::selectedFilesBottomBarColor()
{
    return QColor(0xF4, 0xF5, 0xFA);
}

// Also used as categoryBackgroundColor(). With the darker bottombarBottomBackgroundColor() it
// forms a pair going from light to dark.
QColor AppColors::bottombarTopBackgroundColor()
{
    return QColor(0xEC, 0xEF, 0xF4);
}

// Repeated in bottombarTopShadowColor() and otherRowBorderColor().
QColor AppColors::heapRowFolderSeparator()
{
    return QColor(0xCF, 0xD3, 0xD8);
}

QColor AppColors::categoryBackgroundColor()
{
    return QColor(0xEC, 0xEF, 0xF4);
}

QColor AppColors::bottombarBottomBackgroundColor()
{
    return QColor(0xD3, 0xD6, 0xDB);
}

QColor AppColors::heapRowFolderPathColor()
{
    return QColor(0x50, 0x5A, 0x63);
}

QColor AppColors::toolbarTopBackgroundColor()
{
    return QColor(0xF5, 0xF5, 0xF5);
}

QColor AppColors::bottombarTopShadowColor()
{
    return QColor(0xCF, 0xD3, 0xD8);
}

QColor AppColors::heapRowSelected()
{
    return QColor(0x00, 0x90, 0xFF);
}

QColor AppColors::toolbarTopShadowColor()
{
    return QColor(0xC4, 0xCB, 0xCF);
}

// Lighter than the background it belongs to, FAFBFC against D3D6DB, while the top shadow is darker
// than its own. Swapping the two would turn the edges inside out.
QColor AppColors::bottombarBottomShadowColor()
{
    return QColor(0xFA, 0xFB, 0xFC);
}

// A lighter blue than heapRowSelected(), 3EABFF against 0090FF.
QColor AppColors::heapRowSelectedTop()
{
    return QColor(0x3E, 0xAB, 0xFF);
}

QColor AppColors::toolbarShadowSeparatorColor()
{
    return QColor(0xC1, 0xC7, 0xCC);
}

QColor AppColors::coverFlowBackgroundColor()
{
    return QColor(0xF2, 0xF8, 0xFD);
}

QColor AppColors::heapRowSelectedBorder()
{
    return QColor(0xFF, 0xF0, 0xE6);
}

QColor AppColors::toolbarBottomBackgroundColor()
{
    return QColor(0xDE, 0xDE, 0xE4);
}

QColor AppColors::coverFlowBorderColor()
{
    return QColor(0xB1, 0xBF, 0xD4);
}

QColor AppColors::otherRowColor()
{
    return QColor(0xF8, 0xFA, 0xFE);
}

// As in the bottom bar, the lower shadow is lighter than its background, F2F2F2 against DEDEE4,
// and the upper one darker.
QColor AppColors::toolbarBottomShadowColor()
{
    return QColor(0xF2, 0xF2, 0xF2);
}

QColor AppColors::dropFolderHereColor()
{
    return QColor(0x74, 0x7C, 0x89);
}

QColor AppColors::otherRowBorderColor()
{
    return QColor(0xCF, 0xD3, 0xD8);
}

// One step of red away from filesSizeColor(), 3F against 40.
QColor AppColors::fullDiskAccessWindowTitleColor()
{
    return hex(QStringLiteral("3f5184"));
}

QColor AppColors::chooseFoldersToScanColor()
{
    return QColor(0xF8, 0xFB, 0xFE);
}

QColor AppColors::heapCircleColor()
{
    return QColor(0xCB, 0xF0, 0xFF);
}

QColor AppColors::appInfoBarTopSeparatorColor()
{
    return hex(QStringLiteral("d3dade"));
}

QColor AppColors::welcomeScreenTopGradientColor()
{
    return QColor(0xED, 0xF6, 0xFF);
}

// The same value as sizeLabelColor().
QColor AppColors::heapCircleBorderColor()
{
    return QColor(0x6D, 0x88, 0x9E);
}

QColor AppColors::appInfoBarBackgroundColor()
{
    return hex(QStringLiteral("F9FAF8"));
}

// The darker end of the pair, D0E7F6 against EDF6FF in welcomeScreenTopGradientColor().
QColor AppColors::welcomeScreenBottomGradientColor()
{
    return QColor(0xD0, 0xE7, 0xF6);
}

QColor AppColors::intersectionPartColor()
{
    return QColor(0xFF, 0xC4, 0x98);
}

QColor AppColors::appInfoBarBottomSeparatorColor()
{
    return hex(QStringLiteral("ebeff1"));
}

QColor AppColors::dupViewBorderColor()
{
    return QColor(0x88, 0xAB, 0xC8);
}

// Equal to heapsStickBorder().
QColor AppColors::intersectionPartBorderColor()
{
    return QColor(0xDF, 0x82, 0x50);
}

QColor AppColors::appInfoTextColor()
{
    return QColor(0x75, 0x75, 0x7B);
}

QColor AppColors::dupViewSelectedFilesColor()
{
    return QColor(0x0D, 0x86, 0x5C);
}

QColor AppColors::rateDialogTitleColor()
{
    return QColor(0x4C, 0x71, 0x97);
}

QColor AppColors::preferencesTableViewBg()
{
    return QColor(Qt::white);
}

// The red counterpart of the green dupViewSelectedFilesColor(); nothing here decides between the
// two, the caller does.
QColor AppColors::dupViewSelectedFilesRedColor()
{
    return QColor(0xEC, 0x3E, 0x3E);
}

// From here on the colours come in families, one per kind of content, built alike: a light stick,
// a darker border, a stronger tone for duplicates and a dull, dark bottom. A new kind needs the
// whole set to fit in.
QColor AppColors::picturesStick()
{
    return QColor(0xF9, 0x97, 0xB6);
}

QColor AppColors::picturesStickBorder()
{
    return QColor(0xDA, 0x6E, 0x8D);
}

QColor AppColors::picturesDuplicatesStick()
{
    return QColor(0xFF, 0x81, 0xA5);
}

QColor AppColors::picturesBottomStick()
{
    return QColor(0x7A, 0x64, 0x71);
}

// Equal to picturesDuplicatesStick(). The same holds for the families below that have an overview
// colour, so the two are best changed as a pair.
QColor AppColors::picturesOverview()
{
    return QColor(0xFF, 0x81, 0xA5);
}

// Each channel is about 0.86 of the unselected colour: FF, 81, A5 become DD, 70, 8D. The other
// overview pairs keep the same proportion, so this ratio gives a matching selected shade for a new
// colour.
QColor AppColors::picturesOverviewSelected()
{
    return QColor(0xDD, 0x70, 0x8D);
}

QColor AppColors::moviesStick()
{
    return QColor(0xFF, 0xF2, 0x8A);
}

QColor AppColors::moviesStickBorder()
{
    return QColor(0xDA, 0xBB, 0x3D);
}

QColor AppColors::moviesDuplicatesStick()
{
    return QColor(0xFF, 0xE7, 0x48);
}

QColor AppColors::moviesBottomStick()
{
    return QColor(0x79, 0x7F, 0x5C);
}

QColor AppColors::moviesOverview()
{
    return QColor(0xFF, 0xE7, 0x48);
}

QColor AppColors::moviesOverviewSelected()
{
    return QColor(0xDD, 0xC8, 0x3E);
}

QColor AppColors::musicStick()
{
    return QColor(0xAE, 0xF1, 0x8A);
}

QColor AppColors::musicStickBorder()
{
    return QColor(0x82, 0xD2, 0x4D);
}

QColor AppColors::musicDuplicatesStick()
{
    return QColor(0x98, 0xF5, 0x59);
}

QColor AppColors::musicBottomStick()
{
    return QColor(0x63, 0x80, 0x5F);
}

QColor AppColors::musicOverview()
{
    return QColor(0x98, 0xF5, 0x59);
}

// Follows the same scaling: 98, F5, 59 become 84, D4, 4C.
QColor AppColors::musicOverviewSelected()
{
    return QColor(0x84, 0xD4, 0x4C);
}

QColor AppColors::documentsStick()
{
    return QColor(0x72, 0xEF, 0xC0);
}

QColor AppColors::documentsStickBorder()
{
    return QColor(0x34, 0xCF, 0x8F);
}

QColor AppColors::documentsDuplicatesStick()
{
    return QColor(0x3C, 0xED, 0xA4);
}

QColor AppColors::documentsBottomStick()
{
    return QColor(0x53, 0x80, 0x77);
}

QColor AppColors::documentsOverview()
{
    return QColor(0x3C, 0xED, 0xA4);
}

QColor AppColors::documentsOverviewSelected()
{
    return QColor(0x34, 0xCD, 0x8C);
}

QColor AppColors::archivesStick()
{
    return QColor(0x75, 0xC2, 0xFE);
}

QColor AppColors::archivesStickBorder()
{
    return QColor(0x4F, 0x9E, 0xDC);
}

QColor AppColors::archivesDuplicatesStick()
{
    return QColor(0x5C, 0xB8, 0xFF);
}

QColor AppColors::archivesBottomStick()
{
    return QColor(0x55, 0x73, 0x84);
}

QColor AppColors::archivesOverview()
{
    return QColor(0x5C, 0xB8, 0xFF);
}

QColor AppColors::archivesOverviewSelected()
{
    return QColor(0x50, 0x9F, 0xDA);
}

// An indigo that differs from the archives' blue mainly in green, 7D against C2, which keeps
// neighbouring sticks distinct.
QColor AppColors::othersStick()
{
    return QColor(0x73, 0x7D, 0xFE);
}

QColor AppColors::othersStickBorder()
{
    return QColor(0x4D, 0x54, 0xDE);
}

QColor AppColors::othersDuplicatesStick()
{
    return QColor(0x59, 0x61, 0xFF);
}

QColor AppColors::othersBottomStick()
{
    return QColor(0x53, 0x5C, 0x77);
}

QColor AppColors::othersOverview()
{
    return QColor(0x59, 0x61, 0xFF);
}

QColor AppColors::othersOverviewSelected()
{
    return QColor(0x4D, 0x54, 0xDA);
}

QColor AppColors::foldersStick()
{
    return QColor(0xD8, 0x8D, 0xFF);
}

QColor AppColors::foldersStickBorder()
{
    return QColor(0xB9, 0x5E, 0xDF);
}

QColor AppColors::foldersDuplicatesStick()
{
    return QColor(0xD3, 0x69, 0xFF);
}

QColor AppColors::foldersBottomStick()
{
    return QColor(0x6E, 0x50, 0x7B);
}

QColor AppColors::foldersOverview()
{
    return QColor(0xD3, 0x69, 0xFF);
}

QColor AppColors::foldersOverviewSelected()
{
    return QColor(0xB7, 0x5B, 0xDA);
}

// This last family has stick colours only, with no overview pair, so code that loops over kinds
// cannot expect one for heaps.
QColor AppColors::heapsStick()
{
    return QColor(0xFF, 0xB4, 0x82);
}

QColor AppColors::heapsStickBorder()
{
    return QColor(0xDF, 0x82, 0x50);
}

QColor AppColors::heapsDuplicatesStick()
{
    return QColor(0xFB, 0xA1, 0x58);
}

QColor AppColors::heapsBottomStick()
{
    return QColor(0x7A, 0x66, 0x5C);
}

} // namespace purgo
