#include "screens/main-window-controls/SelectionInfoPresenterFactory.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "foundation/utilities/StringExtensions.h"

#include <algorithm>

namespace purgo {

namespace {

std::shared_ptr<MarkupStyleBridge> style(FigmaTextStyle textStyle, FigmaColor colour, TextAlignment alignment)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString tag = MarkupStyleBridge::DefaultTag();
    bridge->objcApplyWithFigmaStyle(textStyle, colour, tag);
    bridge->setDefaultParagraphStyleWithAlignment(alignment, tag);
    return bridge;
}

} // namespace

TQSelectionInfoUIConfigurator SelectionInfoPresenterFactory::configurator()
{
    TQSelectionInfoUIConfigurator configurator;
    auto value = style(FigmaTextStyle::title_2, FigmaColor::text_3, TextAlignment::center);
    value->setForegroundColor(color(FigmaColor::text_3).resolved(), MarkupStyleBridge::DefaultTag());
    configurator.valueStyle = value;
    configurator.alternativeValueStyle = nullptr;
    configurator.metrixStyle = style(FigmaTextStyle::footnote_4, FigmaColor::text_6, TextAlignment::left);
    configurator.stateStyle = style(FigmaTextStyle::button_text_footnote_1, FigmaColor::text_6, TextAlignment::left);
    configurator.borderWidth = 0;
    configurator.fillColor = DynamicColor(Qt::transparent);
    configurator.cornerRadius = 14;
    configurator.strokeColors = QList<DynamicColor>{DynamicColor(Qt::transparent)};
    configurator.borderColor = DynamicColor(Qt::transparent);
    configurator.separatorConfigurator = TQSelectionInfoUISeparatorConfigurator{color(FigmaColor::stroke_1), 3, 0};

    TQSelectionInfoUILayoutConfigurator &layout = configurator.layoutConfigurator;
    layout.distanceBetweenViews = -1;
    layout.leftCounterMinWidth = 0;
    layout.rightCounterMinWidth = 0;
    layout.leftContainerMinWidth = 0;
    layout.rightContainerMinWidth = 65;
    layout.leftCounterTrailingDistance = 1;
    layout.rightCounterTrailingDistance = 11;
    layout.leftContainerInfoDistance = 5;
    layout.rightContainerInfoDistance = 5;
    layout.valueCenterPosition = -1;
    layout.metrixCenterPosition = -7;
    layout.stateCenterPosition = 7;
    layout.leftCounterLeading = 0;
    layout.rightCounterLeading = 8;
    return configurator;
}

QString SelectionInfoPresenterFactory::sizeText(qint64 bytes)
{
    // The footer sums what the rows above it show: it writes sizes as they do (the file style of
    // the byte-count formatter), so a selected row of "4 KB" reads "4 KB selected" and not
    // "4.1 KB", and 512 bytes read "512 bytes", not "512 KB". Nothing selected keeps the short
    // "0 KB" of the footer's own form (the counters fit the narrowest review window with it).
    // The footer splits the text at its one space into the value and the unit.
    if (bytes <= 0)
        return StringFileManager::formatMemoryComponents(0).join(QLatin1Char(' '));
    return StringFileSize::convertToStringFromFileSize(std::uint64_t(bytes));
}

std::shared_ptr<TQSelectionInfoPresenterImpl> SelectionInfoPresenterFactory::generateSelectionInfoPresenter()
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    presenter->setSizeConverter(&SelectionInfoPresenterFactory::sizeText);
    return presenter;
}

void showWithSelectionDisplayInfo(TQSelectionInfoPresenterImpl &presenter, const SelectionInfoPtr &selectionInfo)
{
    presenter.show(selectionInfo);
}

} // namespace purgo
