#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// The web address in a text that may hold more than an address: the whole text when it is an
/// absolute http or https address, else the first "http(s)://…" run up to white space, an angle
/// bracket or a quote. Only absolute http and https addresses with a host are answered ("file:",
/// other schemes and bare words give nothing).
[[nodiscard]] std::optional<QUrl> urlFromLooseString(const QString &text);

} // namespace purgo
