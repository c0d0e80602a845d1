// Folders and files named by words that spell an identifier's components another way: a maker's
// name with its spaces and legal form ("Smart Code ltd" of "com.smartcodeltd"), a component with
// a short word glued on ("WaveboxApp" of "io.wavebox.wavebox").

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace purgo {

namespace {

/// The letters, marks and digits of a name in lower case, as the separators compare names.
QString squashedName(const QString &name)
{
    // ASCII, the common case, is written straight into its place.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString squashed(name.size(), Qt::Uninitialized);
        QChar *out = squashed.data();
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
                *out++ = c;
            else if (u >= u'A' && u <= u'Z')
                *out++ = QChar(char16_t(u + (u'a' - u'A')));
        }
        squashed.truncate(out - squashed.constData());
        return squashed;
    }
    QString squashed;
    squashed.reserve(name.size());
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c.isMark())
            squashed += c.toLower();
    }
    return squashed;
}

/// The letters and digits of a name in lower case without a company's legal form at its end
/// ("smartcode" of "Smart Code ltd" and of "smartcodeltd"), when a name of four or more is left.
QString withoutLegalForm(const QString &name)
{
    static const QStringList forms{QStringLiteral("inc"),     QStringLiteral("ltd"),  QStringLiteral("llc"),
                                   QStringLiteral("gmbh"),    QStringLiteral("corp"), QStringLiteral("limited"),
                                   QStringLiteral("plc"),     QStringLiteral("sarl"), QStringLiteral("bv")};
    QString squashed = squashedName(name);
    for (const QString &form : forms) {
        if (squashed.size() >= form.size() + 4 && squashed.endsWith(form)) {
            squashed.chop(form.size());
            break;
        }
    }
    return squashed;
}

/// The short words a product's name or its web domain glues to the product's own word: "App",
/// "Desktop", "Client", "Gui", "Server" after it ("WaveboxApp", "slobs-client", "xbarapp"), "rc"
/// after it in a settings file's name ("kritarc"); "get", "use", "try" before it in a domain
/// ("usebruno").
const QStringList &wordsGluedAfter()
{
    static const QStringList words{QStringLiteral("app"), QStringLiteral("desktop"), QStringLiteral("client"), QStringLiteral("gui"),
                                   QStringLiteral("server"), QStringLiteral("hq"),   QStringLiteral("web"),    QStringLiteral("pc"),
                                   QStringLiteral("mac"), QStringLiteral("osx"),     QStringLiteral("rc")};
    return words;
}
const QStringList &wordsGluedBefore()
{
    static const QStringList words{QStringLiteral("get"), QStringLiteral("use"), QStringLiteral("try")};
    return words;
}

/// A word that can name a product on its own: four or more letters or digits, not all digits,
/// neither a service role, an edition's word nor one of the glued words.
bool isProductWord(const QString &word)
{
    return word.size() >= 4 && std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); }) && !isServiceRoleName(word)
           && releaseChannelOfComponent(word).isEmpty() && !wordsGluedAfter().contains(word) && !wordsGluedBefore().contains(word);
}

/// The names a node's own component goes by with a short word or a legal form glued on or off
/// ("waveboxapp" of "wavebox", "xbar" of "xbarapp", "smartcode" of "smartcodeltd"), and, below
/// a maker, with the maker's name or its first word before it ("tencentlemon" and
/// "wavescentral" of "com.tencent.lemon" and "com.WavesAudio.central").
QSet<QString> gluedNamesOf(const BundleTreeNode &node, const QSet<QString> &wantedBases, const QSet<QString> &wantedEnds)
{
    QSet<QString> names;
    const QString squashed = squashedName(node.getLevelName());
    // The component and, a version being the product's own, the component without its version.
    QStringList owns{withoutLegalForm(node.getLevelName())};
    if (const QString bare = withoutTrailingDigits(owns.front()); bare != owns.front() && isProductWord(bare))
        owns.append(bare);
    for (const QString &own : owns) {
        if (own != squashed)
            names.insert(own);
        const bool glued = wantedBases.contains(own) && isProductWord(own);
        for (const QString &word : wordsGluedAfter()) {
            if (glued)
                names.insert(own + word);
            if (own.endsWith(word) && isProductWord(own.chopped(word.size()))) {
                names.insert(own.chopped(word.size()));
                if (const QString bare = withoutTrailingDigits(own.chopped(word.size())); isProductWord(bare))
                    names.insert(bare);
            }
        }
        for (const QString &word : wordsGluedBefore()) {
            if (own.startsWith(word) && isProductWord(own.mid(word.size())))
                names.insert(own.mid(word.size()));
        }
    }
    // The maker's words are glued in its component and their case is gone ("wavesaudio"): its
    // first word is a beginning of it that leaves a word of three letters or more.
    // Only where a wanted name ends with the component: the maker's beginnings are many.
    const BundleTreeNodePtr maker = node.getParent();
    const bool wantedAfterAMaker = wantedEnds.contains(owns.front()) || wantedEnds.contains(withoutTrailingDigits(owns.front()));
    if (node.getLevel() >= 3 && maker && maker->getLevel() == 2 && wantedAfterAMaker) {
        const QString makerName = withoutLegalForm(maker->getLevelName());
        QStringList starts;
        if (isProductWord(makerName))
            starts.append(makerName);
        for (qsizetype size = 4; size + 3 <= makerName.size(); ++size) {
            if (isProductWord(makerName.left(size)))
                starts.append(makerName.left(size));
        }
        for (const QString &own : owns) {
            for (const QString &start : starts) {
                if (own.size() >= 3)
                    names.insert(start + own);
            }
        }
        if (const QString bare = withoutTrailingDigits(owns.front()); bare.size() >= 3 && bare != owns.front()) {
            for (const QString &start : starts)
                names.insert(start + bare);
        }
    }
    return names;
}

/// The nodes without those that are a sibling's component with a version after it
/// ("riverstudio4" beside "riverstudio"): a version is the product's own, so the plain node
/// stands for both.
std::vector<BundleTreeNodePtr> withoutVersionedSiblings(const std::vector<BundleTreeNodePtr> &nodes)
{
    std::vector<BundleTreeNodePtr> kept;
    for (const BundleTreeNodePtr &node : nodes) {
        const QString own = squashedName(node->getLevelName());
        const QString bare = withoutTrailingDigits(own);
        const bool versioned = bare != own && std::any_of(nodes.cbegin(), nodes.cend(), [&](const BundleTreeNodePtr &other) {
            return other != node && other->getParent() == node->getParent() && squashedName(other->getLevelName()) == bare;
        });
        if (!versioned)
            kept.push_back(node);
    }
    return kept;
}

/// The maker's node two levels down from the root ("com.acme" of "com.acme.tools.viewer").
const BundleTreeNode *makerNodeOf(const BundleTreeNode &node)
{
    const BundleTreeNode *at = &node;
    while (at && at->getLevel() > 2)
        at = at->getParent().get();
    return at && at->getLevel() == 2 ? at : nullptr;
}

/// Of the nodes that give one name, the one that holds an installed application, when every other
/// is a node of the same maker that holds none, nor has any below it ("com.acme.viewer" beside the
/// installed "com.acme.tools.viewer"): the maker's one product of that name. Else none.
BundleTreeNodePtr onlyApplicationOfOneMaker(const std::vector<BundleTreeNodePtr> &candidates)
{
    const auto holdsApplication = [](const BundleTreeNode &node) {
        return !node.getAppInfos().empty() || node.hasVisibleApps() || node.hasSkippedApps();
    };
    BundleTreeNodePtr application;
    for (const BundleTreeNodePtr &candidate : candidates) {
        if (!holdsApplication(*candidate))
            continue;
        if (application)
            return {};
        application = candidate;
    }
    const BundleTreeNode *maker = application ? makerNodeOf(*application) : nullptr;
    if (!maker)
        return {};
    const bool sameMaker = std::all_of(candidates.cbegin(), candidates.cend(), [&](const BundleTreeNodePtr &candidate) {
        return candidate == application
               || (makerNodeOf(*candidate) == maker && !DependenciesTreeSeparator::holdsAnApplication(*candidate));
    });
    return sameMaker ? application : BundleTreeNodePtr();
}

} // namespace

QString DependenciesTreeSeparator::nameOfUnplacedFile(const DepFileItem &item)
{
    if (item.getGroupType() == kCrashReportsGroup)
        return {};
    // A dot file's name is what follows its dot (".lmmsrc.xml": "lmmsrc"); a log's previous
    // copy is named as the log ("kodi.old.log").
    QString file = QFileInfo(item.getPath()).fileName();
    if (file.startsWith(QLatin1Char('.')))
        file.remove(0, 1);
    static const QRegularExpression previousLog(QStringLiteral("\\.(old|\\d)(?=\\.log$)"), QRegularExpression::CaseInsensitiveOption);
    file.remove(previousLog);
    return QFileInfo(file).completeBaseName();
}

std::vector<std::pair<DepFileItemPtr, QString>>
DependenciesTreeSeparator::unplacedItemsNamed(const std::function<QString(const DepFileItem &)> &nameOf, QSet<QString> &names) const
{
    std::vector<std::pair<DepFileItemPtr, QString>> items;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList)
            continue;
        const QString name = nameOf(*item);
        if (name.size() < 4)
            continue;
        items.emplace_back(item, name);
        names.insert(name);
    }
    // By path: every run places in one order.
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first->getPath() < b.first->getPath(); });
    return items;
}

void DependenciesTreeSeparator::placeUnplacedByGluedName()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    QSet<QString> wanted;
    const std::vector<std::pair<DepFileItemPtr, QString>> items =
        unplacedItemsNamed([](const DepFileItem &item) { return withoutLegalForm(nameOfUnplacedFile(item)); }, wanted);
    if (items.empty())
        return;
    // What a product's component may be in the wanted names: before a short word glued after
    // it, or at the end after a maker's name.
    QSet<QString> wantedBases;
    QSet<QString> wantedEnds;
    for (const QString &name : std::as_const(wanted)) {
        for (const QString &word : wordsGluedAfter()) {
            if (name.endsWith(word))
                wantedBases.insert(name.chopped(word.size()));
        }
        for (qsizetype at = 4; at + 3 <= name.size(); ++at)
            wantedEnds.insert(name.mid(at));
    }
    QHash<QString, std::vector<BundleTreeNodePtr>> byName;
    const std::function<void(const BundleTreeNodePtr &)> index = [&](const BundleTreeNodePtr &node) {
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                index(child);
        }
        if (node->getLevel() < 2 || node->isCommonDomain())
            return;
        for (const QString &name : gluedNamesOf(*node, wantedBases, wantedEnds)) {
            if (wanted.contains(name))
                byName[name].push_back(node);
        }
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        index(subRoot);
    // An application's node, or a branch that shows a product was there: its own files, a
    // strong reference.
    const std::function<bool(const BundleTreeNode &)> shown = [&](const BundleTreeNode &node) {
        if (!node.getAppInfos().empty() || node.isStrongAppReference() || !node.getDependencies().isEmpty())
            return true;
        const auto children = node.getSubTrees();
        return std::any_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return child && shown(*child); });
    };
    for (const auto &[item, name] : items) {
        const auto found = byName.constFind(name);
        if (found == byName.constEnd())
            continue;
        const std::vector<BundleTreeNodePtr> candidates = withoutVersionedSiblings(*found);
        // One identifier: the nodes form one chain (a maker and its product of the same name);
        // the deepest is the product's.
        BundleTreeNodePtr node = candidates.front();
        for (const BundleTreeNodePtr &candidate : candidates) {
            if (node->isHasChildTreeNode(candidate.get()))
                node = candidate;
        }
        const bool chain = std::all_of(candidates.cbegin(), candidates.cend(), [&](const BundleTreeNodePtr &candidate) {
            return candidate == node || candidate->isHasChildTreeNode(node.get());
        });
        if (!chain)
            node = onlyApplicationOfOneMaker(candidates);
        // The name without the version is a release's beside it that ran on its own
        // (".notes" of "com.acme.notes" beside installed "com.acme.notes2"): that release's.
        if (const BundleTreeNodePtr parent = node ? node->getParent() : nullptr) {
            for (const BundleTreeNodePtr &sibling : parent->getSubTrees()) {
                if (sibling && sibling != node && squashedName(sibling->getLevelName()) == name && isAnotherReleaseOfApplication(*sibling, *node)) {
                    node = sibling;
                    break;
                }
            }
        }
        if (!node || node->isActuallySystem() || isOwnSuiteNode(*node) || !shown(*node))
            continue;
        item->addToBundleTreeNode(node, NameSeparatorType::PartName);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("%1 named as %2 with a short word glued").arg(item->getPath(), node->getFullName()), false);
    }
}

const QHash<QString, std::vector<const BundleTreeNode *>> &DependenciesTreeSeparator::nodesByOwnName() const
{
    if (m_nodesByOwnName)
        return *m_nodesByOwnName;
    m_nodesByOwnName.emplace();
    QHash<QString, std::vector<const BundleTreeNode *>> &byName = *m_nodesByOwnName;
    const auto indexComponents = [&byName](const DepFileItemPtr &item, qsizetype from, const BundleTreeNode *node) {
        // The file's name (what follows the path's last slash); one with fewer than two dots has
        // no three components and is not split.
        const QString path = item ? item->getPath() : QString();
        const QStringView fileName = QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype parts = fileName.count(QLatin1Char('.')) + 1;
        if (parts < 3 || from >= parts)
            return;
        // The components are read in place; only those indexed are copied.
        qsizetype start = fileName.indexOf(QLatin1Char('.'));
        if (!SeparatorByDomain::isTopDomain(fileName.first(start).toString().toLower()))
            return;
        ++start;
        for (qsizetype at = 1; at < parts; ++at) {
            const qsizetype dot = fileName.indexOf(QLatin1Char('.'), start);
            const qsizetype end = dot < 0 ? fileName.size() : dot;
            if (at >= from)
                byName[withoutLegalForm(fileName.sliced(start, end - start).toString())].push_back(node);
            start = end + 1;
        }
    };
    const std::function<void(const BundleTreeNode &)> index = [&](const BundleTreeNode &node) {
        for (const BundleTreeNodePtr &child : node.getSubTrees()) {
            if (child)
                index(*child);
        }
        if (node.getLevel() < 2)
            return;
        byName[withoutLegalForm(node.getLevelName())].push_back(&node);
        // The components below the node's of the identifiers its files are named by, where no
        // node of theirs was made ("com.acme.Lemon" placed on "com.acme").
        for (const DepFileItemPtr &item : node.getDependencies())
            indexComponents(item, node.getLevel(), &node);
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        index(*subRoot);
    // And those of what no separator placed, on no node.
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems)
        indexComponents(item, 2, nullptr);
    return byName;
}

bool DependenciesTreeSeparator::isNamedAsItsMaker(const DepFileItem &item, const BundleTreeNode &maker, const BundleTreeNode &application) const
{
    const std::int32_t separator = item.getCurrentSeparatorType();
    if (maker.getLevel() != 2 || (separator != NameSeparatorType::FullName && separator != NameSeparatorType::PartName))
        return false;
    const QString name = withoutLegalForm(item.getNameUsedToSeparateItem());
    if (name.size() < 4 || name != withoutLegalForm(maker.getLevelName()))
        return false;
    // A word another identifier gives too ("lemon" of "com.lemon" and "com.tencent.lemon") names
    // no one maker.
    const auto &byName = nodesByOwnName();
    const auto named = byName.constFind(name);
    if (named != byName.constEnd() && std::any_of(named->cbegin(), named->cend(), [&](const BundleTreeNode *node) {
            return node != &maker && (!node || !maker.isHasChildTreeNode(node));
        }))
        return false;
    const QString own = application.getFullName().toLower();
    // A file's name without the suffix its kind adds.
    const auto namesAnother = [&own](QString name) {
        name = name.toLower();
        for (const QLatin1String suffix : {QLatin1String(".json"), QLatin1String(".plist"), QLatin1String(".savedstate")}) {
            if (name.endsWith(suffix))
                name.chop(suffix.size());
        }
        return namesAnotherIdentifier(name, own);
    };
    // Another identifier of the maker its files are named by shows another product.
    const auto &makersOwn = maker.getDependencies();
    if (std::any_of(makersOwn.cbegin(), makersOwn.cend(), [&](const DepFileItemPtr &other) {
            return other && namesAnother(QFileInfo(other->getPath()).fileName());
        }))
        return false;
    // A maker's folder that holds a file or folder named by another identifier (a browser maker's
    // folder with other products' native-messaging manifests) is shared.
    const FileItemPtr &file = item.getFileItem();
    if (!file || !file->isDir())
        return true;
    // Three levels and a few hundred entries say enough of a maker's folder; one larger is not
    // known to be the application's alone.
    int budget = 400;
    const std::function<bool(const QString &, int)> holdsAnother = [&](const QString &folder, int depth) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (--budget < 0)
                return true;
            if (namesAnother(entry.fileName()))
                return true;
            if (entry.isDir() && depth < 3 && holdsAnother(entry.filePath(), depth + 1))
                return true;
        }
        return false;
    };
    return !holdsAnother(item.getPath(), 1);
}

} // namespace purgo
