// Text-table members with a downloaded localisation of twelve tables installed: 1,000,000 calls
// of plain and formatted members, against, in the same run, as many plain hash look-ups of the
// same keys, and hash look-ups followed by the same formatting. The closing lines print the ratios.
#include "engine/texts/AccessUserFolderLocalizable.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/DiskAccessAlertLocalizable.h"
#include "engine/texts/DragAndDropLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/RemoveProcessAlertsLocalizable.h"
#include "engine/texts/RichNotificationWCLocalizable.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "engine/texts/WatcherOfferWCLocalizable.h"
#include "bench/BenchTiming.h"
#include "foundation/base/LocalizationManager.h"
#include "foundation/base/StringFormat.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

using namespace purgo;

namespace {

constexpr int kCalls = 1'000'000;

// A text table's name with a view of its rows. The name serves twice, as the entry in the bundle's
// list of tables and as the base name of the .strings file, so both uses agree. The span copies no
// rows and needs them to outlive it.
struct Table
{
    QString name;
    std::span<const TextTableRow> rows;
};

// The one list behind the installed files, the bundle's table list and the baselines' keys, so a
// table added here reaches all of them. The order matters for keys that occur in more than one
// table: calls() takes the first English text it finds, while plainHash() keeps the last
// translation.
std::vector<Table> tables()
{
    return {
        {QStringLiteral("SelectedFilesLocalizable"), SelectedFilesLocalizable::rows()},
        {QStringLiteral("RemoveProcessAlertsLocalizable"), RemoveProcessAlertsLocalizable::rows()},
        {QStringLiteral("SystemAlertRequestWarningAlertsLocalizable"), SystemAlertRequestWarningAlertsLocalizable::rows()},
        {QStringLiteral("DragAndDropLocalizable"), DragAndDropLocalizable::rows()},
        {QStringLiteral("AccessUserFolderLocalizable"), AccessUserFolderLocalizable::rows()},
        {QStringLiteral("DiskAccessAlertLocalizable"), DiskAccessAlertLocalizable::rows()},
        {QStringLiteral("RichNotificationWCLocalizable"), RichNotificationWCLocalizable::rows()},
        {QStringLiteral("AppsListLocalizable"), AppsListLocalizable::rows()},
        {QStringLiteral("AppModelLocalizable"), AppModelLocalizable::rows()},
        {QStringLiteral("WatcherOfferWCLocalizable"), WatcherOfferWCLocalizable::rows()},
        {QStringLiteral("StartupItemsLocalizable"), StartupItemsLocalizable::rows()},
        {QStringLiteral("ExtensionsLocalizable"), ExtensionsLocalizable::rows()},
    };
}

/// A translation of a text that keeps its placeholders.
QString translated(QStringView english)
{
    // The marks show that a text came from the installed files, which main checks before
    // measuring. The English text between them is unchanged, so its placeholders still fit the
    // arguments.
    return QStringLiteral("«") + english.toString() + QStringLiteral("»");
}

// Writes a table as the text of a .strings file, one "key" = "value"; entry to a line, in UTF-16
// with a byte order mark. Only values are escaped; keys are written as they stand, so they must
// hold no quotes or backslashes.
QByteArray utf16Strings(const Table &table)
{
    QString text;
    for (const TextTableRow &row : table.rows) {
        QString value = translated(row.english);
        // Backslashes must be doubled first. A quote then becomes a backslash and a quote; in the
        // reverse order that new backslash would be doubled too, and the quote would end the value
        // early. Line breaks become a backslash and an n, which keeps each entry on one line.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
        text += u'"' + row.key.toString() + QStringLiteral("\" = \"") + value + QStringLiteral("\";\n");
    }
    // The bytes FF FE announce little-endian order. The text follows in the host's own order, so
    // the two agree on a little-endian machine.
    QByteArray data("\xFF\xFE", 2);
    // size() counts 16-bit units, hence two bytes for each.
    data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return data;
}

// Stands in for a real unzipper: it ignores the archive and writes the generated tables into
// fr.lproj at the destination, as if they had been unpacked. It stops with false at the first file
// that cannot be opened or written; files written before that stay.
class TablesUnzipper final : public TQUnzipper
{
public:
    bool unzipFileAtPath(const QString &, const QString &destination) override
    {
        QDir().mkpath(destination + QStringLiteral("/fr.lproj"));
        for (const Table &table : tables()) {
            QFile file(destination + QStringLiteral("/fr.lproj/") + table.name + QStringLiteral(".strings"));
            if (!file.open(QIODevice::WriteOnly) || file.write(utf16Strings(table)) < 0)
                return false;
        }
        return true;
    }
};

// Made on first use and kept until the process ends, so the installed files outlast every
// benchmark and are removed afterwards.
QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

/// A main bundle whose user prefers French, with the twelve tables downloaded and installed.
void installLocalisation()
{
    const QString root = benchDir().path();
    // The root and home point into the temporary folder, so the bundle path below lies within this
    // root.
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/bench"));
    const QString bundle = root + QStringLiteral("/Applications/Purgo.app");
    QVariantList names;
    for (const Table &table : tables())
        names.append(table.name);
    (void)platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                            QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")}},
                                            platform::PropertyList::Format::Xml);
    (void)platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Resources/LocsTablesList.plist"), names,
                                            platform::PropertyList::Format::Xml);
    // The content is a placeholder, since TablesUnzipper never reads the archive; the file is
    // there so that the bundle has one for French.
    QFile archive(bundle + QStringLiteral("/Contents/Resources/fr.lproj.zip"));
    if (archive.open(QIODevice::WriteOnly))
        archive.write("archive");
    archive.close();
    // The bundle's files are in place by now, and both the bundle path and the language are set
    // before the set-up call, which is given the main bundle.
    platform::Bundle::setMainBundlePath(bundle);
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});
    TablesUnzipper unzipper;
    TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), unzipper, false);
}

/// The members called, in turn: plain ones and formatted ones, over the twelve tables.
struct Call
{
    // The table member wrapped as a call without arguments. It runs through std::function, so its
    // small indirect cost is part of the measured member time but not of the baselines.
    std::function<QString()> member;
    QString key;
    QString english;      // the English text of the key (for the baselines)
    QVariantList arguments; // what a formatted member hands to its format
    bool formatted = false;
};

const std::vector<Call> &calls()
{
    static const std::vector<Call> list = [] {
        // Captured by value in the lambdas below, because they live on in the static list after
        // these locals are gone.
        const QString name = QStringLiteral("Notes");
        const QString size = QStringLiteral("12 MB");
        std::vector<Call> c{
            {[] { return SelectedFilesLocalizable::scan(); }, {}, {}, {}},
            {[] { return SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(3); }, {}, {}, {qint64(3)}},
            {[] { return RemoveProcessAlertsLocalizable::continueButtonText(); }, {}, {}, {}},
            {[] { return RemoveProcessAlertsLocalizable::closeToRemoveAlertTitleForCountOfApps(2); }, {}, {}, {qint64(2)}},
            {[] { return SystemAlertRequestWarningAlertsLocalizable::warningAlertAcceptButtonTitle(); }, {}, {}, {}},
            {[name] { return SystemAlertRequestWarningAlertsLocalizable::errorAlertTitleWithAppName(name); }, {}, {}, {name}},
            {[] { return DragAndDropLocalizable::autoAppearingOverlayWithAbleToRemoveApps(true); }, {}, {}, {}},
            {[] { return AccessUserFolderLocalizable::confirmButton(); }, {}, {}, {}},
            {[] { return DiskAccessAlertLocalizable::diskAccessInformativeAlertText(); }, {}, {}, {}},
            {[] { return AppsListLocalizable::searchFieldPlaceholder(); }, {}, {}, {}},
            {[name] { return AppsListLocalizable::launch(name); }, {}, {}, {name}},
            {[] { return AppModelLocalizable::depGroupNameCaches(); }, {}, {}, {}},
            {[] { return WatcherOfferWCLocalizable::yesButtonTitle(); }, {}, {}, {}},
            {[size] { return WatcherOfferWCLocalizable::recommTypeThreeTitleWithSize(size); }, {}, {}, {size}},
            {[] { return StartupItemsLocalizable::removeButtonTitle(); }, {}, {}, {}},
            {[] { return ExtensionsLocalizable::getInfo(); }, {}, {}, {}},
            {[] { return ExtensionsLocalizable::groupItemsCount(5, 2); }, {}, {}, {qint64(5), qint64(2)}},
            {[] { return ExtensionsLocalizable::selectAll(); }, {}, {}, {}},
        };
        // The keys and English texts the baselines look up, taken from the tables' rows.
        const char16_t *keys[] = {u"Scan", u"AppsSubItemsToRemove", u"ContinueAlertButton", u"CloseRequestAlertTitle",
                                  u"WarningAlertAcceptButtonTitle", u"ErrorAlertTitle",
                                  u"AutoAppearingOverlay_AbleToRemoveApps", u"ConfirmButton",
                                  u"DiskAccessAlertLocalizable_DiskAccessInformativeAlertText", u"Search_Placeholder",
                                  u"ItemMenu_Launch", u"DepGroupName_Caches", u"YesButtonTitle", u"RecommTypeThree_Title",
                                  u"Remove_Button_Title", u"ItemMenu_GetInfo", u"Extensions_GroupItemsCountWithEnabled",
                                  u"Extensions_SelectAll"};
        // Keys and calls are paired by position, 18 of each. A call added above needs its key at
        // the same place in the array; with one missing, this loop would read past the array's
        // end.
        for (size_t i = 0; i < c.size(); ++i) {
            c[i].key = QString::fromUtf16(keys[i]);
            // Having arguments marks a call as formatted. The drag-and-drop overlay is named
            // explicitly because its argument list is empty, yet its baseline is to go through the
            // formatter as well. That makes 7 formatted calls and 11 plain ones.
            c[i].formatted = !c[i].arguments.isEmpty() || c[i].key == u"AutoAppearingOverlay_AbleToRemoveApps";
            for (const Table &table : tables()) {
                for (const TextTableRow &row : table.rows) {
                    // The empty check keeps the first match, so a later table with the same key
                    // does not replace its text.
                    if (row.key == c[i].key && c[i].english.isEmpty())
                        c[i].english = row.english.toString();
                }
            }
        }
        return c;
    }();
    return list;
}

/// The same keys in one hash, with the installed translations.
const QHash<QString, QString> &plainHash()
{
    // Built once, before the counting loop of the first look-up run. It holds the keys of all
    // twelve tables, not just the ones called, so its size is that of the whole localisation.
    static const QHash<QString, QString> hash = [] {
        QHash<QString, QString> h;
        for (const Table &table : tables()) {
            for (const TextTableRow &row : table.rows)
                h.insert(row.key.toString(), translated(row.english));
        }
        return h;
    }();
    return hash;
}

// The order is fixed by the benchmarks: they pass 0 to 2 and cast it to this type, and their
// argument name spells out the same numbering.
enum class Mix { all, plain, formatted };

/// The calls of one mix, in turn, 1,000,000 times.
std::vector<const Call *> callsOf(Mix mix)
{
    std::vector<const Call *> chosen;
    for (const Call &call : calls()) {
        const bool formatted = call.formatted;
        // For the plain mix the right side is false, so calls that are not formatted pass; for the
        // formatted mix it is true and the others pass. The pointers stay valid because calls()
        // returns a static list that does not change after it is built.
        if (mix == Mix::all || formatted == (mix == Mix::formatted))
            chosen.push_back(&call);
    }
    return chosen;
}

void memberCalls(Mix mix)
{
    // Chosen before the loop, so picking the calls is not repeated for each of the million.
    const auto list = callsOf(mix);
    // Goes round the list so that the calls get even shares: with all 18, each runs 55,555 times
    // and the first ten once more. The remainder needs a list that is not empty, which holds for
    // each mix.
    for (int i = 0; i < kCalls; ++i)
        benchmark::DoNotOptimize(list[size_t(i) % list.size()]->member());
}

/// The baseline: the same keys looked up in one hash, and the formatted ones filled in the same way.
void hashLookUps(Mix mix, bool withFormatting)
{
    const auto list = callsOf(mix);
    const auto &hash = plainHash();
    for (int i = 0; i < kCalls; ++i) {
        const Call &call = *list[size_t(i) % list.size()];
        // The English text is only a fallback for a key that is absent from the hash.
        QString text = hash.value(call.key, call.english);
        // Plain calls skip the formatter even when formatting is asked for, so in the plain mix
        // both baselines do the same work.
        if (withFormatting && call.formatted)
            text = StringFormat::format(text, call.arguments);
        benchmark::DoNotOptimize(text);
    }
}

// Called after the loop, when the iteration count is complete. The rate is calls per second and
// the inversion turns it into seconds per call: 3 iterations in 0.15 s are 3,000,000 calls, 20
// million a second, so 5e-8, which is 50 ns.
void setCallCounter(benchmark::State &state)
{
    state.counters["ns_per_call"] = benchmark::Counter(double(kCalls) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MemberCalls(benchmark::State &state)
{
    for (auto _ : state)
        memberCalls(Mix(state.range(0)));
    setCallCounter(state);
}
// Runs once for each mix, with three passes of a million calls each.
BENCHMARK(BM_MemberCalls)->ArgName("all0_plain1_formatted2")->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BaselineHashLookUps(benchmark::State &state)
{
    for (auto _ : state)
        hashLookUps(Mix(state.range(0)), false);
    setCallCounter(state);
}
BENCHMARK(BM_BaselineHashLookUps)->ArgName("all0_plain1_formatted2")->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BaselineHashLookUpsAndFormatting(benchmark::State &state)
{
    for (auto _ : state)
        hashLookUps(Mix(state.range(0)), true);
    setCallCounter(state);
}
BENCHMARK(BM_BaselineHashLookUpsAndFormatting)->ArgName("all0_plain1_formatted2")->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the first member call, since the check below and all the timings count on
    // translated texts.
    installLocalisation();
    // The members answer from the installed localisation (a translated text is marked).
    if (!SelectedFilesLocalizable::scan().startsWith(u'«') || !ExtensionsLocalizable::groupItemsCount(5, 2).startsWith(u'«')) {
        // Without this stop, the members would be timed on something other than the installed
        // tables while the hash still held the translations.
        std::fprintf(stderr, "the localisation was not installed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The library's own options are already taken out of the arguments, so anything left is
    // refused.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    struct Line { Mix mix; const char *name; };
    for (const Line line : {Line{Mix::all, "plain and formatted"}, Line{Mix::plain, "plain"}, Line{Mix::formatted, "formatted"}}) {
        // Each figure is taken again here, all three for a mix one after another, so the ratios do
        // not depend on which benchmarks a filter selected.
        const double members = bench::bestOf([&] { memberCalls(line.mix); });
        const double plain = bench::bestOf([&] { hashLookUps(line.mix, false); });
        const double formatted = bench::bestOf([&] { hashLookUps(line.mix, true); });
        // Each ratio is the members' time over a baseline's: 150 ms against 60 ms of look-ups
        // prints 2.50. The goal applies to the first ratio and is only printed; the run ends with
        // 0 either way.
        std::printf("1,000,000 %s member calls: %.1f ms; hash look-ups of the same keys: %.1f ms (ratio %.2f, goal "
                    "within 3); look-ups and the same formatting: %.1f ms (ratio %.2f)\n",
                    line.name, members, plain, members / plain, formatted, members / formatted);
    }
    return 0;
}
