// Fuzz target: the user's stored lists (the skip list, JSON; hidden leftovers, JSON) and the path
// tree the skip list is looked up in.
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::SkipLeftoverItem::fromJSONString(QString::fromUtf8(bytes));
    const auto items = purgo::SkipListItem::decodeList(bytes);
    if (!items)
        return 0;
    purgo::BundleFilePathPrefixTree tree;
    for (const auto &item : *items)
        tree.addPath(item->path());
    for (const auto &item : *items) {
        (void)tree.terminatorPrefixForPath(item->path() + QStringLiteral("/x"));
        (void)tree.subpathsOfPath(item->path());
    }
    (void)tree.getTopLevelPaths();
    if (!items->isEmpty())
        tree.removePath(items->first()->path());
    return 0;
}
