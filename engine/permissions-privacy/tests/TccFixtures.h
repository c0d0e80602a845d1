#pragma once

// Privacy databases written by the tests: the access table of the current layout, rows with
// any column NULL, and a tree whose root and home the process uses while a test runs.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace purgo::test {

/// One row of the access table; an absent value is stored as NULL.
struct TccRow
{
    std::optional<QString> service;
    std::optional<QString> client;
    QVariant clientType; // int or text; null for NULL
    QVariant authValue;
    QVariant authReason;
    std::optional<QByteArray> csreq;
    std::optional<QString> indirectObjectIdentifier;
    QVariant lastModified;
};

/// Creates (or extends) a database at `path` with the access table of the current layout.
void writeTccDatabase(const QString &path, const QList<TccRow> &rows);
/// Runs an SQL script (a schema from the samples) into a new database at `path`.
void runSqlScript(const QString &path, const QByteArray &script);
/// A granted row for a bundle identifier (client type 0, decision 2).
[[nodiscard]] TccRow grantedRow(const QString &service, const QString &bundleID);

/// A temporary root with a home under it, set for the process while the fixture lives.
class SystemTreeFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString userDatabase() const;
    [[nodiscard]] QString systemDatabase() const;
    [[nodiscard]] QString locationList() const;

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace purgo::test
