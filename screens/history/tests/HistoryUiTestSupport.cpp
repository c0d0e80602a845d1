#include "screens/history/tests/HistoryUiTestSupport.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "engine/history/log/QOLogAsync.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "platform/Trash.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "platform/Bundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::test {

namespace {

// Keyed by the session's address, so a lookup needs the very object that makeSession returned; an
// equal session built elsewhere finds nothing. The function-local static is constructed on first
// use.
QHash<const HRRemovalLogSession *, QList<std::shared_ptr<HRRemovalLogImpl>>> &fixtureFiles()
{
    static QHash<const HRRemovalLogSession *, QList<std::shared_ptr<HRRemovalLogImpl>>> files;
    return files;
}

// Shows nothing on screen. It passes the window and the completion to the gate, where the test can
// check the window and later end the popup with closePopup(). It holds the gate by reference, so
// the gate must outlive it.
class ScriptedPopup final : public TQDiskAccessInstructionPopupPresenter
{
public:
    explicit ScriptedPopup(ScriptedGate &gate) : m_gate(gate) {}
    void showAsSheet(QWidget *window, Completion completion) override
    {
        m_gate.popupWindow = window;
        m_gate.popupCompletion = std::move(completion);
    }
    // Forwards with a null window, so popupWindow stays null when the popup was not shown as a
    // sheet.
    void show(Completion completion) override { showAsSheet(nullptr, std::move(completion)); }
    [[nodiscard]] std::shared_ptr<TQDiskAccessInstructionPopupDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate>) override {}

private:
    ScriptedGate &m_gate;
};

// The pictures of the window's buttons and check boxes: plain shapes of our own.
QImage picture(int w, int h, const std::function<void(QPainter &)> &draw)
{
    // Twice the logical size in pixels: a 16 by 16 check box becomes a 32 by 32 image. Because the
    // ratio is set before the painter is opened, the draw callbacks work in logical units and need
    // no scaling of their own.
    QImage image(w * 2, h * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before shapes that leave the
    // corners open are drawn.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

// State 0 is an empty box, 1 a tick, and any other value a dash. The emphasized flag changes only
// the border of the empty box, since the other states are filled.
QImage checkbox(int state, bool emphasized)
{
    return picture(16, 16, [&](QPainter &p) {
        const QRectF box(1, 1, 14, 14);
        if (state == 0) {
            p.setPen(QPen(emphasized ? QColor(0x2F6FDB) : QColor(0x9AA7B3), 1.2));
            p.setBrush(Qt::white);
            p.drawRoundedRect(box, 3.5, 3.5);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F6FDB));
        p.drawRoundedRect(box, 3.5, 3.5);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (state == 1) {
            QPainterPath tick;
            tick.moveTo(4.5, 8.2);
            tick.lineTo(7, 10.8);
            tick.lineTo(11.5, 5.2);
            p.drawPath(tick);
        } else {
            p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        }
    });
}

// An empty glyph leaves a plain disc. The half-unit inset keeps the antialiased edge inside the
// image.
QImage roundButton(const QColor &fill, const QString &glyph, const QColor &ink, int size)
{
    return picture(size, size, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        if (glyph.isEmpty())
            return;
        QFont font = p.font();
        // Integer arithmetic: size 14 gives a 9 pixel font and size 20 gives 13.
        font.setPixelSize(size * 2 / 3);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
    });
}

QImage pill(const QColor &fill, int w = 120, int h = 36)
{
    return picture(w, h, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, w, h), 8, 8);
    });
}

QImage chevron(bool expanded)
{
    return picture(12, 12, [&](QPainter &p) {
        p.setPen(QPen(QColor(0x7C90A3), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        if (expanded) {
            path.moveTo(2.5, 4.5);
            path.lineTo(6, 8);
            path.lineTo(9.5, 4.5);
        } else {
            path.moveTo(4.5, 2.5);
            path.lineTo(8, 6);
            path.lineTo(4.5, 9.5);
        }
        p.drawPath(path);
    });
}

QImage restoreArrow(const QColor &ink)
{
    return picture(24, 24, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F6FDB).lighter(185));
        p.drawRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc starts at the top and sweeps 270 degrees, ending at three o'clock.
        p.drawArc(QRectF(6, 6, 12, 12), 90 * 16, 270 * 16);
        // Both strokes of the arrow head start at (12, 6), the top of the circle and the start of
        // the arc; moving the arc's rectangle means moving them too.
        p.drawLine(QPointF(12, 6), QPointF(9.5, 4));
        p.drawLine(QPointF(12, 6), QPointF(9.5, 8));
    });
}

QImage magnifier(const QColor &ink)
{
    return picture(24, 24, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F6FDB).lighter(185));
        p.drawRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        // The brush still holds the tile colour, and drawEllipse would fill the lens with it.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 6, 9, 9));
        // The lens has its centre at (10.5, 10.5) and a radius of 4.5, so its lower right rim lies
        // near (13.7, 13.7) and the handle starts just inside it.
        p.drawLine(QPointF(13.5, 13.5), QPointF(18, 18));
    });
}

QImage spinnerImage()
{
    return picture(32, 32, [](QPainter &p) {
        p.setPen(QPen(QColor(0x2F6FDB), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(3, 3, 26, 26), 90 * 16, 270 * 16);
    });
}

// A name maps either to a light and dark pair or, as tq_figma_button_text_1 does, to one string
// without a split.
const char *PaletteJson = R"({"colors": {
  "tq_figma_bg_1": {"light": "FFFFFFFF", "dark": "1F2329FF"},
  "tq_figma_bg_10": {"light": "F7F8FAFF", "dark": "262B32FF"},
  "tq_figma_bg_2": {"light": "E6EEF9FF", "dark": "333A44FF"},
  "tq_figma_bg_4": {"light": "DCE8FAFF", "dark": "2E4466FF"},
  "tq_figma_bg_5": {"light": "FFFFFFFF", "dark": "2C323AFF"},
  "tq_figma_bg_7": {"light": "F0F2F5FF", "dark": "22272DFF"},
  "tq_figma_stroke_1": {"light": "DDE1E6FF", "dark": "3A414BFF"},
  "tq_figma_stroke_10": {"light": "EEF2F7FF", "dark": "323944FF"},
  "tq_figma_stroke_2": {"light": "E9ECEFFF", "dark": "343B45FF"},
  "tq_figma_stroke_7": {"light": "7FA7E6FF", "dark": "5D8AD6FF"},
  "tq_figma_stroke_9": {"light": "C9CED6FF", "dark": "444C57FF"},
  "tq_figma_text_1": {"light": "121D29FF", "dark": "E9EDF2FF"},
  "tq_figma_text_2": {"light": "5A6773FF", "dark": "A3AEB9FF"},
  "tq_figma_text_3": {"light": "1E2A36FF", "dark": "E2E7EDFF"},
  "tq_figma_text_5": {"light": "121D29FF", "dark": "E9EDF2FF"},
  "tq_figma_text_7": {"light": "9AA7B3FF", "dark": "7C8895FF"},
  "tq_figma_text_9": {"light": "4A5866FF", "dark": "B8C2CCFF"},
  "tq_figma_link_state": {"light": "2F6FDBFF", "dark": "6FA0FFFF"},
  "tq_figma_button_text_1": "FFFFFFFF",
  "tq_figma_button_text_disabled": {"light": "FFFFFFCC", "dark": "FFFFFF99"}
}})";

// Climbs from the test binary's folder to the nearest one holding CMakeCache.txt. The loop also
// ends when cdUp() fails at the root, so the file is checked again, and the binary's own folder is
// the fallback.
QString buildFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    return dir.exists(QStringLiteral("CMakeCache.txt")) ? dir.path() : QCoreApplication::applicationDirPath();
}

} // namespace

// The log order is fixed: the files in the order given, then the Dock state, then the startup
// program. Tests that pick logs by index depend on it.
HRRemovalLogSessionPtr makeSession(qint64 uniqueID, const QDateTime &date, const QList<FileSpec> &files,
                                   bool withDock, bool withStartupProgram, const QString &logsFile)
{
    QList<HRLogItemPtr> logs;
    QList<std::shared_ptr<HRRemovalLogImpl>> made;
    for (const FileSpec &spec : files) {
        const QString name = QFileInfo(spec.path).fileName();
        // Only the file name goes into the Trash path, so /Applications/Notely.app becomes
        // Notely.app there, and two specs with the same file name would get the same Trash URL.
        auto file = std::make_shared<HRRemovalLogImpl>(
            QUrl::fromLocalFile(spec.path),
            QUrl::fromLocalFile(QStringLiteral("/Users/ann/.Trash/") + name), spec.size);
        file->setStatus(spec.status);
        // Both lists share the same object, so a status changed through filesOf() is seen through
        // the session as well.
        logs.append(file);
        made.append(file);
    }
    if (withDock)
        logs.append(HRDockStateLog::create(QStringLiteral("/Users/ann/Library/Application Support/Purgo/Removed/dock.plist")));
    if (withStartupProgram)
        logs.append(HRStartupProgramLog::create(false, QStringLiteral("/Library/LaunchAgents/com.notely.helper.plist"),
                                                nullptr, false));
    // Without a logsFile the path comes from the ID, such as /tmp/2.log for session 2. Only the
    // URL is built; no file is created.
    auto session = std::make_shared<HRRemovalLogSessionImpl>(
        date, QUrl::fromLocalFile(logsFile.isEmpty() ? QStringLiteral("/tmp/%1.log").arg(uniqueID) : logsFile), logs,
        uniqueID, !withStartupProgram);
    fixtureFiles().insert(session.get(), made);
    return session;
}

// Gives an empty list for a session that makeSession did not create.
QList<std::shared_ptr<HRRemovalLogImpl>> filesOf(const HRRemovalLogSessionPtr &session)
{
    return fixtureFiles().value(session.get());
}

QList<HRRemovalLogSessionViewModelPtr> viewModels(const QList<HRRemovalLogSessionPtr> &sessions)
{
    QList<HRRemovalLogSessionViewModelPtr> models;
    HRRemovalLogViewModelFactoryImpl factory;
    for (const HRRemovalLogSessionPtr &session : sessions)
        models.append(factory.makeSessionViewModel(session));
    return models;
}

QList<HRRemovalLogSessionPtr> sampleHistory()
{
    using S = HRRemovalLogStatus;
    const QDateTime day1 = fixedMoment();             // 14 Mar 2025, 09:26:53 in Berlin
    const QDateTime day2 = fixedMoment(-2 * 86400);   // 12 Mar 2025
    // The second session is four hours before the first, at 05:26:53 on the same day, and the
    // third is two days earlier. That yields two days for three sessions; a shift past midnight
    // would change the grouping.
    return {
        makeSession(0, day1,
                    {{QStringLiteral("/Applications/Notely.app"), 184'320'000,
                      S::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed)},
                     {QStringLiteral("/Users/ann/Library/Application Support/Notely/Notes Library/cache.sqlite"),
                      2'412'544, S::canBeRestored()},
                     {QStringLiteral("/Users/ann/Library/Preferences/com.example.notely.plist"), 4'096, S::restored()},
                     {QStringLiteral("/Users/ann/Library/Caches/com.example.notely"), 38'912'000, S::canBeRestored()}},
                    true),
        makeSession(1, day1.addSecs(-4 * 3600),
                    {{QStringLiteral("/Users/ann/Library/Logs/Sketchbook/sketchbook-2025-03-14.log"), 81'920,
                      S::canBeRestored()}},
                    false, true),
        makeSession(2, day2,
                    {{QStringLiteral("/Applications/Sketchbook.app"), 96'468'992, S::canBeRestored()},
                     {QStringLiteral("/Users/ann/Library/Containers/com.example.sketchbook"), 12'288'000,
                      S::restorationCompletedWithError(HRRemovalLogStatusError::permissionDenied)}}),
    };
}

void ScriptedScanner::deliver(const HRLogScanningResultPtr &result)
{
    // With no scan waiting the result is dropped and nothing is counted.
    if (pending.isEmpty())
        return;
    // The completion leaves the queue and is counted before it runs. A completion that starts
    // another scan then appends to a consistent queue, and scans() keeps its total: one waiting
    // scan is 1 + 0 before delivery and 0 + 1 after.
    Completion completion = pending.takeFirst();
    ++delivered;
    completion(result);
}

void ScriptedResult::removeSessions(const QList<HRRemovalLogSessionPtr> &sessions, RemoveCompletion completion)
{
    // The request is recorded in full, including sessions that will stay.
    removeRequests.append(sessions);
    QList<HRRemovalLogSessionPtr> stayed;
    for (const HRRemovalLogSessionPtr &session : sessions)
        if (stays.contains(session->uniqueID()))
            stayed.append(session);
    // Sessions listed in stays are matched by ID, the rest by pointer. With stays holding 1 and a
    // request for sessions 0 and 1, session 0 goes and the completion receives session 1.
    m_sessions.removeIf([&](const HRRemovalLogSessionPtr &s) { return sessions.contains(s) && !stayed.contains(s); });
    // Runs synchronously and last, so a caller that reads sessions() from it sees the reduced
    // list.
    completion(stayed);
}

std::shared_ptr<TQDiskAccessInstructionPopupPresenter> ScriptedGate::makeInstructionPopup()
{
    // A null presenter plays the case in which no popup can be offered.
    if (!offersPopup)
        return nullptr;
    return std::make_shared<ScriptedPopup>(*this);
}

void ScriptedGate::closePopup()
{
    // The stored completion is emptied before it is called. A second closePopup() therefore does
    // nothing, and a completion that shows another popup keeps the new callback.
    if (auto completion = std::exchange(popupCompletion, {}))
        completion();
}

void HistoryUiFixture::SetUp()
{
    LogFixture::SetUp();
    const QString resources = bundlePath() + QStringLiteral("/Contents/Resources/");
    // QImage::save does not create missing folders.
    QDir().mkpath(resources);
    const QColor blue(0x2F6FDB);
    const QHash<QString, QImage> images{
        {QStringLiteral("checkbox0"), checkbox(0, false)},
        {QStringLiteral("checkbox1"), checkbox(1, false)},
        {QStringLiteral("checkbox2"), checkbox(-1, false)},
        {QStringLiteral("history_restore_base"), restoreArrow(blue)},
        {QStringLiteral("history_restore_pressed"), restoreArrow(blue.darker(140))},
        {QStringLiteral("history_reveal_base"), magnifier(blue)},
        {QStringLiteral("history_reveal_pressed"), magnifier(blue.darker(140))},
        {QStringLiteral("history_question_base"), roundButton(QColor(0xDCE3EC), QStringLiteral("?"), QColor(0x5A6773), 20)},
        {QStringLiteral("btn_red"), roundButton(QColor(0xFF5F57), QString(), Qt::white, 14)},
        {QStringLiteral("btn_red_select"), roundButton(QColor(0xE0443E), QStringLiteral("×"), QColor(0x7A1A14), 14)},
        {QStringLiteral("bottom_bar_uninstall_btn"), pill(blue)},
        {QStringLiteral("bottom_bar_uninstall_btn_alternate"), pill(QColor(0xB7C6DB))},
        {QStringLiteral("bottom_bar_uninstall_btn_hover"), pill(blue.darker(115))},
        {QStringLiteral("collapsed_btn_icon"), chevron(false)},
        {QStringLiteral("expanded_btn_icon"), chevron(true)},
        {QStringLiteral("circular_progress_image"), spinnerImage()},
    };
    // The hash keys become the file names, so a key must match the name under which the image is
    // looked up.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        it.value().save(resources + it.key() + QStringLiteral(".png"));
    platform::Bundle::setMainBundlePath(bundlePath());
    ColorCatalog::setShared(ColorCatalog::fromJson(PaletteJson));
    HRPromotionHooks::setShared({});
    HRFullDiskAccessGate::setShared(nullptr);
}

void HistoryUiFixture::TearDown()
{
    // Appearance, palette and hooks are process-wide; left as they are, they would carry over into
    // the next test.
    AppAppearance::setCurrent(std::nullopt);
    ColorCatalog::setShared(nullptr);
    HRPromotionHooks::setShared({});
    // topLevelWidgets() returns a list of its own, so closing widgets does not disturb the loop.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->close();
    // Lets events posted by the closing windows run before the base fixture is torn down.
    spin(10);
    LogFixture::TearDown();
}

QString HistoryUiFixture::saveArtefact(const QImage &image, const QString &name)
{
    const QString folder = buildFolder() + QStringLiteral("/artefacts/history");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QImage HistoryUiFixture::grabWithSheet(QWidget *window, QWidget *sheet)
{
    QImage image = window->grab().toImage();
    if (!sheet)
        return image;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 40));
    const QImage alert = sheet->grab().toImage();
    // Painting uses logical units while width() counts pixels, hence the division. A 2000 pixel
    // grab at ratio 2 is 1000 units wide, so a 400 unit sheet lands at x = 300, 40 units from the
    // top.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QSizeF size = QSizeF(alert.size()) / (alert.devicePixelRatio() > 0 ? alert.devicePixelRatio() : 1.0);
    const QPointF at((image.width() / ratio - size.width()) / 2, 40);
    painter.drawImage(QRectF(at, size), alert);
    return image;
}

void removeLogged(const QStringList &paths)
{
    QList<UnifiedRemoveItemPtr> items;
    for (const QString &path : paths)
        items << std::make_shared<AppRemoveItem>(path);
    auto writer = std::make_shared<QOLogAsync>();
    // Atomic because the completion may run on another thread than the waiting loop.
    std::atomic_bool ended = false;
    writer->beginLogForRemoveItems(items, QStringLiteral("main"), std::nullopt, [&] {
        // A failed ASSERT leaves only this lambda: the remaining paths are not moved, but the log
        // is still ended below.
        for (const QString &path : paths)
            ASSERT_TRUE(platform::Trash::moveToTrash(path).ok()) << path.toStdString();
    });
    writer->endLogWithCompletion([&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }, 60000));
    ASSERT_TRUE(Log::waitForPendingWork(20000));
}

// Runs for at least ms milliseconds, longer if a handler is slow. With 0 the loop body is not
// entered and no event is handled.
void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace purgo::test
