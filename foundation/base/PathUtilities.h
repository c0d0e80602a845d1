#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace purgo::pathutil {

/// Path-string operations with the platform's rules (no file-system access):
///
/// | path                 | lastPathComponent | deletingLastPathComponent | pathExtension |
/// |----------------------|-------------------|---------------------------|---------------|
/// | "/tmp/scratch.tiff"  | "scratch.tiff"    | "/tmp"                    | "tiff"        |
/// | "/tmp/lock/"         | "lock"            | "/tmp"                    | ""            |
/// | "/"                  | "/"               | "/"                       | ""            |
/// | "scratch"            | "scratch"         | ""                        | ""            |
/// | "/a/.hidden"         | ".hidden"         | "/a"                      | ""            |
[[nodiscard]] QString lastPathComponent(const QString &path);
[[nodiscard]] QString pathExtension(const QString &path);
/// The last component without its extension ("/a/b.tar.gz" → "b.tar").
[[nodiscard]] QString fileNameWithoutExtension(const QString &path);
/// "/" is the first component of an absolute path: "/tmp/x" → ("/", "tmp", "x").
[[nodiscard]] QStringList pathComponents(const QString &path);
[[nodiscard]] qsizetype pathComponentsCount(const QString &path);
/// Joins with exactly one "/" ("/tmp/" + "/x" → "/tmp/x"; "" + "x" → "x").
[[nodiscard]] QString appendingPathComponent(const QString &path, const QString &component);
[[nodiscard]] QString deletingLastPathComponent(const QString &path);
/// The path without the extension of its last component.
[[nodiscard]] QString deletingPathExtension(const QString &path);

} // namespace purgo::pathutil
