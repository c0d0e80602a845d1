#pragma once

#include "foundation/base/DescribedLink.h"

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// The link collections that live above the promotion models; set once by the start-up wiring.
struct PGLinksProviders
{
    /// "General": the application's own help and web links.
    std::function<DescriptiveTreeItemPtr()> general;
    /// The common-controls package's links.
    std::function<DescriptiveTreeItemPtr()> commonControls;
};

/// Every link the application uses, as one printable tree (a developer aid): the application's
/// links, the promotion links, the self-update links, the common-controls links and the rating
/// links over the promotion directory as the test mode has it. A collection whose provider is not
/// set is left out.
class PGLinks final : public DescriptiveTreeItemImp
{
public:
    PGLinks();

    static inline const QString Title = QStringLiteral("All links of Purgo");
    static void setProviders(PGLinksProviders providers);
};

/// The print-out of the whole link tree.
class PGLinksFacade final
{
public:
    PGLinksFacade() = delete;
    /// The tree text of a new `PGLinks`.
    [[nodiscard]] static QString generate();
};

} // namespace purgo
