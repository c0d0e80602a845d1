#include "foundation/base/UnionFind.h"

namespace purgo {

TQUnionFind::TQUnionFind(qsizetype count)
{
    count = std::max<qsizetype>(count, 0);
    m_parent.resize(count);
    m_rank.fill(0, count);
    for (qsizetype i = 0; i < count; ++i)
        m_parent[i] = i;
}

qsizetype TQUnionFind::find(qsizetype index)
{
    if (index < 0 || index >= m_parent.size())
        return 0;
    // Iterative form of the recursive full path compression: find the root, then point every
    // node on the way at it (no deep recursion on long chains).
    qsizetype root = index;
    while (m_parent[root] != root)
        root = m_parent[root];
    while (m_parent[index] != root) {
        const qsizetype next = m_parent[index];
        m_parent[index] = root;
        index = next;
    }
    return root;
}

void TQUnionFind::unite(qsizetype a, qsizetype b)
{
    const qsizetype ra = find(a);
    const qsizetype rb = find(b);
    if (ra == rb || m_parent.isEmpty())
        return;
    if (m_rank[ra] < m_rank[rb]) {
        m_parent[ra] = rb;
    } else if (m_rank[ra] > m_rank[rb]) {
        m_parent[rb] = ra;
    } else {
        m_parent[rb] = ra;
        ++m_rank[ra];
    }
}

bool TQUnionFind::connected(qsizetype a, qsizetype b)
{
    return find(a) == find(b);
}

} // namespace purgo
