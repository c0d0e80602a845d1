#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// The content of an information popover (the question-mark button of a group header): a
/// message, and optionally a link with its text.
struct MessagePopoverInfoImpl
{
    QString message;
    std::optional<QUrl> url;
    std::optional<QString> urlText;
};

} // namespace purgo
