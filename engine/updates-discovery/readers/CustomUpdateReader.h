#pragma once
// The reader of applications without a general update source: it tries the knowledge-base
// readers, then the one vendor reader its table assigns to the bundle identifier, and finally
// the Homebrew cask reader.

#include "engine/updates-discovery/UpdateReader.h"

#include <QtCore/QString>

#include <vector>

namespace purgo {

class CustomUpdateReader : public BaseUpdateReader
{
public:
    /// One row of the vendor table: the identifier equals `text` exactly (case-sensitive), or
    /// begins with it when `prefix` is set. An empty maker stands for a reader this build lacks;
    /// its candidate is skipped like one whose creation fails.
    struct VendorRow
    {
        QString text;
        bool prefix = false;
        UpdateReaderMaker maker;
    };

    /// Every reader the dispatch may create, in the order it tries them.
    struct Makers
    {
        UpdateReaderMaker gitHub;
        UpdateReaderMaker simpleJson;
        std::vector<VendorRow> vendorRows;
        /// The last resort: its failure is the failure of the whole read.
        UpdateReaderMaker homebrew;
    };

    /// The readers of this library, with the built-in vendor table.
    [[nodiscard]] static Makers builtInMakers();
    /// The first row of `rows` matching `bundleIdentifier`, or null.
    [[nodiscard]] static const VendorRow *vendorRowFor(const std::vector<VendorRow> &rows, const QString &bundleIdentifier);

    CustomUpdateReader(Fields fields, Makers makers) : BaseUpdateReader(std::move(fields)), m_makers(std::move(makers)) {}

    /// The reader with the built-in makers; fails with `brokenBundle` as every reader does.
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    /// A maker of readers using `makers` (tests put fakes in).
    [[nodiscard]] static UpdateReaderMaker makerWith(Makers makers);

    /// The answer of the first candidate that does not fail (an update or none), else the
    /// Homebrew reader's answer or error.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

private:
    Makers m_makers;
};

} // namespace purgo
