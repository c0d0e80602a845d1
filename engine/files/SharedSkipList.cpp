#include "engine/files/SharedSkipList.h"

#include <QtCore/QFileInfo>

namespace purgo {

namespace {

std::mutex g_testLock;

bool defaultApplicationTest(const QString &path)
{
    return QFileInfo(path).isDir();
}

SharedSkipList::ApplicationTest &applicationTest()
{
    static SharedSkipList::ApplicationTest test = defaultApplicationTest;
    return test;
}

} // namespace

SharedSkipList &SharedSkipList::shared()
{
    static SharedSkipList instance;
    return instance;
}

bool SharedSkipList::hasSkippedApps() const
{
    std::lock_guard guard(m_lock);
    return m_hasSkippedAppsPrivate;
}

void SharedSkipList::reset()
{
    std::lock_guard guard(m_lock);
    m_hasSkippedAppsPrivate = false;
}

void SharedSkipList::onSkippedWithPath(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (QFileInfo(trimmed).suffix().toLower() != QLatin1String("app"))
        return;
    ApplicationTest test;
    {
        std::lock_guard guard(g_testLock);
        test = applicationTest();
    }
    if (!test(path))
        return;
    std::lock_guard guard(m_lock);
    m_hasSkippedAppsPrivate = true;
}

void SharedSkipList::setApplicationTest(ApplicationTest test)
{
    std::lock_guard guard(g_testLock);
    applicationTest() = test ? std::move(test) : ApplicationTest(defaultApplicationTest);
}

} // namespace purgo
