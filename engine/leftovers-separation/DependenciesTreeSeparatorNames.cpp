// Folders and files named by words that spell an identifier's components another way: a maker's
// name with its spaces and legal form ("Smart Code ltd" of "com.smartcodeltd").

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>
#include <functional>

namespace purgo {

namespace {

/// The letters and digits of a name in lower case without a company's legal form at its end
/// ("smartcode" of "Smart Code ltd" and of "smartcodeltd"), when a name of four or more is left.
QString withoutLegalForm(const QString &name)
{
    static const QStringList forms{QStringLiteral("inc"),     QStringLiteral("ltd"),  QStringLiteral("llc"),
                                   QStringLiteral("gmbh"),    QStringLiteral("corp"), QStringLiteral("limited"),
                                   QStringLiteral("plc"),     QStringLiteral("sarl"), QStringLiteral("bv")};
    QString squashed = NamePreparedForSeparators(name).alphanumericName();
    for (const QString &form : forms) {
        if (squashed.size() >= form.size() + 4 && squashed.endsWith(form)) {
            squashed.chop(form.size());
            break;
        }
    }
    return squashed;
}

} // namespace

const QHash<QString, std::vector<const BundleTreeNode *>> &DependenciesTreeSeparator::nodesByOwnName() const
{
    if (m_nodesByOwnName)
        return *m_nodesByOwnName;
    m_nodesByOwnName.emplace();
    QHash<QString, std::vector<const BundleTreeNode *>> &byName = *m_nodesByOwnName;
    const auto indexComponents = [&byName](const DepFileItemPtr &item, qsizetype from, const BundleTreeNode *node) {
        const QStringList parts = item ? QFileInfo(item->getPath()).fileName().split(QLatin1Char('.')) : QStringList();
        if (parts.size() < 3 || !SeparatorByDomain::isTopDomain(parts.front().toLower()))
            return;
        for (qsizetype at = from; at < parts.size(); ++at)
            byName[withoutLegalForm(parts.at(at))].push_back(node);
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
    const auto namesAnotherIdentifier = [&own](QString name) {
        name = name.toLower();
        for (const QLatin1String suffix : {QLatin1String(".json"), QLatin1String(".plist"), QLatin1String(".savedstate")}) {
            if (name.endsWith(suffix))
                name.chop(suffix.size());
        }
        if (name.count(QLatin1Char('.')) < 2 || name.contains(QLatin1Char(' ')) || !SeparatorByDomain::isTopDomain(name.section(QLatin1Char('.'), 0, 0)))
            return false;
        return name != own && !name.startsWith(own + QLatin1Char('.')) && !own.startsWith(name + QLatin1Char('.'));
    };
    // Another identifier of the maker its files are named by shows another product.
    const auto &makersOwn = maker.getDependencies();
    if (std::any_of(makersOwn.cbegin(), makersOwn.cend(), [&](const DepFileItemPtr &other) {
            return other && namesAnotherIdentifier(QFileInfo(other->getPath()).fileName());
        }))
        return false;
    // A maker's folder that holds a file or folder named by another identifier (a browser maker's
    // folder with other products' native-messaging manifests) is shared.
    const FileItemPtr &file = item.getFileItem();
    if (!file || !file->isDir())
        return true;
    // Three levels and a few hundred entries say enough of a maker's folder.
    int budget = 400;
    const std::function<bool(const QString &, int)> holdsAnother = [&](const QString &folder, int depth) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (--budget < 0)
                return false;
            if (namesAnotherIdentifier(entry.fileName()))
                return true;
            if (entry.isDir() && depth < 3 && holdsAnother(entry.filePath(), depth + 1))
                return true;
        }
        return false;
    };
    return !holdsAnother(item.getPath(), 1);
}

} // namespace purgo
