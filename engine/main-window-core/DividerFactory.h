#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

/// A section divider of the applications list, whatever its key type: the titles of its
/// sections in their order and the title of an entry's section.
class SectionsDivider
{
public:
    virtual ~SectionsDivider() = default;

    virtual void enumerateSectionTitles(const std::function<void(const QString &title)> &block) const = 0;
    [[nodiscard]] virtual QString sectionTitleFor(const AppsContainerPtr &item) const = 0;
};

/// `Divider` (a `BaseSectionsDivider` over entries) seen as a `SectionsDivider`.
template<typename Divider>
class SectionsDividerOf final : public SectionsDivider
{
public:
    explicit SectionsDividerOf(Divider divider) : m_divider(std::move(divider)) {}

    [[nodiscard]] const Divider &divider() const { return m_divider; }

    void enumerateSectionTitles(const std::function<void(const QString &title)> &block) const override
    {
        m_divider.enumerateSectionTitles(block);
    }
    [[nodiscard]] QString sectionTitleFor(const AppsContainerPtr &item) const override
    {
        return m_divider.sectionTitleFor(item);
    }

private:
    Divider m_divider;
};

/// Chooses the divider of the applications list for the display sort and the two separation
/// switches: by selection first, then by unused date, then by the sort (size, date, newest,
/// verification, permissions); the name sorts, 6 and unknown sorts have none.
///
///     if (const auto divider = DividerFactory::divider(DisplaySort::dateNewToOld, false, false))
///         divider->enumerateSectionTitles([&](const QString &title) { ... });
class DividerFactory final
{
public:
    DividerFactory() = delete;

    /// A new divider, or null. `isNewest` says which entries the newest sort puts first (those
    /// marked new now when it is empty).
    [[nodiscard]] static std::unique_ptr<SectionsDivider> divider(std::int32_t sortType, bool separateBeSelected,
                                                                  bool separateByUnused,
                                                                  std::function<bool(const AppsContainerPtr &)> isNewest = {});
};

} // namespace purgo
