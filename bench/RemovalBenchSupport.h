#pragma once

// What the removal benchmarks share: a file item removed through the shared file worker, the
// layout of 10,000 small files and 5 folders of 10,000 files, and the median.

#include "engine/removal-engine/UnifiedRemoveItems.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

namespace purgo::bench {

class BenchFileItem final : public UnifiedRemoveFileItem
{
public:
    explicit BenchFileItem(QString path) : m_path(std::move(path)) {}
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) override
    {
        UnifiedFileRemoverWorker::shared()->removeItem(std::dynamic_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()),
                                                       listener);
    }
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    QSet<QString> unifiedRemoveItemPaths() const override { return {m_path}; }
    QString getUnifiedRemoveFileItemPath() const override { return m_path; }

private:
    QString m_path;
};

struct Layout
{
    int files = 10000;
    int folders = 5;
    int perFolder = 10000;
};

/// Writes the items under `base` and returns their paths.
inline QStringList makeItems(const QString &base, const Layout &layout)
{
    QDir().mkpath(base);
    QStringList items;
    const QByteArray data(64, 'x');
    for (int i = 0; i < layout.files; ++i) {
        const QString path = base + QStringLiteral("/file-%1.txt").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        items << path;
    }
    for (int d = 0; d < layout.folders; ++d) {
        const QString folder = base + QStringLiteral("/folder-%1").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < layout.perFolder; ++i) {
            QFile f(folder + QStringLiteral("/entry-%1").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
        }
        items << folder;
    }
    return items;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace purgo::bench
