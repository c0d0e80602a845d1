#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class DefaultApplicationItem;
using DefaultApplicationItemPtr = std::shared_ptr<DefaultApplicationItem>;

/// Finds an application of the applications list by bundle identifier, for its icon when the
/// system's application registry does not know it: the list's own entry, searched inside groups
/// too, and the path of its main bundle. The applications list installs it at start-up; tests
/// install fakes. Without one, only the registry is asked.
class DefaultApplicationsAppLocator
{
public:
    virtual ~DefaultApplicationsAppLocator() = default;
    /// The path of the main bundle of the listed application with the identifier; empty when
    /// the list has no such application or it has no main bundle.
    [[nodiscard]] virtual QString mainBundlePathOfListedApp(const QString &bundleID) const = 0;

    [[nodiscard]] static std::shared_ptr<const DefaultApplicationsAppLocator> shared();
    static void setShared(std::shared_ptr<const DefaultApplicationsAppLocator> locator);
};

/// One application that can open one document type: the type identifier, the extensions, the
/// description and the icon file the application gives for it.
///
/// Made on any thread of the scanner; the fields never change afterwards. The icon file is
/// looked for on the first request, not while scanning (a scan makes hundreds of items whose
/// icons nobody may ask for), and the icon is made on the first request and kept.
///
///     const auto item = DefaultApplicationItem::make(u"com.example.editor"_s, u"Editor"_s, u"public.html"_s,
///                                                    u"Web page"_s, std::nullopt, {u"html"_s, u"htm"_s});
///     item->extensionText(); // "html, htm"
class DefaultApplicationItem final
{
    struct Private { explicit Private() = default; };

public:
    static inline const QString NoDescriptionText = QStringLiteral("No extension description");

    /// Finds the icon file of the type when first asked; nothing for none.
    using IconPathResolver = std::function<std::optional<QString>()>;

    DefaultApplicationItem(Private, QString bundleID, QString appName, QString utiType,
                           std::optional<QString> readableDescription, IconPathResolver iconPath,
                           const QStringList &extensions);

    /// The texts of a list of extensions: all of them ("html, htm"), and from five on the first
    /// and the last ("a ... e") with the whole list as the hint.
    struct ExtensionTexts
    {
        QString text;
        std::optional<QString> shortened;
        std::optional<QString> hint;
    };
    [[nodiscard]] static ExtensionTexts extensionTexts(const QStringList &extensions);

    /// Drops the empty extensions; a missing description becomes "No extension description".
    [[nodiscard]] static DefaultApplicationItemPtr make(const QString &bundleID, const QString &appName,
                                                        const QString &utiType,
                                                        const std::optional<QString> &readableDescription,
                                                        const std::optional<QString> &iconPath,
                                                        const QStringList &extensions);
    /// The same, with the icon file looked for on the first request.
    [[nodiscard]] static DefaultApplicationItemPtr make(const QString &bundleID, const QString &appName,
                                                        const QString &utiType,
                                                        const std::optional<QString> &readableDescription,
                                                        IconPathResolver iconPath, const QStringList &extensions);

    [[nodiscard]] const QString &bundleID() const { return m_bundleID; }
    [[nodiscard]] const QString &readableDescription() const { return m_readableDescription; }
    [[nodiscard]] const QStringList &extensions() const { return m_extensions; }
    [[nodiscard]] std::optional<QString> iconPath() const;
    [[nodiscard]] const QString &appName() const { return m_appName; }
    [[nodiscard]] const QString &utiType() const { return m_utiType; }

    /// The extensions joined with ", ".
    [[nodiscard]] const QString &extensionText() const { return m_extensionString; }
    /// "first ... last" for five or more extensions; nothing below five.
    [[nodiscard]] const std::optional<QString> &extensionShortenedText() const { return m_extensionShortenedString; }
    /// The whole extension text for five or more extensions; nothing below five.
    [[nodiscard]] const std::optional<QString> &extensionHintText() const { return m_extensionHintString; }

    /// The type's icon; a null image for none. The first request always gives an icon; once the
    /// icon was made from the application's icon file, a request with `allowBundleIcon` false
    /// gives none, so that a caller can show something else in its place.
    [[nodiscard]] QImage iconAllowingBundleIcon(bool allowBundleIcon);
    [[nodiscard]] bool isDefaultTypeUses() const;
    /// The application's own icon, shared by bundle identifier across all items: the bundle the
    /// system registers for the identifier, else the listed application's; null when neither is
    /// found.
    [[nodiscard]] QImage appIcon() const;

private:
    const QString m_bundleID;
    const QString m_readableDescription;
    const QStringList m_extensions;
    const QString m_appName;
    const QString m_utiType;
    QString m_extensionString;
    std::optional<QString> m_extensionShortenedString;
    std::optional<QString> m_extensionHintString;

    mutable std::mutex m_iconLock;
    mutable IconPathResolver m_iconPathResolver;
    mutable std::optional<QString> m_iconPath;
    QImage m_icon;
    bool m_iconMade = false;
    bool m_isDefaultTypeUses = false;
};

} // namespace purgo
