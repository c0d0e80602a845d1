/*
 * Answers the file layer's questions through five replaceable callbacks kept in one process-wide
 * record behind one mutex. The setters store a callback with install(); a question that can be
 * replaced fetches its slot with current() and calls the callback once the lock is released. A
 * null slot means nothing is installed, and the question then gives its built-in answer.
 */
#include "engine/files/FileLayerServices.h"

#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <memory>
#include <mutex>

namespace purgo {

namespace {

struct Installed
{
    std::mutex lock;
    std::shared_ptr<const FileLayerServices::PathTest> applicationTest;
    std::shared_ptr<const FileLayerServices::PathTest> scanLocationTest;
    std::shared_ptr<const FileLayerServices::SystemBundleTest> systemBundleTest;
    std::shared_ptr<const FileLayerServices::IdentifierTransform> normaliser;
    std::shared_ptr<const FileLayerServices::PathTest> sandboxTest;
};

Installed &installed()
{
    // Built on the first call, and C++ makes that initialisation thread-safe, so a setter may run
    // before or during other start-up code.
    static Installed services;
    return services;
}

// Returns a counted copy of the slot, so a callback in progress stays alive when another thread
// replaces it. As the lock ends here, a callback may itself ask this class something.
template<typename F>
std::shared_ptr<const F> current(std::shared_ptr<const F> Installed::*member)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    return s.*member;
}

template<typename F>
void install(std::shared_ptr<const F> Installed::*member, F fn)
{
    Installed &s = installed();
    std::lock_guard guard(s.lock);
    // An empty function is stored as null, so callers need only test the pointer and never invoke
    // an empty std::function, which would throw.
    s.*member = fn ? std::make_shared<const F>(std::move(fn)) : nullptr;
}

} // namespace

bool FileLayerServices::isApplicationFolder(const QString &path)
{
    return ApplicationDirectoryUtils::isApplicationAtPath(path);
}

bool FileLayerServices::isApplicationAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (const auto test = current(&Installed::applicationTest))
        return (*test)(path);
    // Calls the built-in check directly, so an installed test can fall back on
    // isApplicationFolder() without recursing into itself.
    return isApplicationFolder(path);
}

void FileLayerServices::setApplicationTest(PathTest test)
{
    install(&Installed::applicationTest, std::move(test));
}

bool FileLayerServices::hasApplicationTest()
{
    return current(&Installed::applicationTest) != nullptr;
}

bool FileLayerServices::isInAdditionalScanLocation(const QString &path)
{
    const auto test = current(&Installed::scanLocationTest);
    return test && !path.isEmpty() && (*test)(path);
}

void FileLayerServices::setAdditionalScanLocationTest(PathTest test)
{
    install(&Installed::scanLocationTest, std::move(test));
}

bool FileLayerServices::isSystemBundle(const QString &bundleIdentifier, const QString &path)
{
    const auto test = current(&Installed::systemBundleTest);
    // Unlike the path tests, this one is also asked about empty arguments.
    return test && (*test)(bundleIdentifier, path);
}

void FileLayerServices::setSystemBundleTest(SystemBundleTest test)
{
    install(&Installed::systemBundleTest, std::move(test));
}

bool FileLayerServices::hasSystemBundleTest()
{
    return current(&Installed::systemBundleTest) != nullptr;
}

QString FileLayerServices::appropriateBundleIdentifier(const QString &bundleIdentifier)
{
    const auto transform = current(&Installed::normaliser);
    return transform ? (*transform)(bundleIdentifier) : bundleIdentifier;
}

void FileLayerServices::setBundleIdentifierNormaliser(IdentifierTransform transform)
{
    install(&Installed::normaliser, std::move(transform));
}

bool FileLayerServices::isSandboxedBundle(const QString &path)
{
    const auto test = current(&Installed::sandboxTest);
    return test && !path.isEmpty() && (*test)(path);
}

void FileLayerServices::setSandboxTest(PathTest test)
{
    install(&Installed::sandboxTest, std::move(test));
}

bool FileLayerServices::hasSandboxTest()
{
    return current(&Installed::sandboxTest) != nullptr;
}

} // namespace purgo
