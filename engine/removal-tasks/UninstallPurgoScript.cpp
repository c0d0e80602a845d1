/*
 * Builds the script with which the program removes itself. The constructor fixes the lists of
 * applications to quit and paths to move, without checking that the paths exist; buildScript
 * prepares them later, which drops the missing ones. The order matters: applications quit before
 * their files move, and the daemon is unloaded before its property list goes. The preferences
 * daemon is ended last, because it caches values and could otherwise still hand out those of the
 * moved files.
 */
#include "engine/removal-tasks/UninstallPurgoScript.h"

#include "engine/files/PathsGenerator.h"
#include "platform/SystemRoot.h"
#include "foundation/shell-quoting/ShellQuoting.h"

#include <QtCore/QDir>

namespace purgo {

UninstallPurgoScript::UninstallPurgoScript(const Identity &identity) : m_paths(pathsFor(identity))
{
    m_appPaths.append(identity.bundlePath);
    // With no helper, or one at the bundle's own path, a single quit line results.
    if (identity.helperApplicationPath && !m_appPaths.contains(*identity.helperApplicationPath))
        m_appPaths.append(*identity.helperApplicationPath);
}

std::optional<QString> UninstallPurgoScript::findNamedItem(const QString &folder, int depth,
                                                           const QString &name)
{
    QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        // Names are compared only at the last level. With depth 4, "folder/a/b/c/name" matches,
        // while "folder/name" is merely searched further. A plain file on the way lists no
        // entries, so it needs no test of its own.
        if (depth < 2) {
            if (entry == name)
                return path;
        } else if (!QFileInfo(path).isSymLink()) {
            if (auto found = findNamedItem(path, depth - 1, name))
                return found;
        }
    }
    return std::nullopt;
}

QStringList UninstallPurgoScript::pathsFor(const Identity &identity)
{
    const QString library = PathsGenerator().buildUserLibraryDirectory();
    const QString varFolders = platform::SystemRoot::resolve(QStringLiteral("/private/var/folders"));
    QStringList paths{identity.bundlePath};
    // Both identifiers get the same set of places, the main application's first.
    for (const QString &id : {identity.mainAppBundleID, identity.helperBundleIdentifier}) {
        const QString base = library + QLatin1Char('/');
        paths.append(base + QStringLiteral("Application Support/") + id);
        paths.append(base + QStringLiteral("Application Scripts/") + id);
        paths.append(base + QStringLiteral("HTTPStorages/") + id);
        paths.append(base + QStringLiteral("HTTPStorages/") + id + QStringLiteral(".binarycookies"));
        paths.append(base + QStringLiteral("Caches/") + id);
        paths.append(base + QStringLiteral("Preferences/") + id + QStringLiteral(".plist"));
        paths.append(base + QStringLiteral("Saved Application State/") + id + QStringLiteral(".savedState"));
        if (auto temporary = findNamedItem(varFolders, 4, id))
            paths.append(*temporary);
    }
    return paths;
}

QString UninstallPurgoScript::buildScript() const
{
    // The quoted EOF stops bash from expanding "$" or backticks in the paths, so AppleScript
    // escaping is enough.
    QString text = QStringLiteral("osascript << 'EOF'\n");
    for (const QString &path : m_appPaths)
        text += QStringLiteral("quit application ") + appleScriptStringLiteral(path) + QLatin1Char('\n');
    text += QStringLiteral("EOF\n");

    const QString label = QStringLiteral("com.quillory.PGUpdaterHelper");
    const QString daemons = platform::SystemRoot::resolve(QStringLiteral("/Library/LaunchDaemons"));
    const QString tools = platform::SystemRoot::resolve(QStringLiteral("/Library/PrivilegedHelperTools"));
    const QString plist = daemons + QLatin1Char('/') + label + QStringLiteral(".plist");
    text += QStringLiteral("LABEL=\"") + label + QStringLiteral("\"\n");
    // The folder is escaped here, but ${LABEL} is left for the shell to expand from the line
    // before.
    text += QStringLiteral("PLIST_PATH=\"") + escapedForShellDoubleQuotes(daemons)
            + QStringLiteral("/${LABEL}.plist\"\n");
    text += QLatin1Char('\n');
    // Needs the property list still in place, as bootout is given its path. Error output is
    // dropped, since the job may not be loaded.
    text += QStringLiteral("sudo launchctl bootout system \"$PLIST_PATH\" 2>/dev/null\n");
    // The helper's job and tool, then everything for the Trash, each only as prepared now.
    const QList<platform::PreparedItem> helperFiles =
        PreparedItemsBashScript::prepare({plist, tools + QLatin1Char('/') + label});
    if (!helperFiles.isEmpty())
        text += PreparedItemsBashScript::removing(helperFiles)->callLines();
    // Many of these places may not exist for a given user; if none does, no call is written.
    const QList<platform::PreparedItem> items = PreparedItemsBashScript::prepare(m_paths);
    if (!items.isEmpty())
        text += PreparedItemsBashScript::movingToTrash(items)->callLines();
    // No exit here: the parts that follow in the same script still run. An item that did not go
    // is reported by the root side as an error block.
    text += QStringLiteral("killall cfprefsd\n");
    return text;
}

} // namespace purgo
