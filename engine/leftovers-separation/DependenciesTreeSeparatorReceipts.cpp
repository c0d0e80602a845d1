// A package receipt by what its package installed: the bill of materials beside it lists every
// path, relative to the receipt's install prefix.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NameSeparators.h"
#include "platform/BillOfMaterials.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo {
namespace {

/// The application bundle a path of a bill lies in ("./Applications/Notes.app/Contents" →
/// "/Applications/Notes.app"), the outermost; empty for none.
QString bundleOfBillPath(const QString &path)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = path.indexOf(QLatin1String(".app"), from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        const qsizetype end = at + 4;
        if (at > 0 && path.at(at - 1) != QLatin1Char('/') && (end == path.size() || path.at(end) == QLatin1Char('/')))
            return path.left(end).mid(1); // without the leading "."
        from = end;
    }
}

} // namespace

const DependenciesTreeSeparator::ReceiptBill &DependenciesTreeSeparator::receiptBill(const QString &receipt)
{
    if (const auto found = m_receiptBills.constFind(receipt); found != m_receiptBills.cend())
        return *found;
    ReceiptBill &bill = m_receiptBills[receipt];
    const auto plist = platform::PropertyList::readDictionaryFile(receipt + QStringLiteral(".plist"));
    if (!plist.ok())
        return bill;
    const QString prefix = plist->value(QStringLiteral("InstallPrefixPath"), QStringLiteral("/")).toString();
    // The bundles the bill lists, as paths on this disk; a bill listing more than a few names
    // no one product.
    constexpr qsizetype kMostBundles = 16;
    QSet<QString> bundles;
    QString last;
    const auto read = platform::BillOfMaterials::visitPathsOfFile(receipt + QStringLiteral(".bom"), [&](const QString &path) {
        const QString bundle = bundleOfBillPath(path);
        if (bundle.isEmpty() || bundle == last)
            return true;
        last = bundle;
        bundles.insert(platform::SystemRoot::toPhysical(QDir::cleanPath(QLatin1Char('/') + prefix + bundle)));
        return bundles.size() <= kMostBundles;
    });
    if (!read.ok() || bundles.isEmpty() || bundles.size() > kMostBundles)
        return bill;
    if (!m_receiptInstalledBundles)
        m_receiptInstalledBundles = installedApplicationBundles();
    QSet<QString> owners;
    QStringList gone;
    for (const QString &bundle : bundles) {
        if (const DomainIdentifierPtr owner = installedApplicationAround(*m_receiptInstalledBundles, bundle)) {
            if (!owners.contains(owner->uniqueIdentifier()))
                bill.installed = owner;
            owners.insert(owner->uniqueIdentifier());
        } else if (!QFileInfo::exists(bundle)) {
            gone.append(bundle);
        }
    }
    if (owners.size() > 1)
        bill.installed = nullptr; // two applications' package: theirs together is no one's
    else if (owners.isEmpty() && gone.size() == 1 && gone.size() == bundles.size())
        bill.deletedBundleName = QFileInfo(gone.front()).completeBaseName();
    return bill;
}

bool DependenciesTreeSeparator::separateReceiptOfInstalledApplication(const DepFileItemPtr &item, const QString &receipt)
{
    const ReceiptBill &bill = receiptBill(receipt);
    return bill.installed && separateDepItem(item, bill.installed);
}

bool DependenciesTreeSeparator::separateReceiptOfDeletedApplication(const DepFileItemPtr &item, const QString &receipt,
                                                                     const QString &product)
{
    const ReceiptBill &bill = receiptBill(receipt);
    if (bill.deletedBundleName.isEmpty())
        return false;
    BundleTreeNodePtr node;
    if (const auto named = m_pSeparatorByName->findTreeNodeUsingFullNameSearch(bill.deletedBundleName); named && !named->empty()) {
        const std::vector<BundleTreeNodePtr> chain = SeparatorByName::chainOf(*named);
        if (!chain.empty())
            node = chain.back();
    }
    if (!node)
        node = m_pSeparatorByName->findTreeNodeNamedByWholeName(bill.deletedBundleName);
    // A node of an installed application, below one or moved into one is no deleted product's.
    for (BundleTreeNodePtr at = node; at; at = at->getParent()) {
        if (at->hasVisibleApps() || at->hasSkippedApps() || m_nestedOwners.contains(at.get()))
            return false;
    }
    if (!node && product.count(QLatin1Char('.')) >= 1 && !product.startsWith(QLatin1Char('.')) && !product.endsWith(QLatin1Char('.')))
        node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(product.toLower()), true);
    if (!node)
        return false;
    item->addToBundleTreeNode(node, NameSeparatorType::FullName);
    return true;
}

} // namespace purgo
