#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace purgo {

class DescriptiveTreeItem;
using DescriptiveTreeItemPtr = std::shared_ptr<const DescriptiveTreeItem>;

/// An item of a printable tree of described links.
class DescriptiveTreeItem
{
public:
    virtual ~DescriptiveTreeItem() = default;
    [[nodiscard]] virtual QString description() const = 0;
    [[nodiscard]] virtual QList<DescriptiveTreeItemPtr> subitems() const = 0;
    [[nodiscard]] virtual QString treeDescription() const = 0;
};

/// A web address with a human-readable description. As a tree item it has no subitems and
/// prints as "URL: <address or No link provided>\nDescription: <description>".
class DescribedLink : public DescriptiveTreeItem
{
public:
    [[nodiscard]] virtual std::optional<QUrl> url() const = 0;
    [[nodiscard]] QList<DescriptiveTreeItemPtr> subitems() const override { return {}; }
    [[nodiscard]] QString treeDescription() const override;
};

class DescribedLinkImp final : public DescribedLink
{
public:
    DescribedLinkImp(QUrl url, QString description) : m_url(std::move(url)), m_description(std::move(description)) {}
    [[nodiscard]] std::optional<QUrl> url() const override { return m_url; }
    [[nodiscard]] QString description() const override { return m_description; }

private:
    std::optional<QUrl> m_url;
    QString m_description;
};

/// A named collection of tree items; the base of every link collection. Prints as
/// "Collection description: <description>\n\n    <subitems, every line indented by four spaces,
/// separated by an empty line>".
class DescriptiveTreeItemImp : public DescriptiveTreeItem
{
public:
    DescriptiveTreeItemImp(QString description, QList<DescriptiveTreeItemPtr> subitems)
        : m_description(std::move(description)), m_subitems(std::move(subitems))
    {
    }
    [[nodiscard]] QString description() const override { return m_description; }
    [[nodiscard]] QList<DescriptiveTreeItemPtr> subitems() const override { return m_subitems; }
    [[nodiscard]] QString treeDescription() const override;

private:
    QString m_description;
    QList<DescriptiveTreeItemPtr> m_subitems;
};

/// The self-update feed: "SUFeedURL" of the main bundle's information list.
class SparkleUpdateLink final : public DescribedLink
{
public:
    /// Reads the main bundle's information list.
    SparkleUpdateLink();
    /// Reads `info` (tests).
    explicit SparkleUpdateLink(QVariantMap info) : m_info(std::move(info)) {}

    [[nodiscard]] std::optional<QUrl> url() const override;
    [[nodiscard]] QString description() const override;

    /// The product name of the software-update framework.
    static inline const QString FrameworkName = QStringLiteral("Sparkle");

private:
    QVariantMap m_info;
};

/// The package's own collection: the self-update feed.
class SparkleUpdateLinks final : public DescriptiveTreeItemImp
{
public:
    [[nodiscard]] static std::shared_ptr<SparkleUpdateLinks> make();
    using DescriptiveTreeItemImp::DescriptiveTreeItemImp;
};

} // namespace purgo
