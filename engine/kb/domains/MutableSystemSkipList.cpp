/*
 * Keeps each skipped path twice, in a set that answers exact matches and in a prefix tree that
 * answers the other queries, with the flag of contains choosing between them. Both must hold the
 * same paths, so addPath and clearContent change the two together.
 */
#include "engine/kb/domains/MutableSystemSkipList.h"

#include "engine/files/PathsGenerator.h"

namespace purgo {

MutableSystemSkipList::MutableSystemSkipList(const QString &homeDirectory)
    : m_tree(std::make_unique<BundleFilePathPrefixTree>())
{
    const QString home = homeDirectory.isEmpty() ? PathsGenerator::GetInstance().getHomeDirectory() : homeDirectory;
    addPath(home + QStringLiteral("/Library/Application Support/AddressBook"));
    addPath(home + QStringLiteral("/Library/Preferences/com.apple.AddressBook.plist"));
    addPath(home + QStringLiteral("/Library/Calendars"));
    addPath(home + QLatin1Char('/') + QStringLiteral("Library/Daemon Containers"));
}

void MutableSystemSkipList::clearContent()
{
    // The old tree is destroyed here, so a reference taken earlier from tree() must not be used
    // afterwards.
    m_tree = std::make_unique<BundleFilePathPrefixTree>();
    m_set.clear();
}

void MutableSystemSkipList::addPath(const QString &path)
{
    m_set.insert(path);
    m_tree->addPath(path);
}

bool MutableSystemSkipList::contains(const QString &path, bool completeMatch) const
{
    if (completeMatch)
        return m_set.contains(path);
    return m_tree->hasTerminatorPrefixForPath(path);
}

} // namespace purgo
