// Drives the real programs on a real X server (started by desktop-test.sh): writes a demo tree,
// starts Purgo, PurgoHelper and PurgoMonitor on it with the desktop probe, opens the screens and
// windows through the menus and their shortcuts, grabs the screen and checks every window.
//
//     purgo_desktop_driver --build <build folder> --out <pictures folder> [--idle-seconds 5]
//
// Fails (exit 1) when a window is a uniform black or white box, a text is cut by its widget or
// a parent (a path its field shortens in the middle on purpose excepted), the helper's window or
// the monitor's offer does not open, a warning repeats while the program idles, or a program's
// mean use of a core over several spans (noted with its spread) lies above its idle line; when a
// text reads under 4.5:1 against the pane behind it on the grabbed screen, in Light and after
// Dark is chosen while the program runs (every screen, every Settings tab, the menus' windows);
// when a control that Tab reaches shows no ring on the screen, or Tab reaches no control at all;
// when a window it opens stays after Escape; when a second start of Purgo runs beside the first;
// when Settings keeps another tab's height; when the helper's window or the monitor's offer runs
// past the screen's edge, or when the offer takes the keyboard; when the offer and the review
// of what it hands over give two sizes; when, in Expert Mode, a folder two installed products
// claim stands ticked or without the other claimant's name.
//
// Nothing here waits a fixed time for a program: each step waits for the state it needs (a
// window shown, a text or an enabled button shown, the program at rest as its probe reports it,
// its frames taken by the X server, a process ended), up to a generous limit, and fails naming
// the state that never came. For a sanitizer build, where the programs run slower and spend far
// more processor time on the same work, PURGO_DESKTOP_SLOWDOWN=<factor> stretches every time
// limit and PURGO_DESKTOP_IDLE_SCALE=<factor> every idle line.

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include "XServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include <csignal>

#include <unistd.h>

namespace {

QStringList failures;

void fail(const QString &message)
{
    failures.append(message);
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(message));
}

void note(const QString &message)
{
    std::printf("%s\n", qPrintable(message));
    std::fflush(stdout);
}

/// A factor given by the environment variable `name`: 1 unless it says more.
double factorFrom(const char *name)
{
    bool ok = false;
    const double given = qEnvironmentVariable(name).toDouble(&ok);
    return ok && given > 1.0 ? given : 1.0;
}

/// How many times slower than a plain build the programs run here.
double slowdown()
{
    static const double factor = factorFrom("PURGO_DESKTOP_SLOWDOWN");
    return factor;
}

/// How many times more processor time than a plain build the programs take here for the same
/// work (a sanitizer's checks on every access and allocation).
double idleScale()
{
    static const double factor = factorFrom("PURGO_DESKTOP_IDLE_SCALE");
    return factor;
}

/// A time limit of `ms` on a plain build, stretched by the slow-down.
int limit(int ms)
{
    return int(double(ms) * slowdown());
}

/// Serves this driver's own events for `ms` between two looks at a state that is awaited (the
/// poll of a wait), or over a measurement that takes a span of time.
void serveEvents(int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

QString joined(const QJsonArray &lines)
{
    QStringList texts;
    for (const QJsonValue &line : lines)
        texts.append(line.toString());
    return texts.join(QStringLiteral("; "));
}

/// One program under test and its probe.
class Program
{
public:
    Program(QString name, QString executable, QString probe, const QProcessEnvironment &environment, QString log,
            const QStringList &arguments = {})
        : m_name(std::move(name)), m_probe(std::move(probe)), m_log(std::move(log))
    {
        // A report left by an earlier run of the same program would answer this one's questions.
        QFile::remove(QDir(m_probe).filePath(m_name + QStringLiteral(".report")));
        QFile::remove(QDir(m_probe).filePath(m_name + QStringLiteral(".request")));
        m_process.setProcessEnvironment(environment);
        // A folder of its own to start in: a core it dumps lands there.
        m_workingFolder = m_log + QStringLiteral(".cwd");
        QDir().mkpath(m_workingFolder);
        m_process.setWorkingDirectory(m_workingFolder);
        m_process.setStandardOutputFile(m_log + QStringLiteral(".out"));
        m_process.setStandardErrorFile(m_log);
        m_process.start(executable, arguments);
        if (!m_process.waitForStarted(limit(10000)))
            fail(QStringLiteral("%1 did not start: %2").arg(m_name, m_process.errorString()));
    }
    /// A program that another one started (the main program a companion hands a removal to):
    /// reached through its probe only, and ended by its process id when done.
    Program(QString name, QString probe) : m_name(std::move(name)), m_probe(std::move(probe)), m_attached(true)
    {
        QFile::remove(QDir(m_probe).filePath(m_name + QStringLiteral(".report")));
        QFile::remove(QDir(m_probe).filePath(m_name + QStringLiteral(".request")));
    }
    ~Program()
    {
        if (m_attached) {
            if (m_attachedPid > 0)
                ::kill(pid_t(m_attachedPid), SIGTERM);
            return;
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(limit(3000)))
                m_process.kill();
            m_process.waitForFinished(limit(2000));
        }
    }

    const QString &name() const { return m_name; }
    bool running() const { return m_attached || m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_attached ? m_attachedPid : m_process.processId(); }

    /// Sends one probe command and waits for its answer; empty when none came.
    QJsonObject ask(const QString &command, const QString &argument = {}, int timeoutMs = 10000)
    {
        timeoutMs = limit(timeoutMs);
        const QString id = QString::number(++m_next);
        const QString request = QDir(m_probe).filePath(m_name + QStringLiteral(".request"));
        {
            QFile file(request + QStringLiteral(".part"));
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write((command + u' ' + id + (argument.isEmpty() ? QString() : u' ' + argument) + u'\n').toUtf8());
        }
        QFile::remove(request);
        QFile::rename(request + QStringLiteral(".part"), request);
        const QString reportFile = QDir(m_probe).filePath(m_name + QStringLiteral(".report"));
        QDeadlineTimer until(timeoutMs);
        while (!until.hasExpired() && running()) {
            QFile file(reportFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
                if (report.value(QStringLiteral("id")).toString() == id) {
                    if (m_attached)
                        m_attachedPid = report.value(QStringLiteral("pid")).toInteger();
                    return report;
                }
            }
            serveEvents(50);
        }
        return {};
    }

    /// States (the report's windows, without their cut texts, and what the program is busy
    /// with) until `done` holds for one; that state (empty when the time ran out).
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &done, int timeoutMs)
    {
        QDeadlineTimer until(limit(timeoutMs));
        while (!until.hasExpired() && running()) {
            const QJsonObject state = ask(QStringLiteral("state"));
            if (!state.isEmpty() && done(state))
                return state;
            serveEvents(250);
        }
        return {};
    }

    /// Waits until the program is at rest: its probe reports it busy with nothing (no work on
    /// its queues, no animation that ends by itself, no scene before its loop) in two states a
    /// quarter of a second apart. Its state then; empty, and a failure naming `what` and what
    /// kept the program busy, when that did not come within `timeoutMs`.
    QJsonObject settle(const QString &what, int timeoutMs = 60000)
    {
        QDeadlineTimer until(limit(timeoutMs));
        QJsonArray busy;
        bool answered = false;
        int quiet = 0;
        while (!until.hasExpired() && running()) {
            const QJsonObject state = ask(QStringLiteral("state"));
            if (!state.isEmpty()) {
                answered = true;
                busy = state.value(QStringLiteral("busy")).toArray();
                quiet = busy.isEmpty() ? quiet + 1 : 0;
                if (quiet == 2)
                    return state;
            }
            serveEvents(250);
        }
        ::fail(QStringLiteral("%1: %2 never came to rest within %3 s (%4)")
                   .arg(m_name, what)
                   .arg(limit(timeoutMs) / 1000)
                   .arg(!running()      ? QStringLiteral("the program ended")
                        : !answered     ? QStringLiteral("its probe did not answer")
                                        : QStringLiteral("still busy with: ") + joined(busy)));
        return {};
    }

    /// Waits until every frame the program has drawn is on the X server (what a grab of the
    /// screen shows); false when the program did not answer.
    bool flush() { return !ask(QStringLiteral("flush")).isEmpty(); }

    /// Processor time of the process so far: `seconds` as the kernel's clock ticks count it (the
    /// threads that ended included), `precise` the summed run times (nanoseconds) of the threads
    /// alive now, and which threads those are.
    struct CpuReading
    {
        double seconds = 0;
        double precise = 0;
        QSet<QString> threads;
    };
    CpuReading cpuReading() const
    {
        CpuReading reading;
        const QString process = QStringLiteral("/proc/%1").arg(pid());
        QFile stat(process + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            // Fields after the command name, which is in parentheses and may hold spaces.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() >= 13)
                reading.seconds =
                    double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
        }
        const QDir tasks(process + QStringLiteral("/task"));
        for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(thread) + QStringLiteral("/schedstat"));
            if (!schedstat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = schedstat.readAll().simplified().split(' ');
            bool ok = false;
            const qint64 ran = fields.value(0).toLongLong(&ok);
            if (!ok)
                continue;
            reading.precise += double(ran) / 1e9;
            reading.threads.insert(thread);
        }
        return reading;
    }
    /// Processor time between two readings: the threads' own run times where every thread of the
    /// first still ran at the second (a tick of the kernel's clock, 10 ms, is a whole per cent of
    /// a one-second span), else the ticks.
    static double cpuBetween(const CpuReading &before, const CpuReading &after)
    {
        if (!before.threads.isEmpty() && after.threads.contains(before.threads))
            return std::max(0.0, after.precise - before.precise);
        return std::max(0.0, after.seconds - before.seconds);
    }

    /// Waits for the program to end by itself; how it ended ("status 0", "status 3", "signal
    /// 11", "still running"), with " and left a core" when it dumped one.
    QString waitForEnd(int timeoutMs)
    {
        timeoutMs = limit(timeoutMs);
        QString how;
        if (m_attached) {
            // Not our child: only its going away is seen.
            QDeadlineTimer until(timeoutMs);
            while (!until.hasExpired() && m_attachedPid > 0 && ::kill(pid_t(m_attachedPid), 0) == 0)
                serveEvents(100);
            how = m_attachedPid > 0 && ::kill(pid_t(m_attachedPid), 0) == 0 ? QStringLiteral("still running")
                                                                            : QStringLiteral("status 0");
            if (how != QLatin1String("still running"))
                m_attachedPid = 0;
        } else {
            QDeadlineTimer until(timeoutMs);
            while (!until.hasExpired() && m_process.state() != QProcess::NotRunning) {
                m_process.waitForFinished(100);
                serveEvents(10);
            }
            if (m_process.state() != QProcess::NotRunning)
                how = QStringLiteral("still running");
            else if (m_process.exitStatus() == QProcess::CrashExit)
                how = QStringLiteral("signal %1").arg(m_process.exitCode());
            else
                how = QStringLiteral("status %1").arg(m_process.exitCode());
        }
        if (!m_workingFolder.isEmpty() && !QDir(m_workingFolder).entryList({QStringLiteral("core*")}, QDir::Files).isEmpty())
            how += QStringLiteral(" and left a core");
        return how;
    }

    /// The lines the program wrote to its error output so far.
    QStringList logLines() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString m_name;
    QString m_probe;
    QString m_log;
    QString m_workingFolder;
    QProcess m_process;
    bool m_attached = false;
    qint64 m_attachedPid = 0;
    int m_next = 0;
};

QJsonArray windowsOf(const QJsonObject &report)
{
    return report.value(QStringLiteral("windows")).toArray();
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()) : QRect();
}

QString slug(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower())
        out.append(c.isLetterOrNumber() ? c : u'-');
    while (out.contains(QStringLiteral("--")))
        out.replace(QStringLiteral("--"), QStringLiteral("-"));
    return out.remove(QRegularExpression(QStringLiteral("^-|-$")));
}

/// Whether most of `image` is one colour, and which.
std::pair<double, QRgb> dominant(const QImage &image)
{
    std::map<QRgb, qint64> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] & 0xFFFCFCFC]; // neighbouring shades count as one
    }
    std::pair<double, QRgb> best{0.0, 0};
    const double all = double(std::max<qint64>(1, qint64(rgb.width()) * rgb.height()));
    for (const auto &[colour, count] : counts)
        if (double(count) / all > best.first)
            best = {double(count) / all, colour};
    return best;
}

class Driver
{
public:
    Driver(QString out, QString root) : m_out(std::move(out)), m_root(std::move(root)) {}

    /// Grabs the screen to `<out>/<picture>.png` and checks every window of `report` on it.
    void check(Program &program, const QJsonObject &report, const QString &picture, bool strict = true)
    {
        const auto fail = [strict](const QString &message) {
            if (strict)
                ::fail(message);
            else
                note(QStringLiteral("(not checked) ") + message);
        };
        if (strict)
            checkShownPaths(program, picture);
        if (!program.flush())
            fail(QStringLiteral("%1: its frames did not reach the X server before %2 was taken").arg(program.name(), picture));
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage shot = screen->grabWindow(0).toImage();
        const QString file = QDir(m_out).filePath(picture + QStringLiteral(".png"));
        if (!shot.save(file))
            fail(QStringLiteral("%1: could not save %2").arg(program.name(), file));
        note(QStringLiteral("picture %1").arg(file));
        for (const QJsonValue &value : windowsOf(report)) {
            const QJsonObject window = value.toObject();
            const QString label = QStringLiteral("%1 %2 \"%3\" (%4)")
                                      .arg(program.name(), window.value(QStringLiteral("class")).toString(),
                                           window.value(QStringLiteral("title")).toString(), picture);
            const QRect frame = rectOf(window.value(QStringLiteral("geometry"))).intersected(shot.rect());
            note(QStringLiteral("  window %1 at %2,%3 %4x%5").arg(label).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
            if (frame.width() < 8 || frame.height() < 8)
                continue;
            const auto [share, colour] = dominant(shot.copy(frame));
            const int grey = qGray(colour);
            if ((grey < 12 && share > 0.9) || (grey > 250 && share > 0.999))
                fail(QStringLiteral("%1 is a uniform %2 box (%3 % of it)")
                         .arg(label, grey < 12 ? QStringLiteral("black") : QStringLiteral("white"))
                         .arg(qRound(share * 100)));
            checkSeeThroughCorners(report, window, shot, label, fail);
            if (const int bars = window.value(QStringLiteral("menuBars")).toInt(); bars > 1
                || (bars == 1 && window.value(QStringLiteral("class")).toString() != m_mainClass))
                fail(QStringLiteral("%1 draws a menu bar of its own").arg(label));
            for (const QJsonValue &cutValue : window.value(QStringLiteral("cut")).toArray()) {
                const QJsonObject cut = cutValue.toObject();
                const QRect rect = rectOf(cut.value(QStringLiteral("rect")));
                const QRect shown = rectOf(cut.value(QStringLiteral("shown")));
                const QJsonArray need = cut.value(QStringLiteral("need")).toArray();
                const QString elide = cut.value(QStringLiteral("elide")).toString();
                // A path shortened in its middle (or at its head) by its field's style is shown
                // that way on purpose; any other shortening or cut hides what the user needs.
                const bool onPurpose = elide == QLatin1String("middle") || elide == QLatin1String("head");
                const QJsonArray ink = cut.value(QStringLiteral("inkOutside")).toArray();
                QString inkText = ink.at(0).toInt() > 1 || ink.at(1).toInt() > 1
                    ? QStringLiteral(", draws %1 px above and %2 px below it").arg(ink.at(0).toInt()).arg(ink.at(1).toInt())
                    : QString();
                if (const QString over = cut.value(QStringLiteral("overlaps")).toString(); !over.isEmpty())
                    inkText += QStringLiteral(", its letters run over \"%1\"").arg(over);
                const QString text = QStringLiteral("%1: text \"%2\" (%3 %4) needs %5x%6, has %7x%8%9%10%11")
                                         .arg(label, cut.value(QStringLiteral("text")).toString(),
                                              cut.value(QStringLiteral("class")).toString(), cut.value(QStringLiteral("name")).toString())
                                         .arg(need.at(0).toInt())
                                         .arg(need.at(1).toInt())
                                         .arg(rect.width())
                                         .arg(rect.height())
                                         .arg(cut.value(QStringLiteral("clipped")).toBool()
                                                  ? QStringLiteral(", shows %1x%2 inside its parents").arg(shown.width()).arg(shown.height())
                                                  : QString())
                                         .arg(inkText)
                                         .arg(onPurpose ? QStringLiteral(" (shortened in the %1 on purpose)").arg(elide) : QString());
                if (onPurpose) {
                    elidedTexts.append(text);
                    continue;
                }
                cutTexts.append(text);
                if (!reported.contains(text)) {
                    reported.insert(text);
                    fail(text);
                }
            }
        }
    }

    /// A window over the main one whose see-through corners show black: without a compositor
    /// its clear pixels must show what lies beneath (the main window), never black.
    void checkSeeThroughCorners(const QJsonObject &report, const QJsonObject &window, const QImage &shot, const QString &label,
                                const std::function<void(const QString &)> &fail) const
    {
        QRect main;
        for (const QJsonValue &value : windowsOf(report))
            if (value.toObject().value(QStringLiteral("class")).toString() == m_mainClass)
                main = rectOf(value.toObject().value(QStringLiteral("geometry")));
        const QRect frame = rectOf(window.value(QStringLiteral("geometry")));
        if (main.isEmpty() || window.value(QStringLiteral("class")).toString() == m_mainClass
            || !main.adjusted(4, 4, -4, -4).contains(frame) || window.value(QStringLiteral("popup")).toBool())
            return;
        for (const QPoint corner : {frame.topLeft() + QPoint(2, 2), frame.topRight() + QPoint(-2, 2), frame.bottomLeft() + QPoint(2, -2),
                                    frame.bottomRight() + QPoint(-2, -2)}) {
            if (shot.rect().contains(corner) && qGray(shot.pixel(corner)) < 12) {
                fail(QStringLiteral("%1 shows black at its corner %2,%3 where it is see-through").arg(label).arg(corner.x()).arg(corner.y()));
                return;
            }
        }
    }

    /// Every text the program shows reads as a user reads a path: never with the folder this
    /// machine keeps the tree in, never an internal key ("#:…").
    void checkShownPaths(Program &program, const QString &picture)
    {
        for (const QJsonValue &value : program.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray()) {
            const QString text = value.toObject().value(QStringLiteral("text")).toString();
            const bool rooted = !m_root.isEmpty() && text.contains(m_root);
            const bool internal = text.contains(QLatin1String("#:"));
            const bool homeByName = text.contains(QLatin1String("demo/Library"));
            if ((rooted || internal || homeByName) && !reported.contains(text)) {
                reported.insert(text);
                ::fail(QStringLiteral("%1 (%2) shows \"%3\" as a path (%4)")
                           .arg(program.name(), picture, text,
                                rooted ? QStringLiteral("where this machine keeps the tree")
                                       : internal ? QStringLiteral("an internal key") : QStringLiteral("the home folder by the user's name")));
            }
        }
    }

    /// Sends `command` (a click on what shows `argument`, say), waits for the program to come
    /// to rest with its effect and checks the windows; false (and a failure) when nothing
    /// answers to it.
    bool visit(Program &program, const QString &command, const QString &argument, const QString &picture)
    {
        if (!program.ask(command, argument).value(QStringLiteral("triggered")).toBool()) {
            ::fail(QStringLiteral("%1: nothing shown answers to %2 \"%3\" (%4)").arg(program.name(), command, argument, picture));
            return false;
        }
        program.settle(QStringLiteral("%1 \"%2\" (%3)").arg(command, argument, picture));
        check(program, program.ask(QStringLiteral("report")), picture);
        return true;
    }

    /// Measures `program`'s processor time while nothing happens, in `samples` spans that
    /// together last `seconds`; notes the mean share of one core with its spread (the lowest and
    /// highest span, the standard deviation) and fails where the mean lies above `line` (share of
    /// one core, stretched by the idle scale), where one span lies above twice the line (a burst
    /// that a mean would hide), or when a warning repeats. `where`: the screen measured, for the
    /// record (empty: the program's only window). The mean.
    double idle(Program &program, double seconds, double line, const QString &where = {}, int samples = 5)
    {
        const int linesBefore = int(program.logLines().size());
        line *= idleScale();
        samples = std::max(1, samples);
        std::vector<double> shares;
        for (int i = 0; i < samples; ++i) {
            const Program::CpuReading before = program.cpuReading();
            QElapsedTimer wall;
            wall.start();
            serveEvents(int(seconds * 1000 / samples));
            shares.push_back(Program::cpuBetween(before, program.cpuReading())
                             / std::max(0.001, double(wall.elapsed()) / 1000.0));
        }
        double mean = 0;
        for (const double share : shares)
            mean += share;
        mean /= double(shares.size());
        double variance = 0;
        for (const double share : shares)
            variance += (share - mean) * (share - mean);
        const double deviation = std::sqrt(variance / double(shares.size()));
        const auto [lowest, highest] = std::minmax_element(shares.cbegin(), shares.cend());
        const QString who = where.isEmpty() ? program.name() : program.name() + QStringLiteral(" on ") + where;
        note(QStringLiteral("idle %1: %2 % of a core (sd %3, %4 … %5 over %6 spans of %7 s; line %8 %)")
                 .arg(who)
                 .arg(mean * 100, 0, 'f', 2)
                 .arg(deviation * 100, 0, 'f', 2)
                 .arg(*lowest * 100, 0, 'f', 2)
                 .arg(*highest * 100, 0, 'f', 2)
                 .arg(samples)
                 .arg(seconds / samples, 0, 'f', 1)
                 .arg(line * 100, 0, 'f', 2));
        if (mean > line)
            fail(QStringLiteral("%1 uses %2 % of a core while idle (sd %3; line %4 %)")
                     .arg(who)
                     .arg(mean * 100, 0, 'f', 2)
                     .arg(deviation * 100, 0, 'f', 2)
                     .arg(line * 100, 0, 'f', 2));
        else if (*highest > 2 * line)
            fail(QStringLiteral("%1 uses %2 % of a core in one span of %3 s while idle (mean %4 %; line %5 %)")
                     .arg(who)
                     .arg(*highest * 100, 0, 'f', 2)
                     .arg(seconds / samples, 0, 'f', 1)
                     .arg(mean * 100, 0, 'f', 2)
                     .arg(line * 100, 0, 'f', 2));
        const QStringList lines = program.logLines().mid(linesBefore);
        std::map<QString, int> repeats;
        for (const QString &text : lines)
            ++repeats[text];
        for (const auto &[text, count] : repeats)
            if (count > 3)
                fail(QStringLiteral("%1 repeats \"%2\" %3 times while idle").arg(program.name(), text).arg(count));
        return mean;
    }

    /// Serves events until `program` has used no more than `line` (share of one core, stretched
    /// by the idle scale) over half a second, for at most `limitMs`: a scene that rests after its
    /// play, in a window that opened late, rests by then. Notes how long that took.
    void waitForRest(Program &program, double line, int limitMs, const QString &where)
    {
        line *= idleScale();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < limitMs) {
            const Program::CpuReading before = program.cpuReading();
            QElapsedTimer span;
            span.start();
            serveEvents(500);
            if (Program::cpuBetween(before, program.cpuReading()) / std::max(0.001, double(span.elapsed()) / 1000.0) <= line)
                break;
        }
        note(QStringLiteral("rest %1 on %2: after %3 s more").arg(program.name(), where).arg(double(waited.elapsed()) / 1000.0, 0, 'f', 1));
    }

    /// The folder of the pictures.
    [[nodiscard]] const QString &out() const { return m_out; }

    QString m_mainClass;
    /// The texts cut by their widgets, each once: written to cut-texts.txt beside the pictures.
    QStringList cutTexts;
    /// The texts their fields shorten on purpose (paths elided in the middle), for the record.
    QStringList elidedTexts;

private:
    QString m_out;
    QString m_root;
    QSet<QString> reported; // one failure for a text seen on several screens
};

/// Waits until `program` shows a top-level window of a class not in `before`; its report.
QJsonObject waitForNewWindow(Program &program, const QStringList &before, int timeoutMs)
{
    return program.waitFor(
        [&](const QJsonObject &r) {
            for (const QJsonValue &value : windowsOf(r))
                if (!before.contains(value.toObject().value(QStringLiteral("class")).toString()))
                    return true;
            return false;
        },
        timeoutMs);
}

QStringList classesOf(const QJsonObject &report)
{
    QStringList classes;
    for (const QJsonValue &value : windowsOf(report))
        classes.append(value.toObject().value(QStringLiteral("class")).toString());
    return classes;
}

/// Waits until `program` shows `text` (a finished removal's "Show details", say), enabled too
/// when `enabled` (a button that can be pressed); whether it did.
bool waitForText(Program &program, const QString &text, int timeoutMs, bool enabled = false)
{
    return !program
                .waitFor(
                    [&](const QJsonObject &) {
                        for (const QJsonValue &value : program.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray())
                            if (value.toObject().value(QStringLiteral("text")).toString() == text
                                && (!enabled || value.toObject().value(QStringLiteral("enabled")).toBool()))
                                return true;
                        return false;
                    },
                    timeoutMs)
                .isEmpty();
}

/// The first capture of `pattern` in a text `program` shows; empty when none holds it.
QString capturedInTexts(Program &program, const QRegularExpression &pattern)
{
    for (const QJsonValue &value : program.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray()) {
        const QRegularExpressionMatch match = pattern.match(value.toObject().value(QStringLiteral("text")).toString());
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

/// The text shown on the line of the text that holds `words`, right of it (the size beside a
/// review's heading); empty when there is none.
QString textBeside(Program &program, const QString &words)
{
    const QJsonArray texts = program.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray();
    for (const QJsonValue &value : texts) {
        if (!value.toObject().value(QStringLiteral("text")).toString().contains(words))
            continue;
        const QRect heading = rectOf(value.toObject().value(QStringLiteral("rect")));
        for (const QJsonValue &other : texts) {
            const QRect rect = rectOf(other.toObject().value(QStringLiteral("rect")));
            if (rect.left() >= heading.right() - 2 && rect.center().y() >= heading.top() && rect.center().y() <= heading.bottom())
                return other.toObject().value(QStringLiteral("text")).toString().trimmed();
        }
    }
    return {};
}

/// Waits until `program` shows no top-level window but those of class `mainClass` (the others
/// closed); false, and a failure naming `after`, when some stayed.
bool waitForOnlyMain(Program &program, const QString &mainClass, const QString &after)
{
    QStringList others;
    const QJsonObject state = program.waitFor(
        [&](const QJsonObject &r) {
            others.clear();
            for (const QJsonValue &value : windowsOf(r))
                if (const QString className = value.toObject().value(QStringLiteral("class")).toString(); className != mainClass)
                    others.append(className);
            return others.isEmpty();
        },
        10000);
    if (state.isEmpty())
        fail(QStringLiteral("%1: after %2 windows other than the main one stay open (%3)")
                 .arg(program.name(), after, others.join(QStringLiteral(", "))));
    return !state.isEmpty();
}

/// Waits until the modal window (an alert, a sheet) of `program` is gone; false, and a
/// failure naming `after`, when it stays.
bool waitForNoModal(Program &program, const QString &after);

// Measured on the grabbed screen; defined with the appearance's steps below.
QJsonObject activeWindowOf(const QJsonObject &report);
QImage screenOf(Program &program);
void checkTextContrast(Program &program, const QImage &shot, const QString &picture);
void checkFocusRings(Driver &driver, Program &program, const QString &what, int presses);
void checkEscapeCloses(Program &program, const QString &mainClass, const QString &what);

/// The windows of `report`'s program: the main window is the one with the menu bar.
QString mainClassOf(const QJsonObject &report)
{
    for (const QJsonValue &value : windowsOf(report))
        if (value.toObject().value(QStringLiteral("menuBars")).toInt() > 0)
            return value.toObject().value(QStringLiteral("class")).toString();
    return {};
}

/// Quits `program` as a user does, through its menu entry `entry` (for a program without one,
/// empty: the signal the session sends at its end, or a switch that turns it off), and fails
/// unless it ends with status 0 and leaves no core.
void quitAndCheck(Program &program, const QString &entry)
{
    if (entry.isEmpty()) {
        // Never a signal to no process: kill(0) would end this driver's own process group.
        // A program that another one ended already (the main program ends the monitor it does
        // not want) must have ended cleanly too.
        if (program.pid() <= 0) {
            const QString how = program.waitForEnd(0);
            note(QStringLiteral("%1 had ended already: %2").arg(program.name(), how));
            if (how != QLatin1String("status 0"))
                fail(QStringLiteral("%1 ended with %2").arg(program.name(), how));
            return;
        }
        ::kill(pid_t(program.pid()), SIGTERM);
    } else {
        // A window that has just opened may still be building its menu: ask again for a while.
        bool triggered = false;
        QDeadlineTimer until(limit(10000));
        while (!triggered && program.running() && !until.hasExpired()) {
            triggered = program.ask(QStringLiteral("trigger"), entry).value(QStringLiteral("triggered")).toBool();
            if (!triggered)
                serveEvents(500); // asked again: nothing tells when the menu is made
        }
        if (!triggered && !program.running()) {
            // The main program replaces a companion that is not its own tree's or version's
            // (it ends it and starts its own): that one must have ended cleanly too.
            const QString how = program.waitForEnd(0);
            note(QStringLiteral("%1 had ended before its \"%2\": %3").arg(program.name(), entry, how));
            if (how != QLatin1String("status 0"))
                fail(QStringLiteral("%1 ended with %2").arg(program.name(), how));
            return;
        }
        if (!triggered) {
            fail(QStringLiteral("%1: no enabled menu entry \"%2\" to quit with").arg(program.name(), entry));
            return;
        }
    }
    const QString how = program.waitForEnd(20000);
    const QString through = entry.isEmpty() ? QStringLiteral("SIGTERM") : u'"' + entry + u'"';
    note(QStringLiteral("%1 quit through %2: %3").arg(program.name(), through, how));
    if (how != QLatin1String("status 0"))
        fail(QStringLiteral("%1 quit through %2 ended with %3").arg(program.name(), through, how));
}

/// Closes the review window of the main program that the monitor started, as a user does, and
/// answers "Yes" to "Would you like to scan all applications on your disk?": the main window
/// opens and the program goes on running.
void closeReviewAndScanAll(Driver &driver, Program &review)
{
    const QStringList before = classesOf(review.ask(QStringLiteral("report")));
    if (!review.ask(QStringLiteral("pressNamed"), QStringLiteral("quitButton")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the monitor's review shows no close button"));
        return;
    }
    if (waitForNewWindow(review, before, 10000).isEmpty()) {
        fail(QStringLiteral("Purgo: closing the monitor's review asked no question"));
        return;
    }
    review.settle(QStringLiteral("the question after the monitor's review"));
    driver.check(review, review.ask(QStringLiteral("report")), QStringLiteral("purgomonitor-review-question"));
    if (!review.ask(QStringLiteral("press"), QStringLiteral("Yes")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the scan question shows no Yes to press"));
        return;
    }
    const QJsonObject main = review.waitFor([](const QJsonObject &r) { return !mainClassOf(r).isEmpty(); }, 20000);
    if (main.isEmpty()) {
        fail(QStringLiteral("Purgo: Yes to the scan question opened no main window"));
        return;
    }
    review.settle(QStringLiteral("the scan of all applications after Yes"));
    driver.m_mainClass = mainClassOf(main);
    driver.check(review, review.ask(QStringLiteral("report")), QStringLiteral("purgomonitor-review-yes"));
}

/// Purgo's offer to watch the Trash, which it brings two minutes after its start: closed as a
/// user closes it; the report once it has gone.
const QString kTrashOffer = QStringLiteral("purgo::WatcherOfferWindow");
QJsonObject closeTheTrashOffer(Program &program)
{
    program.ask(QStringLiteral("close"), kTrashOffer);
    return program.waitFor([](const QJsonObject &r) { return !classesOf(r).contains(kTrashOffer); }, 60000);
}

/// Opens every tab of the Settings window (open already) and checks each: its windows, its
/// texts' contrast in the appearance shown (`appearance`, for the pictures' names), and, in
/// Light, the ring of each control Tab reaches there. The window keeps no taller than the tab
/// shown needs: a tab's panel shows no stretch of empty ground left by a taller one.
void visitSettingsTabs(Driver &driver, Program &purgo, const QString &appearance = QStringLiteral("light"))
{
    const bool light = appearance == QLatin1String("light");
    const QString prefix = light ? QStringLiteral("purgo-settings-") : QStringLiteral("purgo-%1-settings-").arg(appearance);
    // The Settings window is the one the tabs are pressed in, whatever has the keyboard.
    const QString settings = QStringLiteral("purgo::TQPreferencesWindow");
    const auto heightOfSettings = [&] {
        for (const QJsonValue &value : windowsOf(purgo.ask(QStringLiteral("state"))))
            if (value.toObject().value(QStringLiteral("class")).toString() == settings)
                return rectOf(value.toObject().value(QStringLiteral("geometry"))).height();
        return 0;
    };
    // Two minutes after its start Purgo may offer to watch the Trash, as it is meant to; on a slow
    // machine that falls among the tabs and takes the keyboard. It is closed as a user closes it
    // and Settings given the keyboard back, so that each tab is checked in its own window.
    const auto closeTheOffer = [&](const QString &tab) {
        if (!classesOf(purgo.ask(QStringLiteral("state"))).contains(kTrashOffer))
            return;
        note(QStringLiteral("Purgo: its offer showed among the Settings tabs (at %1); closed").arg(tab));
        closeTheTrashOffer(purgo);
        purgo.ask(QStringLiteral("activate"), settings);
        purgo.settle(QStringLiteral("the offer closed in Settings"));
    };
    QString first;
    int firstHeight = 0;
    for (const QString &tab : {QStringLiteral("Locations"), QStringLiteral("Skip List"), QStringLiteral("Remove"),
                               QStringLiteral("Helper"), QStringLiteral("Disk Access"), QStringLiteral("Advanced"),
                               QStringLiteral("General")})
    {
        // A tab is a toolbar item that assistive software presses by its name.
        closeTheOffer(tab);
        if (purgo.ask(QStringLiteral("accessiblePress"), tab).value(QStringLiteral("triggered")).toBool()) {
            purgo.settle(QStringLiteral("the Settings tab ") + tab);
            closeTheOffer(tab);
            driver.check(purgo, purgo.ask(QStringLiteral("report")), prefix + slug(tab));
        } else if (!driver.visit(purgo, QStringLiteral("clickText"), tab, prefix + slug(tab))) {
            continue;
        }
        checkTextContrast(purgo, screenOf(purgo), QStringLiteral("Settings' tab %1 in %2").arg(tab, appearance));
        if (light)
            checkFocusRings(driver, purgo, QStringLiteral("Settings' tab ") + tab, 2);
        if (first.isEmpty()) {
            first = tab;
            firstHeight = heightOfSettings();
        }
    }
    // The first tab again, after the taller ones: the height it had.
    if (light && !first.isEmpty() && purgo.ask(QStringLiteral("accessiblePress"), first).value(QStringLiteral("triggered")).toBool()) {
        purgo.settle(QStringLiteral("the Settings tab %1 again").arg(first));
        closeTheOffer(first);
        const int again = heightOfSettings();
        note(QStringLiteral("Purgo: Settings' tab %1 is %2 px high, %3 px after the other tabs").arg(first).arg(firstHeight).arg(again));
        if (again != firstHeight)
            fail(QStringLiteral("Purgo: Settings' tab %1 is %2 px high after the other tabs, %3 px before: the window keeps another tab's height")
                     .arg(first).arg(again).arg(firstHeight));
    }
}

/// Quits the helper as a user does: its status item opens its window, whose menu has Quit.
void quitHelper(Program &helper)
{
    const QStringList before = classesOf(helper.ask(QStringLiteral("report")));
    if (!helper.ask(QStringLiteral("click"), QStringLiteral("HelperStatusWindowItem")).value(QStringLiteral("triggered")).toBool()
        || waitForNewWindow(helper, before, 5000).isEmpty())
        note(QStringLiteral("PurgoHelper: its window was open already"));
    helper.settle(QStringLiteral("its window before Quit"));
    quitAndCheck(helper, QStringLiteral("Quit"));
}

/// Closes every window of `program` but its main one, as a user closes them, and waits until
/// they are gone.
/// A window that opens of itself meanwhile (an offer that a loaded machine brings late) is
/// closed too, as a user would close it.
void closeAllButMain(Program &program, const QString &mainClass)
{
    const auto closeOthers = [&](const QJsonObject &report) {
        bool closed = false;
        for (const QJsonValue &value : windowsOf(report))
            if (const QString className = value.toObject().value(QStringLiteral("class")).toString(); className != mainClass) {
                program.ask(QStringLiteral("close"), className);
                closed = true;
            }
        return closed;
    };
    closeOthers(program.ask(QStringLiteral("state")));
    // Close again what opened after the first round, then wait for every window to go.
    if (!program.waitFor([&](const QJsonObject &report) { return !closeOthers(report); }, 10000).isEmpty())
        return;
    // Purgo's offer, shown two minutes after its start, has been seen to stay for some twenty
    // seconds after a close on a loaded machine; it is given up to a minute before that fails.
    const QStringList left = classesOf(program.ask(QStringLiteral("state")));
    if (std::all_of(left.cbegin(), left.cend(),
                    [&](const QString &c) { return c == mainClass || c == u"purgo::WatcherOfferWindow"; })) {
        QElapsedTimer waited;
        waited.start();
        if (!program.waitFor([&](const QJsonObject &report) { return !closeOthers(report); }, 60000).isEmpty()) {
            note(QStringLiteral("%1: its offer closed %2 s after the first close").arg(program.name()).arg(10 + waited.elapsed() / 1000));
            return;
        }
    }
    waitForOnlyMain(program, mainClass, QStringLiteral("closing them"));
}

/// Waits for the main program that a companion started to show the files it was handed, and
/// checks that window as `picture`; false (and `failure` reported) when none shows.
bool checkHandedReview(Driver &driver, Program &review, const QString &failure, const QString &picture)
{
    if (review.waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000).isEmpty()) {
        fail(failure);
        return false;
    }
    review.settle(QStringLiteral("the review of the files it was handed"));
    const QJsonObject reviewing = review.ask(QStringLiteral("report"));
    if (const QString main = mainClassOf(reviewing); !main.isEmpty())
        driver.m_mainClass = main;
    driver.check(review, reviewing, picture);
    return true;
}


// ---- steps that look at the X server itself (no window manager and no compositor run here)

purgo::desktop::XServer &xServer()
{
    static purgo::desktop::XServer server;
    return server;
}

/// The window of `report` that is modal (an alert, a sheet), or an empty object.
QJsonObject modalWindowOf(const QJsonObject &report)
{
    for (const QJsonValue &value : windowsOf(report))
        if (value.toObject().value(QStringLiteral("modal")).toBool() && !value.toObject().value(QStringLiteral("popup")).toBool())
            return value.toObject();
    return {};
}

bool waitForNoModal(Program &program, const QString &after)
{
    if (program.waitFor([](const QJsonObject &r) { return modalWindowOf(r).isEmpty(); }, 10000).isEmpty()) {
        fail(QStringLiteral("%1: after %2 its alert or sheet stays").arg(program.name(), after));
        return false;
    }
    return true;
}

/// The alert `report` shows is stacked above every other window of the program, has the
/// keyboard, and is what a click at its middle reaches, as the X server has it.
bool checkAlertAboveAndKeyed(Program &program, const QJsonObject &report, const QString &what)
{
    purgo::desktop::XServer &x = xServer();
    if (!x.isValid())
        return true;
    const QJsonObject alert = modalWindowOf(report);
    const quint32 id = quint32(alert.value(QStringLiteral("winId")).toInteger());
    if (alert.isEmpty() || id == 0) {
        fail(QStringLiteral("%1: %2 shows no alert").arg(program.name(), what));
        return false;
    }
    const QList<quint32> stack = x.stacking();
    bool ok = true;
    for (const QJsonValue &value : windowsOf(report)) {
        const quint32 other = quint32(value.toObject().value(QStringLiteral("winId")).toInteger());
        if (other != 0 && other != id && stack.indexOf(other) > stack.indexOf(id)) {
            fail(QStringLiteral("%1: %2 lies beneath %3").arg(program.name(), what, value.toObject().value(QStringLiteral("class")).toString()));
            ok = false;
        }
    }
    if (x.focus() != id) {
        fail(QStringLiteral("%1: %2 does not have the keyboard").arg(program.name(), what));
        ok = false;
    }
    if (const QRect frame = rectOf(alert.value(QStringLiteral("geometry"))); x.windowAt(frame.center()) != id) {
        fail(QStringLiteral("%1: a click on %2 reaches another window").arg(program.name(), what));
        ok = false;
    }
    note(QStringLiteral("%1: %2 is above its backdrop with the keyboard%3").arg(program.name(), what, ok ? QString() : QStringLiteral(" (not)")));
    return ok;
}

/// Once a side window has closed, the keyboard is at the main window again.
void checkKeyboardBackAtTheMainWindow(Program &program, const QString &mainClass, const QString &closed)
{
    purgo::desktop::XServer &x = xServer();
    if (!x.isValid())
        return;
    quint32 main = 0;
    QDeadlineTimer until(limit(3000));
    while (!until.hasExpired()) {
        for (const QJsonValue &value : windowsOf(program.ask(QStringLiteral("state")))) {
            const QString className = value.toObject().value(QStringLiteral("class")).toString();
            if (className == mainClass)
                main = quint32(value.toObject().value(QStringLiteral("winId")).toInteger());
            // Purgo's offer two minutes after its start takes the keyboard, as it is meant to: it
            // is closed, and the keyboard goes back to the window below it.
            if (className == u"purgo::WatcherOfferWindow") {
                note(QStringLiteral("%1: its offer showed after \"%2\" closed; closed").arg(program.name(), closed));
                program.ask(QStringLiteral("close"), className);
            }
        }
        if (main != 0 && x.focus() == main)
            return;
        serveEvents(200);
    }
    fail(QStringLiteral("%1: after \"%2\" closed the keyboard is not at the main window").arg(program.name(), closed));
}

/// Waits until `program` shows a text starting with `prefix`; that text, or empty.
QJsonObject textStartingWith(Program &program, const QString &prefix, int timeoutMs)
{
    QDeadlineTimer until(limit(timeoutMs));
    while (!until.hasExpired()) {
        for (const QJsonValue &value : program.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray())
            if (value.toObject().value(QStringLiteral("text")).toString().startsWith(prefix))
                return value.toObject();
        serveEvents(200);
    }
    return {};
}

/// Whether `window` of `report` lies above every other window of its program and has the
/// keyboard, as the X server has it; what is wrong when not.
QString aboveTheOthersWithTheKeyboard(const QJsonObject &report, const QJsonObject &window)
{
    purgo::desktop::XServer &x = xServer();
    const quint32 id = quint32(window.value(QStringLiteral("winId")).toInteger());
    const QList<quint32> stack = x.stacking();
    for (const QJsonValue &value : windowsOf(report)) {
        const quint32 other = quint32(value.toObject().value(QStringLiteral("winId")).toInteger());
        if (other != 0 && other != id && !value.toObject().value(QStringLiteral("popup")).toBool()
            && stack.indexOf(other) > stack.indexOf(id))
            return QStringLiteral("lies beneath %1").arg(value.toObject().value(QStringLiteral("class")).toString());
    }
    if (x.focus() != id)
        return QStringLiteral("does not have the keyboard");
    return {};
}

/// A first start of a program handed a document (what a companion hands over) holds for the
/// privacy policy: its window shows alone, above, with the keyboard; Return typed there accepts
/// it, and only then does the main window open.
void firstStartHoldsForThePolicy(Driver &driver, Program &purgo)
{
    if (!xServer().isValid())
        return;
    const QJsonObject report = purgo.ask(QStringLiteral("report"));
    const QJsonArray windows = windowsOf(report);
    if (windows.size() != 1) {
        fail(QStringLiteral("Purgo: its first start shows %1 windows before the policy is accepted (%2)")
                 .arg(windows.size())
                 .arg(classesOf(report).join(QStringLiteral(", "))));
        return;
    }
    if (const QString wrong = aboveTheOthersWithTheKeyboard(report, windows.first().toObject()); !wrong.isEmpty())
        fail(QStringLiteral("Purgo: the privacy window %1").arg(wrong));
    checkTextContrast(purgo, screenOf(purgo), QStringLiteral("the privacy window"));
    // Its buttons are reached with Tab and show it; Return still accepts (a shortcut of the
    // window, whichever control has the keyboard).
    checkFocusRings(driver, purgo, QStringLiteral("the privacy window"), 3);
    if (!xServer().typeKey(purgo::desktop::XServer::Return)) {
        fail(QStringLiteral("Purgo: no window has the keyboard on its first start"));
        return;
    }
    const QJsonObject accepted = purgo.waitFor([](const QJsonObject &r) { return !mainClassOf(r).isEmpty(); }, 30000);
    if (accepted.isEmpty()) {
        fail(QStringLiteral("Purgo: Return in the privacy window opened no main window"));
        return;
    }
    purgo.settle(QStringLiteral("the first start after the policy was accepted"));
    driver.m_mainClass = mainClassOf(accepted);
    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-privacy-accepted"));
    note(QStringLiteral("Purgo: the privacy window showed alone and Return accepted it"));
}

/// The windows a user opens from the menus, chosen there as a user chooses them (the menu opened
/// from the main window's menu bar): each comes to the front with the keyboard, as the X server
/// has it, with no window manager to put it there.
void menuWindowsComeToTheFront(Driver &driver, Program &purgo)
{
    if (!xServer().isValid())
        return;
    bool offerAnswered = false;
    for (const QString &entry : {QStringLiteral("About Purgo"), QStringLiteral("Settings…"), QStringLiteral("Contact Us..."),
                                 QStringLiteral("News"), QStringLiteral("Help Desk"), QStringLiteral("Removal History")}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QStringList before = classesOf(purgo.ask(QStringLiteral("state")));
            if (!purgo.ask(QStringLiteral("choose"), entry).value(QStringLiteral("triggered")).toBool()) {
                note(QStringLiteral("Purgo: the menus show no enabled \"%1\" to choose").arg(entry));
                break;
            }
            const QJsonObject shown = waitForNewWindow(purgo, before, 5000);
            if (shown.isEmpty()) {
                fail(QStringLiteral("Purgo: \"%1\" chosen in its menu opened no window").arg(entry));
                break;
            }
            purgo.settle(QStringLiteral("the window \"%1\" chose").arg(entry));
            const QJsonObject report = purgo.ask(QStringLiteral("report"));
            // Two minutes after its start Purgo may offer to watch the Trash, as it is meant to; on a
            // slow machine that falls here. The offer is closed and the entry chosen again, once.
            const QString offer = QStringLiteral("purgo::WatcherOfferWindow");
            const auto offerCameNow = [&](const QJsonObject &shownNow) {
                if (offerAnswered || before.contains(offer) || !classesOf(shownNow).contains(offer))
                    return false;
                offerAnswered = true;
                note(QStringLiteral("Purgo: its offer showed while \"%1\" was chosen; closed, and chosen again").arg(entry));
                closeAllButMain(purgo, driver.m_mainClass);
                return true;
            };
            if (offerCameNow(report))
                continue;
            // Of the windows it opened (a sheet comes with its backdrop), the one with the keyboard.
            QJsonObject opened;
            for (const QJsonValue &value : windowsOf(report))
                if (!before.contains(value.toObject().value(QStringLiteral("class")).toString())
                    && (opened.isEmpty() || quint32(value.toObject().value(QStringLiteral("winId")).toInteger()) == xServer().focus()))
                    opened = value.toObject();
            if (const QString wrong = aboveTheOthersWithTheKeyboard(report, opened); !wrong.isEmpty()) {
                // The offer may have come between the report and the look at the keyboard.
                if (offerCameNow(purgo.ask(QStringLiteral("state"))))
                    continue;
                fail(QStringLiteral("Purgo: the window \"%1\" chose in its menu %2").arg(entry, wrong));
            } else {
                note(QStringLiteral("Purgo: \"%1\" from the menu is in front with the keyboard").arg(entry));
            }
            driver.check(purgo, report, QStringLiteral("purgo-menu-") + slug(entry));
            closeAllButMain(purgo, driver.m_mainClass);
            break;
        }
    }
}

/// The helper's window opened over the main program that runs: its Open asks the program to come
/// to the front, and the program's window that had the keyboard comes above the helper's window,
/// with the keyboard, though the helper's click was the last the display saw.
void helperOpenBringsTheProgramForward(Program &helper, Program &purgo)
{
    if (!xServer().isValid())
        return;
    const quint32 key = xServer().focus();
    QJsonObject keyed;
    for (const QJsonValue &value : windowsOf(purgo.ask(QStringLiteral("report"))))
        if (quint32(value.toObject().value(QStringLiteral("winId")).toInteger()) == key)
            keyed = value.toObject();
    if (keyed.isEmpty()) {
        fail(QStringLiteral("Purgo: none of its windows has the keyboard before the helper's window opens"));
        return;
    }
    const QStringList before = classesOf(helper.ask(QStringLiteral("state")));
    QJsonObject opened;
    if (helper.ask(QStringLiteral("click"), QStringLiteral("HelperStatusWindowItem")).value(QStringLiteral("triggered")).toBool())
        for (const QJsonValue &value : windowsOf(waitForNewWindow(helper, before, 5000)))
            if (!before.contains(value.toObject().value(QStringLiteral("class")).toString()))
                opened = value.toObject();
    if (opened.isEmpty()) {
        fail(QStringLiteral("PurgoHelper: a press on its status item opened no window over Purgo"));
        return;
    }
    helper.settle(QStringLiteral("its window over Purgo"));
    if (!helper.ask(QStringLiteral("clickText"), QStringLiteral("Open Rudivavevor")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("PurgoHelper: its window over Purgo shows no Open to press"));
        return;
    }
    purgo.waitFor([key](const QJsonObject &) { return xServer().focus() == key; }, 5000);
    purgo.settle(QStringLiteral("the helper's request to come to the front"));
    QJsonObject both = purgo.ask(QStringLiteral("report"));
    QJsonArray windows = windowsOf(both);
    windows.append(opened);
    both.insert(QStringLiteral("windows"), windows);
    if (const QString wrong = aboveTheOthersWithTheKeyboard(both, keyed); !wrong.isEmpty())
        fail(QStringLiteral("Purgo: asked to come to the front by the helper's Open, its window %1").arg(wrong));
    else
        note(QStringLiteral("Purgo: the helper's Open brings its window to the front with the keyboard"));
}

/// The Removal History's session put back: its files come back, Escape (a key typed where the
/// keyboard is) closes the history, the rescan question comes above its backdrop with the
/// keyboard, Return answers it, the list is scanned again and shows the application, and its
/// Dock tile is back.
void restoreThroughTheHistory(Driver &driver, Program &purgo, const QString &root, const QString &application)
{
    const QString dockFile = root + QStringLiteral("/Users/demo/Library/Preferences/com.apple.dock.plist");
    const auto dockHolds = [&] {
        QFile dock(dockFile);
        return dock.open(QIODevice::ReadOnly) && dock.readAll().contains((application + QStringLiteral(".app")).toUtf8());
    };
    const QJsonObject session = textStartingWith(purgo, QStringLiteral("Removed at"), 5000);
    if (session.isEmpty()) {
        fail(QStringLiteral("Purgo: the Removal History shows no session to restore"));
        return;
    }
    // The session's box, before its title.
    const QRect title = rectOf(session.value(QStringLiteral("rect")));
    purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(title.left() - 14).arg(title.center().y()));
    if (!waitForText(purgo, QStringLiteral("Restore"), 10000, true)
        || !purgo.ask(QStringLiteral("press"), QStringLiteral("Restore")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the ticked session gives no Restore to press"));
        return;
    }
    purgo.settle(QStringLiteral("the restore of the session")); // the files go back
    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-restore-done"));
    const QStringList before = classesOf(purgo.ask(QStringLiteral("report")));
    if (!xServer().typeKey(purgo::desktop::XServer::Escape)) {
        fail(QStringLiteral("Purgo: no window has the keyboard in the Removal History"));
        return;
    }
    const QJsonObject question = purgo.waitFor([](const QJsonObject &r) { return !modalWindowOf(r).isEmpty(); }, 8000);
    if (question.isEmpty()) {
        fail(QStringLiteral("Purgo: Escape did not close the Removal History, or no rescan question followed the restore"));
        return;
    }
    purgo.settle(QStringLiteral("the question after the restore"));
    const QJsonObject asking = purgo.ask(QStringLiteral("report"));
    checkAlertAboveAndKeyed(purgo, asking, QStringLiteral("the question after the restore"));
    driver.check(purgo, asking, QStringLiteral("purgo-restore-question"));
    xServer().typeKey(purgo::desktop::XServer::Return);
    if (purgo.waitFor([](const QJsonObject &r) { return modalWindowOf(r).isEmpty(); }, 5000).isEmpty()) {
        fail(QStringLiteral("Purgo: Return did not answer the question after the restore"));
        return;
    }
    if (!waitForText(purgo, application, 60000))
        fail(QStringLiteral("Purgo: the list does not show %1 again after the restore").arg(application));
    purgo.settle(QStringLiteral("the scan after the restore"));
    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-restore-rescanned"));
    QDeadlineTimer dock(limit(10000));
    while (!dockHolds() && !dock.hasExpired())
        serveEvents(250);
    if (!dockHolds())
        fail(QStringLiteral("Purgo: the Dock holds no tile of %1 after the restore").arg(application));
    Q_UNUSED(before)
}

/// The move from Remove: a copy outside the Applications folder offers the move when Remove is
/// pressed in a review; once moved, the moved copy runs from the tree's Applications folder
/// with its window, and the old copy has quit.
void moveToApplicationsFromRemove(Driver &driver, const QString &build, const QString &root, const QString &installed,
                                  const QString &probe, const QProcessEnvironment &environment, const QString &temporary)
{
    // The copy a user runs from the Downloads folder; no copy is installed yet.
    const QString downloads = root + QStringLiteral("/Users/demo/Downloads");
    QDir().mkpath(downloads);
    QDir(installed).removeRecursively();
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), build + QStringLiteral("/Purgo.app"), downloads + QStringLiteral("/Purgo.app")});
    if (!copy.waitForFinished(60000) || copy.exitCode() != 0) {
        fail(QStringLiteral("Purgo could not be copied into the demo tree's Downloads folder"));
        return;
    }
    auto old = std::make_unique<Program>(QStringLiteral("Purgo"), downloads + QStringLiteral("/Purgo.app/Contents/MacOS/Purgo"), probe,
                                         environment, temporary + QStringLiteral("/purgo-move.log"));
    if (old->waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000).isEmpty()) {
        fail(QStringLiteral("Purgo in the Downloads folder showed no window"));
        return;
    }
    old->settle(QStringLiteral("its first scan")); // and the offer it may bring
    if (old->ask(QStringLiteral("press"), QStringLiteral("Later")).value(QStringLiteral("triggered")).toBool()
        && waitForNoModal(*old, QStringLiteral("Later")))
        old->settle(QStringLiteral("the offer's Later"));
    driver.m_mainClass = mainClassOf(old->ask(QStringLiteral("report")));
    // An application the tree still holds, picked in the list.
    QString picked;
    for (const QString &bundle : QDir(root + QStringLiteral("/Applications")).entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name))
        if (old->ask(QStringLiteral("clickText"), QFileInfo(bundle).completeBaseName()).value(QStringLiteral("triggered")).toBool()) {
            picked = QFileInfo(bundle).completeBaseName();
            break;
        }
    if (picked.isEmpty()) {
        fail(QStringLiteral("Purgo in the Downloads folder lists none of the tree's applications"));
        return;
    }
    old->settle(QStringLiteral("the pick of ") + picked);
    if (!driver.visit(*old, QStringLiteral("press"), QStringLiteral("Uninstall"), QStringLiteral("purgo-move-review")))
        return;
    if (!old->ask(QStringLiteral("clickText"), QStringLiteral("Remove")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the review in the Downloads folder shows no Remove"));
        return;
    }
    const QJsonObject offer = old->waitFor([](const QJsonObject &r) { return !modalWindowOf(r).isEmpty(); }, 10000);
    if (offer.isEmpty()) {
        fail(QStringLiteral("Purgo: Remove outside the Applications folder offered no move"));
        return;
    }
    old->settle(QStringLiteral("the offer to move from Remove"));
    const QJsonObject offering = old->ask(QStringLiteral("report"));
    checkAlertAboveAndKeyed(*old, offering, QStringLiteral("the offer to move from Remove"));
    driver.check(*old, offering, QStringLiteral("purgo-move-offer"));
    if (!old->ask(QStringLiteral("press"), QStringLiteral("Move to the Applications folder")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the offer shows no \"Move to the Applications folder\""));
        return;
    }
    QDeadlineTimer quit(limit(30000));
    while (old->running() && !quit.hasExpired())
        serveEvents(250);
    if (old->running())
        fail(QStringLiteral("Purgo: the copy in the Downloads folder still runs 30 s after it moved to the Applications folder"));
    Program moved(QStringLiteral("Purgo"), probe);
    const QJsonObject shown = moved.waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000);
    if (shown.isEmpty()) {
        fail(QStringLiteral("Purgo: no moved copy shows a window after the move"));
        return;
    }
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(shown.value(QStringLiteral("pid")).toInteger())).canonicalFilePath();
    if (!executable.startsWith(QFileInfo(installed).canonicalFilePath() + u'/'))
        fail(QStringLiteral("Purgo: the copy that runs after the move is %1, not the moved one").arg(executable));
    note(QStringLiteral("Purgo: the moved copy runs from %1").arg(executable));
    moved.settle(QStringLiteral("the moved copy's start"));
    const QJsonObject now = moved.ask(QStringLiteral("report"));
    driver.m_mainClass = mainClassOf(now);
    driver.check(moved, now, QStringLiteral("purgo-moved"));
}

/// The launch as the list shows it: the moment every row on screen shows its size (the
/// program says so on its error output), and its picture.
void sizesOnScreen(Driver &driver, Program &purgo, const QString &log, qint64 startedMs, QElapsedTimer &clock)
{
    QDeadlineTimer until(limit(30000));
    while (!until.hasExpired()) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("every row on screen shows its size")) {
            note(QStringLiteral("Purgo: every row on screen shows its size %1 ms after the start").arg(clock.elapsed() - startedMs));
            driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-sizes-on-screen"), false);
            return;
        }
        serveEvents(20);
    }
    fail(QStringLiteral("Purgo: the list never showed every row on screen with its size"));
}

// ---- the appearance switched while the program runs, the keyboard's ring, the companions'
// windows on the screen

/// WCAG 2 contrast ratio of two colours, 1 … 21.
double contrastRatio(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb colour) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// What `rect` of `shot` shows, as a reader sees a text there: the colour most of it has (the
/// ground) against the pixel that stands out most from it (the core of a glyph), and their ratio.
struct Shown
{
    QRgb ground = 0;
    QRgb ink = 0;
    double ratio = 1.0;
};
Shown shownContrast(const QImage &shot, const QRect &rect)
{
    const QImage part = shot.copy(rect.intersected(shot.rect())).convertToFormat(QImage::Format_RGB32);
    Shown shown;
    if (part.isNull())
        return shown;
    shown.ground = dominant(part).second | 0xFF000000;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (const double ratio = contrastRatio(part.pixel(x, y), shown.ground); ratio > shown.ratio) {
                shown.ratio = ratio;
                shown.ink = part.pixel(x, y);
            }
    return shown;
}

/// The screen as it is once every frame of `program` is on the X server.
QImage screenOf(Program &program)
{
    program.flush();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

/// Every text that `program` draws, enabled, in a window not covered by a modal one, reads at
/// 4.5:1 or more against its ground in `shot`; a failure names each that does not.
void checkTextContrast(Program &program, const QImage &shot, const QString &picture)
{
    const QJsonObject answer = program.ask(QStringLiteral("texts"));
    QList<QRect> windows;
    for (const QJsonValue &value : windowsOf(answer))
        windows.append(rectOf(value.toObject().value(QStringLiteral("geometry"))));
    // The window in front (the one with the keyboard) covers what lies under it: a text of
    // another window is measured only where none of it lies beneath that window.
    const QJsonObject front = activeWindowOf(answer);
    const qint64 frontId = front.value(QStringLiteral("winId")).toInteger();
    const QRect frontRect = rectOf(front.value(QStringLiteral("geometry")));
    // Without a window manager every other window lies above the main one: a text of the main
    // window is measured only where no other window covers it.
    qint64 mainId = 0;
    QList<QRect> above;
    for (const QJsonValue &value : windowsOf(answer)) {
        const QJsonObject window = value.toObject();
        if (window.value(QStringLiteral("menuBars")).toInt() > 0)
            mainId = window.value(QStringLiteral("winId")).toInteger();
        else
            above.append(rectOf(window.value(QStringLiteral("geometry"))));
    }
    int measured = 0;
    QSet<QString> told;
    for (const QJsonValue &value : answer.value(QStringLiteral("texts")).toArray()) {
        const QJsonObject text = value.toObject();
        if (!text.value(QStringLiteral("drawn")).toBool() || !text.value(QStringLiteral("enabled")).toBool())
            continue;
        QRect rect = rectOf(text.value(QStringLiteral("rect"))).intersected(shot.rect());
        const qint64 own = text.value(QStringLiteral("window")).toInteger();
        if (frontId != 0 && own != frontId && rect.intersects(frontRect))
            continue;
        if (own == mainId && std::any_of(above.cbegin(), above.cend(), [&](const QRect &r) { return r.intersects(rect); }))
            continue;
        // The part of the text's widget inside its window (a row scrolled half out is measured
        // where it shows).
        for (const QRect &window : windows)
            if (window.intersects(rect)) {
                rect = rect.intersected(window);
                break;
            }
        if (rect.width() < 6 || rect.height() < 6)
            continue;
        ++measured;
        const Shown shown = shownContrast(shot, rect);
        const QString name = text.value(QStringLiteral("text")).toString();
        if (shown.ratio < 4.5 && !told.contains(name)) {
            told.insert(name);
            fail(QStringLiteral("%1 (%2): \"%3\" (%4) reads at %5:1, #%6 on #%7")
                     .arg(program.name(), picture, name, text.value(QStringLiteral("class")).toString())
                     .arg(shown.ratio, 0, 'f', 2)
                     .arg(shown.ink & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                     .arg(shown.ground & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        }
    }
    note(QStringLiteral("%1 (%2): %3 texts measured for contrast").arg(program.name(), picture).arg(measured));
}

/// Chooses the appearance `name` ("Dark", "Light") in the Advanced tab of Settings, as a user
/// does, runs `whileOpen` (Settings still open, in the new appearance), and closes Settings with
/// Escape typed there; false (and a failure) where a step fails.
bool chooseAppearance(Program &purgo, const QString &mainClass, const QString &name, const std::function<void()> &whileOpen = {})
{
    const int before = int(windowsOf(purgo.ask(QStringLiteral("state"))).size());
    if (!purgo.ask(QStringLiteral("trigger"), QStringLiteral("Settings…")).value(QStringLiteral("triggered")).toBool()
        || purgo.waitFor([before](const QJsonObject &r) { return windowsOf(r).size() > before; }, 5000).isEmpty()) {
        fail(QStringLiteral("Purgo: Settings… opened no window to choose the appearance %1 in").arg(name));
        return false;
    }
    purgo.settle(QStringLiteral("Settings"));
    if (!purgo.ask(QStringLiteral("accessiblePress"), QStringLiteral("Advanced")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: Settings shows no Advanced tab"));
        return false;
    }
    purgo.settle(QStringLiteral("the Advanced tab"));
    if (!purgo.ask(QStringLiteral("trigger"), name).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the Advanced tab offers no appearance \"%1\"").arg(name));
        return false;
    }
    purgo.settle(QStringLiteral("the switch to ") + name);
    if (whileOpen)
        whileOpen();
    // Escape closes Settings, as its close button does.
    if (!xServer().isValid() || !xServer().typeKey(purgo::desktop::XServer::Escape)) {
        closeAllButMain(purgo, mainClass);
    } else if (!waitForOnlyMain(purgo, mainClass, QStringLiteral("Escape typed in Settings"))) {
        closeAllButMain(purgo, mainClass);
    }
    purgo.settle(QStringLiteral("the main window in ") + name);
    return true;
}

/// Dark chosen while the main window shows Expert Mode with the files of `application`: every
/// view takes the new appearance at once, and every text reads at 4.5:1 or more, on the
/// applications screen and on the other screens; then Light again.
void checkLiveDarkSwitch(Driver &driver, Program &purgo, const QString &application)
{
    if (!purgo.ask(QStringLiteral("clickText"), QStringLiteral("Expert Mode")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the applications screen shows no Expert Mode to tick"));
        return;
    }
    purgo.settle(QStringLiteral("Expert Mode"));
    driver.visit(purgo, QStringLiteral("clickText"), application, QStringLiteral("purgo-expert-") + slug(application));
    if (!chooseAppearance(purgo, driver.m_mainClass, QStringLiteral("Dark"), [&] { visitSettingsTabs(driver, purgo, QStringLiteral("dark")); }))
        return;
    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-dark-expert-") + slug(application));
    checkTextContrast(purgo, screenOf(purgo), QStringLiteral("Expert Mode after the switch to Dark"));
    const QStringList screens{QStringLiteral("remains"), QStringLiteral("extensions"), QStringLiteral("startup"), QStringLiteral("updater")};
    for (int i = 0; i < screens.size(); ++i) {
        if (!purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+%1").arg(i + 2)).value(QStringLiteral("triggered")).toBool())
            continue; // reported where the screens are visited
        purgo.settle(QStringLiteral("the screen %1 in Dark").arg(screens.at(i)));
        const QImage shot = screenOf(purgo);
        shot.save(QDir(driver.out()).filePath(QStringLiteral("purgo-dark-%1.png").arg(screens.at(i))));
        checkTextContrast(purgo, shot, QStringLiteral("%1 after the switch to Dark").arg(screens.at(i)));
    }
    // The windows of the menus in Dark too.
    for (const QString &entry : {QStringLiteral("Help Desk"), QStringLiteral("News"), QStringLiteral("Removal History"),
                                 QStringLiteral("Contact Us..."), QStringLiteral("About Purgo")}) {
        const QStringList before = classesOf(purgo.ask(QStringLiteral("state")));
        if (!purgo.ask(QStringLiteral("trigger"), entry).value(QStringLiteral("triggered")).toBool()
            || waitForNewWindow(purgo, before, 5000).isEmpty())
            continue; // reported where the windows are visited in Light
        purgo.settle(QStringLiteral("the window of \"%1\" in Dark").arg(entry));
        const QImage shot = screenOf(purgo);
        shot.save(QDir(driver.out()).filePath(QStringLiteral("purgo-dark-%1.png").arg(slug(entry))));
        checkTextContrast(purgo, shot, QStringLiteral("%1 in Dark").arg(entry));
        closeAllButMain(purgo, driver.m_mainClass);
    }
    purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+1"));
    purgo.settle(QStringLiteral("the applications screen in Dark"));
    chooseAppearance(purgo, driver.m_mainClass, QStringLiteral("Light"));
    // Back in Light, every text of the applications screen as it was made in Light.
    checkTextContrast(purgo, screenOf(purgo), QStringLiteral("Expert Mode after the switch back to Light"));
    if (purgo.ask(QStringLiteral("clickText"), QStringLiteral("Expert Mode")).value(QStringLiteral("triggered")).toBool())
        purgo.settle(QStringLiteral("Expert Mode off"));
}

/// How many pixels of `shot` inside `area` are of a ticked check box's deep accent blue; an
/// empty box is white inside a grey rim, and a folder's icon beside it a light blue.
int accentPixelsIn(const QImage &shot, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            count += qBlue(pixel) >= 150 && qRed(pixel) < 80 && qGreen(pixel) < 140 ? 1 : 0;
        }
    return count;
}

/// A file of uncertain ownership ticked by hand at `tick` (its check box): the question about
/// files other applications use, where it is asked, answered "Select"; then the entry's review,
/// pictured as `picture`, names the other claimant on that file's row (a text starting with
/// `prefix` and naming `claimant`, drawn by the review's own cells). Whether the file was ticked.
bool checkReviewNamesClaimant(Driver &driver, Program &purgo, const QPoint &tick, const QString &prefix, const QString &claimant,
                              const QString &picture)
{
    const QStringList before = classesOf(purgo.ask(QStringLiteral("state")));
    purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(tick.x()).arg(tick.y()));
    if (!waitForNewWindow(purgo, before, 1500).isEmpty()) {
        purgo.settle(QStringLiteral("the question about common files"));
        if (!purgo.ask(QStringLiteral("press"), QStringLiteral("Select")).value(QStringLiteral("triggered")).toBool()) {
            fail(QStringLiteral("Purgo: the question about ticking a file of uncertain ownership shows no Select to press"));
            closeAllButMain(purgo, driver.m_mainClass);
            return false;
        }
    }
    purgo.settle(QStringLiteral("the file of uncertain ownership ticked by hand"));
    const QImage ticked = screenOf(purgo);
    ticked.save(QDir(driver.out()).filePath(picture + QStringLiteral("-ticked.png")));
    if (accentPixelsIn(ticked, QRect(tick - QPoint(14, 14), QSize(28, 28))) < 20) {
        fail(QStringLiteral("Purgo: a click on the check box of a file of uncertain ownership left it unticked"));
        return false;
    }
    if (!purgo.ask(QStringLiteral("press"), QStringLiteral("Remove")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: with a file of uncertain ownership ticked, no Remove opens the review"));
        return true;
    }
    purgo.settle(QStringLiteral("the review with a file of uncertain ownership"));
    // The review's row, not the list behind it: the review's cells draw their texts themselves.
    QJsonObject found;
    QDeadlineTimer until(limit(5000));
    while (found.isEmpty() && !until.hasExpired()) {
        for (const QJsonValue &value : purgo.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray())
            if (value.toObject().value(QStringLiteral("text")).toString().startsWith(prefix)
                && value.toObject().value(QStringLiteral("class")).toString().contains(QLatin1String("TQTextField")))
                found = value.toObject();
        if (found.isEmpty())
            serveEvents(200);
    }
    screenOf(purgo).save(QDir(driver.out()).filePath(picture + QStringLiteral(".png")));
    const QString text = found.value(QStringLiteral("text")).toString();
    if (found.isEmpty())
        fail(QStringLiteral("Purgo: the review lists a file of uncertain ownership ticked by hand without \"%1 …\"").arg(prefix));
    else if (!text.contains(claimant))
        fail(QStringLiteral("Purgo: the review's row of a file of uncertain ownership names not %1: \"%2\"").arg(claimant, text));
    else
        note(QStringLiteral("Purgo: the review's row of a file of uncertain ownership ticked by hand says \"%1\"").arg(text));
    purgo.ask(QStringLiteral("clickText"), QStringLiteral("Cancel"));
    purgo.settle(QStringLiteral("the review cancelled"));
    return true;
}

/// In Remaining Files, the deleted plain browser's remains show the helper's folder its installed
/// Beta claims too ("Application Support/Lantern Browser Helper") in the uncertain group, with the
/// Beta named; ticking the remains' entry ticks its own files, not that one.
void checkUncertainRemains(Driver &driver, Program &purgo)
{
    if (!purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+2")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: Ctrl+2 shows no Remaining Files for the uncertain group"));
        return;
    }
    purgo.settle(QStringLiteral("Remaining Files"));
    // The remains' row: the left-most text that is the plain browser's name alone; searched for
    // where the list does not show it.
    const auto rowOf = [&purgo](int waitMs) {
        QRect found;
        QElapsedTimer waited;
        waited.start();
        while (found.isNull()) {
            for (const QJsonValue &value : purgo.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray())
                if (value.toObject().value(QStringLiteral("text")).toString() == QLatin1String("Lantern Browser"))
                    if (const QRect rect = rectOf(value.toObject().value(QStringLiteral("rect"))); found.isNull() || rect.left() < found.left())
                        found = rect;
            if (!found.isNull() || waited.elapsed() >= waitMs)
                break;
            serveEvents(200);
        }
        return found;
    };
    QRect listText = rowOf(2000);
    if (listText.isNull()) {
        purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+F"));
        purgo.settle(QStringLiteral("the search field of Remaining Files"));
        for (const char letter : std::string_view("lantern"))
            xServer().typeKey(quint32(letter));
        listText = rowOf(10000);
    }
    // Picked and pictured once the right pane has settled (its empty state's text shrinks away
    // while the remains come in).
    const bool picked = !listText.isNull()
                        && purgo.ask(QStringLiteral("clickText"), QStringLiteral("Lantern Browser")).value(QStringLiteral("triggered")).toBool();
    if (picked) {
        purgo.settle(QStringLiteral("the remains of Lantern Browser"));
        screenOf(purgo).save(QDir(driver.out()).filePath(QStringLiteral("purgo-uncertain-remains.png")));
    }
    if (!picked) {
        fail(QStringLiteral("Purgo: a search for \"lantern\" in Remaining Files shows no remains of Lantern Browser to pick"));
        purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+1"));
        return;
    }
    const QJsonObject group = textStartingWith(purgo, QStringLiteral("Uncertain Ownership"), 5000);
    const QJsonObject reason = textStartingWith(purgo, QStringLiteral("also used by"), 5000);
    if (group.isEmpty() || reason.isEmpty()) {
        fail(QStringLiteral("Purgo: the remains of Lantern Browser show no uncertain group naming the installed product that claims its helper's folder"));
    } else if (!reason.value(QStringLiteral("text")).toString().contains(QStringLiteral("Lantern Browser Beta"))) {
        fail(QStringLiteral("Purgo: the uncertain item of Lantern Browser's remains names not the installed claimant: \"%1\"")
                 .arg(reason.value(QStringLiteral("text")).toString()));
    } else {
        const QRect groupText = rectOf(group.value(QStringLiteral("rect")));
        const QRect reasonText = rectOf(reason.value(QStringLiteral("rect")));
        const auto boxColumn = [](const QRect &title, int top, int height) { return QRect(title.left() - 32, top, 28, height); };
        const QRect groupBox = boxColumn(groupText, groupText.top() - 4, groupText.height() + 8);
        const QRect itemBox = boxColumn(groupText, reasonText.top() - 24, 30);
        // The remains ticked in the list: the uncertain folder stays unticked.
        purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(listText.left() - 61).arg(listText.top() + 18));
        purgo.settle(QStringLiteral("Lantern Browser's remains ticked"));
        const QImage shot = screenOf(purgo);
        shot.save(QDir(driver.out()).filePath(QStringLiteral("purgo-uncertain-remains-ticked.png")));
        if (accentPixelsIn(shot, groupBox) > 5 || accentPixelsIn(shot, itemBox) > 5)
            fail(QStringLiteral("Purgo: the uncertain group of Lantern Browser's remains shows a tick"));
        else
            note(QStringLiteral("Purgo: the uncertain group of Lantern Browser's remains names \"%1\" and stays unticked")
                     .arg(reason.value(QStringLiteral("text")).toString()));
        // Ticked by hand, it goes with the remains, and the review says whose it may be.
        if (checkReviewNamesClaimant(driver, purgo, itemBox.center(), QStringLiteral("also used by"), QStringLiteral("Lantern Browser Beta"),
                                     QStringLiteral("purgo-uncertain-remains-review"))) {
            purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(itemBox.center().x()).arg(itemBox.center().y()));
            purgo.settle(QStringLiteral("the uncertain folder of the remains unticked"));
        }
        purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(listText.left() - 61).arg(listText.top() + 18));
        purgo.settle(QStringLiteral("Lantern Browser's remains unticked"));
    }
    purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+1"));
    purgo.settle(QStringLiteral("the applications screen"));
}

/// The demo tree's maker's folder that two installed products claim ("Application Support/
/// Lantern", of Lantern Browser Beta and Lantern Notes) stands in Expert Mode in the uncertain
/// group of Lantern Notes, named with the other claimant and unticked, also once the application
/// itself is ticked (whose own rows then show ticked: the look at the pixels sees a tick); ticked
/// by hand, it goes to the review, whose row names the other claimant. Remaining Files likewise.
void checkUncertainOwnership(Driver &driver, Program &purgo)
{
    if (!xServer().isValid())
        return;
    if (!purgo.ask(QStringLiteral("clickText"), QStringLiteral("Expert Mode")).value(QStringLiteral("triggered")).toBool()) {
        fail(QStringLiteral("Purgo: the applications screen shows no Expert Mode to tick"));
        return;
    }
    purgo.settle(QStringLiteral("Expert Mode"));
    purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+F"));
    purgo.settle(QStringLiteral("the search field"));
    for (const char letter : std::string_view("lantern"))
        xServer().typeKey(quint32(letter));
    if (!waitForText(purgo, QStringLiteral("Lantern Notes"), 10000)
        || !driver.visit(purgo, QStringLiteral("clickText"), QStringLiteral("Lantern Notes"), QStringLiteral("purgo-uncertain-expert"))) {
        fail(QStringLiteral("Purgo: a search for \"lantern\" shows no Lantern Notes to pick"));
        return;
    }
    const QJsonObject group = textStartingWith(purgo, QStringLiteral("Uncertain Ownership"), 5000);
    const QJsonObject reason = textStartingWith(purgo, QStringLiteral("shared by"), 5000);
    if (group.isEmpty() || reason.isEmpty()) {
        fail(QStringLiteral("Purgo: Expert Mode on Lantern Notes shows no uncertain group naming who else claims its maker's folder"));
        return;
    }
    if (!reason.value(QStringLiteral("text")).toString().contains(QStringLiteral("Lantern Browser Beta")))
        fail(QStringLiteral("Purgo: the uncertain item of Lantern Notes names not the other claimant: \"%1\"")
                 .arg(reason.value(QStringLiteral("text")).toString()));
    // The check boxes stand in one column left of the groups' titles: the group's on its title's
    // line, the item's on the line of its name, above the reason.
    const QRect groupText = rectOf(group.value(QStringLiteral("rect")));
    const QRect reasonText = rectOf(reason.value(QStringLiteral("rect")));
    const auto boxColumn = [](const QRect &title, int top, int height) { return QRect(title.left() - 32, top, 28, height); };
    const QRect groupBox = boxColumn(groupText, groupText.top() - 4, groupText.height() + 8);
    const QRect itemBox = boxColumn(groupText, reasonText.top() - 24, 30);
    // The list's row is the left-most of the texts that name the application.
    QRect listText;
    for (const QJsonValue &value : purgo.ask(QStringLiteral("texts")).value(QStringLiteral("texts")).toArray())
        if (value.toObject().value(QStringLiteral("text")).toString() == QLatin1String("Lantern Notes"))
            if (const QRect rect = rectOf(value.toObject().value(QStringLiteral("rect"))); listText.isNull() || rect.left() < listText.left())
                listText = rect;
    // The application ticked in the list: its own files are ticked with it, the uncertain one not.
    purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(listText.left() - 61).arg(listText.top() + 18));
    purgo.settle(QStringLiteral("Lantern Notes ticked"));
    const QJsonObject executables = textStartingWith(purgo, QStringLiteral("Executables"), 2000);
    const QRect executablesText = rectOf(executables.value(QStringLiteral("rect")));
    const QImage shot = screenOf(purgo);
    shot.save(QDir(driver.out()).filePath(QStringLiteral("purgo-uncertain-expert-ticked.png")));
    const QRect executablesBox = boxColumn(executablesText, executablesText.top() - 4, executablesText.height() + 8);
    if (accentPixelsIn(shot, executablesBox) < 20)
        fail(QStringLiteral("Purgo: Lantern Notes ticked in the list shows its Executables unticked (or the look at the pixels sees no tick)"));
    else if (accentPixelsIn(shot, groupBox) > 5 || accentPixelsIn(shot, itemBox) > 5)
        fail(QStringLiteral("Purgo: the uncertain group of Lantern Notes shows a tick"));
    else
        note(QStringLiteral("Purgo: the uncertain group of Lantern Notes names \"%1\" and stays unticked").arg(reason.value(QStringLiteral("text")).toString()));
    // Ticked by hand, the maker's folder goes with the application, and its review row names
    // the other claimant; unticked again after.
    if (checkReviewNamesClaimant(driver, purgo, itemBox.center(), QStringLiteral("shared by"), QStringLiteral("Lantern Browser Beta"),
                                 QStringLiteral("purgo-uncertain-review"))) {
        purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(itemBox.center().x()).arg(itemBox.center().y()));
        purgo.settle(QStringLiteral("the maker's folder of Lantern Notes unticked"));
    }
    // As it was: the application unticked, Expert Mode off (a setting the later starts read).
    purgo.ask(QStringLiteral("clickAt"), QStringLiteral("%1 %2").arg(listText.left() - 61).arg(listText.top() + 18));
    purgo.settle(QStringLiteral("Lantern Notes unticked"));
    checkUncertainRemains(driver, purgo);
    if (purgo.ask(QStringLiteral("clickText"), QStringLiteral("Expert Mode")).value(QStringLiteral("triggered")).toBool())
        purgo.settle(QStringLiteral("Expert Mode off"));
}

/// The shown window of `report` that has the keyboard; empty when none has.
QJsonObject activeWindowOf(const QJsonObject &report)
{
    for (const QJsonValue &value : windowsOf(report))
        if (value.toObject().value(QStringLiteral("active")).toBool())
            return value.toObject();
    return {};
}

/// Tab typed `presses` times in the window of `program` that has the keyboard (`what` names
/// it): each control Tab reaches shows its ring on the grabbed screen. The ring's lines (its
/// outer 4 px) differ from the picture before the Tab, and stand out at 3:1 or more from the
/// control's own ground 7 px inside on three of its sides. Every window checked here has
/// controls: one where Tab reaches none of them fails.
void checkFocusRings(Driver &driver, Program &program, const QString &what, int presses)
{
    purgo::desktop::XServer &x = xServer();
    if (!x.isValid())
        return;
    QImage before = screenOf(program);
    // A control that has the keyboard already (a window's only list) shows its ring before Tab.
    QRect previous = rectOf(activeWindowOf(program.ask(QStringLiteral("state"))).value(QStringLiteral("ring")));
    int reached = 0;
    for (int press = 0; press < presses; ++press) {
        if (!x.typeKey(purgo::desktop::XServer::Tab)) {
            fail(QStringLiteral("%1: no window has the keyboard for Tab in %2").arg(program.name(), what));
            return;
        }
        const QJsonObject window = activeWindowOf(program.settle(QStringLiteral("Tab in ") + what));
        const QJsonObject focus = window.value(QStringLiteral("focus")).toObject();
        if (focus.isEmpty() || !focus.value(QStringLiteral("tab")).toBool()) {
            note(QStringLiteral("%1: after Tab %2 in %3 no control that Tab reaches has the keyboard").arg(program.name()).arg(press + 1).arg(what));
            continue;
        }
        ++reached;
        const QString control = focus.value(QStringLiteral("class")).toString() + u' ' + focus.value(QStringLiteral("name")).toString();
        const QRect ring = rectOf(window.value(QStringLiteral("ring")));
        if (ring.width() < 8 || ring.height() < 8) {
            fail(QStringLiteral("%1: after Tab %2 in %3 the control with the keyboard (%4) shows no ring")
                     .arg(program.name()).arg(press + 1).arg(what, control.trimmed()));
            before = screenOf(program);
            continue;
        }
        const QImage shot = screenOf(program);
        if (press == 0)
            shot.save(QDir(driver.out()).filePath(QStringLiteral("%1-focus-ring-%2.png").arg(slug(program.name()), slug(what))));
        // The ring's band on the screen, against the picture before this Tab.
        int changed = 0;
        int band = 0;
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x0 = ring.left(); x0 <= ring.right(); ++x0) {
                const bool inBand = y - ring.top() < 4 || ring.bottom() - y < 4 || x0 - ring.left() < 4 || ring.right() - x0 < 4;
                if (!inBand || !shot.rect().contains(x0, y) || !before.rect().contains(x0, y))
                    continue;
                ++band;
                if (shot.pixel(x0, y) != before.pixel(x0, y))
                    ++changed;
            }
        const QPoint centre = ring.center();
        const std::pair<QPoint, QPoint> sides[] = {{{centre.x(), ring.top()}, {0, 1}},
                                                   {{centre.x(), ring.bottom()}, {0, -1}},
                                                   {{ring.left(), centre.y()}, {1, 0}},
                                                   {{ring.right(), centre.y()}, {-1, 0}}};
        int standing = 0;
        for (const auto &[edge, inward] : sides) {
            const QPoint inside = edge + inward * 7;
            if (!shot.rect().contains(edge) || !shot.rect().contains(inside))
                continue;
            double best = 1.0;
            for (int step = 0; step < 4; ++step)
                best = std::max(best, contrastRatio(shot.pixel(edge + inward * step), shot.pixel(inside)));
            if (best >= 3.0)
                ++standing;
        }
        note(QStringLiteral("%1: after Tab %2 in %3 a ring at %4,%5 %6x%7 (%8) stands out on %9 sides, %10 of its %11 pixels changed")
                 .arg(program.name()).arg(press + 1).arg(what).arg(ring.x()).arg(ring.y()).arg(ring.width()).arg(ring.height())
                 .arg(control.trimmed()).arg(standing).arg(changed).arg(band));
        // The same control again (Tab going round a window of one control) shows the same ring:
        // it is measured against its control alone.
        if (ring != previous && changed * 4 < band)
            fail(QStringLiteral("%1: after Tab %2 in %3 the screen shows no ring where %4 has the keyboard (%5 of %6 pixels changed)")
                     .arg(program.name()).arg(press + 1).arg(what, control.trimmed()).arg(changed).arg(band));
        else if (standing < 3)
            fail(QStringLiteral("%1: after Tab %2 in %3 the ring at %4,%5 %6x%7 (%8) does not stand out from its control")
                     .arg(program.name()).arg(press + 1).arg(what).arg(ring.x()).arg(ring.y()).arg(ring.width()).arg(ring.height())
                     .arg(control.trimmed()));
        previous = ring;
        before = shot;
    }
    // A window with buttons, a field or a list gives each to Tab in turn.
    if (reached == 0)
        fail(QStringLiteral("%1: Tab reaches none of the controls of %2 (%3 presses)").arg(program.name(), what).arg(presses));
}

/// The window of `program` that opened last (not of a class in `before`) closes with Escape
/// typed in it, as with its close or cancel button; a failure names `what` where it stays (and
/// it is then closed as a user closes it).
void checkEscapeCloses(Program &program, const QString &mainClass, const QString &what)
{
    if (!xServer().isValid())
        return;
    // The window with the keyboard is the one Escape is typed in. The offer a scan brings after
    // two minutes may have opened meanwhile and taken it: it is closed as a user closes it, and
    // the window under test given the keyboard back.
    if (activeWindowOf(program.ask(QStringLiteral("state"))).value(QStringLiteral("class")).toString() == kTrashOffer) {
        const QJsonObject left = closeTheTrashOffer(program);
        for (const QString &className : classesOf(left))
            if (className != mainClass)
                program.ask(QStringLiteral("activate"), className);
        program.settle(QStringLiteral("the offer closed before Escape in ") + what);
    }
    const QJsonObject typedIn = activeWindowOf(program.ask(QStringLiteral("state")));
    const qint64 id = typedIn.value(QStringLiteral("winId")).toInteger();
    if (id == 0 || typedIn.value(QStringLiteral("class")).toString() == mainClass) {
        fail(QStringLiteral("%1: %2 does not have the keyboard for Escape").arg(program.name(), what));
        closeAllButMain(program, mainClass);
        return;
    }
    if (!xServer().typeKey(purgo::desktop::XServer::Escape)) {
        fail(QStringLiteral("%1: no window has the keyboard for Escape in %2").arg(program.name(), what));
        closeAllButMain(program, mainClass);
        return;
    }
    // That window goes; one that opened by itself meanwhile (the offer a scan brings) is closed
    // afterwards, as a user closes it.
    const QJsonObject gone = program.waitFor(
        [id](const QJsonObject &r) {
            for (const QJsonValue &value : windowsOf(r))
                if (value.toObject().value(QStringLiteral("winId")).toInteger() == id)
                    return false;
            return true;
        },
        10000);
    if (gone.isEmpty())
        fail(QStringLiteral("%1: after Escape typed in %2 it stays open (%3)")
                 .arg(program.name(), what, typedIn.value(QStringLiteral("class")).toString()));
    closeAllButMain(program, mainClass);
}

/// Purgo Support closes with Escape typed in it, as with its close button.
void checkEscapeClosesSupport(Program &purgo, const QString &mainClass)
{
    if (!xServer().isValid())
        return;
    const QStringList before = classesOf(purgo.ask(QStringLiteral("state")));
    if (!purgo.ask(QStringLiteral("trigger"), QStringLiteral("Contact Us...")).value(QStringLiteral("triggered")).toBool()
        || waitForNewWindow(purgo, before, 5000).isEmpty()) {
        fail(QStringLiteral("Purgo: Contact Us... opened no window to close with Escape"));
        return;
    }
    purgo.settle(QStringLiteral("Purgo Support"));
    xServer().typeKey(purgo::desktop::XServer::Escape);
    if (!waitForOnlyMain(purgo, mainClass, QStringLiteral("Escape typed in Purgo Support")))
        closeAllButMain(purgo, mainClass);
}

/// Every window of `report` lies inside the screen.
void checkInsideTheScreen(const Program &program, const QJsonObject &report, const QString &what)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QJsonValue &value : windowsOf(report)) {
        const QRect frame = rectOf(value.toObject().value(QStringLiteral("frame")));
        if (!frame.isEmpty() && !screen.contains(frame))
            fail(QStringLiteral("%1: %2 (%3) at %4,%5 %6x%7 runs past the screen's edge")
                     .arg(program.name(), what, value.toObject().value(QStringLiteral("class")).toString())
                     .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
    }
}

/// The monitor's offer comes without taking the keyboard from where a user types.
void checkOfferLeavesTheKeyboard(const Program &monitor, const QJsonObject &offered)
{
    purgo::desktop::XServer &x = xServer();
    if (!x.isValid())
        return;
    for (const QJsonValue &value : windowsOf(offered))
        if (const quint32 id = quint32(value.toObject().value(QStringLiteral("winId")).toInteger()); id != 0 && x.focus() == id)
            fail(QStringLiteral("%1: its offer (%2) took the keyboard").arg(monitor.name(), value.toObject().value(QStringLiteral("class")).toString()));
}

/// Purgo started a second time while it runs, as a user starts it (no screenshot argument):
/// the second copy hands over to the running one and ends with status 0, and the running one
/// still shows its one main window, now with the keyboard. The second copy answers a probe
/// folder of its own, so that a window it opened is seen as its own, never taken for the first
/// copy's.
void secondStartKeepsOneProgram(Program &purgo, const QString &mainClass, const QString &executable,
                                const QProcessEnvironment &environment, const QString &temporary)
{
    const QString probe = QDir(temporary).filePath(QStringLiteral("probe-second"));
    QDir().mkpath(probe);
    QProcessEnvironment environmentOfTheSecond = environment;
    environmentOfTheSecond.insert(QStringLiteral("PURGO_DESKTOP_PROBE"), probe);
    {
        Program second(QStringLiteral("Purgo"), executable, probe, environmentOfTheSecond,
                       QDir(temporary).filePath(QStringLiteral("purgo-second-start.log")));
        const QString how = second.waitForEnd(20000);
        if (how == QLatin1String("still running")) {
            const QJsonObject state = second.ask(QStringLiteral("state"));
            fail(QStringLiteral("Purgo: a second start runs beside the first, with %1 window(s) of its own (%2)")
                     .arg(windowsOf(state).size())
                     .arg(classesOf(state).join(QStringLiteral(", "))));
        } else if (how != QLatin1String("status 0")) {
            fail(QStringLiteral("Purgo: a second start ended with %1").arg(how));
        } else {
            note(QStringLiteral("Purgo: a second start handed over to the running copy and ended with status 0"));
        }
    } // a second copy still running is ended here
    const QJsonObject state = purgo.settle(QStringLiteral("the second start"));
    int mains = 0;
    for (const QJsonValue &value : windowsOf(state))
        if (value.toObject().value(QStringLiteral("class")).toString() == mainClass)
            ++mains;
    if (mains != 1)
        fail(QStringLiteral("Purgo: after a second start the running copy shows %1 main windows").arg(mains));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("build"), QStringLiteral("build folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("pictures folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("idle-seconds"), QStringLiteral("idle measurement"), QStringLiteral("s"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("idle-line"), QStringLiteral("share of a core"), QStringLiteral("f"), QStringLiteral("0.005")});
    parser.addOption({QStringLiteral("purgo-idle-line"), QStringLiteral("Purgo's share of a core on an animated screen"),
                      QStringLiteral("f"), QStringLiteral("0.005")});
    parser.process(app);
    const QString build = parser.value(QStringLiteral("build"));
    const QString out = parser.value(QStringLiteral("out"));
    const double idleSeconds = parser.value(QStringLiteral("idle-seconds")).toDouble();
    const double idleLine = parser.value(QStringLiteral("idle-line")).toDouble();
    const double purgoIdleLine = parser.value(QStringLiteral("purgo-idle-line")).toDouble();
    QDir().mkpath(out);
    for (const QString &old : QDir(out).entryList({QStringLiteral("*.png")}))
        QFile::remove(QDir(out).filePath(old));

    QTemporaryDir temporary;
    // The tree lies as deep as a user's clone may: deep enough that a socket's name under its
    // home folder ("…/Library/Caches/TemporaryItems/<identifier>.open") does not fit the
    // 107 bytes a Unix socket's name holds, where a program falls back to its home folder.
    QString clone = QStringLiteral("clone");
    while ((temporary.path() + u'/' + clone + QStringLiteral("/root/Users/demo/Library/Caches/TemporaryItems/com.quillory.Purgo-Tri.open"))
               .toUtf8()
               .size()
           < 112)
        clone += u'x';
    const QString root = temporary.filePath(clone + QStringLiteral("/root"));
    const QString probe = temporary.filePath(QStringLiteral("probe"));
    QDir().mkpath(probe);
    // The tree is written without a first start on record, so the first start shows the
    // privacy window; the start is recorded afterwards for the rest of the run.
    const auto writeDemo = [&](bool firstStartDone) {
        QProcess demo;
        demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--apps"), QStringLiteral("24"),
                              QStringLiteral("--files"), QStringLiteral("2000"), QStringLiteral("--seed"), QStringLiteral("1")};
        if (firstStartDone)
            arguments.append(QStringLiteral("--first-start-done"));
        demo.start(build + QStringLiteral("/tools/demo-root/purgo-demo-root"), arguments + QStringList{root});
        return demo.waitForFinished(120000) && demo.exitCode() == 0;
    };
    if (!writeDemo(false)) {
        std::fprintf(stderr, "the demo tree could not be written\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PURGO_ROOT"), root);
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/Users/demo"));
    environment.insert(QStringLiteral("PURGO_DESKTOP_PROBE"), probe);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString contents = build + QStringLiteral("/Purgo.app/Contents");
    Driver driver(out, root);

    {
        // Handed a document that is no request, as a companion's message may be: it waits too.
        const QString document = temporary.filePath(QStringLiteral("not-a-request.txt"));
        {
            QFile file(document);
            if (file.open(QIODevice::WriteOnly))
                file.write("not a request\n");
        }
        Program purgo(QStringLiteral("Purgo"), contents + QStringLiteral("/MacOS/Purgo"), probe, environment,
                      temporary.filePath(QStringLiteral("purgo-first-start.log")), {document});
        const QJsonObject report = purgo.waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000);
        if (report.isEmpty()) {
            fail(QStringLiteral("Purgo showed no window on its first start"));
        } else {
            purgo.settle(QStringLiteral("the privacy window"));
            driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-privacy"));
            firstStartHoldsForThePolicy(driver, purgo);
        }
    }
    if (!writeDemo(true)) {
        std::fprintf(stderr, "the first start could not be recorded in the demo tree\n");
        return 1;
    }

    {
        // As in a session without a runtime folder: one copy per user all the same, its message
        // socket in a folder of the user's own whatever the length of the home folder's path.
        QProcessEnvironment single = environment;
        single.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        Program purgo(QStringLiteral("Purgo"), contents + QStringLiteral("/MacOS/Purgo"), probe, single,
                      temporary.filePath(QStringLiteral("purgo.log")));
        QJsonObject report = purgo.waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000);
        if (report.isEmpty()) {
            fail(QStringLiteral("Purgo showed no window"));
        } else {
            // The first scan, and the offer to move that it brings.
            if (purgo.waitFor([](const QJsonObject &r) { return !modalWindowOf(r).isEmpty(); }, 60000).isEmpty())
                fail(QStringLiteral("Purgo: its first start outside the Applications folder showed no offer to move"));
            purgo.settle(QStringLiteral("the first scan and its offer to move"));
            report = purgo.ask(QStringLiteral("report"));
            // The offer to move comes as a sheet: above its stage, with the keyboard, and the
            // stage shows the main window beneath it, never black (no compositor runs here).
            driver.m_mainClass = mainClassOf(report);
            checkAlertAboveAndKeyed(purgo, report, QStringLiteral("the offer to move to the Applications folder"));
            driver.check(purgo, report, QStringLiteral("purgo-start"));
            // The program runs outside an Applications folder: it offers to move there once.
            // Escape answers it as its Later does.
            if (xServer().isValid() && xServer().typeKey(purgo::desktop::XServer::Escape)
                && waitForNoModal(purgo, QStringLiteral("Escape typed in the offer to move")))
                purgo.settle(QStringLiteral("the applications after Escape in the offer to move"));
            else if (purgo.ask(QStringLiteral("press"), QStringLiteral("Later")).value(QStringLiteral("triggered")).toBool()
                     && waitForNoModal(purgo, QStringLiteral("Later")))
                purgo.settle(QStringLiteral("the applications after the offer's Later"));
            // A screen's scene plays its entrance and a few turns of its loop (twelve seconds after
            // it was shown or came back into view), then rests: idle is measured at rest.
            const qint64 restMs = qint64(14000 * slowdown());
            QElapsedTimer applicationsShown;
            applicationsShown.start();
            report = purgo.ask(QStringLiteral("report"));
            driver.m_mainClass = mainClassOf(report);
            driver.check(purgo, report, QStringLiteral("purgo-applications"));
            checkTextContrast(purgo, screenOf(purgo), QStringLiteral("applications"));
            // Once the scene's entrance has played and only its loop runs.
            purgo.settle(QStringLiteral("the applications' scene"));
            if (applicationsShown.elapsed() < restMs)
                serveEvents(int(restMs - applicationsShown.elapsed()));
            driver.waitForRest(purgo, purgoIdleLine, int(restMs), QStringLiteral("applications"));
            driver.idle(purgo, idleSeconds, purgoIdleLine, QStringLiteral("applications"));
            // An application picked in the list: the right pane shows its card and its files.
            for (const QString &application : {QStringLiteral("Archive Tool"), QStringLiteral("Budget")})
                driver.visit(purgo, QStringLiteral("clickText"), application, QStringLiteral("purgo-applications-") + slug(application));
            // The screens of the main window, through their shortcuts.
            const QStringList screens{QStringLiteral("remains"), QStringLiteral("extensions"), QStringLiteral("startup"),
                                      QStringLiteral("updater"), QStringLiteral("default-apps")};
            for (int i = 0; i < screens.size(); ++i) {
                QElapsedTimer shown;
                shown.start();
                const QJsonObject answer = purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+%1").arg(i + 2));
                if (!answer.value(QStringLiteral("triggered")).toBool()) {
                    fail(QStringLiteral("Purgo: Ctrl+%1 (%2) is not enabled").arg(i + 2).arg(screens.at(i)));
                    continue;
                }
                purgo.settle(QStringLiteral("the screen ") + screens.at(i));
                driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-") + screens.at(i));
                checkTextContrast(purgo, screenOf(purgo), screens.at(i));
                // Each screen plays a looping scene while nothing is picked (Remaining Files,
                // Extensions, Startup Programs, Updates, and the window of kinds of files). The idle
                // measurement starts once the scene rests, which no state tells: no sooner than
                // its play after the screen was asked for.
                purgo.settle(QStringLiteral("the scene of ") + screens.at(i));
                if (shown.elapsed() < restMs)
                    serveEvents(int(restMs - shown.elapsed()));
                driver.waitForRest(purgo, purgoIdleLine, int(restMs), screens.at(i));
                driver.idle(purgo, idleSeconds, purgoIdleLine, screens.at(i));
                // A kind of extension picked on the left, then one of its rows on the right.
                if (screens.at(i) == QLatin1String("extensions")
                    && driver.visit(purgo, QStringLiteral("clickText"), QStringLiteral("Web Browser Extensions"),
                                    QStringLiteral("purgo-extensions-browsers")))
                    driver.visit(purgo, QStringLiteral("clickText"), QStringLiteral("Page Ruler"), QStringLiteral("purgo-extensions-row"));
            }
            checkFocusRings(driver, purgo, QStringLiteral("the default applications"), 2);
            checkEscapeCloses(purgo, driver.m_mainClass, QStringLiteral("the default applications")); // its window
            purgo.ask(QStringLiteral("key"), QStringLiteral("Ctrl+1"));
            purgo.settle(QStringLiteral("the applications screen again"));
            checkLiveDarkSwitch(driver, purgo, QStringLiteral("Budget"));
            checkFocusRings(driver, purgo, QStringLiteral("the main window"), 4);
            checkEscapeClosesSupport(purgo, driver.m_mainClass);
            // The windows of the menus: each is checked, then closed.
            const QStringList entries{QStringLiteral("Help Desk"), QStringLiteral("News"), QStringLiteral("Settings…"),
                                      QStringLiteral("Preferences…"), QStringLiteral("Removal History"),
                                      QStringLiteral("Contact Us..."), QStringLiteral("About Purgo")};
            for (const QString &entry : entries) {
                const int before = int(windowsOf(purgo.ask(QStringLiteral("state"))).size());
                const QJsonObject answer = purgo.ask(QStringLiteral("trigger"), entry);
                if (!answer.value(QStringLiteral("triggered")).toBool()) {
                    QStringList titles;
                    for (const QJsonValue &title : purgo.ask(QStringLiteral("entries")).value(QStringLiteral("entries")).toArray())
                        if (title.toString().endsWith(entry))
                            titles.append(title.toString());
                    note(QStringLiteral("Purgo: no enabled menu entry \"%1\" (%2)").arg(entry, titles.join(QStringLiteral(", "))));
                    continue;
                }
                const QJsonObject shown = purgo.waitFor(
                    [before](const QJsonObject &r) { return windowsOf(r).size() > before; }, 5000);
                if (shown.isEmpty()) {
                    fail(QStringLiteral("Purgo: \"%1\" opened no window").arg(entry));
                    continue;
                }
                purgo.settle(QStringLiteral("the window of \"%1\"").arg(entry));
                const QJsonObject now = purgo.ask(QStringLiteral("report"));
                driver.check(purgo, now, QStringLiteral("purgo-") + slug(entry));
                checkTextContrast(purgo, screenOf(purgo), entry);
                if (entry == u"Settings…" || entry == u"Preferences…")
                    visitSettingsTabs(driver, purgo);
                else
                    checkFocusRings(driver, purgo, u'"' + entry + u'"', 3);
                // Escape closes it, as its close button does.
                checkEscapeCloses(purgo, driver.m_mainClass, u'"' + entry + u'"');
                checkKeyboardBackAtTheMainWindow(purgo, driver.m_mainClass, entry);
            }
            menuWindowsComeToTheFront(driver, purgo);
            checkUncertainOwnership(driver, purgo);
            secondStartKeepsOneProgram(purgo, driver.m_mainClass, contents + QStringLiteral("/MacOS/Purgo"), single,
                                       temporary.path());
            // Every screen and window was open once, the Removal History among them.
            quitAndCheck(purgo, QStringLiteral("Quit Purgo"));
        }
    }

    // From here on Purgo is installed in the tree's Applications folder, as a user has it: a
    // copy outside one offers to move there before it removes anything. The companions run from
    // that copy and start it for the removals they hand over.
    const QString installed = root + QStringLiteral("/Applications/Purgo.app");
    bool isInstalled = false;
    {
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), build + QStringLiteral("/Purgo.app"), installed});
        isInstalled = copy.waitForFinished(60000) && copy.exitCode() == 0;
        if (!isInstalled)
            fail(QStringLiteral("Purgo could not be copied into the demo tree's Applications folder"));
    }
    const QString companions = isInstalled ? installed + QStringLiteral("/Contents") : contents;
    for (const auto &[name, path] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("PurgoHelper"), QStringLiteral("/Library/LoginItems/PurgoHelper.app/Contents/MacOS/PurgoHelper")},
             {QStringLiteral("PurgoMonitor"), QStringLiteral("/Library/LoginItems/PurgoMonitor.app/Contents/MacOS/PurgoMonitor")}}) {
        Program program(name, companions + path, probe, environment, temporary.filePath(name + QStringLiteral(".log")));
        const QJsonObject report = program.waitFor([](const QJsonObject &) { return true; }, 30000);
        if (report.isEmpty()) {
            fail(name + QStringLiteral(" did not answer the probe"));
            continue;
        }
        program.settle(QStringLiteral("its start"));
        driver.m_mainClass.clear();
        const QJsonObject resting = program.ask(QStringLiteral("report"));
        driver.check(program, resting, slug(name));
        driver.idle(program, idleSeconds, idleLine);
        if (name == QLatin1String("PurgoHelper")) {
            // A press on its status item opens the helper's window under it.
            if (!program.ask(QStringLiteral("click"), QStringLiteral("HelperStatusWindowItem")).value(QStringLiteral("triggered")).toBool()) {
                fail(QStringLiteral("PurgoHelper shows no status item to press"));
                continue;
            }
            const QJsonObject shown = waitForNewWindow(program, classesOf(resting), 5000);
            if (shown.isEmpty()) {
                fail(QStringLiteral("PurgoHelper: a press on its status item opened no window"));
                continue;
            }
            program.settle(QStringLiteral("its window"));
            const QJsonObject window = program.ask(QStringLiteral("report"));
            driver.check(program, window, QStringLiteral("purgohelper-window"));
            checkInsideTheScreen(program, window, QStringLiteral("its window"));
            checkTextContrast(program, screenOf(program), QStringLiteral("its window"));
            // Escape closes it, as a press on its status item does; a press opens it again.
            if (xServer().isValid()) {
                xServer().typeKey(purgo::desktop::XServer::Escape);
                if (program.waitFor([&](const QJsonObject &r) { return windowsOf(r).size() == windowsOf(resting).size(); }, 5000).isEmpty())
                    fail(QStringLiteral("PurgoHelper: Escape typed in its window leaves it open"));
                else if (!program.ask(QStringLiteral("click"), QStringLiteral("HelperStatusWindowItem")).value(QStringLiteral("triggered")).toBool()
                         || waitForNewWindow(program, classesOf(resting), 5000).isEmpty())
                    fail(QStringLiteral("PurgoHelper: a second press on its status item opened no window"));
                program.settle(QStringLiteral("its window again"));
            }
            // The arrow of the unused applications' block opens its list; the pointer on a row
            // shows the row's Uninstall, which hands the application to the main program, started
            // for it, to review.
            if (!driver.visit(program, QStringLiteral("clickText"), QStringLiteral("Unused apps"), QStringLiteral("purgohelper-unused-apps")))
                continue;
            QString row;
            for (const QString &bundle : QDir(root + QStringLiteral("/Applications")).entryList({QStringLiteral("*.app")}, QDir::Dirs))
                if (program.ask(QStringLiteral("point"), QFileInfo(bundle).completeBaseName()).value(QStringLiteral("triggered")).toBool()) {
                    row = QFileInfo(bundle).completeBaseName();
                    break;
                }
            if (row.isEmpty()) {
                fail(QStringLiteral("PurgoHelper: its unused applications' list shows none of the demo tree's applications"));
                continue;
            }
            // The row's button fades in.
            if (!waitForText(program, QStringLiteral("Uninstall"), 10000, true))
                fail(QStringLiteral("PurgoHelper: the pointer on %1's row shows no enabled Uninstall").arg(row));
            program.settle(QStringLiteral("the row under the pointer"));
            driver.check(program, program.ask(QStringLiteral("report")), QStringLiteral("purgohelper-unused-row"));
            if (!program.ask(QStringLiteral("clickText"), QStringLiteral("Uninstall")).value(QStringLiteral("triggered")).toBool()) {
                fail(QStringLiteral("PurgoHelper: the pointer on %1's row shows no Uninstall to press").arg(row));
                continue;
            }
            Program review(QStringLiteral("Purgo"), probe);
            if (!checkHandedReview(driver, review, QStringLiteral("PurgoHelper: Uninstall on %1's row showed no review window").arg(row),
                                   QStringLiteral("purgohelper-review")))
                continue;
            // Its Remove removes the application from the demo tree (an installed copy removes at
            // once); the result offers to show all applications.
            if (!review.ask(QStringLiteral("clickText"), QStringLiteral("Remove")).value(QStringLiteral("triggered")).toBool()
                || !waitForText(review, QStringLiteral("Show details"), 60000)) {
                fail(QStringLiteral("PurgoHelper: Remove in the review of %1 showed no finished removal").arg(row));
                continue;
            }
            review.settle(QStringLiteral("the finished removal")); // the success screen plays
            driver.check(review, review.ask(QStringLiteral("report")), QStringLiteral("purgohelper-review-result"));
            helperOpenBringsTheProgramForward(program, review);
            quitAndCheck(review, QStringLiteral("Quit Purgo"));
            quitHelper(program);
        } else {
            // An application moved to the Trash: the monitor offers to remove what it left.
            const QString application = QDir(root + QStringLiteral("/Applications")).entryList({QStringLiteral("*.app")}, QDir::Dirs).value(0);
            const QString trash = root + QStringLiteral("/Users/demo/.Trash");
            QDir().mkpath(trash);
            if (application.isEmpty()
                || !QDir().rename(root + QStringLiteral("/Applications/") + application, trash + u'/' + application)) {
                fail(QStringLiteral("PurgoMonitor: no application of the demo tree could be moved to its Trash"));
                continue;
            }
            const QJsonObject offer = waitForNewWindow(program, classesOf(resting), 15000);
            if (offer.isEmpty()) {
                fail(QStringLiteral("PurgoMonitor: %1 moved to the Trash, and no offer was shown").arg(application));
                continue;
            }
            program.settle(QStringLiteral("its offer"));
            const QJsonObject offered = program.ask(QStringLiteral("report"));
            driver.check(program, offered, QStringLiteral("purgomonitor-offer"));
            checkOfferLeavesTheKeyboard(program, offered);
            const QString offeredSize =
                capturedInTexts(program, QRegularExpression(QStringLiteral("(\\S+ (?:bytes|KB|MB|GB|TB)) of broken")));
            checkInsideTheScreen(program, offered, QStringLiteral("its offer"));
            // Its Uninstall hands the application's files to the main program, which is started
            // for it and shows them for review.
            if (!program.ask(QStringLiteral("press"), QStringLiteral("Uninstall")).value(QStringLiteral("triggered")).toBool()) {
                fail(QStringLiteral("PurgoMonitor: its offer shows no Uninstall to press"));
                continue;
            }
            Program review(QStringLiteral("Purgo"), probe);
            if (checkHandedReview(driver, review,
                                  QStringLiteral("PurgoMonitor: Uninstall on its offer for %1 showed no review window").arg(application),
                                  QStringLiteral("purgomonitor-review"))) {
                // One set of files, one figure: the review's total is the offer's.
                const QString reviewSize = textBeside(review, QStringLiteral("detected for removal"));
                if (offeredSize.isEmpty() || reviewSize.isEmpty())
                    fail(QStringLiteral("PurgoMonitor: no size read in its offer (\"%1\") or in the review (\"%2\")").arg(offeredSize, reviewSize));
                else if (offeredSize != reviewSize)
                    fail(QStringLiteral("PurgoMonitor: its offer says %1 and the review of the same files %2").arg(offeredSize, reviewSize));
                else
                    note(QStringLiteral("PurgoMonitor: its offer and the review both say %1").arg(offeredSize));
                closeReviewAndScanAll(driver, review);
                quitAndCheck(review, QStringLiteral("Quit Purgo"));
            }
            quitAndCheck(program, {});
        }
    }

    if (isInstalled) {
        // A removal as a user makes one in the installed copy: an application picked (one the
        // companions left), Uninstall, Remove; then the result, its details and the Removal
        // History with the session it wrote.
        {
            // This start, as a user's (no offer covers the list), tells when every row on screen
            // shows its size.
            QProcessEnvironment sized = environment;
            sized.insert(QStringLiteral("PURGO_REPORT_SIZED_LIST"), QStringLiteral("1"));
            QElapsedTimer startClock;
            startClock.start();
            Program purgo(QStringLiteral("Purgo"), installed + QStringLiteral("/Contents/MacOS/Purgo"), probe, sized,
                          temporary.filePath(QStringLiteral("purgo-removal.log")));
            QJsonObject report = purgo.waitFor([](const QJsonObject &r) { return !windowsOf(r).isEmpty(); }, 30000);
            if (report.isEmpty()) {
                fail(QStringLiteral("Purgo installed in the demo tree showed no window"));
            } else {
                sizesOnScreen(driver, purgo, temporary.filePath(QStringLiteral("purgo-removal.log")), 0, startClock);
                purgo.settle(QStringLiteral("its first scan"));
                const QJsonObject startReport = purgo.ask(QStringLiteral("report"));
                const QJsonArray started = windowsOf(startReport);
                driver.m_mainClass = mainClassOf(startReport);
                // A later start may open the tools window by itself: it is checked, then closed
                // as a user closes it, so that it covers none of what follows.
                if (started.size() > 1) {
                    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-removal-start"));
                    for (const QJsonValue &value : started)
                        if (const QString className = value.toObject().value(QStringLiteral("class")).toString();
                            className != driver.m_mainClass)
                            purgo.ask(QStringLiteral("close"), className);
                    waitForOnlyMain(purgo, driver.m_mainClass, QStringLiteral("closing the window it opened by itself"));
                }
                if (!driver.visit(purgo, QStringLiteral("clickText"), QStringLiteral("Calendar Sync"), QStringLiteral("purgo-removal-picked"))
                    || !driver.visit(purgo, QStringLiteral("press"), QStringLiteral("Uninstall"), QStringLiteral("purgo-removal-review"))) {
                    // reported by the visit
                } else if (!purgo.ask(QStringLiteral("clickText"), QStringLiteral("Remove")).value(QStringLiteral("triggered")).toBool()) {
                    fail(QStringLiteral("Purgo: its review of Calendar Sync shows no Remove to press"));
                } else if (!waitForText(purgo, QStringLiteral("Show details"), 60000)) {
                    fail(QStringLiteral("Purgo: the removal of Calendar Sync showed no finished removal"));
                } else {
                    purgo.settle(QStringLiteral("the finished removal")); // the success screen plays
                    driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-removal-result"));
                    driver.visit(purgo, QStringLiteral("clickText"), QStringLiteral("Show details"), QStringLiteral("purgo-removal-details"));
                    purgo.ask(QStringLiteral("clickText"), QStringLiteral("Close"));
                    purgo.settle(QStringLiteral("the details' Close"));
                    const QStringList before = classesOf(purgo.ask(QStringLiteral("state")));
                    if (!purgo.ask(QStringLiteral("trigger"), QStringLiteral("Removal History")).value(QStringLiteral("triggered")).toBool()) {
                        fail(QStringLiteral("Purgo: no enabled Removal History after a removal"));
                    } else if (waitForNewWindow(purgo, before, 5000).isEmpty()) {
                        fail(QStringLiteral("Purgo: Removal History opened no window after a removal"));
                    } else {
                        purgo.settle(QStringLiteral("the Removal History")); // the history is read
                        driver.check(purgo, purgo.ask(QStringLiteral("report")), QStringLiteral("purgo-removal-history-session"));
                        restoreThroughTheHistory(driver, purgo, root, QStringLiteral("Calendar Sync"));
                        closeAllButMain(purgo, driver.m_mainClass);
                        quitAndCheck(purgo, QStringLiteral("Quit Purgo"));
                    }
                }
            }
        }
    }

    if (isInstalled)
        moveToApplicationsFromRemove(driver, build, root, installed, probe, environment, temporary.path());

    driver.cutTexts.removeDuplicates();
    driver.elidedTexts.removeDuplicates();
    {
        QFile file(QDir(out).filePath(QStringLiteral("elided-texts.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(driver.elidedTexts.join(u'\n').toUtf8() + '\n');
    }
    {
        QFile file(QDir(out).filePath(QStringLiteral("cut-texts.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(driver.cutTexts.join(u'\n').toUtf8() + '\n');
        note(QStringLiteral("%1 texts are cut by their widgets (listed in cut-texts.txt)").arg(driver.cutTexts.size()));
    }
    // The programs' error output beside the pictures.
    for (const QString &log : QDir(temporary.path()).entryList({QStringLiteral("*.log")})) {
        QFile::remove(QDir(out).filePath(log));
        QFile::copy(temporary.filePath(log), QDir(out).filePath(log));
    }
    if (!failures.isEmpty()) {
        // Said again at the end, where a shortened log still shows them.
        for (const QString &failure : std::as_const(failures))
            std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
        std::fprintf(stderr, "%lld failure(s); pictures in %s\n", qlonglong(failures.size()), qPrintable(out));
        return 1;
    }
    note(QStringLiteral("a compositor runs: %1").arg(xServer().isValid() && xServer().compositing() ? QStringLiteral("yes") : QStringLiteral("no")));
    note(QStringLiteral("every window painted, every text fits; pictures in %1").arg(out));
    return 0;
}
