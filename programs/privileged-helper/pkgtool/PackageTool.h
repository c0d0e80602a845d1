#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// The stand-in of the system's package tools, called with their arguments:
///
///     purgo-pkgtool --expand <package> <folder>                         (as pkgutil)
///     purgo-pkgtool -pkg <package> -target <volume> [-allow <path>]...  (as installer)
///
/// "--expand" writes the package's table of contents (Distribution and each PackageInfo) into
/// a new folder. "-pkg" installs the payload (a gzip-compressed cpio archive) of each component
/// at the component's install location on the target volume ("/" or the system root's folder).
/// The tool reads none of the package's bytes itself: the unpacker (`ConfinedUnpacker`, as a
/// user of its own when the tool runs as root) expands it and unpacks each payload into a folder
/// of the tool's, whose trees the tool takes over and checks, and reads the records of the
/// applications a payload would replace.
/// It never runs package scripts: a package that carries any is refused ("package scripts are
/// not run"). Everything is checked before anything is written, and the whole package is refused
/// (the first offending path on the error output) when a payload entry lies outside
/// "/Applications" and "/Library/Input Methods", or, given "-allow", outside the allowed paths
/// (logical application paths) and the folders that lead to them; when a link of the payload
/// leads out of the application folder that holds it; when a link or a file on the volume stands
/// where a folder is needed; or when a bundle would replace a bundle with another identifier.
/// Every folder on the volume is opened from its top one component at a time without following
/// a link. Applications already in place are replaced; the folders that lead to them are made
/// when missing.
class PackageTool final
{
public:
    PackageTool() = delete;

    /// Runs the tool; the exit status. Messages go to `output` and `errorOutput`.
    [[nodiscard]] static int run(const QStringList &arguments, QByteArray *output, QByteArray *errorOutput);

    /// The install-location attribute of a PackageInfo text (none: "/"); nothing when it is not
    /// an absolute path.
    [[nodiscard]] static std::optional<QString> installLocation(const QString &packageInfo);
    /// True when a PackageInfo text names scripts to run.
    [[nodiscard]] static bool namesScripts(const QString &packageInfo);
};

} // namespace purgo
