/*
 * Supplies alert tests with a predictable style and simulated modifier keys. plainAlertStyle fills
 * an empty configuration with PlainTextStyle generators, which leave the wording unchanged and add
 * only a font, so labels can be compared with their input. HeldModifiers replaces the process-wide
 * modifier source for the length of a scope.
 */
#pragma once

// A plain alert style for the alert tests: texts as given (the message bold), default buttons.

#include "toolkit/common-controls/alert/CustomAlertWindow.h"

#include <QtGui/QFont>

namespace purgo::test {

class PlainTextStyle final : public AttributedStringGenerator
{
public:
    explicit PlainTextStyle(bool bold = false) : m_bold(bold) {}
    AttributedString attributedString(const QString &text) const override
    {
        AttributedString out{text, {}};
        QFont font;
        font.setPixelSize(m_bold ? 14 : 12);
        font.setBold(m_bold);
        addAttribute(out, TextAttribute::font, font);
        return out;
    }
    QString prepare(const QString &text) const override { return text; }

private:
    bool m_bold;
};

// Starts from the empty configuration, so whatever is not set here keeps its empty value. Passing
// false leaves the suppression button unconfigured.
inline TQCustomAlertWindowConfig plainAlertStyle(bool withCheckbox = true)
{
    TQCustomAlertWindowConfig config = TQCustomAlertWindowConfig::empty();
    config.messageTextStyle = std::make_shared<PlainTextStyle>(true);
    config.informativeTextStyle = std::make_shared<PlainTextStyle>();
    if (withCheckbox) {
        AlertWindowSuppressionButtonConfig checkbox;
        checkbox.titleWithAttr = AttributedString{QStringLiteral(" Do not show this message again"), {}};
        checkbox.titleStyle = std::make_shared<PlainTextStyle>();
        config.suppressionButtonConfig = checkbox;
    }
    config.linkButtonConfig = AlertWindowLinkButtonConfig{std::make_shared<CBStyleModifier>()};
    return config;
}

/// Holds the modifier keys given for its life.
class HeldModifiers
{
public:
    // The flags are captured by value. Scopes must not overlap: the destructor installs an empty
    // source, not the previous one, so an inner scope would also end the outer.
    explicit HeldModifiers(quint64 flags)
    {
        setModifierFlagsSourceForTesting([flags] { return flags; });
    }
    ~HeldModifiers() { setModifierFlagsSourceForTesting({}); }
    HeldModifiers(const HeldModifiers &) = delete;
    HeldModifiers &operator=(const HeldModifiers &) = delete;
};

} // namespace purgo::test
