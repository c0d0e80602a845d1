/*
 * Turns a control's tagged identity back into its typed enumeration, hashes it, and maps an index
 * to a response. Exactly one of the three accessors yields a value for a given identity.
 */
#include "toolkit/common-controls/alert/AlertButtons.h"

namespace purgo {

std::optional<TQAlertButtonType::Support> TQAlertButtonType::supportCase() const
{
    return m_case == Case::support ? std::optional<Support>(Support(m_payload)) : std::nullopt;
}

std::optional<TQAlertButtonType::Response> TQAlertButtonType::responseCase() const
{
    return m_case == Case::response ? std::optional<Response>(Response(m_payload)) : std::nullopt;
}

std::optional<TQAlertButtonType::Hidden> TQAlertButtonType::hiddenCase() const
{
    return m_case == Case::hidden ? std::optional<Hidden>(Hidden(m_payload)) : std::nullopt;
}

const QList<TQAlertButtonType> &TQAlertButtonType::allCases()
{
    static const QList<TQAlertButtonType> cases{
        support(Support::suppressionButton), support(Support::readMoreButton), response(Response::first),
        response(Response::second),          response(Response::third),        hidden(Hidden::escBtn),
        hidden(Hidden::returnBtn)};
    return cases;
}

size_t qHash(const TQAlertButtonType &type, size_t seed)
{
    // The kind must be hashed too: payloads start at 0 in each kind, so suppressionButton, first
    // and escBtn would otherwise collide.
    return qHashMulti(seed, int(type.kind()), type.payload());
}

std::optional<TQAlertButtonType::Response> TQAlertResponse::responseForIndex(qsizetype index)
{
    // Keeps an index such as 3 from becoming a Response without an enumerator.
    if (index < 0 || index > 2)
        return std::nullopt;
    return TQAlertButtonType::Response(index);
}

} // namespace purgo
