/*
 * Runs a file search by name extension and lists the hits in a small floating panel owned by one
 * shared controller. Showing the panel with types starts a MetadataQuery; a timer rebuilds the
 * rows from its current results until the query finishes, the panel loses key status or hideItself
 * is called. Those three ways out meet in stopSearching, which fills the list a last time.
 * m_visible guards against placing and fading in a panel that is already up.
 */
#include "screens/main-window-controls/SpotlightWC.h"

#include "engine/texts/GeneralStringsLocalizable.h"
#include "engine/texts/SpotlightWCLocalizable.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QMimeDatabase>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

constexpr QSize WindowSize(320, 300);
constexpr int RowHeight = 28;
constexpr int IconSide = 16;
constexpr int RefreshMs = 5000;
// For this long after the panel loses key status m_visible stays set, so a request to show it that
// arrives with the same click does not bring it straight back.
constexpr qint64 VisibleClearDelayMs = 100;

AttributedString styled(const QString &text, FigmaTextStyle style, TextAlignment alignment, LineBreakMode mode)
{
    return MarkupStyleBridge::attributedString(FigmaColor::text_1, alignment, mode, std::nullopt, std::nullopt, style)
        ->convertString(text);
}

/// The icon of a file name's type from the icon theme, else the generic file icon.
QIcon iconForName(const QString &name)
{
    // Matching by extension uses the name alone and never opens the file. For "photo.png" the
    // theme is asked for "image-png", then for "image-x-generic", and the style's file icon comes
    // last.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

} // namespace

// ---- views --------------------------------------------------------------------------------------

SpotlightView::SpotlightView(QWidget *parent) : RoundedFillView(color(FigmaColor::tab_1), parent) {}

SpotlightCellView::SpotlightCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_iconView(new QLabel(this)), m_nameField(new TQTextField(this)),
      m_openButton(new Button(this))
{
    setFixedHeight(RowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    m_iconView->setFixedSize(IconSide, IconSide);
    m_openButton->setFixedSize(16, 16);
    m_openButton->setImage(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16).toImage());
    m_openButton->setToolTip(GeneralStringsLocalizable::revealInFinderButtonToolTip());
    // A hidden widget takes no room in the layout: in a row 300 wide the name gets 262, and 240
    // once the button appears (16 plus a gap of 6).
    m_openButton->setHidden(true);
    layout->addWidget(m_iconView);
    layout->addWidget(m_nameField, 1);
    layout->addWidget(m_openButton);
    connect(m_openButton, &Button::activated, this, [this] { openButtonPressed(); });
}

void SpotlightCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    // A row without a path has nothing to reveal, so its button stays hidden.
    if (!m_path.isEmpty())
        m_openButton->setHidden(false);
}

void SpotlightCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    m_openButton->setHidden(true);
}

void SpotlightCellView::openButtonPressed()
{
    if (!m_path.isEmpty() && SpotlightWC::revealer())
        SpotlightWC::revealer()(m_path);
}

SpotlightWindow::SpotlightWindow(QWidget *parent) : FloatingToolWindow(parent)
{
    connect(this, &Window::didResignKey, this, [this] { windowDidResign(); });
}

void SpotlightWindow::windowDidResign()
{
    // The callback captures nothing and goes through the shared controller, so it does not depend
    // on this window. The flag is changed on the main thread, like its other uses.
    platform::Clock::defaultClock()->scheduleTimer(VisibleClearDelayMs, [] {
        platform::onMain([] { SpotlightWC::sharedController().setVisible(false); });
    });
    close();
    SpotlightWC::sharedController().stopSearching();
}

// ---- controller ---------------------------------------------------------------------------------

SpotlightWC::SpotlightWC() : WindowController(new SpotlightWindow)
{
    auto *background = new SpotlightView;
    background->setFixedSize(WindowSize);
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(12, 10, 10, 12);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    m_titleLabel = new TQTextField(background);
    m_progressIndicator = new PGProgressIndicator(background);
    m_progressIndicator->setFixedSize(16, 16);
    m_closeButton = new Button(background);
    m_closeButton->setFixedSize(16, 16);
    top->addWidget(m_titleLabel, 1);
    top->addWidget(m_progressIndicator);
    top->addWidget(m_closeButton);
    layout->addLayout(top);
    auto *scroll = new QScrollArea(background);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_table = new QWidget;
    m_rows = new QVBoxLayout(m_table);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top; updateResults inserts in
    // front of it.
    m_rows->addStretch(1);
    scroll->setWidget(m_table);
    layout->addWidget(scroll, 1);
    // This label is a child of the table but not in its layout, so updateResults has to position
    // it by hand.
    m_labelNoResults = new TQTextField(m_table);
    m_labelNoResults->setHidden(true);
    connect(m_closeButton, &Button::activated, this, [this] { closeButtonPressed(); });
    m_timer.setInterval(RefreshMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { updateResults(); });
    spotlightWindow()->setContentView(background);
    // Comes last because it fills in the labels and the window set up above.
    windowDidLoad();
}

SpotlightWC &SpotlightWC::sharedController()
{
    static auto *controller = new SpotlightWC; // lives to the end of the process
    return *controller;
}

SpotlightWC::Revealer &SpotlightWC::revealer()
{
    // Returned by reference, so the reveal action can be replaced for all rows; an empty one turns
    // the buttons into no-ops.
    static Revealer reveal = [](const QString &path) { Workspace::revealInFinderUrl(QUrl::fromLocalFile(path)); };
    return reveal;
}

SpotlightWindow *SpotlightWC::spotlightWindow() const
{
    // The cast holds because the constructor hands the base a SpotlightWindow.
    return static_cast<SpotlightWindow *>(window());
}

void SpotlightWC::windowDidLoad()
{
    disableTitledFor10_14(spotlightWindow());
    // The 70 are the margins (12 + 10), the two 16-wide controls and the two gaps of 8, which
    // leaves 250 for the title.
    m_titleLabel->setPreferredMaxLayoutWidth(WindowSize.width() - 70); // truncated in the middle beyond it
    m_labelNoResults->setPreferredMaxLayoutWidth(WindowSize.width() - 24);
    m_labelNoResults->setAttributedStringValue(
        styled(SpotlightWCLocalizable::noFilesFoundTitle(), FigmaTextStyle::footnote_1, TextAlignment::center,
               LineBreakMode::byWordWrapping));
}

QStringList SpotlightWC::localComputerScopes()
{
    // The root comes first, then each directory under /Volumes by name. If that folder is absent
    // the listing is empty and the root is the only scope.
    QStringList scopes{platform::SystemRoot::resolve(QStringLiteral("/"))};
    const QDir volumes(platform::SystemRoot::resolve(QStringLiteral("/Volumes")));
    for (const QString &name : volumes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        scopes.append(volumes.filePath(name));
    return scopes;
}

void SpotlightWC::showControllerAtPosition(const QPoint &position, const QStringList &types)
{
    // A visible panel ignores the new position, but the search below still starts over with the
    // new types.
    showControllerAtPosition(position);
    startSpotlightSearchForTypes(types);
}

void SpotlightWC::showControllerAtPosition(const QPoint &position)
{
    if (m_visible)
        return;
    m_visible = true;
    SpotlightWindow *window = spotlightWindow();
    internal::fadeIn(window, [window] {
        if (QWidget *content = window->contentView())
            content->update();
    });
    // The size must be settled before the origin, which is computed from it.
    window->adjustSize();
    window->setFrameOrigin(internal::originAbovePoint(position, window->size()));
    internal::setCloseButtonImages(m_closeButton);
}

void SpotlightWC::startSpotlightSearchForTypes(const QStringList &types)
{
    m_searchTypes = types;
    m_titleLabel->setAttributedStringValue(styled(SpotlightWCLocalizable::foundItemsWithTypeName(types.join(QStringLiteral(", "))),
                                                  FigmaTextStyle::footnote_2, TextAlignment::left,
                                                  LineBreakMode::byTruncatingMiddle));
    m_progressIndicator->startAnimation();
    m_labelNoResults->setHidden(true);

    // The old query is stopped directly and not through stopSearching, which could show the "no
    // files" label for a search that is merely being replaced.
    if (m_metadataQuery)
        m_metadataQuery->stopQuery();
    m_timer.stop();
    m_metadataQuery = MetadataQuery::make();
    // A shared pointer in the observer would let the query keep itself alive. With a weak one, a
    // query that is already gone fails the comparison and stops nothing.
    const std::weak_ptr<MetadataQuery> weakQuery = m_metadataQuery;
    m_metadataQuery->addFinishedGatheringObserver([this, weakQuery](MetadataQuery &query) {
        if (weakQuery.lock().get() == &query)
            stopSearching();
    });
    // Clears the previous search's rows before the new query starts.
    updateResults();

    QList<MetadataQuery::LikePattern> patterns;
    // Each type becomes a prefix and a value: "pdf" gives "*." and "pdf".
    for (const QString &type : types)
        patterns.append({QStringLiteral("*."), type});
    const bool valid = m_metadataQuery->setPredicateLikeAny(MetadataAttribute::FSName, patterns, true);
    m_metadataQuery->setSearchScopes(localComputerScopes());
    if (!valid || !m_metadataQuery->startQuery())
        return;
    m_timer.start();
}

void SpotlightWC::stopSearching()
{
    // Finishing, losing key status and hiding can follow one another; only the first to find a
    // running query does the work.
    if (!m_metadataQuery || m_metadataQuery->isStopped())
        return;
    if (m_metadataQuery->resultCount() == 0)
        m_labelNoResults->setHidden(false);
    m_progressIndicator->stopAnimation();
    // Reads the results while the query still runs, so hits that came in since the last timer tick
    // are listed too. It also positions the label that may just have been shown.
    updateResults();
    m_metadataQuery->stopQuery();
    m_timer.stop();
}

void SpotlightWC::hideItself()
{
    stopSearching();
    SpotlightWindow *window = spotlightWindow();
    internal::fadeOut(window, [this, window] {
        window->close();
        // Cleared only once the window is closed, so a request to show it during the fade is
        // ignored.
        m_visible = false;
    });
}

QList<SpotlightCellView *> SpotlightWC::cells() const
{
    return m_table ? m_table->findChildren<SpotlightCellView *>(QString(), Qt::FindDirectChildrenOnly) : QList<SpotlightCellView *>{};
}

void SpotlightWC::updateResults()
{
    // Deleted at once and not later, so the old rows leave the layout before new ones go in and
    // index 0 is the top again.
    for (SpotlightCellView *cell : cells())
        delete cell;
    const std::vector<MetadataItemPtr> results = m_metadataQuery ? m_metadataQuery->results() : std::vector<MetadataItemPtr>{};
    int row = 0;
    for (const MetadataItemPtr &item : results) {
        auto *cell = new SpotlightCellView(m_table);
        cell->setObjectName(SpotlightCellView::Identifier);
        // An item without a name still gets its row, with the text and icon left unset.
        if (const QVariant name = item->valueForAttribute(MetadataAttribute::FSName); name.isValid()) {
            cell->nameField()->setAttributedStringValue(
                styled(name.toString(), FigmaTextStyle::footnote_1, TextAlignment::left, LineBreakMode::byTruncatingTail));
            cell->iconView()->setPixmap(iconForName(name.toString()).pixmap(IconSide, IconSide));
        }
        // A missing path converts to an empty string, which keeps the row's reveal button hidden.
        cell->setPath(item->valueForAttribute(MetadataAttribute::Path).toString());
        m_rows->insertWidget(row++, cell);
    }
    m_labelNoResults->setGeometry(0, 40, m_table->width(), m_labelNoResults->sizeHint().height());
}

} // namespace purgo
