#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// What the owner of a web view tells the bridge between a shown page and the application.
class VOVevezEreziviHTMLControllerHandler
{
public:
    using Block = std::function<void()>;
    using StringBlock = std::function<void(const QString &)>;

    virtual ~VOVevezEreziviHTMLControllerHandler() = default;

    /// Decides whether the web view may load `url` and carries out what the page asks; calls
    /// exactly one of the two blocks, synchronously, before it returns.
    virtual void webViewWithLoad(const QUrl &url, const Block &allowBlock, const Block &cancelBlock) = 0;
    /// A frame of the page finished loading; `performJSBlock` evaluates a script in that page.
    virtual void webViewOnLoadWithPerformJSBlock(StringBlock performJSBlock) = 0;
    virtual void setCloseWithBlock(Block closeBlock) = 0;
    virtual void setAppActionWithBlock(StringBlock appActionBlock) = 0;
    [[nodiscard]] virtual std::optional<QString> identifier() const = 0;
    virtual void setIdentifier(std::optional<QString> identifier) = 0;
};

/// The bridge between a page of the maker shown in a web view and the application.
///
/// Page to application: the page navigates to "app://" addresses (close, copy, saveValue,
/// getValue, launchApp, isAppInstalled; anything else goes to the action block); links to the
/// web open in the user's browser, marked with the campaign source when they point to the
/// maker's web host. Application to page: scripts that call the page's "onViewLoaded",
/// "onAppNotifyValueForKey" and "onAppNotifyIsAppInstalled" when it defines them.
///
/// Everything that reaches a script is JSON: keys and identifiers are JSON strings (U+2028 and
/// U+2029 escaped); a stored value that parses as one JSON value is written back in its canonical
/// form, anything else as a JSON string. Other schemes open only for "mailto", "macappstore" and
/// "macappstores"; "file" loads only inside the local page folders. Each page stores at most
/// `maxStoredKeys` keys of up to `maxKeyLength` characters and values of up to `maxValueBytes`.
///
/// Main thread only.
class VOVevezEreziviHTMLControllerHandlerImp final : public VOVevezEreziviHTMLControllerHandler
{
public:
    VOVevezEreziviHTMLControllerHandlerImp() = default;
    VOVevezEreziviHTMLControllerHandlerImp(const VOVevezEreziviHTMLControllerHandlerImp &) = delete;
    VOVevezEreziviHTMLControllerHandlerImp &operator=(const VOVevezEreziviHTMLControllerHandlerImp &) = delete;

    void webViewWithLoad(const QUrl &url, const Block &allowBlock, const Block &cancelBlock) override;
    void webViewOnLoadWithPerformJSBlock(StringBlock performJSBlock) override;
    void setCloseWithBlock(Block closeBlock) override { m_closeBlock = std::move(closeBlock); }
    void setAppActionWithBlock(StringBlock appActionBlock) override { m_appActionBlock = std::move(appActionBlock); }
    [[nodiscard]] std::optional<QString> identifier() const override { return m_identifier; }
    void setIdentifier(std::optional<QString> identifier) override { m_identifier = std::move(identifier); }

    /// The folders whose pages may load as "file" addresses (the page downloader's cache); set
    /// by the owner of the promotion windows. None at start: then no file page loads.
    static void setLocalPageFolders(const QStringList &folders);
    [[nodiscard]] static QStringList localPageFolders();

    /// The user-defaults key of a page's value: "VOVevezEreziviHTMLControllerHandlerImp_" + the
    /// identifier ("undefined" without one) + "_" + the page's key.
    [[nodiscard]] QString storedValueKey(const QString &pageKey) const;

    /// The three scripts, exactly as they are handed to the page.
    [[nodiscard]] static QString viewLoadedScript(const QString &bundleIdentifier, const QString &shortVersion,
                                                  const QString &version);
    /// `storedValue` as the page stored it; none sends the bare word undefined.
    [[nodiscard]] static QString valueForKeyScript(const QString &key, const std::optional<QString> &storedValue);
    [[nodiscard]] static QString isAppInstalledScript(const QString &bundleIdentifier, bool installed);

    /// A text as a JSON string literal that is also safe inside a script (U+2028/U+2029 escaped).
    [[nodiscard]] static QString jsonString(const QString &text);
    /// One JSON value in canonical form when `text` is exactly one; else `text` as a JSON string.
    [[nodiscard]] static QString jsonValueOrString(const QString &text);

    static constexpr int maxStoredKeys = 256;
    static constexpr int maxKeyLength = 256;
    static constexpr int maxValueBytes = 64 * 1024;

private:
    void performCommand(const QUrl &url);
    void saveValues(const QList<std::pair<QString, std::optional<QString>>> &items);
    void sendScript(const QString &script) const;
    [[nodiscard]] QString storedValuePrefix() const;
    [[nodiscard]] static bool isInsideLocalPageFolders(const QUrl &fileUrl);

    std::optional<QString> m_identifier;
    StringBlock m_performJSBlock;
    Block m_closeBlock;
    StringBlock m_appActionBlock;
};

} // namespace purgo
