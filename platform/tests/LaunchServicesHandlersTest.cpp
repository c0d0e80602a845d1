// Default handlers per content type in the user's handler store: reading entries of any shape,
// role fallbacks, changes written back, and stores that must not be overwritten.
#include "platform/LaunchServices.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

// Gives each test an empty tree of its own, so the handler store does not exist until a test
// writes it.
class LaunchServicesHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SystemRoot::set(m_dir.path(), m_dir.path() + QStringLiteral("/Users/tester"));
    }
    // SystemRoot is shared by the whole process; without the reset later tests would go on using a
    // folder that is deleted with this fixture.
    void TearDown() override { SystemRoot::reset(); }

    // Takes any QVariant and not a list, so that a test can also store a value of the wrong shape
    // under LSHandlers. A failed ASSERT leaves only this helper, not the test that called it.
    void writeStore(const QVariant &handlers)
    {
        ASSERT_TRUE(PropertyList::writeFile(LaunchServices::handlerStorePath(),
                                            QVariantMap{{QStringLiteral("LSHandlers"), handlers}},
                                            PropertyList::Format::Binary).ok());
    }

    QTemporaryDir m_dir;
};

// The role is the key and the bundle identifier its value. The identifier is a QVariant so that an
// entry can carry something other than text, such as the 7 below.
QVariantMap handlerEntry(const QString &type, const QString &role, const QVariant &bundleID)
{
    return {{QStringLiteral("LSHandlerContentType"), type}, {role, bundleID}};
}

// Lookup has to pass over entries it cannot use and still find a good one further on in the list.
TEST_F(LaunchServicesHandlersTest, ReadsHandlersOfEveryShape)
{
    // With no store file the answer is empty and not an error.
    EXPECT_TRUE(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("public.html")).isEmpty());
    writeStore(QVariantList{
        QStringLiteral("not an entry"),
        handlerEntry(QStringLiteral("public.html"), QStringLiteral("LSHandlerRoleAll"), 7),
        handlerEntry(QStringLiteral("Public.HTML"), QStringLiteral("LSHandlerRoleAll"), QStringLiteral("com.Example.Browser")),
        handlerEntry(QStringLiteral("com.adobe.pdf"), QStringLiteral("LSHandlerRoleViewer"), QStringLiteral("com.example.viewer")),
        QVariantMap{{QStringLiteral("LSHandlerURLScheme"), QStringLiteral("https")},
                    {QStringLiteral("LSHandlerRoleAll"), QStringLiteral("com.example.web")}},
    });
    // The text entry and the one with the number 7 are skipped. The third matches although its
    // type is written "Public.HTML", and the identifier comes back in the case it was stored in.
    EXPECT_EQ(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("public.html")),
              QStringLiteral("com.Example.Browser"));
    // This type has no entry for all roles, so the viewer's handler answers.
    EXPECT_EQ(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("com.adobe.pdf")),
              QStringLiteral("com.example.viewer"));
    // The https entry names a URL scheme and must not be taken for a content type.
    EXPECT_TRUE(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("https")).isEmpty());
}

TEST_F(LaunchServicesHandlersTest, ChangesAreWrittenBack)
{
    // No store has been written yet, so this call has to create it.
    ASSERT_TRUE(LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("public.png"),
                                                                            QStringLiteral("com.example.paint")).ok());
    EXPECT_EQ(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("PUBLIC.PNG")),
              QStringLiteral("com.example.paint"));
    writeStore(QVariantList{handlerEntry(QStringLiteral("com.adobe.pdf"), QStringLiteral("LSHandlerRoleViewer"),
                                         QStringLiteral("com.example.viewer"))});
    // The type already has a handler, but for the viewer role only; the new one has to win over it
    // in the next lookup.
    ASSERT_TRUE(LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("com.adobe.pdf"),
                                                                            QStringLiteral("com.example.reader")).ok());
    EXPECT_EQ(LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("com.adobe.pdf")),
              QStringLiteral("com.example.reader"));
    // Reads the file itself, as a lookup would not show a second entry left behind for the same
    // type.
    const QVariantList handlers = PropertyList::readDictionaryFile(LaunchServices::handlerStorePath())
                                      ->value(QStringLiteral("LSHandlers")).toList();
    EXPECT_EQ(handlers.size(), 1);
}

TEST_F(LaunchServicesHandlersTest, RefusesWhatItCannotKeep)
{
    // An empty type or an empty identifier is refused before there is any store.
    EXPECT_FALSE(LaunchServices::setDefaultRoleHandlerForContentType(QString(), QStringLiteral("a")).ok());
    EXPECT_FALSE(LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("public.png"), QString()).ok());
    // A damaged store is left as it is.
    test::writeFile(LaunchServices::handlerStorePath(), QByteArray("bplist00 damaged"));
    EXPECT_FALSE(LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("public.png"),
                                                                             QStringLiteral("com.example.paint")).ok());
    // The bytes begin like a binary property list but cannot be read as one. Comparing them shows
    // that the failed call wrote nothing.
    EXPECT_EQ(test::readFile(LaunchServices::handlerStorePath()), QByteArray("bplist00 damaged"));
    // A store whose handler list has another shape is not replaced either.
    QFile::remove(LaunchServices::handlerStorePath());
    // This store is a readable property list, so the refusal has to come from checking that
    // LSHandlers is a list.
    writeStore(QStringLiteral("not a list"));
    EXPECT_FALSE(LaunchServices::setDefaultRoleHandlerForContentType(QStringLiteral("public.png"),
                                                                             QStringLiteral("com.example.paint")).ok());
}

} // namespace
} // namespace purgo::platform
