#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Names of applications by bundle identifier, for leftovers whose application is gone. Read
/// once per process from the bundle's enciphered resource "remN.cer": one "name,identifier"
/// per line, split at the last comma.
///
/// Thread-safe: the table is replaced whole under a lock.
class LeftoversNamesStorage
{
public:
    LeftoversNamesStorage() = default;
    virtual ~LeftoversNamesStorage() = default;
    LeftoversNamesStorage(const LeftoversNamesStorage &) = delete;
    LeftoversNamesStorage &operator=(const LeftoversNamesStorage &) = delete;

    [[nodiscard]] static LeftoversNamesStorage &shared();

    /// "remN", of type "cer".
    [[nodiscard]] static QString fileName() { return QStringLiteral("remN"); }

    /// The name for the identifier (any letter case), or nothing.
    [[nodiscard]] virtual std::optional<QString> nameForBundleId(const QString &bundleId) const;
    /// Loads the table from the main bundle unless it already holds entries.
    virtual void prepareForUse();
    /// The same from a resource file of its own (tests).
    void prepareForUseWithPath(const QString &resourcePath);

    /// The table of a decoded text; nothing for text that is not UTF-8 or has fewer than two
    /// non-empty lines.
    [[nodiscard]] static std::optional<QHash<QString, QString>> parse(const QByteArray &decoded);

    [[nodiscard]] bool isEmpty() const;

private:
    mutable std::mutex m_lock;
    QHash<QString, QString> m_namesDict; // guarded by m_lock
};

} // namespace purgo
