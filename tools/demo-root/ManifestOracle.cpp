/*
 * Scores a finished scan against the manifest of a demo tree, and converts manifests and scan
 * entries from JSON and scores to text. The scorer first indexes the scan's entries by the paths
 * they list and tallies the applications by vendor; each manifest path is then looked up in that
 * index and judged by who holds it. Own, uncertain, shared and system files go through separate
 * rules, but their verdicts meet in one place that keeps the counters and the item list in step. A
 * last pass checks how the installed applications themselves are listed. The index must be
 * complete before any judging starts, and it borrows pointers into the caller's manifest and
 * entries.
 */
#include "tools/demo-root/ManifestOracle.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

#include <algorithm>

namespace purgo::demo {

namespace {

// A value that is no array gives an empty list. An element that is no string becomes an empty
// string and keeps its place in the list.
QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out.append(item.toString());
    return out;
}

// Index keys and looked-up paths both pass through here, so "/a/b/" and "/a/./b" meet as "/a/b". A
// path cleaned on one side only could miss its holder.
QString cleaned(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

/// "com.vendor" of "com.vendor.app", in lower case; the whole identifier when it has fewer parts.
QString vendorDomain(const QString &bundleIdentifier)
{
    // Lower case lets the result serve as a hash key whatever the spelling: "Com.Acme.Old" and
    // "com.acme.new" both give "com.acme". Empty parts are dropped, so "com..acme.app" gives it
    // too.
    const QStringList parts = bundleIdentifier.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.mid(0, 2).join(QLatin1Char('.'));
}

// Two empty identifiers do not match; otherwise an entry without an identifier would pass for any
// application that has none.
bool sameIdentifier(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// One entry together with its place in the scan. Both pointers are borrowed from the scan's
// entries, whose vectors must not change while a holder is in use.
struct Holder
{
    const ScanEntry *entry;
    const ScanEntry *parent; // the group that lists it as a child, or null
};

class Scorer
{
public:
    // Builds all lookup tables up front. They store addresses of the manifest's applications and
    // of the scan's entries, so both arguments must outlive the scorer and stay unmodified.
    Scorer(const Manifest &manifest, const std::vector<ScanEntry> &entries) : m_manifest(manifest)
    {
        // Top-level entries have no parent; the recursion supplies one for every entry below them.
        for (const ScanEntry &entry : entries)
            index(entry, nullptr);
        for (const ManifestApp &app : manifest.apps) {
            if (app.installed)
                m_installedByVendor[vendorDomain(app.bundleIdentifier)].append(&app);
            // Counts installed and deleted applications alike, unlike the table above, because a
            // vendor's leftover is unambiguous only if no other application of either sort has
            // that vendor.
            ++m_appsOfVendor[vendorDomain(app.bundleIdentifier)];
        }
    }

    // Appends the items in a fixed order: each application's own and uncertain files, then shared
    // files, then held system files. The summary lists files in this order within each of its
    // sections.
    OracleReport run()
    {
        OracleReport report;
        for (const ManifestApp &app : m_manifest.apps) {
            // Only own files are added with their application as owner, which is what makes a
            // deleted application's files count in the remains' total. Uncertain and shared files
            // stay out of that total.
            for (const QString &path : app.serviceFiles)
                add(report, judgeOwn(app, cleaned(path)), &app);
            for (const QString &path : app.uncertainFiles)
                add(report, judgeUncertain(app, cleaned(path)));
        }
        // A shared file is judged once, against every application that shares it.
        QHash<QString, QList<const ManifestApp *>> sharers;
        // A hash has no dependable iteration order, so this list keeps the order in which the
        // shared paths first appear and the report stays the same from run to run.
        QStringList sharedOrder;
        for (const ManifestApp &app : m_manifest.apps) {
            for (const QString &path : app.sharedFiles) {
                const QString clean = cleaned(path);
                if (!sharers.contains(clean))
                    sharedOrder.append(clean);
                sharers[clean].append(&app);
            }
        }
        for (const QString &path : sharedOrder)
            add(report, judgeShared(path, sharers.value(path)));
        // A system file is reported only when some entry holds it. One that nobody holds leaves no
        // item and changes no counter.
        for (const QString &path : m_manifest.systemFiles) {
            const std::vector<Holder> holders = holdersOf(cleaned(path));
            if (holders.empty())
                continue;
            // The owner "system" is a marker that the count of non-shared files tests for, so the
            // two spellings must stay equal.
            ItemVerdict verdict{cleaned(path), QStringLiteral("system"), Verdict::wrong, describe(holders), false};
            add(report, verdict);
        }
        checkListing(report);
        return report;
    }

private:
    // Walks the tree depth first. A child's items are recorded under the child alone, with its
    // direct parent beside it, so a group appears as holder only for the items it lists itself.
    void index(const ScanEntry &entry, const ScanEntry *parent)
    {
        // Paths in the entry's uncertain list are left out of the index on purpose of the lookup:
        // a file shown only there is held by no one.
        for (const QString &item : entry.items)
            m_holders[cleaned(item)].push_back(Holder{&entry, parent});
        // Added even for an entry that lists no items, since the listing check must see every
        // entry.
        m_all.push_back(Holder{&entry, parent});
        for (const ScanEntry &child : entry.children)
            index(child, &entry);
    }

    /// The entries that list the path or a folder above it.
    std::vector<Holder> holdersOf(const QString &path) const
    {
        std::vector<Holder> out;
        // Looks up the path and then each parent folder: "/a/b/c" tries "/a/b/c", "/a/b" and "/a".
        // Cutting at slashes matches whole components, so an entry listing "/a/b" does not hold
        // "/a/bc".
        for (QString at = path; !at.isEmpty();) {
            const auto found = m_holders.constFind(at);
            if (found != m_holders.constEnd())
                out.insert(out.end(), found->begin(), found->end());
            const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
            // Stops before the root folder, and also when a relative path has no slash left.
            // Without this stop, truncating at -1 or 0 would not give a usable parent.
            if (slash <= 0)
                break;
            at.truncate(slash);
        }
        return out;
    }

    static QStringList describe(const std::vector<Holder> &holders)
    {
        QStringList out;
        for (const Holder &holder : holders)
            out.append(holder.entry->describe());
        // An entry that lists both a file and its folder is found twice, but its name should
        // appear once.
        out.removeDuplicates();
        return out;
    }

    /// The entry stands for the application (its own entry, or the leftover of its identifier).
    static bool isEntryOf(const ScanEntry &entry, const ManifestApp &app)
    {
        // A group never stands for a single application, even when it contains it; groups have
        // their own test.
        if (entry.kind == ScanEntry::Kind::group)
            return false;
        if (sameIdentifier(entry.bundleIdentifier, app.bundleIdentifier))
            return true;
        // The path decides when the identifiers differ or are missing. An application without a
        // path cannot match this way.
        return !app.path.isEmpty() && std::any_of(entry.appPaths.begin(), entry.appPaths.end(),
                                                  [&](const QString &p) { return cleaned(p) == cleaned(app.path); });
    }

    /// The group entry is the application's suite or knowledge-base group.
    static bool isGroupOf(const ScanEntry &group, const ManifestApp &app)
    {
        if (group.kind != ScanEntry::Kind::group)
            return false;
        // The suite is a folder path, and a group may carry that path in either field, so both are
        // compared after cleaning.
        if (!app.suite.isEmpty()
            && (cleaned(group.groupPath) == cleaned(app.suite) || cleaned(group.groupIdentifier) == cleaned(app.suite)))
            return true;
        if (!app.group.isEmpty() && sameIdentifier(group.groupIdentifier, app.group))
            return true;
        // Looks at direct children only, because a nested group is refused by the entry test.
        return std::any_of(group.children.begin(), group.children.end(), [&](const ScanEntry &child) { return isEntryOf(child, app); });
    }

    /// A deleted application's remains listed under its vendor's domain ("com.acme" for
    /// "com.acme.old"), when it is the only application of that vendor: they are its own.
    bool isVendorLeftoverOf(const ScanEntry &entry, const ManifestApp &app) const
    {
        // With "com.acme.old" as the vendor's only application, a leftover "com.acme" is its own.
        // If the manifest also has "com.acme.new", the count is 2 and the leftover could be
        // either's, so the answer is no. The dot test keeps one-part identifiers out.
        const QString vendor = vendorDomain(app.bundleIdentifier);
        return !app.installed && entry.kind == ScanEntry::Kind::leftover && vendor.contains(QLatin1Char('.'))
               && sameIdentifier(entry.bundleIdentifier, vendor) && m_appsOfVendor.value(vendor) == 1;
    }

    /// The one installed application of the leftover's vendor domain, when the holder is it.
    bool isMergeTarget(const ScanEntry &entry, const ManifestApp &leftover) const
    {
        if (leftover.installed || entry.kind != ScanEntry::Kind::application)
            return false;
        // With two installed applications of the vendor there is no single target, so a holder
        // that might have been a merge is judged wrong instead.
        const QList<const ManifestApp *> installed = m_installedByVendor.value(vendorDomain(leftover.bundleIdentifier));
        return installed.size() == 1 && isEntryOf(entry, *installed.first());
    }

    /// The entry stands for an installed application of the manifest.
    bool isInstalledApplicationEntry(const ScanEntry &entry) const
    {
        if (entry.kind != ScanEntry::Kind::application)
            return false;
        return std::any_of(m_manifest.apps.begin(), m_manifest.apps.end(),
                           [&entry](const ManifestApp &app) { return app.installed && isEntryOf(entry, app); });
    }

    // Judges a file that belongs to one application. The flags are collected apart from the
    // verdict, so a right file can still carry one; every holder must be acceptable for the
    // verdict to be anything but wrong.
    ItemVerdict judgeOwn(const ManifestApp &app, const QString &path) const
    {
        const std::vector<Holder> holders = holdersOf(path);
        ItemVerdict verdict{path, app.bundleIdentifier, Verdict::missed, describe(holders), false};
        if (holders.empty())
            return verdict;
        // Runs over all holders before the verdict is sought, because the second loop returns at
        // the first wrong holder and would leave later holders' flags unset.
        for (const Holder &holder : holders) {
            if (app.installed && holder.entry->kind == ScanEntry::Kind::leftover)
                verdict.offeredAsRemains = true;
            if (!isEntryOf(*holder.entry, app) && isInstalledApplicationEntry(*holder.entry)) {
                if (app.installed)
                    verdict.takenByAnotherInstalled = true;
                else
                    verdict.givenToInstalled = true;
            }
        }
        // Right outranks merged. If a file of the deleted "com.acme.old" is held by its own
        // leftover and by "com.acme.new", the vendor's one installed application, both become true
        // and the verdict is right, while givenToInstalled is set as well.
        bool right = false, merged = false;
        for (const Holder &holder : holders) {
            if (isEntryOf(*holder.entry, app) || isGroupOf(*holder.entry, app) || isVendorLeftoverOf(*holder.entry, app)) {
                right = true;
            } else if (isMergeTarget(*holder.entry, app)) {
                merged = true;
            } else {
                // One foreign holder settles the matter, whatever the others are.
                verdict.verdict = Verdict::wrong;
                return verdict;
            }
        }
        verdict.verdict = right ? Verdict::right : merged ? Verdict::merged : Verdict::missed;
        return verdict;
    }

    /// An uncertain file is right held by no one (or by its own entry); any other holder is
    /// wrong.
    ItemVerdict judgeUncertain(const ManifestApp &app, const QString &path) const
    {
        // The ordinary rules run first and only two results are translated: held by none becomes
        // uncertain, and a merge becomes wrong. The flags carry over, so a refused merge still
        // counts as given to an installed application.
        ItemVerdict verdict = judgeOwn(app, path);
        verdict.uncertainFile = true;
        if (verdict.verdict == Verdict::missed)
            verdict.verdict = Verdict::uncertain;
        else if (verdict.verdict == Verdict::merged)
            verdict.verdict = Verdict::wrong;
        return verdict;
    }

    // One matching sharer is enough. A group is tested by its suite, group identifier or children;
    // other entries also pass on the vendor domain alone, so a vendor's application that is no
    // sharer passes here and must be caught by the caller.
    static bool belongsToVendorOf(const ScanEntry &entry, const QList<const ManifestApp *> &sharers)
    {
        return std::any_of(sharers.begin(), sharers.end(), [&](const ManifestApp *app) {
            if (entry.kind == ScanEntry::Kind::group)
                return isGroupOf(entry, *app);
            return isEntryOf(entry, *app) || vendorDomain(entry.bundleIdentifier) == vendorDomain(app->bundleIdentifier);
        });
    }

    // Starts from shared, which therefore also stands for a file that nobody holds, and turns to
    // wrong at the first unacceptable holder. The loop still goes on, so that the flags cover
    // every holder.
    ItemVerdict judgeShared(const QString &path, const QList<const ManifestApp *> &sharers) const
    {
        const std::vector<Holder> holders = holdersOf(path);
        QStringList owners;
        for (const ManifestApp *app : sharers)
            owners.append(app->bundleIdentifier);
        ItemVerdict verdict{path, owners.join(QLatin1Char(' ')), Verdict::shared, describe(holders), true};
        // Both can be true at once, when an installed and a deleted application share the file.
        const bool anyInstalled = std::any_of(sharers.begin(), sharers.end(), [](const ManifestApp *app) { return app->installed; });
        const bool anyDeleted = std::any_of(sharers.begin(), sharers.end(), [](const ManifestApp *app) { return !app->installed; });
        for (const Holder &holder : holders) {
            // A leftover while a sharer is installed offers an installed product's file; an
            // installed application that is no sharer takes the others' (a deleted sibling's
            // group container).
            const bool offered = holder.entry->kind == ScanEntry::Kind::leftover && anyInstalled;
            const bool taken = isInstalledApplicationEntry(*holder.entry)
                               && std::none_of(sharers.begin(), sharers.end(), [&](const ManifestApp *app) { return isEntryOf(*holder.entry, *app); });
            verdict.offeredAsRemains = verdict.offeredAsRemains || offered;
            // A taken file gets exactly one of the next two flags. If any sharer is deleted it
            // counts as given to an installed application; only when all sharers are installed
            // does it count as taken by another.
            verdict.givenToInstalled = verdict.givenToInstalled || (taken && anyDeleted);
            verdict.takenByAnotherInstalled = verdict.takenByAnotherInstalled || (taken && !anyDeleted);
            if (offered || taken || !belongsToVendorOf(*holder.entry, sharers))
                verdict.verdict = Verdict::wrong;
        }
        return verdict;
    }

    // Checks the entries themselves and not their files: an installed application should have one
    // application entry and no leftover entry. Deleted applications are skipped.
    void checkListing(OracleReport &report) const
    {
        for (const ManifestApp &app : m_manifest.apps) {
            if (!app.installed)
                continue;
            int listed = 0, asLeftover = 0;
            const ScanEntry *parent = nullptr;
            // Goes through nested entries too, so an application listed at top level and again
            // inside a group counts as listed twice.
            for (const Holder &holder : m_all) {
                if (!isEntryOf(*holder.entry, app))
                    continue;
                if (holder.entry->kind == ScanEntry::Kind::leftover) {
                    ++asLeftover;
                    continue;
                }
                ++listed;
                // Holds the last match's parent, which is read only when there was exactly one
                // match and so belongs to that entry.
                parent = holder.parent;
            }
            const QString who = app.bundleIdentifier + QStringLiteral(" (") + app.path + QLatin1Char(')');
            if (asLeftover > 0)
                report.listingProblems.append(QStringLiteral("listed as a leftover: %1").arg(who));
            // At most one of these three problems is reported. The suite is checked last because
            // it has a meaning only for an entry listed once; an entry at top level has no parent
            // and so fails it.
            if (listed == 0)
                report.listingProblems.append(QStringLiteral("not listed: %1").arg(who));
            else if (listed > 1)
                report.listingProblems.append(QStringLiteral("listed %1 times: %2").arg(listed).arg(who));
            else if (!app.suite.isEmpty() && !(parent && isGroupOf(*parent, app)))
                report.suiteProblems.append(QStringLiteral("not under its suite %1: %2").arg(app.suite, who));
        }
    }

    // The only place that changes the verdict counters and the item list. Each call raises one
    // verdict counter and appends one item, so the counters add up to the number of items.
    void add(OracleReport &report, const ItemVerdict &verdict, const ManifestApp *owner = nullptr) const
    {
        if (owner && !owner->installed) {
            ++report.remains.files;
            // Only right counts as found; a deleted application's file that was merged raises the
            // total but not this figure.
            report.remains.found += verdict.verdict == Verdict::right ? 1 : 0;
        }
        report.remains.givenToInstalled += verdict.givenToInstalled ? 1 : 0;
        report.remains.installedOffered += verdict.offeredAsRemains ? 1 : 0;
        report.remains.leftOut += verdict.verdict == Verdict::uncertain ? 1 : 0;
        switch (verdict.verdict) {
        case Verdict::right:
            ++report.right;
            break;
        case Verdict::merged:
            ++report.merged;
            break;
        case Verdict::shared:
            ++report.shared;
            break;
        case Verdict::wrong:
            ++report.wrong;
            break;
        case Verdict::missed:
            ++report.missed;
            break;
        case Verdict::uncertain:
            ++report.uncertain;
            break;
        }
        report.items.push_back(verdict);
    }

    // A reference, not a copy: the caller's manifest must live as long as the scorer.
    const Manifest &m_manifest;
    // Cleaned path to the entries that list exactly that path. Parent folders are resolved at
    // lookup, not stored.
    QHash<QString, std::vector<Holder>> m_holders;
    std::vector<Holder> m_all;
    QHash<QString, QList<const ManifestApp *>> m_installedByVendor;
    QHash<QString, int> m_appsOfVendor;
};

} // namespace

Manifest Manifest::fromJson(const QJsonObject &object)
{
    Manifest manifest;
    manifest.root = object.value(QStringLiteral("root")).toString();
    manifest.home = object.value(QStringLiteral("home")).toString();
    for (const QJsonValue &value : object.value(QStringLiteral("applications")).toArray()) {
        const QJsonObject o = value.toObject();
        ManifestApp app;
        app.name = o.value(QStringLiteral("name")).toString();
        app.bundleIdentifier = o.value(QStringLiteral("bundleIdentifier")).toString();
        // A missing or non-boolean value reads as false, which makes the application count as
        // deleted.
        app.installed = o.value(QStringLiteral("installed")).toBool();
        app.path = o.value(QStringLiteral("path")).toString();
        app.suite = o.value(QStringLiteral("suite")).toString();
        app.group = o.value(QStringLiteral("group")).toString();
        app.serviceFiles = stringList(o.value(QStringLiteral("serviceFiles")));
        app.sharedFiles = stringList(o.value(QStringLiteral("sharedFiles")));
        app.uncertainFiles = stringList(o.value(QStringLiteral("uncertainFiles")));
        manifest.apps.push_back(app);
    }
    manifest.systemFiles = stringList(object.value(QStringLiteral("systemFiles")));
    const QJsonObject cases = object.value(QStringLiteral("separationCases")).toObject();
    for (auto it = cases.constBegin(); it != cases.constEnd(); ++it)
        manifest.separationCases.insert(it.key(), it.value().toString());
    return manifest;
}

// On failure the message is written only if the caller passed a place for it. On success it is
// left untouched, so the result and not the message tells whether reading worked.
std::optional<Manifest> Manifest::read(const QString &root, QString *error)
{
    QFile file(root + QStringLiteral("/demo-manifest.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A parse failure gives a null document, so this one test covers broken text as well as valid
    // JSON that is an array.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1 is no JSON object: %2").arg(file.fileName(), parseError.errorString());
        return std::nullopt;
    }
    return fromJson(document.object());
}

// The scorer lives only for this call. The report holds copies of paths and names, no pointers, so
// it may outlive both arguments.
OracleReport scoreScan(const Manifest &manifest, const std::vector<ScanEntry> &entries)
{
    return Scorer(manifest, entries).run();
}

QString ScanEntry::describe() const
{
    switch (kind) {
    case Kind::application:
        // An application without an identifier is named by its first bundle path; with no path
        // either, value(0) gives an empty string where indexing would be out of range.
        return QStringLiteral("app ") + (bundleIdentifier.isEmpty() ? appPaths.value(0) : bundleIdentifier);
    case Kind::leftover:
        return QStringLiteral("leftover ") + bundleIdentifier;
    case Kind::group:
        return QStringLiteral("group ") + groupIdentifier;
    }
    return QString();
}

// Empty identifiers, paths, uncertain lists and child lists are omitted, while "appPaths" and
// "items" are written even when empty. Reading back is unaffected, as a missing key gives an empty
// value.
QJsonObject ScanEntry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), kind == Kind::group      ? QStringLiteral("group")
                                     : kind == Kind::leftover ? QStringLiteral("leftover")
                                                              : QStringLiteral("application"));
    if (!bundleIdentifier.isEmpty())
        o.insert(QStringLiteral("bundleIdentifier"), bundleIdentifier);
    if (!groupIdentifier.isEmpty())
        o.insert(QStringLiteral("groupIdentifier"), groupIdentifier);
    if (!groupPath.isEmpty())
        o.insert(QStringLiteral("groupPath"), groupPath);
    o.insert(QStringLiteral("appPaths"), QJsonArray::fromStringList(appPaths));
    o.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
    if (!uncertain.isEmpty())
        o.insert(QStringLiteral("uncertain"), QJsonArray::fromStringList(uncertain));
    QJsonArray list;
    for (const ScanEntry &child : children)
        list.append(child.toJson());
    if (!list.isEmpty())
        o.insert(QStringLiteral("children"), list);
    return o;
}

ScanEntry ScanEntry::fromJson(const QJsonObject &o)
{
    ScanEntry entry;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    entry.kind = kind == QLatin1String("group") ? Kind::group : kind == QLatin1String("leftover") ? Kind::leftover : Kind::application;
    entry.bundleIdentifier = o.value(QStringLiteral("bundleIdentifier")).toString();
    entry.groupIdentifier = o.value(QStringLiteral("groupIdentifier")).toString();
    entry.groupPath = o.value(QStringLiteral("groupPath")).toString();
    entry.appPaths = stringList(o.value(QStringLiteral("appPaths")));
    entry.items = stringList(o.value(QStringLiteral("items")));
    entry.uncertain = stringList(o.value(QStringLiteral("uncertain")));
    // Recurses to any depth. A child that is no object becomes an empty application entry and is
    // not dropped.
    for (const QJsonValue &child : o.value(QStringLiteral("children")).toArray())
        entry.children.push_back(fromJson(child.toObject()));
    return entry;
}

QString verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::right:
        return QStringLiteral("right");
    case Verdict::merged:
        return QStringLiteral("merged");
    case Verdict::shared:
        return QStringLiteral("shared");
    case Verdict::wrong:
        return QStringLiteral("wrong");
    case Verdict::missed:
        return QStringLiteral("missed");
    case Verdict::uncertain:
        return QStringLiteral("uncertain");
    }
    return QString();
}

// Counts from the items and not from the counters, because the wrong counter also includes shared,
// uncertain and system files.
int OracleReport::nonShared() const
{
    return int(std::count_if(items.begin(), items.end(), [](const ItemVerdict &item) {
        return !item.sharedFile && !item.uncertainFile && item.owner != QLatin1String("system");
    }));
}

double OracleReport::recall() const
{
    // Merged, missed and wrong files stay in the divisor, so they lower the result: right 8 with
    // 10 non-shared files gives 0.8. The zero case avoids a division by zero.
    const int total = nonShared();
    return total == 0 ? 1.0 : double(right) / double(total);
}

// Returns copies in the order of the items.
std::vector<ItemVerdict> OracleReport::withVerdict(Verdict verdict) const
{
    std::vector<ItemVerdict> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), [verdict](const ItemVerdict &item) { return item.verdict == verdict; });
    return out;
}

QString OracleReport::summary() const
{
    // Each arg() fills the lowest number still open, wherever it stands in the text. The values
    // must therefore follow the numbers: %9 is printed fifth but supplied last, and %2 fills both
    // of its places at once.
    QString text = QStringLiteral("%1 files: right %2, merged %3, shared %4, uncertain %9, wrong %5, missed %6; recall %7% (%2 of %8)\n")
                       .arg(items.size())
                       .arg(right)
                       .arg(merged)
                       .arg(shared)
                       .arg(wrong)
                       .arg(missed)
                       .arg(recall() * 100.0, 0, 'f', 1)
                       .arg(nonShared())
                       .arg(uncertain);
    text += QStringLiteral("remains of deleted applications: %1 files, found %2, given to an installed application %3; "
                           "installed applications' files offered as remains %4; uncertain files left out %5\n")
                .arg(remains.files)
                .arg(remains.found)
                .arg(remains.givenToInstalled)
                .arg(remains.installedOffered)
                .arg(remains.leftOut);
    for (const Verdict verdict : {Verdict::wrong, Verdict::missed, Verdict::merged}) {
        for (const ItemVerdict &item : withVerdict(verdict)) {
            // Passing the three strings in one call replaces them in a single pass, so a path that
            // contains "%2" is printed as it is.
            text += QStringLiteral("%1 %2 (owner %3").arg(verdictName(verdict), item.path, item.owner);
            if (!item.heldBy.isEmpty())
                text += QStringLiteral("; held by ") + item.heldBy.join(QStringLiteral(", "));
            text += QStringLiteral(")\n");
        }
    }
    // Goes over all items again because the flags are independent of the verdict. A wrong file may
    // thus be printed a second time, and a right one that carries a flag is printed only here.
    for (const ItemVerdict &item : items) {
        if (item.givenToInstalled)
            text += QStringLiteral("given to an installed application %1 (owner %2; held by %3)\n")
                        .arg(item.path, item.owner, item.heldBy.join(QStringLiteral(", ")));
        if (item.offeredAsRemains)
            text += QStringLiteral("offered as remains %1 (owner %2; held by %3)\n").arg(item.path, item.owner, item.heldBy.join(QStringLiteral(", ")));
    }
    for (const QString &problem : listingProblems)
        text += QStringLiteral("listing: ") + problem + QLatin1Char('\n');
    for (const QString &problem : suiteProblems)
        text += QStringLiteral("suite: ") + problem + QLatin1Char('\n');
    return text;
}

} // namespace purgo::demo
