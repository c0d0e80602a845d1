#pragma once

#include "engine/kb/core/KnowledgeBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace purgo::test {

/// A temporary system root with its home folder; SystemRoot points at it during the test.
class RootFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A physical path below the root ("/x") or the home folder ("~/x").
    [[nodiscard]] QString at(const QString &path) const;
    /// Writes a file (and its folders); returns its physical path.
    QString touch(const QString &path, const QByteArray &data = "x") const;
    QString mkdir(const QString &path) const;

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

/// A rule document: `<base>` around `body`.
[[nodiscard]] QByteArray document(const QByteArray &body);
/// The stored (enciphered) form of a document.
[[nodiscard]] QByteArray packed(const QByteArray &document);

/// One report a separator received.
struct SeparatorCall
{
    enum Kind { Tree, System, Domain, Parent } kind;
    QString path;
    std::int32_t group = -1;
    QString domain;       // Domain calls
    QString parentPath;   // Parent calls: the parent's path, empty for none
};

/// Records every report; accepts everything unless told otherwise.
class RecordingSeparator : public KnowledgeBaseSeparator
{
public:
    void saveFileItemsTree(const FileItemPtr &root) override;
    bool addSystemDepItem(const DepFileItemPtr &item) override;
    bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier) override;
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override;
    std::shared_ptr<KnowledgeBaseDomainNode> createDomainWithIdentifier(const DomainIdentifierPtr &identifier) override;

    /// Paths of items reported by add calls (not trees), sorted.
    [[nodiscard]] QStringList addedPaths() const;
    [[nodiscard]] std::vector<SeparatorCall> calls() const;

    bool accept = true;
    /// Domain node marks: "<uid> strong", "<uid> common", "<uid> parent <puid> <mark>".
    QStringList domainMarks;

private:
    mutable std::mutex m_lock;
    std::vector<SeparatorCall> m_calls;
};

} // namespace purgo::test

namespace purgo::test {
/// Writes `<folder>/<name>.app` with an Info.plist naming `bundleIdentifier` (and optionally an
/// executable name); returns the bundle path.
QString writeBundle(const QString &folder, const QString &name, const QString &bundleIdentifier,
                    const QString &executable = {});
/// The identifier of the main application.
inline const QString kMainAppId = QStringLiteral("com.quillory.Purgo-Tri");
} // namespace purgo::test
