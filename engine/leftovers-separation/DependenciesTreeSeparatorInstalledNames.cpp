// What an installed application's names name beyond its identifier: its own folder inside a
// folder of uncertain ownership or a folder named as its maker, a version after the name or not
// ("JetBrains/Writerside2024.3", "Eltima Software/Folx3"); an unplaced file or folder of its whole
// name or of its name with a short word of a part's or a settings file's after it ("WaveboxApp",
// "stremio-server", ".kdiff3rc"); what the component before a packaging word of its identifier
// names ("cura" of "nl.ultimaker.cura.dmg").

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/FolderEntryNames.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <map>

namespace purgo {

namespace {

/// The words a part of a product, or its settings file, glues after the product's name
/// ("WaveboxApp", "stremio-server", "MoverAgent", ".rstudio-desktop", ".kdiff3rc").
const QStringList &wordsAfterAnInstalledName()
{
    static const QStringList words{QStringLiteral("app"), QStringLiteral("server"), QStringLiteral("agent"), QStringLiteral("desktop"),
                                   QStringLiteral("rc")};
    return words;
}

/// A major version glued after a name, "v" before it or not ("SonosV2": "v2").
bool isVersionAfterAName(const QString &rest)
{
    const QStringView digits = rest.startsWith(QLatin1Char('v')) ? QStringView(rest).mid(1) : QStringView(rest);
    return !digits.isEmpty() && digits.size() <= 2 && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
}

/// The words an application's identifier ends in that say how it is packaged or for which
/// platform, not which product it is ("nl.ultimaker.cura.dmg").
bool isPackagingWord(const QString &lowercase)
{
    static const QStringList words{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("app"), QStringLiteral("mac"),
                                   QStringLiteral("macos"), QStringLiteral("osx"), QStringLiteral("desktop")};
    return words.contains(lowercase);
}

} // namespace

QHash<QString, DomainIdentifierPtr> DependenciesTreeSeparator::receiptProductNames() const
{
    // "com.maker.pkg.MakerProductName" whose bill installed the application: "makerproductname".
    QHash<QString, DomainIdentifierPtr> names;
    for (auto it = m_receiptBills.cbegin(); it != m_receiptBills.cend(); ++it) {
        if (!it->installed)
            continue;
        QStringList components = QFileInfo(it.key()).fileName().split(QLatin1Char('.'));
        components.removeIf([](const QString &component) { return component.compare(QLatin1String("pkg"), Qt::CaseInsensitive) == 0; });
        const QString name = components.size() >= 3 ? NamePreparedForSeparators(components.last()).alphanumericName() : QString();
        if (name.size() < 4)
            continue;
        const auto known = names.constFind(name);
        names.insert(name, known == names.cend() || (known.value() && known.value()->uniqueIdentifier() == it->installed->uniqueIdentifier())
                               ? it->installed
                               : nullptr);
    }
    return names;
}

bool DependenciesTreeSeparator::isNamedAsItsPackagedProduct(const DepFileItem &item, const BundleTreeNode &product, const BundleTreeNode &application)
{
    const std::int32_t separator = item.getCurrentSeparatorType();
    if (application.getParent().get() != &product || product.getLevel() < 3 || !isPackagingWord(application.getLevelName().toLower())
        || (separator != NameSeparatorType::FullName && separator != NameSeparatorType::PartName))
        return false;
    const QString own = NamePreparedForSeparators(product.getLevelName()).alphanumericName();
    if (own.size() < 4 || isPackagingWord(own) || isServiceRoleName(own) || !releaseChannelOfComponent(own).isEmpty())
        return false;
    return NamePreparedForSeparators(item.getNameUsedToSeparateItem()).alphanumericName() == own;
}

void DependenciesTreeSeparator::placeUnplacedByInstalledNameWithMore()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    QSet<QString> wanted;
    const std::vector<std::pair<DepFileItemPtr, QString>> items = unplacedItemsNamed(
        [](const DepFileItem &item) { return NamePreparedForSeparators(nameOfUnplacedFile(item)).alphanumericName(); }, wanted);
    if (items.empty())
        return;
    const InstalledNames installed = gatherInstalledNames();
    // The installed applications by their makers' names ("eltima" of "com.eltima.Folx3"), in the
    // order of their identifiers.
    std::map<QString, DomainIdentifierPtr> byIdentifier;
    for (const DomainIdentifierPtr &app : installed.byBundlePath)
        byIdentifier.emplace(app->uniqueIdentifier(), app);
    std::vector<std::pair<QString, DomainIdentifierPtr>> makers;
    // And those of an identifier of one component ("texstudio") by it: it is a name too.
    QHash<QString, DomainIdentifierPtr> byOwnWord;
    for (const auto &[identifier, app] : byIdentifier) {
        const QStringList components = identifier.section(QLatin1Char(':'), -1).split(QLatin1Char('.'));
        if (const QString word = NamePreparedForSeparators(components.front()).alphanumericName(); components.size() == 1 && word.size() >= 4)
            byOwnWord.insert(word, app);
        const QString maker = components.size() >= 3 ? NamePreparedForSeparators(components.at(1)).alphanumericName() : QString();
        if (maker.size() >= 4)
            makers.emplace_back(maker, app);
    }
    // The products the installed applications' package receipts name ("GoogleJapaneseInput").
    const QHash<QString, DomainIdentifierPtr> byReceipt = receiptProductNames();
    for (const auto &[item, name] : items) {
        // The installed application the item's whole name is, or the product its receipt
        // names; else the one whose name the item's begins with, a short word after it: a name
        // that begins with two installed applications' names is not named with more.
        DomainIdentifierPtr owner = installed.byName.contains(name) ? installed.byName.value(name)
                                    : byReceipt.contains(name)     ? byReceipt.value(name)
                                                                   : byOwnWord.value(name);
        const bool whole = installed.byName.contains(name) || byReceipt.contains(name) || byOwnWord.contains(name);
        bool several = whole && !owner;
        for (auto it = installed.byName.cbegin(); it != installed.byName.cend() && !whole && !several; ++it) {
            if (!name.startsWith(it.key()))
                continue;
            // A name of three letters glued to a word is too common a word to name anyone ("ZedApp").
            if (it.key().size() < 4) {
                several = true;
                continue;
            }
            if (!it.value() || (owner && owner->uniqueIdentifier() != it.value()->uniqueIdentifier()))
                several = true;
            else if (const QString rest = name.mid(it.key().size()); wordsAfterAnInstalledName().contains(rest) || isVersionAfterAName(rest))
                owner = it.value();
            else
                several = true; // another word after it: another product may be named so
        }
        const BundleTreeNodePtr node = owner && !several ? getTreeWithDomainIdentifier(owner, false) : nullptr;
        if (node) {
            item->addToBundleTreeNode(node, NameSeparatorType::PartName);
            m_arrFullyNotProcessedItems.erase(item);
            node->addReportMark(QStringLiteral("%1 named as installed app %2 or with a word after it").arg(item->getPath(), node->getFullName()), false);
            continue;
        }
        if (!owner && !several)
            placeInstalledFoldersInMakersFolder(*item, name, makers, installed);
    }
}

DomainIdentifierPtr DependenciesTreeSeparator::installedNamedByFolder(const QString &entry, const QHash<QString, DomainIdentifierPtr> &byName) const
{
    const QString whole = NamePreparedForSeparators(entry).alphanumericName();
    if (whole.size() >= 4 && byName.contains(whole))
        return byName.value(whole);
    const QString unversioned = NamePreparedForSeparators(nameWithoutTrailingVersion(entry)).alphanumericName();
    const DomainIdentifierPtr owner = unversioned.size() < 4 ? nullptr : byName.value(unversioned);
    return owner && unversioned != whole && releaseNamedBesideApplication(whole, owner) ? nullptr : owner;
}

bool DependenciesTreeSeparator::releaseNamedBesideApplication(const QString &name, const DomainIdentifierPtr &application) const
{
    const BundleTreeNodePtr node = application ? BundleTreeNode::GetTreeWithDomainIdentifier(application, m_rootTreeElement, false) : nullptr;
    const BundleTreeNodePtr vendor = node ? node->getParent() : nullptr;
    if (!vendor)
        return false;
    const auto &siblings = vendor->getSubTrees();
    // Asked while the files are still being placed: that the release ran is enough, however few
    // of its files its node holds yet.
    return std::any_of(siblings.cbegin(), siblings.cend(), [&](const BundleTreeNodePtr &sibling) {
        return sibling && sibling != node && NamePreparedForSeparators(sibling->getLevelName()).alphanumericName() == name
               && sibling->isStrongAppReference() && !internal::hasBundleInBranch(*sibling);
    });
}

void DependenciesTreeSeparator::placeInstalledFoldersInMakersFolder(const DepFileItem &folder, const QString &name,
                                                                    const std::vector<std::pair<QString, DomainIdentifierPtr>> &makers,
                                                                    const InstalledNames &installed)
{
    // A folder named as an installed application's maker ("Eltima Software" of "com.eltima"):
    // a folder in it named as that application, a version after the name or not ("Folx3" of
    // installed Folx), is the application's; the maker's folder stays no one's.
    const FileItemPtr &fileItem = folder.getFileItem();
    if (!fileItem || !fileItem->isDir() || fileItem->isPackage())
        return;
    QSet<QString> ofTheMaker;
    for (const auto &[maker, app] : makers) {
        if (name.startsWith(maker))
            ofTheMaker.insert(app->uniqueIdentifier());
    }
    if (ofTheMaker.isEmpty())
        return;
    QStringList entries = folderEntryNames(folder.getPath(), false);
    std::sort(entries.begin(), entries.end());
    const auto skipList = m_services.knowledgeBase->systemSkipList();
    for (const QString &entry : entries) {
        const DomainIdentifierPtr owner = installedNamedByFolder(entry, installed.byName);
        const QString at = QDir(folder.getPath()).filePath(entry);
        if (!owner || !ofTheMaker.contains(owner->uniqueIdentifier()) || !QFileInfo(at).isDir() || QFileInfo(at).isSymLink())
            continue;
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(owner, false);
        const FileItemPtr inner = node ? FileItem::createTreeForPath(at, skipList.get()) : nullptr;
        if (!inner || !inner->isExist() || inner->isPackage())
            continue;
        DepFileItem::make(inner, folder.getGroupType())->addToBundleTreeNode(node, NameSeparatorType::PartName);
        node->addReportMark(QStringLiteral("%1 named as installed app %2 in its maker's folder").arg(at, node->getFullName()), false);
    }
}

std::map<QString, QHash<QString, QString>> DependenciesTreeSeparator::reportInstalledFoldersInsideUncertain(const platform::DispatchGroup &dispatchGroup) const
{
    // Each uncertain folder once, in path order whatever order the notes came in, with the
    // applications it may be of (its maker's).
    std::map<QString, std::pair<DepFileItemPtr, QSet<QString>>> folders;
    for (const UncertainFiles &uncertain : m_uncertain) {
        for (const DepFileItemPtr &file : uncertain.files) {
            const FileItemPtr &fileItem = file ? file->getFileItem() : nullptr;
            if (!fileItem || !fileItem->isDir() || fileItem->isPackage() || fileItem->isBackup())
                continue;
            auto &[folder, owners] = folders[file->getPath()];
            if (!folder)
                folder = file;
            owners.insert(uncertain.owner->uniqueIdentifier());
        }
    }
    const auto skipList = m_services.knowledgeBase->systemSkipList();
    // The products the applications' package receipts name, so also in their maker's folders
    // ("GoogleJapaneseInput": "Google/JapaneseInput").
    const QHash<QString, DomainIdentifierPtr> byReceipt = receiptProductNames();
    std::map<QString, std::pair<DomainIdentifierPtr, DepItemSet>> owned; // by identifier
    for (const auto &[path, held] : folders) {
        const auto &[folder, owners] = held;
        const QString makersName = NamePreparedForSeparators(QFileInfo(path).fileName()).alphanumericName();
        QStringList entries = folderEntryNames(path, false);
        std::sort(entries.begin(), entries.end());
        for (const QString &entry : entries) {
            // The application's name, a version after it or not, case and spaces aside.
            const QString name = NamePreparedForSeparators(nameWithoutTrailingVersion(entry)).alphanumericName();
            // Only one of the applications the folder may be of: another maker's product of that
            // name ("Maker/Translator 2" beside installed "Translator" of another) is not it.
            DomainIdentifierPtr owner = installedNamedByFolder(entry, m_installedNames.byName);
            if (!owner && name.size() >= 4 && makersName.size() >= 3)
                owner = byReceipt.value(makersName + name);
            const QString at = QDir(path).filePath(entry);
            if (!owner || !owners.contains(owner->uniqueIdentifier()) || !QFileInfo(at).isDir() || QFileInfo(at).isSymLink())
                continue;
            const FileItemPtr fileItem = FileItem::createTreeForPath(at, skipList.get());
            if (!fileItem || !fileItem->isExist() || fileItem->isPackage())
                continue;
            auto &[domain, files] = owned[owner->uniqueIdentifier()];
            domain = owner;
            files.insert(DepFileItem::make(fileItem, folder->getGroupType()));
        }
    }
    std::map<QString, QHash<QString, QString>> given; // by folder: its entries given, each to its application's identifier
    for (const auto &[identifier, entry] : owned) {
        const BundleTreeNodePtr app = BundleTreeNode::GetTreeWithDomainIdentifier(entry.first, m_rootTreeElement, false);
        if (!app)
            continue;
        // In path order, whatever order the set holds them in.
        std::vector<DepFileItemPtr> files(entry.second.cbegin(), entry.second.cend());
        std::sort(files.begin(), files.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
        for (const DepFileItemPtr &file : files) {
            app->addReportMark(QStringLiteral("%1 named as the app in a folder of uncertain ownership").arg(file->getPath()), false);
            given[QFileInfo(file->getPath()).path()].insert(file->getPath(), identifier);
        }
        report(entry.second, entry.first, isSkipDomainIdentifier(entry.first) || app->hideInRemains() || app->hasSkippedApps(), dispatchGroup);
    }
    return given;
}

} // namespace purgo
