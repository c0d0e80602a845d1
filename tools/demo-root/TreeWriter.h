#pragma once

// Writes the files of a demo tree under its root, keeps the first failure, and draws the tree's
// choices from its seed: the demo tree and the tree of real applications' facts are both written
// with it.

#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <random>

#include <unistd.h>

namespace purgo::demo {

class TreeWriter
{
public:
    TreeWriter(QString root, std::uint32_t seed) : m_root(std::move(root)), m_rng(seed) {}

    quint32 next() { return static_cast<quint32>(m_rng()); }
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }

    QString path(const QString &logical) const { return m_root + logical; }
    /// The path as the system itself writes it (inside the root).
    QString logical(const QString &physical) const { return physical.mid(m_root.size()); }

    bool mkdir(const QString &physical)
    {
        if (QDir().mkpath(physical))
            return true;
        return fail(QStringLiteral("cannot create folder %1").arg(physical));
    }

    bool write(const QString &physical, const QByteArray &data, bool executable = false)
    {
        if (!mkdir(QFileInfo(physical).absolutePath()))
            return false;
        QFile f(physical);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            return fail(QStringLiteral("cannot write %1").arg(physical));
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        ++m_files;
        return true;
    }

    QByteArray filler(int maxSize)
    {
        // A third of service files are empty; the rest hold a little deterministic text.
        if (chance(30))
            return {};
        const int size = 1 + below(maxSize);
        QByteArray data;
        data.reserve(size);
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 \n";
        for (int i = 0; i < size; ++i)
            data.append(alphabet[below(int(sizeof(alphabet)) - 1)]);
        return data;
    }

    /// A symbolic link at `physical` to `target` as written (a logical path stays logical).
    bool link(const QString &target, const QString &physical)
    {
        if (!mkdir(QFileInfo(physical).absolutePath()))
            return false;
        QFile::remove(physical);
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(physical).constData()) != 0)
            return fail(QStringLiteral("cannot link %1").arg(physical));
        ++m_files;
        return true;
    }

    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    int files() const { return m_files; }
    const QString &error() const { return m_error; }

private:
    QString m_root;
    std::mt19937 m_rng;
    int m_files = 0;
    QString m_error;
};

/// `value` as an XML property list.
inline QByteArray xmlPlist(const QVariant &value)
{
    return platform::PropertyList::write(value, platform::PropertyList::Format::Xml).valueOr(QByteArray());
}

} // namespace purgo::demo
