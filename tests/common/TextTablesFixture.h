#pragma once

// Helpers for the tests of text tables: a main bundle whose user prefers French, translations
// written as the bundle ships them, and checks of a table's rows. A test binary that uses them
// adds TextTablesFixture.cpp to its sources and links purgo_foundation_base.

#include "foundation/base/BundleTextTable.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <utility>

namespace purgo {

class MacOSVersion;

namespace test {

using StringsEntries = QList<std::pair<QString, QString>>;

/// A ".strings" file in UTF-16 with a byte-order mark, as the translations ship.
[[nodiscard]] QByteArray utf16StringsFile(const StringsEntries &entries);

/// One row a table must have: member (nullptr for a text that a member written by hand picks),
/// key, and English text (nullptr for a text of our own wording, which must not be empty).
struct ExpectedRow
{
    const char *member;
    const char *key;
    const char *english;
};

/// Checks a generated table's rows against `expected`, in order: every key and English text byte
/// for byte, and the member where one is given.
void expectRows(std::span<const TextTableRow> rows, std::initializer_list<ExpectedRow> expected);

/// A main bundle under a temporary system root whose user prefers French, with helpers that give
/// the bundle translations and the system a version.
class TextsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes the French translations of `table` into the main bundle (UTF-16) and makes the next
    /// lookup read them.
    void translate(const QString &table, const StringsEntries &entries);
    /// Translates every key of `rows` as "‹key›", a text without placeholders.
    void translateKeys(const QString &table, std::span<const TextTableRow> rows);
    [[nodiscard]] static QString marked(QStringView key) { return u'‹' + key.toString() + u'›'; }

    /// Writes the system version file of the fixture root.
    void setSystemVersion(const QString &productVersion);

    QTemporaryDir m_dir;
    QString m_root;
    QString m_bundle;
};

} // namespace test
} // namespace purgo
