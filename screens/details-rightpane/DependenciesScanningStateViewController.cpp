/*
 * Shows the scanning page: an animation fed with application icons, a line telling what is being
 * scanned, and a drag-and-drop hint. Progress reports may arrive on another queue; the listener
 * turns them into text, merges bursts and hands the newest text to the page on the main queue,
 * where it is stored in full and cut to fit the line. The animation's icon requests go through the
 * same listener. What the page needs from the application comes from a set of replaceable
 * functions copied at construction, so replacements must be installed before the page is made.
 */
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"

#include "engine/texts/ScanResultsBottomHintLocalizable.h"
#include "engine/texts/ScanningStateLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/files/PathsGenerator.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/ScanningDirectoryNameListener.h"
#include "toolkit/animations/ScanningAnimationView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "foundation/utilities/WorkspaceIcons.h"
#include "screens/permissions/DnDHintViewController.h"
#include "platform/Dispatch.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPixmap>

namespace purgo {

namespace {

ScanningStateEnvironment &defaultEnvironment()
{
    static ScanningStateEnvironment environment; // main thread only
    return environment;
}

// Null when there is no manager; the callers below then report zero applications or no
// application.
std::shared_ptr<AppsList> sharedList()
{
    const auto manager = AppsListManager::sharedManager();
    return manager ? manager->getList() : nullptr;
}

// Works on its own copy and fills just the entries left empty, so a caller may replace a single
// function and keep the rest. The page calls these functions without testing them, which makes
// this step necessary.
ScanningStateEnvironment completed(ScanningStateEnvironment e)
{
    if (!e.potentialRandomAppsCount)
        e.potentialRandomAppsCount = [] {
            // Looked up at each call instead of being captured, so a list that comes into being
            // later is still found.
            const auto list = sharedList();
            return list ? list->potentialRandomAppsCount() : std::int64_t(0);
        };
    if (!e.randomApp)
        e.randomApp = []() -> AppsContainerPtr {
            const auto list = sharedList();
            return list ? list->randomApp() : nullptr;
        };
    if (!e.rescanApplicationsFolder)
        e.rescanApplicationsFolder = [](std::function<void()> completion) {
            ApplicationsDirectoryLightScanner::shared()->rescanWithCompletion(std::move(completion));
        };
    if (!e.randomApplicationPath)
        e.randomApplicationPath = [] { return ApplicationsDirectoryLightScanner::shared()->getRandomPath(); };
    if (!e.iconForFile)
        e.iconForFile = [](const QString &path) { return QIcon(QPixmap::fromImage(WorkspaceIcons::iconForFile(path))); };
    if (!e.trashDirectory)
        e.trashDirectory = [] { return PathsGenerator::GetInstance().buildTrashDirectory(); };
    return e;
}

// The line height is a minimum: relayout enlarges a line whose font needs more.
constexpr int ScanningLineHeight = 20;
constexpr int ScanningHintHeight = 132;
constexpr int ScanningTextsBottomMargin = 16;

} // namespace

/// The placeholder's side of the separator's reports and of the animation's icon requests. The
/// separator may call it on its own queue while the placeholder goes away on the main thread, so
/// the reports touch only this object; the placeholder is reached on the main queue alone.
class DependenciesScanningStateViewController::Listener final : public ScanningDirectoryNameListener,
                                                               public animations::ScanningAnimationViewDelegate,
                                                               public std::enable_shared_from_this<Listener>
{
public:
    // Takes its own copy of the trash function, so a report can be worked out without touching the
    // page.
    Listener(DependenciesScanningStateViewController *owner, std::function<QString()> trashDirectory)
        : m_owner(owner), m_trashDirectory(std::move(trashDirectory))
    {
    }

    void onScanningDirectoryChangedWithDirectoryName(const QString &name) override { setCurrentScanningDirectory(name); }
    void onStartSearchingForDependencies() override { setCurrentScanningObject(serviceFiles, std::nullopt); }
    QList<QIcon> scanningAnimationViewWithAppsIconsWithMaxCount(qint64 maxCount) override
    {
        // Reads the page pointer, so it must be called on the main thread. Once the page is gone
        // the animation gets an empty list.
        return m_owner ? m_owner->scanningAnimationViewWithAppsIconsWithMaxCount(maxCount) : QList<QIcon>();
    }

    void setCurrentScanningDirectory(const QString &path)
    {
        // The trash folder is announced with the applications text instead of its path. The
        // comparison is exact, so the same folder written with a trailing slash would be shown as
        // an ordinary folder. The function runs on the reporting thread.
        if (path == m_trashDirectory())
            setCurrentScanningObject(applications, std::nullopt);
        else
            setCurrentScanningObject(folder, path);
    }

    // Merges bursts of reports. If A, B and C arrive before the main queue gets its turn, A posts
    // a block, B and C merely replace the waiting text, and the block shows C.
    void setCurrentScanningObject(int kind, const std::optional<QString> &path)
    {
        // Built before the lock is taken, on the caller's thread, so the lock covers no more than
        // the exchange of text and flag.
        QString description = descriptionFor(kind, path);
        {
            std::lock_guard guard(m_lock);
            m_pendingDescription = std::move(description);
            if (m_hasPendingBlock)
                return; // the pending block reads the newest text
            m_hasPendingBlock = true;
        }
        // The lock is released by now, which matters because the block takes the same
        // non-recursive mutex. Capturing a shared pointer keeps the listener alive until the block
        // has run, and requires that the listener be owned by one.
        platform::onMain([self = shared_from_this()] {
            QString latest;
            {
                std::lock_guard guard(self->m_lock);
                latest = std::move(self->m_pendingDescription);
                // Cleared under the same lock that takes the text: a report coming right after
                // finds no block pending and posts a new one. Clearing it later could leave that
                // report's text unshown.
                self->m_hasPendingBlock = false;
            }
            // The page may have been destroyed between posting and running; the text is then
            // dropped.
            if (self->m_owner) {
                ++self->m_owner->m_appliedDescriptions;
                self->m_owner->setDescriptiveTitle(latest);
            }
        });
    }

private:
    QPointer<DependenciesScanningStateViewController> m_owner; // read on the main thread only
    const std::function<QString()> m_trashDirectory;
    std::mutex m_lock;
    QString m_pendingDescription;
    bool m_hasPendingBlock = false;
};

// The listener is built from the completed environment, so m_environment has to be declared before
// m_listener: members are initialised in declaration order, whatever the order written here.
DependenciesScanningStateViewController::DependenciesScanningStateViewController(const QString &nibName)
    : ViewController(nibName), m_environment(completed(defaultEnvironment())),
      m_listener(std::make_shared<Listener>(this, m_environment.trashDirectory))
{
}

DependenciesScanningStateViewController::~DependenciesScanningStateViewController() = default;

// Affects pages made afterwards; existing ones keep the copy they took. Entries left empty get the
// standard functions.
void DependenciesScanningStateViewController::setDefaultEnvironment(ScanningStateEnvironment environment)
{
    defaultEnvironment() = std::move(environment);
}

void DependenciesScanningStateViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("DependenciesScanningStateViewController"));
    bgView = new DependenciesEmptySelectionBGView(root);
    scanningAnimationContainer = new animations::ScanningAnimationView(root);
    textLabel = new TQTextField(root);
    descriptionLabel = new TQTextField(root);
    m_dndHintContainer = new QWidget(root);
    setView(root);
    root->installEventFilter(this);

    // What the form's awake does.
    bgView->awakeFromNib();
    descriptionLabel->setAttributedStringValue(
        MarkupStyleBridge::attributedString(FigmaColor::text_8, TextAlignment::center, LineBreakMode::byWordWrapping, std::nullopt,
                                            std::nullopt, FigmaTextStyle::body_302)
            ->convertString(ScanResultsBottomHintLocalizable::waitForSelectApplication()));
    // Set directly, not through the listener, so the first text is there without waiting for the
    // main queue. The line has no rectangle yet; cutting and placing follow in relayout.
    setDescriptiveTitle(descriptionFor(applications, std::nullopt));
    // Must come before startAnimation, so that an icon request made while the layers are set up
    // finds its delegate.
    scanningAnimationContainer->setDelegate(m_listener);
    startAnimation();
}

void DependenciesScanningStateViewController::viewDidLoad()
{
    // The scan makes its own engine; the listener waits in the shared state for it.
    DependenciesTreeSeparator::setSharedScanningDirectoryNameListener(m_listener);
    m_dndHintViewController = std::make_shared<DnDHintViewController>();
    addToContainer(m_dndHintViewController->view(), m_dndHintContainer);
    // Gives the title line its rectangle for the first time unless a resize has already done so.
    relayout();
}

void DependenciesScanningStateViewController::startAnimation()
{
    // Enough known applications start the animation at once. With exactly minimumRandomApps or
    // fewer, the applications folder is scanned first.
    if (m_environment.potentialRandomAppsCount() > minimumRandomApps) {
        scanningAnimationContainer->setupLayers();
        m_animationStarted = true;
        return;
    }
    // The animation starts when the rescan ends, however many applications it found. The
    // completion may come on any thread, hence the hop to the main queue, and the guarded pointer
    // makes it do nothing if the page has gone meanwhile.
    m_environment.rescanApplicationsFolder([self = QPointer<DependenciesScanningStateViewController>(this)] {
        platform::onMain([self] {
            if (!self || !self->scanningAnimationContainer)
                return;
            self->scanningAnimationContainer->setupLayers();
            self->m_animationStarted = true;
        });
    });
}

QString DependenciesScanningStateViewController::descriptionFor(int kind, const std::optional<QString> &path)
{
    switch (kind) {
    case applications:
        return ScanningStateLocalizable::scanningDirectoryDescriptionForScanningApplications();
    case serviceFiles:
        return ScanningStateLocalizable::scanningDirectoryDescriptionForScanningServiceFiles();
    case folder:
        // The path passes through prepareString because showTitle later converts the whole
        // description as markup. A missing path becomes an empty one.
        return ScanningStateLocalizable::scanningDirectoryDescription(MarkupStyleBridge::prepareString(path.value_or(QString())));
    default:
        // An unknown kind yields an empty line.
        return {};
    }
}

void DependenciesScanningStateViewController::setCurrentScanningObject(int kind, const std::optional<QString> &path)
{
    // Goes through the listener even for direct calls, so they are merged with the separator's
    // reports and the newest text wins.
    m_listener->setCurrentScanningObject(kind, path);
}

void DependenciesScanningStateViewController::setCurrentScanningDirectory(const QString &path)
{
    m_listener->setCurrentScanningDirectory(path);
}

void DependenciesScanningStateViewController::setDescriptiveTitle(const QString &text)
{
    // The uncut text is kept, so a later resize can cut it afresh for the new width.
    m_descriptiveTitle = text;
    showTitle();
}

void DependenciesScanningStateViewController::showTitle()
{
    if (!textLabel)
        return;
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_5, TextAlignment::center, LineBreakMode::byTruncatingMiddle,
                                                            std::nullopt, std::nullopt, FigmaTextStyle::body_302);
    AttributedString shown = bridge->convertString(m_descriptiveTitle);
    QFont font;
    // The width must be measured in the font the text will be drawn with, taken from the first run
    // that names one; without any, the default font is used.
    for (const AttributedString::Run &run : shown.runs) {
        if (run.attributes.contains(TextAttribute::font)) {
            font = run.attributes.value(TextAttribute::font).value<QFont>();
            break;
        }
    }
    const double available = m_lineRect.width() - 8;
    const QFontMetricsF metrics(font);
    if (available > 0 && metrics.horizontalAdvance(shown.string) > available) {
        // Cut the plain text in the middle so both ends of a long path stay visible.
        shown = bridge->convertString(MarkupStyleBridge::prepareString(metrics.elidedText(shown.string, Qt::ElideMiddle, available)));
        // Converted anew from the stored text, as the shown string has just been replaced by its
        // shortened form.
        textLabel->setToolTip(bridge->convertString(m_descriptiveTitle).string);
    } else {
        // Removes the tip left by an earlier, longer text.
        textLabel->setToolTip(QString());
    }
    textLabel->setPreferredMaxLayoutWidth(m_lineRect.width());
    textLabel->setAttributedStringValue(shown);
    // The field sizes itself to its text; the line keeps its place so the text stays centred.
    if (!m_lineRect.isEmpty())
        textLabel->setGeometry(m_lineRect);
}

// Makes maxCount attempts and drops those without an icon, so the result can be shorter: five
// attempts with one missing icon give four. Repeated applications are not filtered out, and a zero
// or negative count gives an empty list.
QList<QIcon> DependenciesScanningStateViewController::scanningAnimationViewWithAppsIconsWithMaxCount(qint64 maxCount)
{
    QList<QIcon> icons;
    icons.reserve(qsizetype(qMax<qint64>(0, maxCount)));
    for (qint64 i = 0; i < maxCount; ++i) {
        QIcon icon;
        // Checked anew on each pass, so picks move from folder paths to listed applications as
        // soon as enough are known.
        if (m_environment.potentialRandomAppsCount() > minimumRandomApps) {
            if (const AppsContainerPtr app = m_environment.randomApp()) {
                const QImage image = app->getIcon();
                if (!image.isNull())
                    icon = QIcon(QPixmap::fromImage(image));
            }
        } else if (const std::optional<QString> path = m_environment.randomApplicationPath()) {
            icon = m_environment.iconForFile(*path);
        }
        if (!icon.isNull())
            icons.append(icon);
    }
    return icons;
}

void DependenciesScanningStateViewController::relayout()
{
    QWidget *root = isViewLoaded() ? view() : nullptr;
    if (!root)
        return;
    const QRect bounds = root->rect();
    bgView->setGeometry(bounds);
    const QSize animation = scanningAnimationContainer->sizeHint();
    // Reserves room for picture, two lines, gap and hint: a picture 300 high needs 300 + 40 + 12 +
    // 132 = 484, so a pane 600 high puts it at 58.
    const int contentHeight = animation.height() + 2 * ScanningLineHeight + 12 + ScanningHintHeight;
    const int top = qMax(0, (bounds.height() - contentHeight) / 2);
    scanningAnimationContainer->setGeometry((bounds.width() - animation.width()) / 2, top, animation.width(), animation.height());
    // The line is as tall as its font needs, so no descender is cut off.
    const int lineHeight = qMax(ScanningLineHeight, textLabel->sizeHint().height());
    descriptionLabel->setPreferredMaxLayoutWidth(qMax(0, bounds.width() - 48));
    const int descriptionHeight = qMax(ScanningLineHeight, descriptionLabel->sizeHint().height());
    // The texts go under the picture; in a pane too short for both they move up over the
    // picture's empty foot (the ripple is drawn about its upper part) rather than leave the pane.
    const int textTop = qMax(0, qMin(top + animation.height(),
                                     bounds.height() - ScanningTextsBottomMargin - lineHeight - 4 - descriptionHeight));
    // With that picture and two lines of 20, a pane 600 high puts the texts at 358, right under
    // it; one 320 high puts them at 260, overlapping its lowest 40. The rectangle must be stored
    // before showTitle, which cuts the text to it.
    m_lineRect = QRect(24, textTop, qMax(0, bounds.width() - 48), lineHeight);
    textLabel->setGeometry(m_lineRect);
    showTitle();
    descriptionLabel->setGeometry(24, textTop + lineHeight + 4, qMax(0, bounds.width() - 48), descriptionHeight);
    // The hint goes below the texts; in a pane too short for it, it is left out rather than laid
    // over the scanning line.
    const int hintWidth = qMin(bounds.width() - 48, 420);
    const int hintTop = textTop + lineHeight + 4 + descriptionHeight + 16;
    m_dndHintContainer->setGeometry((bounds.width() - hintWidth) / 2, hintTop, hintWidth, ScanningHintHeight);
    // Continuing the example, the hint starts at 418 in the pane 600 high and ends, with its
    // margin, at 566, so it shows. At 500 high it would need 516 and is hidden. Deciding this on
    // each layout brings it back when the pane grows.
    m_dndHintContainer->setVisible(hintTop + ScanningHintHeight + 16 <= bounds.height());
}

bool DependenciesScanningStateViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The view already has its new size when this event arrives, so relayout reads the current
    // bounds.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        relayout();
    return ViewController::eventFilter(watched, event);
}

} // namespace purgo
