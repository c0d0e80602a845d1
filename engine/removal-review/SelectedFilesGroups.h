#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Groups a review's rows by kind before the operation starts: applications to uninstall, to
/// clean up, extensions, startup programs, remains, applications to update. Also builds the
/// purpose line. One non-empty kind is listed without a title; applications to update have no
/// titled group of their own.
class SelectedFilesGroupsByType final : public SelectedFilesGroups, public PurposeViewDataBuilder
{
public:
    void addItemsFrom(const OperationsDisplayInfoPtr &info) override;
    void addTo(ReviewDisplayItemsContainer &container) override;
    [[nodiscard]] CustomPurposeViewData buildPurposeViewData() override;
    [[nodiscard]] bool hasRemains() const { return !m_remains.isEmpty(); }

    [[nodiscard]] const QList<ReviewDisplayItemPtr> &applicationsForUninstall() const { return m_applicationsForUninstall; }
    [[nodiscard]] const QList<ReviewDisplayItemPtr> &applicationsForCleanUp() const { return m_applicationsForCleanUp; }
    [[nodiscard]] const QList<ReviewDisplayItemPtr> &remains() const { return m_remains; }
    [[nodiscard]] bool onlyOneGroup() const { return m_onlyOneGroup; }
    [[nodiscard]] const std::optional<quint64> &selectedSize() const { return m_selectedSize; }

private:
    QList<ReviewDisplayItemPtr> m_applicationsForUninstall;
    QList<ReviewDisplayItemPtr> m_applicationsForCleanUp;
    QList<ReviewDisplayItemPtr> m_remains;
    QList<ReviewDisplayItemPtr> m_extensions;
    QList<ReviewDisplayItemPtr> m_startupPrograms;
    QList<ReviewDisplayItemPtr> m_updateApps;
    bool m_onlyOneGroup = false;
    QList<ReviewDisplayItemPtr> m_oneGroupItems;
    std::optional<quint64> m_selectedSize;
    bool m_isSizeCalculated = false;
    OperationsDisplayInfoPtr m_operationsInfo;
};

/// Splits the rows into not removed and removed while the operation runs and after it ends;
/// the not-removed group always comes first.
class SelectedFilesGroupsByRemoveStatus final : public SelectedFilesGroups
{
public:
    void addItemsFrom(const OperationsDisplayInfoPtr &info) override;
    void addTo(ReviewDisplayItemsContainer &container) override;

    QString notRemovedItemsGroupName = QString(QLatin1String(""));
    QString removedItemsGroupName = QString(QLatin1String(""));

private:
    QList<ReviewDisplayItemPtr> m_removedItems;
    QList<ReviewDisplayItemPtr> m_notRemovedItems;
};

} // namespace purgo
