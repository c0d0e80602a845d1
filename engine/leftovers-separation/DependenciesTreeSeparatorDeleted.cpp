// What shows that an identifier beside an installed application of its maker was a deleted
// application of its own, not one of the installed application's helpers.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>

namespace purgo {

bool DependenciesTreeSeparator::ranAsAnotherApplication(const BundleTreeNode &node, const QStringList &appNames)
{
    if (node.getLevel() < 3)
        return false;
    const QString name = NamePreparedForSeparators(node.getLevelName()).alphanumericName();
    if (name.size() < 4 || isServiceRoleName(name) || !releaseChannelOfComponent(name).isEmpty())
        return false;
    // A name holding an installed one, or held in one, may be the application's own part.
    if (std::any_of(appNames.cbegin(), appNames.cend(), [&](const QString &app) {
            return app.size() >= 4 && (name.contains(app) || app.contains(name));
        }))
        return false;
    // The records a process keeps under its own main bundle's identifier: a helper keeps them
    // under the helper's, and preferences can be anyone's suite.
    const QString identifier = node.getFullName();
    const auto is = [&identifier](const QString &file, const QString &suffix) {
        return file.size() == identifier.size() + suffix.size() && file.startsWith(identifier, Qt::CaseInsensitive)
               && file.endsWith(suffix, Qt::CaseInsensitive);
    };
    QSet<QString> kinds;
    for (const DepFileItemPtr &item : node.getDependencies()) {
        if (!item)
            continue;
        const QFileInfo info(item->getPath());
        const QString place = QFileInfo(info.path()).fileName();
        const QString file = info.fileName();
        if ((place == QLatin1String("Caches") || place == QLatin1String("WebKit") || place == QLatin1String("Containers")) && is(file, QString()))
            kinds.insert(place);
        else if (place == QLatin1String("HTTPStorages") && (is(file, QString()) || is(file, QStringLiteral(".binarycookies"))))
            kinds.insert(place);
        else if (place == QLatin1String("Saved Application State") && is(file, QStringLiteral(".savedState")))
            kinds.insert(place);
        else if ((place == QLatin1String("Preferences") && is(file, QStringLiteral(".LSSharedFileList.plist")))
                 || (place == QLatin1String("com.apple.LSSharedFileList.ApplicationRecentDocuments")
                     && (is(file, QStringLiteral(".sfl2")) || is(file, QStringLiteral(".sfl3")) || is(file, QStringLiteral(".sfl")))))
            kinds.insert(QStringLiteral("recent documents"));
    }
    return kinds.size() >= 2;
}

} // namespace purgo
