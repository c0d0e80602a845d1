#pragma once

#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {

/// While it lives, the process table lists no process at all: rows that need "no copy of a
/// program runs" hold whatever copies other tests or builds run on the machine.
class NoRunningPrograms
{
public:
    NoRunningPrograms() { platform::ProcessTable::setProcFolderForTesting(m_empty.path()); }
    ~NoRunningPrograms() { platform::ProcessTable::setProcFolderForTesting({}); }
    NoRunningPrograms(const NoRunningPrograms &) = delete;
    NoRunningPrograms &operator=(const NoRunningPrograms &) = delete;

private:
    QTemporaryDir m_empty;
};

/// A root with a home folder and a private runtime folder of its own, for the message files.
class MessagesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/tester"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        platform::SystemRoot::set(m_dir.path(), m_home);
    }
    void TearDown() override
    {
        platform::SystemRoot::reset();
        if (m_savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    QString folderOf(const QString &identifier) const
    {
        const auto folder = platform::PrivateMessageFolder::folderFor(identifier);
        return folder ? *folder : QString();
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_runtime;
    QByteArray m_savedRuntime;
};

} // namespace purgo::test
