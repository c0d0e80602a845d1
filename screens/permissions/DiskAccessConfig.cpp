/*
 * Supplies the application's name and full-disk-access state, and builds the page saying that this
 * access is not required. `make` registers the page's form if needed, creates the view and loads
 * the form into it; the form's builder adds the label and then calls `awakeFromNib`, which writes
 * the styled sentence.
 */
#include "screens/permissions/DiskAccessConfig.h"

#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/AccessStyles.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "foundation/utilities/BundleExtensions.h"

#include "toolkit/cocoa/Nib.h"

namespace purgo {

using namespace permissions_internal;

PurgoDiskAccessConfig::PurgoDiskAccessConfig() : m_bundle(platform::Bundle::mainBundle()) {}

QString PurgoDiskAccessConfig::appName() const
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    // A missing main bundle and a bundle without a name both give an empty string.
    return main ? BundleExtensions::appName(*main).value_or(QString()) : QString();
}

bool PurgoDiskAccessConfig::isFullDiskAccessGranted() const
{
    return FullDiskAccessManager::fullAccessGranted();
}

void ConfigurableDiskAccessView::setConfig(DiskAccessConfigPtr config)
{
    // Stored before the notification, so `configDidChange` already finds the new configuration in
    // `m_config`.
    m_config = std::move(config);
    configDidChange();
}

PreferencesNoNeedDiskAccessView *PreferencesNoNeedDiskAccessView::make(QWidget *parent)
{
    registerForm();
    auto *view = new PreferencesNoNeedDiskAccessView(parent);
    NibRegistry::loadNib(formName, view);
    return view;
}

void PreferencesNoNeedDiskAccessView::registerForm()
{
    // `make` calls this for every view, so a form that is already registered is left alone.
    if (NibRegistry::hasNib(formName))
        return;
    // The form: the sentence across the page, 20 points from the top.
    NibRegistry::registerNib(formName, [](QObject *owner) {
        auto *view = qobject_cast<PreferencesNoNeedDiskAccessView *>(owner);
        if (!view)
            return false;
        view->resize(defaultSize);
        auto *label = new TQTextField(view);
        label->setGeometry(20, 20, defaultSize.width() - 40, 60);
        label->setPreferredMaxLayoutWidth(defaultSize.width() - 40);
        view->descriptionLabel = label;
        // Has to come after `descriptionLabel` is assigned: `awakeFromNib` returns early without a
        // label, and the page would stay blank.
        view->awakeFromNib();
        return true;
    });
}

void PreferencesNoNeedDiskAccessView::awakeFromNib()
{
    ConfigurableDiskAccessView::awakeFromNib();
    if (!descriptionLabel)
        return;
    const auto style = MarkupStyleBridge::attributedString(paletteColor(273), TextAlignment::center,
                                                           LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                           figmaStyle(79));
    descriptionLabel->setAttributedStringValue(style->attributedString(PreferencesWCLocalizable::fullDiskAccessIsNotRequired()));
}

} // namespace purgo
