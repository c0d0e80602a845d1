#include "foundation/base/DescribedLink.h"

#include "foundation/base/BundleInfo.h"

#include <QtCore/QStringList>

namespace purgo {

QString DescribedLink::treeDescription() const
{
    const std::optional<QUrl> link = url();
    const QString address = link ? link->toString(QUrl::FullyEncoded) : QStringLiteral("No link provided");
    return QStringLiteral("URL: ") + address + QStringLiteral("\nDescription: ") + description();
}

QString DescriptiveTreeItemImp::treeDescription() const
{
    QStringList parts;
    for (const DescriptiveTreeItemPtr &item : m_subitems)
        parts.append(item ? item->treeDescription() : QString());
    const QString joined = parts.join(QStringLiteral("\n\n"));
    const QString indented = joined.split(QLatin1Char('\n')).join(QStringLiteral("\n    "));
    return QStringLiteral("Collection description: ") + m_description + QStringLiteral("\n\n    ") + indented;
}

SparkleUpdateLink::SparkleUpdateLink() : m_info(bundleinfo::mainBundleInfo()) {}

std::optional<QUrl> SparkleUpdateLink::url() const
{
    const QVariant value = m_info.value(QStringLiteral("SUFeedURL"));
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

QString SparkleUpdateLink::description() const
{
    return FrameworkName + QStringLiteral(" update link");
}

std::shared_ptr<SparkleUpdateLinks> SparkleUpdateLinks::make()
{
    return std::make_shared<SparkleUpdateLinks>(SparkleUpdateLink::FrameworkName,
                                                QList<DescriptiveTreeItemPtr>{std::make_shared<SparkleUpdateLink>()});
}

} // namespace purgo
