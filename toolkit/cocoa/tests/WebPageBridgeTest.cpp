// The bridge between a shown page and the application: the navigation decisions, the page
// commands, the scripts it hands over (JSON arguments, hostile values), stored values per page
// and their limits, and a fixture page in the rich-text web view driven by the keyboard.
#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/WebPageView.h"
#include "toolkit/cocoa/Workspace.h"
#include "foundation/cocoa-core/tests/CoreTestBundle.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <unistd.h>

namespace purgo {
namespace {

using Bridge = VOVevezEreziviHTMLControllerHandlerImp;

/// Stands in for the user's browser and mail program.
class OpenedUrls final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Found by its name through the string "open" in SetUp(), so it must stay a slot with this
    // name and a single QUrl argument. A rename would still compile.
    void open(const QUrl &url) { urls.append(url); }
};

// Answers application lookups from a map that tests fill, so the result does not depend on what is
// installed on the machine. An unknown identifier gives nullopt.
class FakeApplications final : public ApplicationURLLookup
{
public:
    // Tests add entries after the lookup is registered; they take effect because the fixture and
    // the workspace share one object.
    QMap<QString, QUrl> installed;
    std::optional<QUrl> urlForApplicationWithBundleIdentifier(const QString &id) const override
    {
        const auto found = installed.constFind(id);
        return found == installed.constEnd() ? std::nullopt : std::optional<QUrl>(*found);
    }
};

// Redirects process-wide settings for the length of one test: root folder, defaults suite, main
// bundle, URL handlers, page folders, application lookup and launcher. A setting changed in
// SetUp() or in a test needs its counterpart in TearDown(), or it leaks into the tests that
// follow.
class WebPageBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("Users/ann")));
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.bridge-test"));
        // These values come back in the expectations: 9.4.1 is the version in the load notice, its
        // leading 9 ends the campaign source PG_9, and the host decides which links get campaign
        // parameters.
        m_bundle = std::make_unique<test::MainBundleScope>(test::MainBundleScope::purgoInfo(QStringLiteral("9.4.1")),
                                                           test::MainBundleScope::makerHost(QStringLiteral("quillory.example")));
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
        m_pages = m_dir.filePath(QStringLiteral("pages"));
        ASSERT_TRUE(QDir().mkpath(m_pages));
        // File pages are accepted only under these folders. The setting is static, so it applies
        // to bridges that already exist as well.
        Bridge::setLocalPageFolders({m_pages});
        m_apps = std::make_shared<FakeApplications>();
        TQWorkspace::setApplicationLookup(m_apps);
    }
    void TearDown() override
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        Bridge::setLocalPageFolders({});
        TQWorkspace::setApplicationLookup(nullptr);
        TQWorkspace::setLauncher({});
        // The bundle goes first, then the suite, then the root: the reverse of the order in
        // SetUp().
        m_bundle.reset();
        platform::UserDefaults::setStandardSuiteName({});
        platform::SystemRoot::set(QStringLiteral("/"), QDir::homePath());
    }

    // The last two values are for broken answers: a navigation must call exactly one of its two
    // handlers, once.
    enum class Decision { allowed, cancelled, none, both };
    // Counts the calls of both handlers and reads the counts right after the call, so it relies on
    // the bridge deciding before it returns.
    Decision decide(Bridge &bridge, const QString &url)
    {
        int allowed = 0;
        int cancelled = 0;
        bridge.webViewWithLoad(QUrl(url), [&] { ++allowed; }, [&] { ++cancelled; });
        // Also catches one handler called twice, not just one call of each.
        if (allowed + cancelled > 1)
            return Decision::both;
        return allowed ? Decision::allowed : cancelled ? Decision::cancelled : Decision::none;
    }

    // Declared first and therefore destroyed last, after the members that may still refer to paths
    // in it.
    QTemporaryDir m_dir;
    std::unique_ptr<test::MainBundleScope> m_bundle;
    OpenedUrls m_opened;
    QString m_pages;
    std::shared_ptr<FakeApplications> m_apps;
};

/// Line 2 of a script without its indent, function name, parentheses and semicolon, read as a
/// JSON array.
QJsonArray scriptArguments(const QString &script, const QString &function)
{
    // Any departure from the expected shape gives an empty array, so callers must check the size
    // before they use an element. For the second line f("a", 1); with its four-space indent the
    // result holds "a" and 1.
    const QStringList lines = script.split(u'\n');
    if (lines.size() != 3)
        return {};
    const QString prefix = QStringLiteral("    ") + function + u'(';
    const QString &call = lines[1];
    if (!call.startsWith(prefix) || !call.endsWith(QStringLiteral(");")))
        return {};
    // The 2 is the length of the closing parenthesis and semicolon that were checked just above.
    const QString arguments = call.mid(prefix.size(), call.size() - prefix.size() - 2);
    QJsonParseError error{};
    // The brackets turn the argument list into one JSON document. The word undefined is not JSON,
    // so a call that contains it yields an empty array.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + arguments.toUtf8() + QByteArray("]"), &error);
    return error.error == QJsonParseError::NoError ? document.array() : QJsonArray{};
}

// Runs one address per row and checks two things: what the web view is told, and what is handed to
// the desktop. Web and mail links are cancelled in the view but opened outside it; refused
// addresses are cancelled and open nothing.
TEST_F(WebPageBridgeTest, NavigationDecisions)
{
    // The refused targets exist on disk, so their refusal comes from where they lie and not from a
    // failed lookup. The folder pages-other begins with the name of the permitted folder, which a
    // bare prefix comparison would accept, and the link must be judged by its target.
    test::writeFile(m_pages + QStringLiteral("/news.html"), "<p>news</p>");
    const QString outside = m_dir.filePath(QStringLiteral("pages-other/evil.html"));
    test::writeFile(outside, "<p>evil</p>");
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), (m_pages + QStringLiteral("/link.html")).toLocal8Bit().constData()), 0);
    const QString inside = QUrl::fromLocalFile(m_pages + QStringLiteral("/news.html")).toString();

    // An empty opened string means that nothing may reach the desktop.
    struct Row { const char *name; QString url; Decision decision; QString opened; };
    // In the maker host row the old source is replaced where it stands, b=2 keeps its place, and
    // the medium, which is the page identifier news, goes to the end. A host that merely ends with
    // the same letters is opened with its query untouched.
    const QList<Row> rows = {
        {"about:blank loads", QStringLiteral("about:blank"), Decision::allowed, {}},
        {"no scheme", QStringLiteral("pages/news.html"), Decision::cancelled, {}},
        {"file inside the page folders", inside, Decision::allowed, {}},
        {"file outside", QUrl::fromLocalFile(outside).toString(), Decision::cancelled, {}},
        {"sibling folder sharing the prefix", QUrl::fromLocalFile(outside).toString(), Decision::cancelled, {}},
        {"'..' leaving the folder", QStringLiteral("file://") + m_pages + QStringLiteral("/../pages-other/evil.html"), Decision::cancelled, {}},
        {"link inside pointing outside", QUrl::fromLocalFile(m_pages + QStringLiteral("/link.html")).toString(), Decision::cancelled, {}},
        {"missing file", QUrl::fromLocalFile(m_pages + QStringLiteral("/none.html")).toString(), Decision::cancelled, {}},
        {"javascript", QStringLiteral("javascript:alert(document.cookie)"), Decision::cancelled, {}},
        {"data", QStringLiteral("data:text/html,<script>alert(1)</script>"), Decision::cancelled, {}},
        {"ftp", QStringLiteral("ftp://example.org/x"), Decision::cancelled, {}},
        {"other web host opens unchanged", QStringLiteral("https://example.org/a?utm_source=x"), Decision::cancelled,
         QStringLiteral("https://example.org/a?utm_source=x")},
        {"host only ending with the maker's", QStringLiteral("https://evilquillory.example/a"), Decision::cancelled,
         QStringLiteral("https://evilquillory.example/a")},
        {"maker host: source replaced in place, medium appended", QStringLiteral("http://quillory.example/p?utm_source=old&b=2"),
         Decision::cancelled, QStringLiteral("http://quillory.example/p?utm_source=PG_9&b=2&utm_medium=news")},
        {"mail", QStringLiteral("mailto:help@quillory.example"), Decision::cancelled, QStringLiteral("mailto:help@quillory.example")},
        {"store page is handed over, nothing here opens it", QStringLiteral("macappstore://apps.apple.com/app/id1"), Decision::cancelled, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bridge bridge;
        bridge.setIdentifier(QStringLiteral("news"));
        m_opened.urls.clear();
        EXPECT_EQ(decide(bridge, row.url), row.decision);
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(m_opened.urls.isEmpty());
        } else {
            EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl(row.opened)});
        }
    }

    // Without an identifier the source is still appended, but no medium.
    Bridge anonymous;
    m_opened.urls.clear();
    EXPECT_EQ(decide(anonymous, QStringLiteral("https://quillory.example/p")), Decision::cancelled);
    EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quillory.example/p?utm_source=PG_9"))})
        << "no identifier, no medium";
    // The same file was allowed in the table above, so the emptied folder list alone causes the
    // refusal. An empty list permits no file; it does not lift the restriction.
    Bridge::setLocalPageFolders({});
    EXPECT_EQ(decide(anonymous, inside), Decision::cancelled) << "no page folders, no file pages";
}

// Goes through the app commands one after another on a single bridge. Each is answered with
// cancelled, whether or not it had an effect. The steps build on each other: values saved early
// are read, changed and removed later.
TEST_F(WebPageBridgeTest, CommandsAreCarriedOutAndNeverLoaded)
{
    Bridge bridge;
    int closed = 0;
    QStringList actions;
    QStringList scripts;
    bridge.setCloseWithBlock([&] { ++closed; });
    bridge.setAppActionWithBlock([&](const QString &text) { actions.append(text); });

    EXPECT_EQ(decide(bridge, QStringLiteral("app://close")), Decision::cancelled);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(decide(bridge, QStringLiteral("app://close/")), Decision::cancelled);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(decide(bridge, QStringLiteral("app://anything/else?x=1")), Decision::cancelled);
    EXPECT_EQ(actions, (QStringList{QStringLiteral("close/"), QStringLiteral("anything/else?x=1")}));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_EQ(decide(bridge, QStringLiteral("app://copy")), Decision::cancelled);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "no key, no change";
    // The query is split at & before it is decoded, so the encoded %26 stays part of the value:
    // abc%20%26%20d becomes abc & d.
    EXPECT_EQ(decide(bridge, QStringLiteral("app://copy?key=abc%20%26%20d")), Decision::cancelled);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc & d"));

    // Without a script block nothing is sent; with one, each answer is one script.
    EXPECT_EQ(decide(bridge, QStringLiteral("app://getValue?key=a")), Decision::cancelled);
    // Setting the block sends the load notice at once. The count of one also shows that the
    // getValue request made before it was dropped and not queued.
    bridge.webViewOnLoadWithPerformJSBlock([&](const QString &script) { scripts.append(script); });
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts.takeFirst(), QStringLiteral("if (typeof onViewLoaded === 'function') {\n"
                                                  "    onViewLoaded(\"com.quillory.Purgo-Tri\", \"9.4.1\", \"1234\");\n}"));

    // A defaults key is made of the class name, the page identifier and the page's own key. This
    // bridge has no identifier, so undefined stands in the middle.
    EXPECT_EQ(decide(bridge, QStringLiteral("app://saveValue?a=1&b=2")), Decision::cancelled);
    const auto defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults->value(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_undefined_a")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(defaults->value(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_undefined_b")), QVariant(QStringLiteral("2")));
    // Three requests give two scripts: a request without a key is not answered. The stored text 1
    // arrives as a number, and a missing value as the bare word undefined, without quotes.
    decide(bridge, QStringLiteral("app://getValue?key=a"));
    decide(bridge, QStringLiteral("app://getValue?key=missing"));
    decide(bridge, QStringLiteral("app://getValue"));
    EXPECT_EQ(scripts, (QStringList{
                           QStringLiteral("if (typeof onAppNotifyValueForKey === 'function') {\n    onAppNotifyValueForKey(\"a\", 1);\n}"),
                           QStringLiteral("if (typeof onAppNotifyValueForKey === 'function') {\n    onAppNotifyValueForKey(\"missing\", undefined);\n}"),
                       }));
    // A name without an equals sign removes the stored value, while b in the same query is
    // overwritten from 2 to 3.
    decide(bridge, QStringLiteral("app://saveValue?a&b=3"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_undefined_a"))) << "no value removes";
    EXPECT_EQ(defaults->value(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_undefined_b")), QVariant(QStringLiteral("3")));

    scripts.clear();
    // Nothing is created at this path, so the answer true rests on the lookup alone.
    m_apps->installed.insert(QStringLiteral("com.example.Notes"), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Notes.app"))));
    decide(bridge, QStringLiteral("app://isAppInstalled?bundleId=com.example.Notes"));
    decide(bridge, QStringLiteral("app://isAppInstalled?bundleId=com.example.None"));
    decide(bridge, QStringLiteral("app://isAppInstalled"));
    EXPECT_EQ(scripts, (QStringList{
                           QStringLiteral("if (typeof onAppNotifyIsAppInstalled === 'function') {\n    onAppNotifyIsAppInstalled(\"com.example.Notes\", true);\n}"),
                           QStringLiteral("if (typeof onAppNotifyIsAppInstalled === 'function') {\n    onAppNotifyIsAppInstalled(\"com.example.None\", false);\n}"),
                       }));

    // launchApp runs the application's executable through the workspace, never a shell.
    const QString app = m_dir.filePath(QStringLiteral("Tool.app"));
    // launchApp finds the program through the property list: CFBundleExecutable names a file under
    // Contents/MacOS, and that full path is what the launcher must receive.
    ASSERT_TRUE(platform::PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Tool")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    test::writeFile(app + QStringLiteral("/Contents/MacOS/Tool"), "#!/bin/sh\n");
    QFile::setPermissions(app + QStringLiteral("/Contents/MacOS/Tool"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    m_apps->installed.insert(QStringLiteral("com.example.Tool"), QUrl::fromLocalFile(app));
    QStringList launched;
    // Records the program and reports success, so nothing is actually started. The list checked
    // below has one entry, since the request without a bundle identifier launches nothing.
    TQWorkspace::setLauncher([&](const QString &program, const QStringList &) { launched.append(program); return true; });
    EXPECT_EQ(decide(bridge, QStringLiteral("app://launchApp?bundleId=com.example.Tool")), Decision::cancelled);
    EXPECT_EQ(decide(bridge, QStringLiteral("app://launchApp")), Decision::cancelled);
    EXPECT_EQ(launched, QStringList{app + QStringLiteral("/Contents/MacOS/Tool")});
}

// Sends awkward texts through saveValue and getValue and parses the resulting script, to show that
// keys and values stay inside their string literals and come back unchanged.
TEST_F(WebPageBridgeTest, HostileValuesReachThePageAsData)
{
    Bridge bridge;
    bridge.setIdentifier(QStringLiteral("offer"));
    QStringList scripts;
    bridge.webViewOnLoadWithPerformJSBlock([&](const QString &script) { scripts.append(script); });
    // Drops the load notice that setting the block has just sent.
    scripts.clear();

    QStringList values = test::hostileNames();
    // These texts would end a call, a string or a script element if they were pasted in raw.
    // U+2028 and U+2029 count as line ends in JavaScript, and JSON does not require them to be
    // escaped.
    values << QStringLiteral("1); close(") << QStringLiteral("\"); alert(1); //") << QStringLiteral("</script><script>x()</script>")
           << (QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep") + QChar(0x2029)) << QStringLiteral("back\\\"slash");
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        // The key carries a quote as well, so both arguments are put to the test. Two values may
        // share a key, because each is read back before the next one is saved.
        const QString key = QStringLiteral("k\"") + value.left(8);
        QUrl save(QStringLiteral("app://saveValue"));
        // Percent encoding covers & and = too, so neither a key nor a value can split the query
        // into further pairs.
        save.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)),
                      QUrl::StrictMode);
        // The decision handlers are left empty: a command must work without them.
        bridge.webViewWithLoad(save, {}, {});
        QUrl get(QStringLiteral("app://getValue"));
        get.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(key)), QUrl::StrictMode);
        scripts.clear();
        bridge.webViewWithLoad(get, {}, {});
        ASSERT_EQ(scripts.size(), 1);
        const QString &script = scripts.front();
        // Two line feeds make three lines, so a line feed inside a value must have been escaped.
        EXPECT_EQ(script.count(u'\n'), 2) << "the script keeps its three lines";
        EXPECT_FALSE(script.contains(QChar(0x2028)) || script.contains(QChar(0x2029)));
        const QJsonArray arguments = scriptArguments(script, QStringLiteral("onAppNotifyValueForKey"));
        ASSERT_EQ(arguments.size(), 2) << script.toStdString();
        EXPECT_EQ(arguments[0].toString(), key);
        // toString() gives an empty string for anything but a JSON string, so a text that was
        // passed on as a number or an object would fail here.
        EXPECT_EQ(arguments[1].toString(), value);
    }

    // A stored value that is one JSON value comes back as that value, written canonically.
    struct Row { const char *stored; const char *argument; };
    // Stored text that is one complete JSON value is passed as that value, without outer spaces: "
    // 2.5 " becomes 2.5. Anything else is passed as a string. "1, 2" is the telling row: inserted
    // raw it would turn into two arguments. Empty text becomes an empty string, not undefined.
    const Row rows[] = {
        {"1", "1"}, {" 2.5 ", "2.5"}, {"true", "true"}, {"null", "null"}, {"{ \"a\" : [1, 2] }", "{\"a\":[1,2]}"},
        {"\"quoted\"", "\"quoted\""}, {"1, 2", "\"1, 2\""}, {"", "\"\""}, {"[1", "\"[1\""}, {"undefined", "\"undefined\""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        // Written straight to the defaults, so that the text is stored exactly as listed and
        // saveValue has no part in it.
        platform::UserDefaults::standard()->set(bridge.storedValueKey(QStringLiteral("j")), QString::fromUtf8(row.stored));
        scripts.clear();
        bridge.webViewWithLoad(QUrl(QStringLiteral("app://getValue?key=j")), {}, {});
        ASSERT_EQ(scripts.size(), 1);
        // section(…, 1, 1) picks the second line, the one with the call. It is compared as text,
        // since parsing would hide differences in spacing.
        EXPECT_EQ(scripts.front().section(u'\n', 1, 1),
                  QStringLiteral("    onAppNotifyValueForKey(\"j\", ") + QString::fromUtf8(row.argument) + QStringLiteral(");"));
    }
}

// Uses two bridges with different identifiers on the same defaults: the first fills its quota, the
// second shows that it is not affected.
TEST_F(WebPageBridgeTest, PagesKeepTheirValuesApartWithinLimits)
{
    Bridge first;
    first.setIdentifier(QStringLiteral("first"));
    Bridge second;
    second.setIdentifier(QStringLiteral("second"));
    QStringList scripts;
    second.webViewOnLoadWithPerformJSBlock([&](const QString &script) { scripts.append(script); });
    scripts.clear();
    first.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?shared=1")), {}, {});
    second.webViewWithLoad(QUrl(QStringLiteral("app://getValue?key=shared")), {}, {});
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(scripts.front().contains(QStringLiteral("(\"shared\", undefined)")));
    EXPECT_TRUE(platform::UserDefaults::standard()->contains(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_first_shared")));

    const auto defaults = platform::UserDefaults::standard();
    // Starts at 1 because the key shared is already stored: together with k1 up to k(maxStoredKeys
    // − 1) the page holds exactly the maximum.
    for (int i = 1; i < Bridge::maxStoredKeys; ++i)
        defaults->set(first.storedValueKey(QStringLiteral("k%1").arg(i)), QStringLiteral("v"));
    // The refused key stands first in the query, so this also shows that a refusal does not stop
    // the pairs after it.
    first.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?one-too-many=1&shared=2")), {}, {});
    EXPECT_FALSE(defaults->contains(first.storedValueKey(QStringLiteral("one-too-many")))) << "the 257th key is refused";
    EXPECT_EQ(defaults->value(first.storedValueKey(QStringLiteral("shared"))), QVariant(QStringLiteral("2"))) << "a stored key may change";
    // Pairs are handled from left to right. k1 is removed first, and the new key takes its place;
    // in the reverse order it would still meet a full quota.
    first.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?k1&after-removal=1")), {}, {});
    EXPECT_TRUE(defaults->contains(first.storedValueKey(QStringLiteral("after-removal")))) << "a removal frees a place";
    second.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?other-page=1")), {}, {});
    EXPECT_TRUE(defaults->contains(second.storedValueKey(QStringLiteral("other-page")))) << "limits are per page";

    // Both limits include their maximum: a length equal to the limit is stored, one more is
    // refused. Keys and values each have a limit of their own, and the values are plain ASCII, so
    // one character is one byte.
    const QString longKey(Bridge::maxKeyLength + 1, u'k');
    const QString okKey(Bridge::maxKeyLength, u'k');
    const QByteArray bigValue(Bridge::maxValueBytes + 1, 'v');
    const QByteArray okValue(Bridge::maxValueBytes, 'v');
    second.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?") + longKey + QStringLiteral("=1&") + okKey + QStringLiteral("=1")), {}, {});
    EXPECT_FALSE(defaults->contains(second.storedValueKey(longKey)));
    EXPECT_TRUE(defaults->contains(second.storedValueKey(okKey)));
    second.webViewWithLoad(QUrl(QStringLiteral("app://saveValue?big=") + QString::fromLatin1(bigValue) + QStringLiteral("&fits=")
                                + QString::fromLatin1(okValue)),
                           {}, {});
    EXPECT_FALSE(defaults->contains(second.storedValueKey(QStringLiteral("big"))));
    EXPECT_TRUE(defaults->contains(second.storedValueKey(QStringLiteral("fits"))));
}

// Without a short version in the bundle the notice is left out altogether instead of being sent
// with a gap. Registering the block is a separate matter, as the later answer shows.
TEST_F(WebPageBridgeTest, LoadNoticeNeedsAllThreeBundleValues)
{
    m_bundle.reset(); // its end restores the real main bundle, so it goes before the next one
    m_bundle = std::make_unique<test::MainBundleScope>(test::MainBundleScope::purgoInfo(QString()), QVariantMap{});
    Bridge bridge;
    QStringList scripts;
    bridge.webViewOnLoadWithPerformJSBlock([&](const QString &script) { scripts.append(script); });
    EXPECT_TRUE(scripts.isEmpty()) << "no short version, no notice";
    bridge.webViewWithLoad(QUrl(QStringLiteral("app://getValue?key=x")), {}, {});
    EXPECT_EQ(scripts.size(), 1) << "the block is kept for later answers";
}

// Plays a whole visit by keyboard: load the page, then follow its links from top to bottom and
// check the effect of each one before moving on.
TEST_F(WebPageBridgeTest, FixturePageInTheWebViewDrivesTheBridge)
{
    const QString page = m_pages + QStringLiteral("/offer.html");
    // The order of the links is the order of the activateNext() calls below. A link added, removed
    // or moved here shifts every check after it.
    test::writeFile(page, "<html><body style='background:#ffffff'><h2>Spring offer</h2><p>Your code: PROMO-42</p>"
                          "<p><a href='app://copy?key=PROMO-42'>Copy the code</a></p>"
                          "<p><a href='app://saveValue?seen=1'>Remember me</a></p>"
                          "<p><a href='https://quillory.example/offer?a=1'>Read more</a></p>"
                          "<p><a href='../../outside.html'>Elsewhere</a></p>"
                          "<p><a href='app://close'>Close</a></p></body></html>");
    test::writeFile(m_dir.filePath(QStringLiteral("outside.html")), "<p>outside</p>");
    auto bridge = std::make_shared<Bridge>();
    bridge->setIdentifier(QStringLiteral("offer"));
    int closed = 0;
    bridge->setCloseWithBlock([&] { ++closed; });

    WebPageView view;
    view.resize(420, 300);
    // Must come before load(), because both the decision about the page's own address and the load
    // notice go through this connection.
    connectWebPageView(view, bridge);
    view.load(QUrl::fromLocalFile(page));
    EXPECT_EQ(view.currentUrl(), QUrl::fromLocalFile(page));
    // Fatal, because front() is used next. The script is there right after load(), with no waiting
    // in between.
    ASSERT_EQ(view.evaluatedScripts().size(), 1) << "the finished load sent the load notice";
    EXPECT_TRUE(view.evaluatedScripts().front().contains(QStringLiteral("onViewLoaded(\"com.quillory.Purgo-Tri\"")));
    ASSERT_TRUE(test::showAndActivate(&view));
    view.setFocus();

    // Tab moves from link to link, Return activates the focused one.
    const auto activateNext = [&] {
        // Focus stays on the link that was last activated, so one more Tab reaches the next one.
        // Events are processed afterwards so that the effect is in place before it is checked.
        QTest::keyClick(&view, Qt::Key_Tab);
        QTest::keyClick(&view, Qt::Key_Return);
        test::processEvents();
    };
    // Cleared first, so that text left by an earlier step or test cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    activateNext();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("PROMO-42"));
    activateNext();
    EXPECT_EQ(platform::UserDefaults::standard()->value(QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_offer_seen")),
              QVariant(QStringLiteral("1")));
    activateNext();
    // The link's own a=1 stays in front, then come the source and the medium. Comparing the whole
    // list also shows that the copy and save links opened nothing.
    EXPECT_EQ(m_opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quillory.example/offer?a=1&utm_source=PG_9&utm_medium=offer"))});
    activateNext();
    EXPECT_EQ(view.currentUrl(), QUrl::fromLocalFile(page)) << "a page outside the folders is not shown";
    activateNext();
    // A single call for the whole visit, so none of the earlier links closed the page either.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(view.currentUrl(), QUrl::fromLocalFile(page)) << "commands never load";
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Your code: PROMO-42")));

    // The picture goes beside the test binary and not into the temporary folder, which is deleted
    // with the fixture. mkpath() also succeeds when the folder already exists.
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(view.grab().save(test::binaryDir() + QStringLiteral("/artefacts/web-page-view.png")));
}

} // namespace
} // namespace purgo

#include "WebPageBridgeTest.moc"
