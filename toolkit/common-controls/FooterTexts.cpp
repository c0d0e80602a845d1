#include "toolkit/common-controls/FilesSizeViewControllerLocalizable.h"

namespace purgo {

// The English text is chosen by the count before the lookup, so a translation of the key
// replaces both forms; the looked-up text is a format taking the count.

QString FilesSizeViewControllerLocalizable::itemsCountLabel(qint64 n)
{
    return table().format(QStringLiteral("ItemsCountLabel"), n == 1 ? QStringLiteral("Item") : QStringLiteral("Items"),
                          {QVariant(qlonglong(n))}, QStringLiteral("Footer selected items count label"));
}

QString FilesSizeViewControllerLocalizable::issuesCountLabel(qint64 n)
{
    return table().format(QStringLiteral("IssuesCountLabel"),
                          n == 1 ? QStringLiteral("Issue") : QStringLiteral("Issues"), {QVariant(qlonglong(n))},
                          QStringLiteral("Footer selected tasks count label"));
}

QString FilesSizeViewControllerLocalizable::taskLabel(qint64 n)
{
    return table().format(QStringLiteral("TaskCountKey"), QStringLiteral("%d task"), {QVariant(qlonglong(n))},
                          QStringLiteral("task count label"));
}

} // namespace purgo
