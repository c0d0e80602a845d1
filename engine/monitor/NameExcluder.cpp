/*
 * Turns exclude and clear command files into a list of name prefixes, and answers whether a bundle
 * in the Trash matches one of them. An exclude command appends one entry per path. A clear command
 * takes effect later, on the queue given at construction, and removes only entries it saw on
 * arrival. One mutex guards the list throughout.
 */
#include "engine/monitor/NameExcluder.h"

#include "engine/shell-core/WatcherMessage.h"
#include "foundation/base/PathUtilities.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <set>

namespace purgo::monitor {

MonitorCommands::MonitorCommands(platform::DispatchQueue queue) : m_queue(std::move(queue)) {}

QString MonitorCommands::prefixForPath(const QString &path)
{
    return pathutil::fileNameWithoutExtension(path);
}

void MonitorCommands::processOpenFileWithPath(const QString &path)
{
    if (QFileInfo(path).suffix() != QLatin1String(CommandExtension))
        return;
    const auto message = FileMessage::loadFromFile(path);
    if (!message)
        return;
    if (FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*message)) {
        scheduleClear();
        return;
    }
    QStringList paths;
    if (!FileMessage::ReadExcludePaths(&paths, *message) || paths.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    for (const QString &excluded : std::as_const(paths))
        m_excluders.push_back(std::make_shared<const NameExcluder>(prefixForPath(excluded)));
}

void MonitorCommands::scheduleClear()
{
    // The exclusions present now go; those added while waiting stay.
    std::set<const NameExcluder *> snapshot;
    // Owning the entries keeps their addresses from being reused during the wait. Otherwise an
    // entry dropped through setExcluders could be freed, and a new one at the same address would
    // be cleared by mistake.
    std::vector<NameExcluderPtr> held;
    {
        std::lock_guard lock(m_mutex);
        held = m_excluders;
    }
    for (const auto &excluder : held)
        snapshot.insert(excluder.get());
    // Expires with this object, so a clear that falls due after its destruction returns before
    // touching a member.
    std::weak_ptr<int> alive = m_alive;
    m_queue.asyncAfter(ClearDelayMs, [this, alive, held = std::move(held), snapshot = std::move(snapshot)] {
        if (!alive.lock())
            return;
        std::lock_guard lock(m_mutex);
        std::erase_if(m_excluders, [&](const NameExcluderPtr &e) { return snapshot.count(e.get()) > 0; });
    });
}

bool MonitorCommands::isExcludedReport(const QString &bundlePath, const QString &trashDirectory) const
{
    // The slash keeps sibling folders out: with "/a/.Trash", the path "/a/.Trash2/Foo.app" does
    // not match.
    const QString trashPrefix = trashDirectory + QLatin1Char('/');
    if (trashDirectory.isEmpty() || !bundlePath.startsWith(trashPrefix))
        return false;
    const QString relative = bundlePath.mid(trashPrefix.size());
    std::lock_guard lock(m_mutex);
    return std::any_of(m_excluders.rbegin(), m_excluders.rend(),
                       [&](const NameExcluderPtr &e) { return e->isExcludedName(relative); });
}

std::vector<NameExcluderPtr> MonitorCommands::excluders() const
{
    std::lock_guard lock(m_mutex);
    return m_excluders;
}

void MonitorCommands::setExcluders(std::vector<NameExcluderPtr> excluders)
{
    std::lock_guard lock(m_mutex);
    m_excluders = std::move(excluders);
}

QStringList MonitorCommands::prefixes() const
{
    QStringList out;
    // excluders() locks and returns a copy, so the loop runs unlocked; holding m_mutex here as
    // well would deadlock.
    for (const auto &e : excluders())
        out.append(e->prefix());
    return out;
}

} // namespace purgo::monitor
