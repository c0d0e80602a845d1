#include "foundation/utilities/SortLabel.h"

#include "foundation/utilities/LocalizedText.h"

namespace purgo {

namespace {

struct Label
{
    const char *key;
    const char *english;
    const char *englishShort;
};

Label labelOf(DefaultApplicationsGroupSortOption option)
{
    switch (option) {
    case DefaultApplicationsGroupSortOption::kind:
        return {"SortLabel_sortByKind", "Sort by Kind", "Kind"};
    case DefaultApplicationsGroupSortOption::ext:
        return {"SortLabel_sortByExtension", "Sort by Extension", "Extension"};
    case DefaultApplicationsGroupSortOption::defaultApplication:
        return {"SortLabel_sortByDefaultApp", "Sort by Default Application", "App"};
    case DefaultApplicationsGroupSortOption::applicationsCount:
        return {"SortLabel_sortByAppsCount", "Sort by Supporting Applications Count", "Count"};
    }
    return {"", "", ""};
}

} // namespace

QString rawValue(DefaultApplicationsGroupSortOption option)
{
    switch (option) {
    case DefaultApplicationsGroupSortOption::kind:
        return QStringLiteral("sortByKind");
    case DefaultApplicationsGroupSortOption::ext:
        return QStringLiteral("sortByExtension");
    case DefaultApplicationsGroupSortOption::defaultApplication:
        return QStringLiteral("sortByDefaultApp");
    case DefaultApplicationsGroupSortOption::applicationsCount:
        return QStringLiteral("sortByAppsCount");
    }
    return {};
}

std::optional<DefaultApplicationsGroupSortOption> defaultApplicationsGroupSortOption(const QString &raw)
{
    for (auto option : {DefaultApplicationsGroupSortOption::kind, DefaultApplicationsGroupSortOption::ext,
                        DefaultApplicationsGroupSortOption::defaultApplication,
                        DefaultApplicationsGroupSortOption::applicationsCount}) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

int intRawValue(DefaultApplicationsGroupSortOption option)
{
    return static_cast<int>(option);
}

std::optional<DefaultApplicationsGroupSortOption> defaultApplicationsGroupSortOptionFromInt(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<DefaultApplicationsGroupSortOption>(raw);
}

std::array<DefaultApplicationsGroupSortOption, 4> allDefaultApplicationsGroupSortOptions()
{
    return {DefaultApplicationsGroupSortOption::kind, DefaultApplicationsGroupSortOption::ext,
            DefaultApplicationsGroupSortOption::defaultApplication, DefaultApplicationsGroupSortOption::applicationsCount};
}

QString DefaultApplicationsSortMenu::columnTitle(DefaultApplicationsGroupSortOption option, bool shortForm)
{
    const Label label = labelOf(option);
    QString key = QString::fromLatin1(label.key);
    if (shortForm)
        key += QStringLiteral("_short");
    return internal::localizedText(QStringLiteral("DefaultApplicationsLocalizable"), key,
                                   QString::fromLatin1(shortForm ? label.englishShort : label.english));
}

} // namespace purgo
