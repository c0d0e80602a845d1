/*
 * Fills the helper's header and its unused-applications block from one applications info. The
 * header presenter listens to that info and rewrites its summary on each change, while the block
 * presenter passes the items on to the list configurator, which builds the rows. An uninstall
 * click notes the item's path, searches the knowledge base on a queue, returns to the main queue
 * to collect and hand over the paths, then resets the row. The noted path admits one request at a
 * time. The header presenter and the configurator must be owned by a shared_ptr, since they
 * register themselves as listeners.
 */
#include "screens/helper/ui/HelperApplicationsBlocks.h"

#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "engine/shell-core/NotificationsManager.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/PGLauncher.h"
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QFileInfo>

namespace purgo::helper {

namespace {

const QString kSuiteName = QStringLiteral("Purgo & Rudivavevor");

TextStyleData headerStyle(FigmaFontWeight weight, double size, float kern, double boilerplateWidth)
{
    TextStyleData style;
    style.name = QStringLiteral("SF Pro Text");
    style.weight = weight;
    style.size = size;
    style.kern = kern;
    style.lineHeight = 19;
    style.boilerplateWidth = boilerplateWidth;
    style.textCase = TextStyleData::TextCase::original;
    return style;
}

/// A label's text in a header style: the font the style resolves to, the colour, left aligned,
/// truncated at the tail, the style's letter spacing less the correction for the font found.
AttributedString headerText(const QString &text, const TextStyleData &style, const QColor &colour, float correctionWithFlag,
                            float correctionWithoutFlag, const std::optional<Shadow> &shadow = std::nullopt)
{
    const TextStyleData::ResolvedFont resolved = style.makeFont();
    // The correction is subtracted, so a negative one widens the spacing: the title's -0.15
    // becomes -0.137 with the system font (correction -0.013) and -0.1401 with another (-0.0099).
    // A style without kern counts as 0.
    const float kern = style.kern.value_or(0) - (resolved.usesSystemFont ? correctionWithFlag : correctionWithoutFlag);
    const auto bridge = MarkupStyleBridge::makeStyle(colour, resolved.font, kern, style.lineHeight, TextAlignment::left,
                                                     LineBreakMode::byTruncatingTail);
    // Set before the conversion below, because the string takes its attributes from the bridge as
    // it is then.
    if (shadow)
        bridge->setShadow(*shadow, MarkupStyleBridge::DefaultTag());
    return bridge->convertString(MarkupStyleBridge::prepareString(text));
}

} // namespace

// --- the header ----------------------------------------------------------------------------------

HelperApplicationsFeatureViewController::HelperApplicationsFeatureViewController(QObject *parent)
    : ViewController(QStringLiteral("HelperApplicationsFeatureViewController"), parent)
{
}

void HelperApplicationsFeatureViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("HelperApplicationsFeatureViewController"));
    view->setAttribute(Qt::WA_TranslucentBackground);
    // The labels are children of the view and die with it; the QPointer members then become null.
    m_applicationNameLabel = new TQTextField(view);
    m_infoLabel = new TQTextField(view);
    setView(view);
}

void HelperApplicationsFeatureViewController::viewDidLoad()
{
    Shadow shadow;
    QColor shadowColour(0x0B, 0x44, 0x87);
    shadowColour.setAlphaF(0.49);
    shadow.color = shadowColour;
    shadow.offset = QPointF(0, 1);
    shadow.blurRadius = 4;
    m_applicationNameLabel->setAttributedStringValue(headerText(kSuiteName, headerStyle(FigmaFontWeight::semibold, 16, -0.15f, 1201),
                                                                color(FigmaColor::helper_header_text_title).resolved(), -0.013f,
                                                                -0.0099f, shadow));
    // No layout places the labels. The size hint depends on the text, so the geometry is set after
    // the string.
    m_applicationNameLabel->setGeometry(16, 12, m_applicationNameLabel->sizeHint().width(), m_applicationNameLabel->sizeHint().height());
    setSummaryText(QStringLiteral("-"));
}

// Asks for the view first, since the labels do not exist before loadView() has made them. The
// label is measured again for each text, as a frame sized for "-" would cut off a longer summary.
void HelperApplicationsFeatureViewController::setSummaryText(const QString &text)
{
    (void)view();
    m_infoLabel->setAttributedStringValue(headerText(text, headerStyle(FigmaFontWeight::medium, 14, -0.15f, 1029),
                                                     color(FigmaColor::helper_header_text_subtitle).resolved(), 0.0f, -0.0101f));
    m_infoLabel->setGeometry(16, 36, m_infoLabel->sizeHint().width(), m_infoLabel->sizeHint().height());
}

// make_shared needs a public constructor; the Private tag, which other code cannot name, keeps
// creation here. The shared owner is needed by shared_from_this() in setInfoItem().
std::shared_ptr<HelperApplicationsFeatureBlockPresenter> HelperApplicationsFeatureBlockPresenter::make()
{
    return std::make_shared<HelperApplicationsFeatureBlockPresenter>(Private{});
}

HelperApplicationsFeatureBlockPresenter::HelperApplicationsFeatureBlockPresenter(Private)
    : m_vc(std::make_unique<HelperApplicationsFeatureViewController>())
{
    (void)m_vc->view();
}

HelperApplicationsFeatureBlockPresenter::~HelperApplicationsFeatureBlockPresenter() = default;

void HelperApplicationsFeatureBlockPresenter::configure(const HelperAppModelPtr &appModel)
{
    // The member is weak, so the presenter does not keep the model alive, whereas the info item
    // found below is held strongly.
    m_appModel = appModel;
    HelperApplicationsInfoPtr info;
    if (appModel) {
        const auto &scanners = appModel->scanners();
        // A missing scanner, a null one or an info of another type all leave `info` null. The
        // presenter then lets go of its former info and shows "-".
        if (const auto found = scanners.find(HelperFeature::unusedApps); found != scanners.end() && found->second)
            info = std::dynamic_pointer_cast<HelperApplicationsInfo>(found->second->info());
    }
    setInfoItem(std::move(info));
}

// Leaves the old info before joining the new one, so that changes of a replaced info no longer
// reach the header. It must not be called from the constructor, where shared_from_this() has no
// owner yet and throws.
void HelperApplicationsFeatureBlockPresenter::setInfoItem(HelperApplicationsInfoPtr info)
{
    const auto self = std::static_pointer_cast<HelperAppModelCategoryInfoListener>(shared_from_this());
    if (m_infoItem)
        m_infoItem->listeners().removeListener(self);
    m_infoItem = std::move(info);
    if (m_infoItem)
        m_infoItem->listeners().addListener(self);
    showSummary();
}

void HelperApplicationsFeatureBlockPresenter::categoryInfoDidChange(HelperAppModelCategoryInfo &)
{
    showSummary();
}

void HelperApplicationsFeatureBlockPresenter::showSummary()
{
    m_vc->setSummaryText(summaryText(m_infoItem.get()));
}

QString HelperApplicationsFeatureBlockPresenter::summaryText(const HelperApplicationsInfo *info)
{
    if (!info)
        return QStringLiteral("-");
    // A silent scan keeps showing the last totals until its result arrives.
    if (info->scanningState() == ScanningState::scanning)
        return HelperLocalizable::scanningLabel();
    return HelperLocalizable::installedWithAmount(HelperLocalizable::appsAmountLabelWithAmount(info->totalInfo().count),
                                                  StringFileSize::convertToStringFromFileSize(info->totalInfo().size));
}

// --- the list ------------------------------------------------------------------------------------

UnusedAppsListConfigurator::UnusedAppsListConfigurator(UnusedAppsUninstallServices services) : m_services(std::move(services))
{
    // Each service is filled in only where the caller left it empty, so one can be replaced and
    // the rest kept. `sizeStarter` is not filled here but passed on as it is in handOver().
    if (!m_services.knowledgeBaseSearch)
        m_services.knowledgeBaseSearch = [](const platform::BundlePtr &bundle) {
            return KnowledgeBaseSimpleSearchInfo::generateForBundle(bundle);
        };
    if (!m_services.searchQueue)
        m_services.searchQueue = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    if (!m_services.handOver)
        m_services.handOver = [](const QList<PathForRemovePtr> &paths) { NotificationsManager::GetInstance().performActionRemove(paths, {}); };
}

// Used both for building a row and for resetting it in finish(), so the two cannot drift apart.
CellViewWithActionButton::Content UnusedAppsListConfigurator::contentFor(const HelperAppItem &item)
{
    return {helperItemIcon(item.path()), tq_displayNameAtPath(item.path()), HelperLocalizable::removeButtonTitle(),
            namedImage(QStringLiteral("remove_action_icon"))};
}

QWidget *UnusedAppsListConfigurator::viewForRow(QTableView *, int row)
{
    if (row < 0 || size_t(row) >= items().size())
        return nullptr;
    const ItemPtr &item = items()[size_t(row)];
    auto *cell = new CellViewWithActionButton;
    // The busy state is worked out from the noted path, not kept in the cell, so a row rebuilt
    // during a running request still shows it.
    cell->configure(item, contentFor(*item), m_removingItemPath && *m_removingItemPath == item->path());
    // A weak pointer, so a cell that is still in the table does not keep the configurator alive.
    cell->setListener(std::weak_ptr<CellViewWithActionButtonListener>(shared_from_this()));
    return cell;
}

// True means that a request has begun. Each return of false comes before the path is noted, so a
// refused click leaves nothing to undo.
bool UnusedAppsListConfigurator::cellDidRequestAction(CellViewWithActionButton &cell)
{
    if (m_removingItemPath)
        return false;
    QTableView *table = tableView();
    // Looks the row up at the time of the click; without a table it is -1, which the next check
    // refuses.
    const int row = table ? rowOfCell(*table, cell) : -1;
    if (row < 0 || size_t(row) >= items().size())
        return false;
    // A copy, because setItems() may replace the items while the search is still running.
    const QString path = items()[size_t(row)]->path();
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return false;
    // Noted only once the bundle exists. If it were noted earlier, a failed bundle would leave the
    // path set and block later requests, as finish() would not run.
    m_removingItemPath = path;
    std::weak_ptr<UnusedAppsListConfigurator> weak = weak_from_this();
    // The search function is copied so that the queue works without touching the configurator,
    // which may be gone by then.
    const auto search = m_services.knowledgeBaseSearch;
    m_services.searchQueue->async([weak, bundle, search] {
        std::shared_ptr<KnowledgeBaseSimpleSearchInfo> knowledgeBase = search(bundle);
        // The noted path and the cells are used on the main queue alone, so they need no lock. If
        // the configurator has gone meanwhile, the result is dropped and nothing is handed over.
        platform::DispatchQueue::main().async([weak, bundle, knowledgeBase] {
            if (const auto self = weak.lock())
                self->handOver(bundle, knowledgeBase);
        });
    });
    return true;
}

void UnusedAppsListConfigurator::handOver(const platform::BundlePtr &bundle,
                                          const std::shared_ptr<KnowledgeBaseSimpleSearchInfo> &knowledgeBase)
{
    QList<PathForRemovePtr> paths;
    if (const auto remains = SimpleRemainsInfo::make(bundle, {}, m_services.sizeStarter)) {
        // The search result must be added before the paths are collected, or its paths would be
        // missing from the list. A null result just adds none.
        if (knowledgeBase)
            remains->appendKnowledgeBaseInfo(*knowledgeBase);
        remains->addRemoveObjectPathsToArray(paths);
    }
    m_services.handOver(paths);
    // Comes last and on each way through, as it is what lets the next request in.
    finish();
}

void UnusedAppsListConfigurator::finish()
{
    // Takes the path and clears it in one step, ahead of the early return, so the list accepts
    // requests again even when its table is gone.
    const std::optional<QString> removing = std::exchange(m_removingItemPath, std::nullopt);
    QTableView *table = tableView();
    if (!removing || !table || !table->model())
        return;
    // Searches by path because the items may have changed since the click: an item clicked in row
    // 2 is in row 1 once the item of row 0 has dropped out.
    for (size_t row = 0; row < items().size(); ++row) {
        if (items()[row]->path() != *removing)
            continue;
        // The cast gives null where the row has no cell of this kind. Nothing is lost then, since
        // a cell built later finds no noted path and shows the idle look.
        if (auto *cell = qobject_cast<CellViewWithActionButton *>(table->indexWidget(table->model()->index(int(row), 0))))
            cell->configure(items()[row], contentFor(*items()[row]), false);
        break;
    }
}

QImage helperItemIcon(const QString &path)
{
    if (!path.isEmpty()) {
        // Tried first, as a folder does not load as an image and so goes on to the folder test. A
        // plain file that is no image ends with the generic icon, like a missing path.
        QImage image(path);
        if (!image.isNull())
            return image;
        if (QFileInfo(path).isDir())
            return WorkspaceIcons::iconForFile(path);
    }
    return WorkspaceIcons::genericApplicationIcon();
}

// --- the block -----------------------------------------------------------------------------------

std::shared_ptr<HelperUnusedAppsBlockPresenter> HelperUnusedAppsBlockPresenter::make(UnusedAppsUninstallServices services)
{
    return makeAttached<HelperUnusedAppsBlockPresenter>(std::make_shared<UnusedAppsListConfigurator>(std::move(services)));
}

// The base is built before the member, so it gets a copy and the move comes afterwards; moving
// into the base would leave m_configurator null.
HelperUnusedAppsBlockPresenter::HelperUnusedAppsBlockPresenter(std::shared_ptr<UnusedAppsListConfigurator> configurator)
    : HelperDefaultBlockPresenterImpl(configurator, HelperFeature::unusedApps, QStringLiteral("CellViewWithActionButton")),
      m_configurator(std::move(configurator))
{
}

void HelperUnusedAppsBlockPresenter::installLaunchAction()
{
    setLaunchActionTo(&HelperUnusedAppsBlockPresenter::launchAction);
}

void HelperUnusedAppsBlockPresenter::launchAction()
{
    // The list is asked at the moment of the click, so the choice follows the items last set by
    // infoDidChange().
    const bool launched = m_configurator->numberOfItems() > 0 ? PGLauncher::launchMainApp(0, true)
                                                              : PGLauncher::launchMainApp(std::nullopt, false);
    if (!launched)
        PGLauncher::showMainAppNotFoundAlert(vc()->view() ? vc()->view()->window() : nullptr);
}

void HelperUnusedAppsBlockPresenter::infoDidChange()
{
    const auto applications = std::dynamic_pointer_cast<HelperApplicationsInfo>(info());
    // An info of another type, or none, leaves the list and the text as they were.
    if (!applications)
        return;
    takeScanningState(applications->scanningState());
    const UnusedAppsInfo &unused = applications->unusedInfo();
    m_configurator->setItems(unused.items);
    // With a count of 3 the block shows the total size and passes false; with 0 it shows the label
    // for no applications and passes true.
    const QString text = unused.count > 0 ? StringFileSize::convertToStringFromFileSize(unused.totalSize)
                                          : HelperLocalizable::noUnusedAppsLabel();
    vc()->setFeatureInfo(text, unused.count == 0);
}

// Null until the view has been loaded, and again once the label is destroyed.
TQTextField *HelperApplicationsFeatureViewController::applicationNameLabel() const
{
    return m_applicationNameLabel;
}

TQTextField *HelperApplicationsFeatureViewController::infoLabel() const
{
    return m_infoLabel;
}

} // namespace purgo::helper
