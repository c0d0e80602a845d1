// One document type: item texts from its extensions, the container's default from the system's
// handler (letter case ignored), one application per identifier, changes of the default that
// the system refuses, display order, type icons and application icons.
#include "engine/default-apps/tests/DefaultAppsFixture.h"

#include "tests/common/TestSupport.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QDir>

namespace purgo {
namespace {

// These tests work on items and containers directly, without a collector. A handler is set before
// its container is made, because the container takes its default from the system at that point.
// Later changes go through setDefaultApplication, which has to succeed in the system before the
// container's default moves and its listeners are told.
class DocumentTypeTest : public test::DefaultAppsFixture
{
};

TEST_F(DocumentTypeTest, ExtensionTexts)
{
    // A null shortText means that the item has neither a shortened text nor a hint.
    struct Row { QStringList extensions; const char *text; const char *shortText; };
    // Empty extensions are dropped, so they leave no gap between the commas. Up to four extensions
    // are shown in full; five are shortened to the first and last, "a ... e", and the hint then
    // carries the complete text.
    const Row rows[] = {
        {{"html", "", "htm"}, "html, htm", nullptr},
        {{}, "", nullptr},
        {{"a", "b", "c", "d"}, "a, b, c, d", nullptr},
        {{"a", "b", "c", "d", "e"}, "a, b, c, d, e", "a ... e"},
        {{"", ""}, "", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto made = item(QStringLiteral("id"), QStringLiteral("App"), QStringLiteral("public.html"), row.extensions);
        EXPECT_EQ(made->extensionText(), QString::fromLatin1(row.text));
        if (row.shortText) {
            EXPECT_EQ(made->extensionShortenedText(), QString::fromLatin1(row.shortText));
            EXPECT_EQ(made->extensionHintText(), QString::fromLatin1(row.text));
        } else {
            EXPECT_EQ(made->extensionShortenedText(), std::nullopt);
            EXPECT_EQ(made->extensionHintText(), std::nullopt);
        }
    }
    EXPECT_EQ(item(QStringLiteral("id"), QStringLiteral("A"), QStringLiteral("t"))->readableDescription(),
              QStringLiteral("No extension description"));
    EXPECT_EQ(item(QStringLiteral("id"), QStringLiteral("A"), QStringLiteral("t"), {QStringLiteral("x"), QString(), QStringLiteral("y")})
                  ->extensions(),
              QStringList({QStringLiteral("x"), QStringLiteral("y")}));
}

TEST_F(DocumentTypeTest, DefaultFromTheSystemAndOneApplicationPerIdentifier)
{
    // Written in different letter case from the item's identifier, and still expected to select
    // the browser as the default.
    setHandler(QStringLiteral("public.html"), QStringLiteral("COM.Example.Browser"));
    const auto first = item(QStringLiteral("com.example.editor"), QStringLiteral("Editor"), QStringLiteral("public.html"));
    const auto browser = item(QStringLiteral("com.example.browser"), QStringLiteral("Browser"), QStringLiteral("public.html"),
                              {QStringLiteral("html")}, QStringLiteral("Web page"));
    // Repeats the browser's identifier, so it is not added as an application and its name "Other"
    // is ignored. Its extension is still collected, which is why the container lists "html, htm"
    // and counts 2.
    const auto duplicate = item(QStringLiteral("com.example.browser"), QStringLiteral("Other"), QStringLiteral("public.html"),
                                {QStringLiteral("htm")});
    // The helper makes the container from the first item and then adds that same item again, so
    // this also shows that it is kept only once.
    const auto made = container({first, browser, duplicate});
    EXPECT_EQ(made->defaultBundleID(), QStringLiteral("com.example.browser"));
    EXPECT_EQ(made->defaultItem(), browser);
    EXPECT_EQ(made->apps(), (QList<DefaultApplicationItemPtr>{first, browser}));
    EXPECT_EQ(made->ext(), QStringLiteral("html, htm")) << "each item's extensions, the first item's first";
    EXPECT_EQ(made->extensionsCount(), 2);
    EXPECT_EQ(made->defaultReadableDescription(), QStringLiteral("Web page"));
    EXPECT_EQ(made->defaultApplicationName(), QStringLiteral("Browser"));
    EXPECT_EQ(made->fileSearchQuery(), QStringLiteral("kMDItemContentType:public.html"));

    // Nothing handles public.png here. A container without a default answers with empty texts, a
    // null item and a null icon, so callers have to expect these.
    const auto none = container({item(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("public.png"))});
    EXPECT_EQ(none->defaultBundleID(), QString());
    EXPECT_EQ(none->defaultItem(), nullptr);
    EXPECT_EQ(none->ext(), QString());
    EXPECT_EQ(none->extensionsCount(), 0);
    EXPECT_TRUE(none->defaultIcon().isNull());
    EXPECT_EQ(none->defaultApplicationName(), QString());
}

// The count should stay at 1 through a refused change and through a change made after the listener
// is removed.
class CountingListener final : public DefaultApplicationsContainerListener
{
public:
    void containerDidChangeDefaultApplication() override { ++calls; }
    int calls = 0;
};

TEST_F(DocumentTypeTest, ChangingTheDefault)
{
    setHandler(QStringLiteral("public.png"), QStringLiteral("com.example.viewer"));
    const auto viewer = item(QStringLiteral("com.example.viewer"), QStringLiteral("Viewer"), QStringLiteral("public.png"));
    const auto paint = item(QStringLiteral("com.example.paint"), QStringLiteral("Paint"), QStringLiteral("public.png"));
    const auto made = container({viewer, paint});
    const auto listener = std::make_shared<CountingListener>();
    made->addListener(listener);

    ASSERT_TRUE(made->setDefaultApplication(paint).ok());
    EXPECT_EQ(made->defaultItem(), paint);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(platform::LaunchServices::copyDefaultRoleHandlerForContentType(QStringLiteral("public.png")),
              QStringLiteral("com.example.paint"));
    // After a change, defaultItem() gives the current default; defaultBundleID() still names the
    // earlier one and must not be used for that.
    EXPECT_EQ(made->defaultBundleID(), QStringLiteral("com.example.viewer")) << "kept from when it was made";

    // A store the system cannot update: the default stays and nobody is told.
    QFile::remove(platform::LaunchServices::handlerStorePath());
    // The content cannot be read as a handler store, so the change is refused. The default item
    // and the count are both unchanged afterwards, which means the system has to be updated before
    // the container is.
    test::writeFile(platform::LaunchServices::handlerStorePath(), QByteArray("damaged"));
    const auto refused = made->setDefaultApplication(viewer);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(made->defaultItem(), paint);
    EXPECT_EQ(listener->calls, 1);

    made->removeListener(listener);
    // Deleting the damaged store lets the next change succeed. The silence that follows is then
    // due to the removed listener and not to another refusal.
    QFile::remove(platform::LaunchServices::handlerStorePath());
    ASSERT_TRUE(made->setDefaultApplication(viewer).ok());
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(DocumentTypeTest, DisplayOrderPutsTheDefaultFirst)
{
    setHandler(QStringLiteral("public.plain-text"), QStringLiteral("com.example.zed"));
    const auto beta = item(QStringLiteral("b"), QStringLiteral("beta"), QStringLiteral("public.plain-text"));
    const auto alpha = item(QStringLiteral("a"), QStringLiteral("Alpha"), QStringLiteral("public.plain-text"));
    const auto zed = item(QStringLiteral("com.example.zed"), QStringLiteral("Zed"), QStringLiteral("public.plain-text"));
    // Has the same name as alpha under another identifier, so both are kept, and their tie is
    // settled by the order of adding. Zed is last by name but comes first as the default.
    const auto alphaAgain = item(QStringLiteral("a2"), QStringLiteral("Alpha"), QStringLiteral("public.plain-text"));
    const auto made = container({beta, alpha, zed, alphaAgain});
    EXPECT_EQ(made->sortedApps(), (QList<DefaultApplicationItemPtr>{zed, alpha, alphaAgain, beta}));
}

TEST_F(DocumentTypeTest, TypeIcons)
{
    const QString iconFile = m_dir.filePath(QStringLiteral("type.png"));
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    ASSERT_TRUE(drawn.save(iconFile));
    // Made directly because the fixture's helper does not pass an icon file.
    const auto withIcon = DefaultApplicationItem::make(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("public.png"),
                                                       std::nullopt, iconFile, {});
    // The order of these three checks matters, since the item remembers that its icon was asked
    // for. The first request gives it even with false, the second with false gives a null image,
    // and true still gives the icon.
    EXPECT_FALSE(withIcon->iconAllowingBundleIcon(false).isNull()) << "the first request always gives the icon";
    EXPECT_TRUE(withIcon->iconAllowingBundleIcon(false).isNull());
    EXPECT_EQ(withIcon->iconAllowingBundleIcon(true).pixelColor(0, 0), QColor(Qt::red));

    const auto unreadable = DefaultApplicationItem::make(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("public.png"),
                                                         std::nullopt, m_dir.filePath(QStringLiteral("missing.icns")), {});
    // A file that cannot be loaded is replaced by the system's icon for the type, and the item
    // records this. The request below with false is the second one, so it gives a null image just
    // as for a readable file.
    EXPECT_EQ(unreadable->iconAllowingBundleIcon(true), WorkspaceIcons::iconForFileType(QStringLiteral("public.png")));
    EXPECT_TRUE(unreadable->isDefaultTypeUses());
    EXPECT_TRUE(unreadable->iconAllowingBundleIcon(false).isNull());

    // An item without an icon file behaves differently: the icon is given on repeated requests
    // with false too.
    const auto plain = item(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("public.png"));
    EXPECT_FALSE(plain->iconAllowingBundleIcon(false).isNull());
    EXPECT_FALSE(plain->iconAllowingBundleIcon(false).isNull());
}

// Knows only the applications put into `listed`; for others QHash::value gives an empty path. The
// counter is mutable because the look-up is const, and it shows when the icon code had to ask the
// list.
class FakeLocator final : public DefaultApplicationsAppLocator
{
public:
    QString mainBundlePathOfListedApp(const QString &bundleID) const override
    {
        ++calls;
        return listed.value(bundleID);
    }

    QHash<QString, QString> listed;
    mutable int calls = 0;
};

TEST_F(DocumentTypeTest, ApplicationIconsAreFoundOnceByIdentifier)
{
    // One application the system registers (with an icon file), one only the list knows.
    const QString registeredApp = m_root + QStringLiteral("/Applications/Registered.app");
    QDir().mkpath(registeredApp + QStringLiteral("/Contents/Resources"));
    test::writeFile(registeredApp + QStringLiteral("/Contents/Info.plist"),
                    QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                               "<string>com.example.registered</string><key>CFBundleIconFile</key><string>app</string>"
                               "</dict></plist>"));
    QImage drawn(8, 8, QImage::Format_ARGB32);
    drawn.fill(Qt::blue);
    // The property list names the icon "app" without a suffix, so finding this file also covers
    // completing the name.
    ASSERT_TRUE(drawn.save(registeredApp + QStringLiteral("/Contents/Resources/app.png")));
    // Comes after the bundle is fully written, so that later look-ups by identifier can find it.
    platform::LaunchServices::invalidate();

    const auto locator = std::make_shared<FakeLocator>();
    const QString listedApp = m_dir.filePath(QStringLiteral("Listed.app"));
    // Holds no property list and no icon, and lies outside the root. Its items should therefore
    // get the generic application icon, whereas an application that is not found gets a null
    // image.
    QDir().mkpath(listedApp + QStringLiteral("/Contents"));
    locator->listed.insert(QStringLiteral("com.example.listed"), listedApp);
    DefaultApplicationsAppLocator::setShared(locator);

    const auto registered = item(QStringLiteral("com.example.registered"), QStringLiteral("R"), QStringLiteral("t"));
    EXPECT_EQ(registered->appIcon().pixelColor(0, 0), QColor(Qt::blue));
    // The system's registration is tried first, so the list is not asked about an application
    // found there.
    EXPECT_EQ(locator->calls, 0);

    const auto missing = item(QStringLiteral("com.example.nowhere"), QStringLiteral("N"), QStringLiteral("t"));
    EXPECT_TRUE(missing->appIcon().isNull());
    EXPECT_TRUE(missing->appIcon().isNull());
    EXPECT_EQ(locator->calls, 2) << "nothing is cached for an application not found";

    const auto listed = item(QStringLiteral("com.example.listed"), QStringLiteral("L"), QStringLiteral("t"));
    // A separate item with another type but the same identifier, so an icon kept per item would
    // need a second look-up.
    const auto sameApp = item(QStringLiteral("com.example.listed"), QStringLiteral("L"), QStringLiteral("u"));
    EXPECT_EQ(listed->appIcon(), WorkspaceIcons::genericApplicationIcon());
    EXPECT_EQ(sameApp->appIcon(), WorkspaceIcons::genericApplicationIcon());
    // Two look-ups came from the missing application and one from both listed items together, so a
    // found icon is shared by identifier.
    EXPECT_EQ(locator->calls, 3) << "one look-up for all items of one application";
    // The shared locator would outlive this test, and the fixture's TearDown does not reset it.
    // Since it was set, only EXPECT checks have been used, which do not leave the test early, so a
    // failed check cannot skip this line.
    DefaultApplicationsAppLocator::setShared(nullptr);
    platform::LaunchServices::invalidate();
}

} // namespace
} // namespace purgo
