#pragma once

#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/files/SystemSkipList.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

namespace purgo {

/// The knowledge base's system skip list: paths no search may enter. Starts with four
/// system-data paths of the home folder; the knowledge base clears it and fills it from the
/// rule file. No locking: filled while loading, read afterwards.
class MutableSystemSkipList final : public SystemSkipList
{
public:
    /// `homeDirectory` forms the built-in entries; empty: the user's home folder.
    explicit MutableSystemSkipList(const QString &homeDirectory = {});

    /// Empties the list (the built-in entries go too).
    void clearContent();
    void addPath(const QString &path);
    [[nodiscard]] bool contains(const QString &path, bool completeMatch) const override;

    [[nodiscard]] const BundleFilePathPrefixTree &tree() const { return *m_tree; }

private:
    std::unique_ptr<BundleFilePathPrefixTree> m_tree;
    QSet<QString> m_set;
};

} // namespace purgo
