#include "foundation/utilities/AppNotification.h"

#include "platform/PropertyList.h"
#include "foundation/utilities/DelayedTask.h"

#include <QtCore/QMutex>

namespace purgo {
namespace {

const QString kPathKey = QStringLiteral("path");
const QString kUninstallKey = QStringLiteral("uninstall");
const QString kCodeKey = QStringLiteral("Code");
const QString kErrorKey = QStringLiteral("error");
const QString kTypeKey = QStringLiteral("type");

void postNamed(const QString &name, const QVariantMap &userInfo = {})
{
    platform::NotificationCenter::defaultCenter().post(name, QVariant(), userInfo);
}


struct SelectionState
{
    QMutex mutex;
    std::function<void()> mark;
    std::shared_ptr<DelayedTask> task;
};

SelectionState &selectionState()
{
    static SelectionState state;
    return state;
}

void runCoalescedSelectionNotice()
{
    std::function<void()> mark;
    {
        SelectionState &s = selectionState();
        QMutexLocker lock(&s.mutex);
        mark = s.mark;
    }
    if (mark)
        mark();
    postNamed(AppNotification::ItemSelectionChangedNotificationName());
}

} // namespace

QString AppNotification::DiskAccessChangedNotificationName() { return QStringLiteral("DiskAccessChangedNotification"); }

QString AppNotification::CantDeleteApplicationNotificationName()
{
    return QStringLiteral("CantDeleteApplicationNotificationName");
}

void AppNotification::createCantDeleteApplicationNotificationWithPath(const QString &path, bool uninstall)
{
    postNamed(CantDeleteApplicationNotificationName(), {{kPathKey, path}, {kUninstallKey, uninstall}});
}

std::optional<QString> AppNotification::GetPathFromCantDeleteApplicationNotification(const platform::Notification &notification)
{
    const QVariant value = notification.userInfo.value(kPathKey);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool AppNotification::getUninstallFromCantDeleteApplicationNotification(const platform::Notification &notification)
{
    const QVariant value = notification.userInfo.value(kUninstallKey);
    return platform::PropertyList::isNumber(value) ? value.toBool() : true;
}

QString AppNotification::PrepareForRescanNotificationName() { return QStringLiteral("PrepareForRescanNotification"); }
void AppNotification::CreatePrepareForRescanNotification() { postNamed(PrepareForRescanNotificationName()); }

QString AppNotification::StartRescanNotificationName() { return QStringLiteral("StartRescanNotification"); }
void AppNotification::CreateStartRescanNotification() { postNamed(StartRescanNotificationName()); }

QString AppNotification::ItemSelectionChangedNotificationName()
{
    return QStringLiteral("DuplicateItemSelectionChangedNotification");
}

void AppNotification::CreateItemSelectionChangedNotification()
{
    std::shared_ptr<DelayedTask> task;
    {
        SelectionState &s = selectionState();
        QMutexLocker lock(&s.mutex);
        if (!s.task)
            s.task = DelayedTask::make(0.1, &runCoalescedSelectionNotice);
        task = s.task;
    }
    task->doTask();
}

void AppNotification::setMarkSelectionChanged(std::function<void()> mark)
{
    SelectionState &s = selectionState();
    QMutexLocker lock(&s.mutex);
    s.mark = std::move(mark);
}

bool AppNotification::hasMarkSelectionChanged()
{
    SelectionState &s = selectionState();
    QMutexLocker lock(&s.mutex);
    return bool(s.mark);
}

QString AppNotification::ContainerDataChangedNotificationName()
{
    return QStringLiteral("DuplicatesContainerDataChangedNotification");
}
void AppNotification::CreateContainerDataChangedNotification() { postNamed(ContainerDataChangedNotificationName()); }

QString AppNotification::FindInActiveViewNotificationName() { return QStringLiteral("FindInActiveViewNotification"); }
void AppNotification::CreateFindInActiveViewNotification() { postNamed(FindInActiveViewNotificationName()); }

QString AppNotification::SkipListChangedNotificationName() { return QStringLiteral("SkipListChangedNotification"); }
void AppNotification::CreateSkipListChangedNotification() { postNamed(SkipListChangedNotificationName()); }

QString AppNotification::AIAppSummarySettingsChangedNotificationName()
{
    return QStringLiteral("AIAppSummarySettingsChangedNotification");
}
void AppNotification::CreateAIAppSummarySettingsChangedNotification()
{
    postNamed(AIAppSummarySettingsChangedNotificationName());
}

QString AppNotification::MakeWindowControlButtonsForemostNotificationName()
{
    return QStringLiteral("MakeWindowControlButtonsForemostNotification");
}
void AppNotification::CreateMakeWindowControlButtonsForemostNotification()
{
    postNamed(MakeWindowControlButtonsForemostNotificationName());
}

QString AppNotification::KeyPressedNotificationName() { return QStringLiteral("KeyPressedNotification"); }

void AppNotification::CreateKeyPressedNotificationWithCode(quint16 code)
{
    postNamed(KeyPressedNotificationName(), {{kCodeKey, QVariant::fromValue<uint>(code)}});
}

quint16 AppNotification::GetKeyCodeFromNotification(const platform::Notification &notification)
{
    if (notification.name != KeyPressedNotificationName() || notification.userInfo.isEmpty())
        return 0;
    const QVariant value = notification.userInfo.value(kCodeKey);
    return platform::PropertyList::isNumber(value) ? static_cast<quint16>(value.toULongLong()) : 0;
}

QString AppNotification::UnusedFilterChangedNotificationName() { return QStringLiteral("UnusedFilterChangedNotification"); }
void AppNotification::CreateUnusedFilterChangedNotification() { postNamed(UnusedFilterChangedNotificationName()); }

QString AppNotification::SecurityStateChangedNotificationName()
{
    return QStringLiteral("SecurityStateChangedNotification");
}
void AppNotification::CreateSecurityStateChangedNotificationWithItem(const QVariant &item)
{
    postNamed(SecurityStateChangedNotificationName(), {{AppItemKey(), item}});
}
QString AppNotification::AppItemKey() { return QStringLiteral("AppItem"); }

QString AppNotification::ScanFinishedNotificationName() { return QStringLiteral("ScanFinishedNotification"); }
void AppNotification::CreateScanFinishedNotification() { postNamed(ScanFinishedNotificationName()); }

QString AppNotification::NewsWasMarkedAsReadNotificationName()
{
    return QStringLiteral("newsWasMarkedAsReadNotificationName");
}
void AppNotification::CreateNewsWasMarkedAsReadNotification() { postNamed(NewsWasMarkedAsReadNotificationName()); }

QString AppNotification::ShowApplicationsAndRescanNotificationName()
{
    return QStringLiteral("showApplicationsAndRescanNotificationName");
}
void AppNotification::CreateShowApplicationsAndRescanNotification()
{
    postNamed(ShowApplicationsAndRescanNotificationName());
}

QString AppNotification::NewestRemainsCountChangedNotificationName()
{
    return QStringLiteral("NewestRemainsCountChangedNotification");
}

QString AppNotification::SettingsDidChangeNotificationName() { return QStringLiteral("SettingsDidChangeNotification"); }
void AppNotification::CreateSettingsDidChangeNotification() { postNamed(SettingsDidChangeNotificationName()); }

QString AppNotification::ShowGrantAccessToControlAppErrorNotificationName()
{
    return QStringLiteral("App:ShowGrantAccessToControlAppErrorNotification");
}

void AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(const std::optional<platform::Error> &error)
{
    if (!error)
        return;
    postNamed(ShowGrantAccessToControlAppErrorNotificationName(), {{kErrorKey, QVariant::fromValue(*error)}});
}

std::optional<platform::Error> AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(
    const platform::Notification &notification)
{
    const QVariant value = notification.userInfo.value(kErrorKey);
    if (!value.canConvert<platform::Error>() || value.metaType() != QMetaType::fromType<platform::Error>())
        return std::nullopt;
    return value.value<platform::Error>();
}

QString AppNotification::isKovalaCanBeShown_AutomaticallyNotificationName()
{
    return QStringLiteral("App:isKovalaCanBeShown_AutomaticallyNotification");
}
void AppNotification::CreateIsKovalaCanBeShown_AutomaticallyNotification()
{
    postNamed(isKovalaCanBeShown_AutomaticallyNotificationName());
}

QString AppNotification::RemoveFilesPermanentlyDidChangeNotificationName()
{
    return QStringLiteral("RemoveFilesPermanentlyDidChangeNotification");
}
void AppNotification::CreateRemoveFilesPermanentlyDidChangeNotification()
{
    postNamed(RemoveFilesPermanentlyDidChangeNotificationName());
}

QString AppNotification::SearchBarBecameActiveNotificationName()
{
    return QStringLiteral("SearchBarBecameActiveNotification");
}
void AppNotification::CreateSearchBarBecameActiveNotification() { postNamed(SearchBarBecameActiveNotificationName()); }

QString AppNotification::SearchBarBecameNotActiveNotificationName()
{
    return QStringLiteral("SearchBarBecameNotActiveNotification");
}
void AppNotification::CreateSearchBarBecameNotActiveNotification()
{
    postNamed(SearchBarBecameNotActiveNotificationName());
}

QString AppNotification::RemoveAppsInTrashNotificationName() { return QStringLiteral("RemoveAppsInTrash"); }
QString AppNotification::AppItemsInTrashKey() { return QStringLiteral("AppItemsInTrash"); }
void AppNotification::CreateRemoveAppsInTrashNotificationWithItems(const QVariant &items)
{
    postNamed(RemoveAppsInTrashNotificationName(), {{AppItemsInTrashKey(), items}});
}

QString AppNotification::HideRecommendationWithTypeNotificationName()
{
    return QStringLiteral("HideRecommendationWithType");
}

void AppNotification::CreateHideRecommendationWithTypeNotification(std::optional<int> type)
{
    if (type)
        postNamed(HideRecommendationWithTypeNotificationName(), {{kTypeKey, *type}});
    else
        postNamed(HideRecommendationWithTypeNotificationName());
}

std::optional<int> AppNotification::GetTypeFromHideRecommendationNotification(const platform::Notification &notification)
{
    const QVariant value = notification.userInfo.value(kTypeKey);
    if (!platform::PropertyList::isNumber(value))
        return std::nullopt;
    return value.toInt();
}

} // namespace purgo
