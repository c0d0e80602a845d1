#pragma once

#include <QtCore/QList>

namespace purgo {

/// Disjoint sets over the indexes 0 … n−1, with union by rank and full path compression.
/// An index outside the range acts as element 0 (and a union-find of count 0 ignores every call).
/// Not thread-safe.
class TQUnionFind final
{
public:
    explicit TQUnionFind(qsizetype count);

    /// The root of the set that holds `index`.
    [[nodiscard]] qsizetype find(qsizetype index);
    /// Joins the sets of `a` and `b`; on equal rank the root of `a` wins.
    void unite(qsizetype a, qsizetype b);
    /// Same as unite(); `union` is a reserved word.
    void union_(qsizetype a, qsizetype b) { unite(a, b); }
    [[nodiscard]] bool connected(qsizetype a, qsizetype b);

    [[nodiscard]] qsizetype count() const { return m_parent.size(); }

private:
    QList<qsizetype> m_parent;
    QList<qsizetype> m_rank;
};

} // namespace purgo
