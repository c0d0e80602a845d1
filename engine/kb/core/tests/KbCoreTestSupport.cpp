#include "engine/kb/core/tests/KbCoreTestSupport.h"

#include "engine/kb/store/DataDecompressor.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::test {

void RootFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("root"));
    m_home = m_root + QStringLiteral("/Users/tester");
    QDir().mkpath(m_home);
    platform::SystemRoot::set(m_root, m_home);
}

void RootFixture::TearDown() { platform::SystemRoot::reset(); }

QString RootFixture::at(const QString &path) const
{
    if (path.startsWith(QLatin1String("~/")))
        return m_home + path.mid(1);
    return m_root + path;
}

QString RootFixture::touch(const QString &path, const QByteArray &data) const
{
    const QString physical = at(path);
    QDir().mkpath(QFileInfo(physical).path());
    writeFile(physical, data);
    return physical;
}

QString RootFixture::mkdir(const QString &path) const
{
    const QString physical = at(path);
    QDir().mkpath(physical);
    return physical;
}

QByteArray document(const QByteArray &body) { return "<?xml version=\"1.0\"?>\n<base>" + body + "</base>"; }

QByteArray packed(const QByteArray &document)
{
    const std::optional<QByteArray> stored = DataCompressor::compressData(document);
    EXPECT_TRUE(stored.has_value());
    return stored.value_or(QByteArray());
}

namespace {
class RecordingNode final : public KnowledgeBaseDomainNode
{
public:
    RecordingNode(QString uid, QStringList *marks, std::mutex *lock) : m_uid(std::move(uid)), m_marks(marks), m_lock(lock) {}
    void markAsTreeWithStrongAppReference() override { add(m_uid + QStringLiteral(" strong")); }
    void markAsCommonDomain() override { add(m_uid + QStringLiteral(" common")); }
    void markAsSharedComponent(const QString &kind) override { add(m_uid + QStringLiteral(" component ") + kind); }
    void addParentDomainIdentifier(const DomainIdentifierPtr &parent, const QString &mark) override
    {
        add(m_uid + QStringLiteral(" parent ") + parent->uniqueIdentifier() + QLatin1Char(' ') + mark);
    }

private:
    void add(const QString &text)
    {
        std::lock_guard guard(*m_lock);
        m_marks->append(text);
    }
    QString m_uid;
    QStringList *m_marks;
    std::mutex *m_lock;
};
} // namespace

void RecordingSeparator::saveFileItemsTree(const FileItemPtr &root)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({SeparatorCall::Tree, root ? root->buildFullPath() : QString(), -1, {}, {}});
}

bool RecordingSeparator::addSystemDepItem(const DepFileItemPtr &item)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({SeparatorCall::System, item->getPath(), item->getGroupType(), {}, {}});
    return accept;
}

bool RecordingSeparator::addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({SeparatorCall::Domain, item->getPath(), item->getGroupType(),
                       domainIdentifier ? domainIdentifier->uniqueIdentifier() : QString(), {}});
    return accept;
}

bool RecordingSeparator::addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({SeparatorCall::Parent, item->getPath(), item->getGroupType(), {}, parent ? parent->getPath() : QString()});
    return accept;
}

std::shared_ptr<KnowledgeBaseDomainNode> RecordingSeparator::createDomainWithIdentifier(const DomainIdentifierPtr &identifier)
{
    if (!identifier)
        return nullptr;
    return std::make_shared<RecordingNode>(identifier->uniqueIdentifier(), &domainMarks, &m_lock);
}

QStringList RecordingSeparator::addedPaths() const
{
    std::lock_guard guard(m_lock);
    QStringList paths;
    for (const SeparatorCall &call : m_calls) {
        if (call.kind != SeparatorCall::Tree)
            paths.append(call.path);
    }
    paths.sort();
    return paths;
}

std::vector<SeparatorCall> RecordingSeparator::calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

} // namespace purgo::test

namespace purgo::test {
QString writeBundle(const QString &folder, const QString &name, const QString &bundleIdentifier, const QString &executable)
{
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>CFBundleIdentifier</key><string>" + bundleIdentifier.toUtf8() + "</string>";
    if (!executable.isEmpty())
        plist += "<key>CFBundleExecutable</key><string>" + executable.toUtf8() + "</string>";
    plist += "</dict></plist>\n";
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist);
    return bundle;
}
} // namespace purgo::test
