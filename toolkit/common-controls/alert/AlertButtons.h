#pragma once

#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

/// The vocabulary the alert object, the custom alert window and the alert window core share:
/// a response button as the caller describes it, the identity of every control of an alert
/// window, and the response codes (1000 + the button's index, 0 when the alert could not be
/// shown). These alerts never answer with the coloured system alerts' 1/0/−1.
namespace purgo {

/// Modifier-key bits of an event, as the platform numbers them.
namespace TQModifierFlag {
inline constexpr quint64 shift = quint64(1) << 17;
inline constexpr quint64 control = quint64(1) << 18;
inline constexpr quint64 option = quint64(1) << 19;
inline constexpr quint64 command = quint64(1) << 20;
} // namespace TQModifierFlag

/// One response button: its title, and the title shown instead while every key of the mask is
/// held. A mask of 0 means the button has no alternate and never answers as alternate.
struct TQAlertButton
{
    QString title;
    std::optional<QString> alternateTitle;
    quint64 keyEquivalentModifierMask = 0;

    friend bool operator==(const TQAlertButton &, const TQAlertButton &) = default;
};

/// The identity of a control of the alert window: a support control (checkbox, link button), a
/// response button by index, or an invisible Esc or Return button.
class TQAlertButtonType final
{
public:
    enum class Case : int { support = 0, response = 1, hidden = 2 };
    enum class Support : int { suppressionButton = 0, readMoreButton = 1 };
    enum class Response : int { first = 0, second = 1, third = 2 };
    enum class Hidden : int { escBtn = 0, returnBtn = 1 };

    [[nodiscard]] static constexpr TQAlertButtonType support(Support s) { return {Case::support, int(s)}; }
    [[nodiscard]] static constexpr TQAlertButtonType response(Response r) { return {Case::response, int(r)}; }
    [[nodiscard]] static constexpr TQAlertButtonType hidden(Hidden h) { return {Case::hidden, int(h)}; }

    [[nodiscard]] constexpr Case kind() const { return m_case; }
    /// The payload's index within its enumeration.
    [[nodiscard]] constexpr int payload() const { return m_payload; }
    [[nodiscard]] std::optional<Support> supportCase() const;
    [[nodiscard]] std::optional<Response> responseCase() const;
    [[nodiscard]] std::optional<Hidden> hiddenCase() const;

    /// The seven values: support (suppressionButton, readMoreButton), response (first, second,
    /// third), hidden (escBtn, returnBtn); built once.
    [[nodiscard]] static const QList<TQAlertButtonType> &allCases();

    friend constexpr bool operator==(const TQAlertButtonType &, const TQAlertButtonType &) = default;

private:
    constexpr TQAlertButtonType(Case c, int payload) : m_case(c), m_payload(payload) {}

    Case m_case;
    int m_payload;
};

/// Feeds the case number, then the payload index.
[[nodiscard]] size_t qHash(const TQAlertButtonType &type, size_t seed = 0);

namespace TQAlertResponse {
/// The alert was not shown: its window is missing.
inline constexpr ModalResponse notShown = 0;
inline constexpr ModalResponse firstButton = ModalResponseCode::alertFirstButtonReturn;
/// 1000 + the response index.
[[nodiscard]] constexpr ModalResponse code(TQAlertButtonType::Response response)
{
    return firstButton + int(response);
}
[[nodiscard]] constexpr ModalResponse code(int index)
{
    return firstButton + index;
}
/// The response of index 0, 1 or 2; none for other indices.
[[nodiscard]] std::optional<TQAlertButtonType::Response> responseForIndex(qsizetype index);
} // namespace TQAlertResponse

} // namespace purgo
