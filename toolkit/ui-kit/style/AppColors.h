/*
 * Supplies colours to the application's views through static functions alone, so callers need no
 * object and the class has no fields to keep in step. Colours arrive by three routes: from float
 * components, from hex text with or without the cache, and from named functions that take no
 * arguments. Most named functions return a plain QColor, two return a QBrush and one returns a
 * DynamicColor, and the return type tells the caller how to draw with the result. State such as
 * selection, focus or row number is not passed in, so the calling view has to pick the matching
 * function.
 */
#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QColorSpace>
#include <QtGui/QImage>

#include <optional>

namespace purgo {

/// The application's colour helpers: the colour space of colours made from components, the
/// hex-text parser with its cache (shared with the Cocoa kit's parser), and the fixed named
/// colours of lists, bars, welcome, hint and chart views. Named colours do not change with the
/// appearance, except `linkColorQuillory`, which follows the palette.
class AppColors final
{
public:
    /// sRGB.
    [[nodiscard]] static QColorSpace currentColorSpace();
    // Four floats stand in a row, so swapped arguments compile without a complaint. Keep the order
    // red, green, blue, alpha; alpha comes last and has no default, so an opaque colour has to
    // state it too.
    [[nodiscard]] static QColor properColorWithRed(float red, float green, float blue, float alpha);
    /// The colour of `text`, cached by the text as given; none for a missing text. A text of
    /// the wrong length gives a fully transparent colour and a warning.
    [[nodiscard]] static std::optional<QColor> colorWithHexString(const std::optional<QString> &text);
    // Takes a plain QString and returns a plain QColor, so unlike colorWithHexString there is no
    // way to pass a missing text or to get none back. A caller that holds an optional text has to
    // unwrap it first and decide what to show without one.
    [[nodiscard]] static QColor colorWithHexStringNotCacheable(const QString &text);
    // The slice is given as a start and a length, not as a start and an end. QString counts from
    // zero in UTF-16 units, so in "2161C1FF" a start of 2 with a length of 2 covers "61", and a
    // start of 6 with the same length covers "FF".
    [[nodiscard]] static double colorComponentFrom(const QString &text, qsizetype start, qsizetype length);

    /// The images that the pattern colours tile, drawn by us.
    [[nodiscard]] static QImage patternImage(const QString &name);

    // From here on each function returns by value, so a caller may adjust its copy, for example
    // with setAlpha, without changing what the next caller gets. The list is not grouped: entries
    // with prefixes such as appsList, dependencies, hint and heapRow are spread among others, so
    // search by prefix before adding one.
    [[nodiscard]] static QColor separatorColor();
    [[nodiscard]] static QColor toolbarButtonsTextColor();
    [[nodiscard]] static QColor overlayBackgroundColor();
    [[nodiscard]] static QColor welcomeTextColor();
    [[nodiscard]] static QColor welcomeButtonTextColor();
    [[nodiscard]] static QColor commonTextColor();
    [[nodiscard]] static QColor defaultLabelsColor();
    [[nodiscard]] static QColor bottomBarSeparatorColor();
    [[nodiscard]] static QColor appsListCellColor();
    [[nodiscard]] static QColor appsListCellSeparatorColor();
    [[nodiscard]] static QColor appsListTableHeaderTopSeparatorColor();
    [[nodiscard]] static QColor appsListSelectedCellBordersColor();
    [[nodiscard]] static QColor dependenciesSelectedCellColor();
    // Selection colours for active and inactive views are separate functions. Nothing here tracks
    // focus, so the view has to choose again and repaint when its active state changes.
    [[nodiscard]] static QColor dependenciesNotActiveSelectionColor();
    [[nodiscard]] static QColor selectedFilesSeparatorColor();
    [[nodiscard]] static QColor selectedFilesCellTextColor();
    [[nodiscard]] static QColor fileSizeDescriptionLabelsColor();
    [[nodiscard]] static QColor welcomeBackgroundColor();
    [[nodiscard]] static QColor filesSizeColor();
    [[nodiscard]] static QColor dupViewAllFilesColor();
    [[nodiscard]] static QColor commonBackgroundColor();
    [[nodiscard]] static QColor filesCountColor();
    // A single colour and not a gradient. A view that wants a blend builds it itself, with
    // badgeSimilarBottomColor as the other stop.
    [[nodiscard]] static QColor badgeSimilarTopColor();
    [[nodiscard]] static QColor commonTableviewBackgroundColor();
    // Returns a DynamicColor, which holds one colour for light and one for dark. Keep the
    // DynamicColor and resolve it when drawing: a QColor taken from it once is a fixed value and
    // would stay the same after the appearance changes.
    [[nodiscard]] static DynamicColor linkColorQuillory();
    [[nodiscard]] static QColor badgeSimilarBottomColor();
    [[nodiscard]] static QColor bottomBarColor();
    [[nodiscard]] static QColor sizeLabelColor();
    [[nodiscard]] static QColor badgeColor();
    [[nodiscard]] static QColor toolbarBackgroundColor();
    [[nodiscard]] static QColor noDuplicatesTextColor();
    [[nodiscard]] static QColor phantomStickColor();
    [[nodiscard]] static QColor toolbarTitleTextColor();
    [[nodiscard]] static QColor separatorSelectedColor();
    [[nodiscard]] static QColor phantomStickBorderColor();
    // A brush and not a colour, because a QColor cannot carry an image to tile. Qt lays out a
    // texture from the painter's brush origin, so a view that draws at an offset may have to set
    // that origin for neighbouring areas to line up.
    [[nodiscard]] static QBrush grayTextureColor();
    // Takes no row index, so the view works out which rows are even and picks the colour itself.
    // With indexes from zero, rows 0, 2 and 4 are the even ones.
    [[nodiscard]] static QColor evenRowColor();
    [[nodiscard]] static QColor phantomStickInnerBorderColor();
    [[nodiscard]] static QColor overalInnformationBorderColor();
    [[nodiscard]] static QColor selectedRowColor();
    [[nodiscard]] static QColor totalCircleColor();
    [[nodiscard]] static QColor appsListTableHeaderColor();
    // The counterpart of selectedRowColor; the caller chooses between the two.
    [[nodiscard]] static QColor selectedRowColorInactive();
    [[nodiscard]] static QColor hintHeaderColor();
    [[nodiscard]] static QColor appsListCellSelectedSeparatorColor();
    // Pass this on as a QBrush. Reducing it to its color() would lose any texture it carries,
    // while lockedLineColor beside it is a plain colour and fits a pen directly.
    [[nodiscard]] static QBrush lockedFillColor();
    [[nodiscard]] static QColor hintBackgroundColor();
    [[nodiscard]] static QColor appsListTableFooterColor();
    [[nodiscard]] static QColor lockedLineColor();
    [[nodiscard]] static QColor hintBorderColor();
    [[nodiscard]] static QColor appsListTableHeaderBottomSeparatorColor();
    [[nodiscard]] static QColor commonViewBorderColor();
    [[nodiscard]] static QColor hintChartStickColor();
    [[nodiscard]] static QColor appsListExtensionSelectedBordersColor();
    // Differs from commonViewBorderColor by the final digit only, so a mix-up of the two still
    // compiles; check which one a view uses before changing either.
    [[nodiscard]] static QColor commonViewBorderColor2();
    [[nodiscard]] static QColor hintChartSelectedStickColor();
    [[nodiscard]] static QColor dependenciesBackgroundColor();
    [[nodiscard]] static QColor quickHintHeaderColor();
    [[nodiscard]] static QColor hintChartStickBorderColor();
    [[nodiscard]] static QColor dependenciesTableHeaderColor();
    [[nodiscard]] static QColor quickHintBorderColor();
    [[nodiscard]] static QColor hintChartSelectedStickBorderColor();
    [[nodiscard]] static QColor dependenciesGroupCellColor();
    [[nodiscard]] static QColor quickHintSeparatorColor();
    [[nodiscard]] static QColor hintChartAxisColor();
    [[nodiscard]] static QColor dependenciesCellColor();
    [[nodiscard]] static QColor quickHintUnderlineButtonColor();
    [[nodiscard]] static QColor chartSwitcherButtonColor();
    [[nodiscard]] static QColor dependenciesCellSeparatorColor();
    // Must be chosen by the caller when a button is disabled, since toolbarButtonsTextColor has no
    // parameter for the state.
    [[nodiscard]] static QColor toolbarButtonsDisabledTextColor();
    // Some entries of this family, such as heapRowBorder and heapRowSelected, also lack the Color
    // suffix, so a search for that suffix does not find them. They still return a QColor.
    [[nodiscard]] static QColor heapRow();
    [[nodiscard]] static QColor dragAndDropHintBackgroundColor();
    [[nodiscard]] static QColor toolbarHeapButtonTextColor();
    [[nodiscard]] static QColor heapRowBorder();
    [[nodiscard]] static QColor selectedFilesBackgroundColor();
    [[nodiscard]] static QColor toolbarSizeTextColor();
    [[nodiscard]] static QColor heapRowFolderBackground();
    [[nodiscard]] static QColor selectedFilesBottomBarColor();
    // The prefix here is bottombar, while bottomBarColor and bottomBarSeparatorColor have a
    // capital B. A case-sensitive search for one spelling misses the other.
    [[nodiscard]] static QColor bottombarTopBackgroundColor();
    [[nodiscard]] static QColor heapRowFolderSeparator();
    [[nodiscard]] static QColor categoryBackgroundColor();
    [[nodiscard]] static QColor bottombarBottomBackgroundColor();
    [[nodiscard]] static QColor heapRowFolderPathColor();
    [[nodiscard]] static QColor toolbarTopBackgroundColor();
    // Gives only the colour of a shadow; its offset and blur cannot come from a QColor and stay
    // with the drawing code.
    [[nodiscard]] static QColor bottombarTopShadowColor();
    [[nodiscard]] static QColor heapRowSelected();
    [[nodiscard]] static QColor toolbarTopShadowColor();
    [[nodiscard]] static QColor bottombarBottomShadowColor();
    [[nodiscard]] static QColor heapRowSelectedTop();
    [[nodiscard]] static QColor toolbarShadowSeparatorColor();
    [[nodiscard]] static QColor coverFlowBackgroundColor();
    [[nodiscard]] static QColor heapRowSelectedBorder();
    [[nodiscard]] static QColor toolbarBottomBackgroundColor();
    [[nodiscard]] static QColor coverFlowBorderColor();
    [[nodiscard]] static QColor otherRowColor();
    [[nodiscard]] static QColor toolbarBottomShadowColor();
    [[nodiscard]] static QColor dropFolderHereColor();
    [[nodiscard]] static QColor otherRowBorderColor();
    [[nodiscard]] static QColor fullDiskAccessWindowTitleColor();
    [[nodiscard]] static QColor chooseFoldersToScanColor();
    [[nodiscard]] static QColor heapCircleColor();
    [[nodiscard]] static QColor appInfoBarTopSeparatorColor();
    // One stop only; welcomeScreenBottomGradientColor is the other, and the caller assembles the
    // gradient.
    [[nodiscard]] static QColor welcomeScreenTopGradientColor();
    [[nodiscard]] static QColor heapCircleBorderColor();
    [[nodiscard]] static QColor appInfoBarBackgroundColor();
    [[nodiscard]] static QColor welcomeScreenBottomGradientColor();
    [[nodiscard]] static QColor intersectionPartColor();
    [[nodiscard]] static QColor appInfoBarBottomSeparatorColor();
    [[nodiscard]] static QColor dupViewBorderColor();
    [[nodiscard]] static QColor intersectionPartBorderColor();
    [[nodiscard]] static QColor appInfoTextColor();
    [[nodiscard]] static QColor dupViewSelectedFilesColor();
    [[nodiscard]] static QColor rateDialogTitleColor();
    [[nodiscard]] static QColor preferencesTableViewBg();
    [[nodiscard]] static QColor dupViewSelectedFilesRedColor();
    // Starts a run of sets that share their suffixes: pictures, movies, music, documents,
    // archives, others and folders each have Stick, StickBorder, DuplicatesStick, BottomStick,
    // Overview and OverviewSelected. They are separate functions without a lookup by kind, so code
    // that maps a kind to a colour needs a branch for each, and a new kind needs its own set here.
    [[nodiscard]] static QColor picturesStick();
    [[nodiscard]] static QColor picturesStickBorder();
    [[nodiscard]] static QColor picturesDuplicatesStick();
    [[nodiscard]] static QColor picturesBottomStick();
    [[nodiscard]] static QColor picturesOverview();
    [[nodiscard]] static QColor picturesOverviewSelected();
    [[nodiscard]] static QColor moviesStick();
    [[nodiscard]] static QColor moviesStickBorder();
    [[nodiscard]] static QColor moviesDuplicatesStick();
    [[nodiscard]] static QColor moviesBottomStick();
    [[nodiscard]] static QColor moviesOverview();
    [[nodiscard]] static QColor moviesOverviewSelected();
    [[nodiscard]] static QColor musicStick();
    [[nodiscard]] static QColor musicStickBorder();
    [[nodiscard]] static QColor musicDuplicatesStick();
    [[nodiscard]] static QColor musicBottomStick();
    [[nodiscard]] static QColor musicOverview();
    [[nodiscard]] static QColor musicOverviewSelected();
    [[nodiscard]] static QColor documentsStick();
    [[nodiscard]] static QColor documentsStickBorder();
    [[nodiscard]] static QColor documentsDuplicatesStick();
    [[nodiscard]] static QColor documentsBottomStick();
    [[nodiscard]] static QColor documentsOverview();
    [[nodiscard]] static QColor documentsOverviewSelected();
    [[nodiscard]] static QColor archivesStick();
    [[nodiscard]] static QColor archivesStickBorder();
    [[nodiscard]] static QColor archivesDuplicatesStick();
    [[nodiscard]] static QColor archivesBottomStick();
    [[nodiscard]] static QColor archivesOverview();
    [[nodiscard]] static QColor archivesOverviewSelected();
    [[nodiscard]] static QColor othersStick();
    [[nodiscard]] static QColor othersStickBorder();
    [[nodiscard]] static QColor othersDuplicatesStick();
    [[nodiscard]] static QColor othersBottomStick();
    [[nodiscard]] static QColor othersOverview();
    [[nodiscard]] static QColor othersOverviewSelected();
    [[nodiscard]] static QColor foldersStick();
    [[nodiscard]] static QColor foldersStickBorder();
    [[nodiscard]] static QColor foldersDuplicatesStick();
    [[nodiscard]] static QColor foldersBottomStick();
    [[nodiscard]] static QColor foldersOverview();
    [[nodiscard]] static QColor foldersOverviewSelected();
    // This set has four entries, not six: there is no heapsOverview or heapsOverviewSelected. Code
    // that goes through the kinds to fetch overview colours needs its own answer for heaps.
    [[nodiscard]] static QColor heapsStick();
    [[nodiscard]] static QColor heapsStickBorder();
    [[nodiscard]] static QColor heapsDuplicatesStick();
    [[nodiscard]] static QColor heapsBottomStick();
};

} // namespace purgo
