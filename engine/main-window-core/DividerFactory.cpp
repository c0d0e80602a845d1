/*
 * Picks the section divider that matches how the applications list is shown and hands it over
 * behind the `SectionsDivider` interface, so that callers need not know its key type. The tests
 * run in order of precedence and the first match wins. Callers must handle null, which stands for
 * a list without sections.
 */
#include "engine/main-window-core/DividerFactory.h"

#include "engine/main-window-core/SectionsDividers.h"
#include "engine/apps-list/AppsListSorter.h"

namespace purgo {

namespace {

template<typename Divider, typename... Args>
std::unique_ptr<SectionsDivider> make(Args... args)
{
    return std::make_unique<SectionsDividerOf<Divider>>(Divider(args...));
}

} // namespace

std::unique_ptr<SectionsDivider> DividerFactory::divider(std::int32_t sortType, bool separateBeSelected, bool separateByUnused,
                                                        std::function<bool(const AppsContainerPtr &)> isNewest)
{
    if (separateBeSelected)
        return make<SelectionSectionDivider>();
    if (separateByUnused)
        return make<UnusedDateSectionDivider>();
    // For sizes and dates `true` goes with the ascending order, but for verification and
    // permissions it goes with the group the sort puts first, so the flag can't be carried over
    // from one pair to another.
    switch (sortType) {
    case DisplaySort::sizeLargeToSmall:
        return make<SizeSectionsDivider>(false);
    case DisplaySort::sizeSmallToLarge:
        return make<SizeSectionsDivider>(true);
    case DisplaySort::dateNewToOld:
        return make<DateSectionsDivider>(false);
    case DisplaySort::dateOldToNew:
        return make<DateSectionsDivider>(true);
    case DisplaySort::newestFirst:
        return make<SizeWithNewestSectionsDivider>(std::move(isNewest));
    case DisplaySort::verifiedFirst:
        return make<VerificationSectionDivider>(true);
    case DisplaySort::notVerifiedFirst:
        return make<VerificationSectionDivider>(false);
    case DisplaySort::permissionsMostFirst:
        return make<PermissionsSectionDivider>(true);
    case DisplaySort::permissionsLeastFirst:
        return make<PermissionsSectionDivider>(false);
    default:
        return nullptr; // the name sorts, 6 and unknown sorts
    }
}

} // namespace purgo
