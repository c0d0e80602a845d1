#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {

/// A path escaped for use between double quotes in shell text (without the quotes).
struct ShellPath
{
    QString value;

    [[nodiscard]] static ShellPath fromPath(const QString &path);
    /// The value between two double-quote characters.
    [[nodiscard]] QString quoted() const;
};

/// The immutable flags of one item.
struct ImmutableFlags
{
    bool userImmutable = false;
    bool systemImmutable = false;
};

/// What the permanent-removal script knows of one path: whether something exists there (a final
/// symbolic link not followed), its immutable flags (nothing when they cannot be read) and its
/// escaped path, computed on first use. Not thread-safe; used by the one build that made it.
class ShellURLInfo final
{
public:
    using FlagsReader = std::function<std::optional<ImmutableFlags>(const QString &path)>;

    explicit ShellURLInfo(QString path);

    [[nodiscard]] const QString &url() const { return m_url; }
    [[nodiscard]] const std::optional<ImmutableFlags> &resourceValues() const { return m_resourceValues; }
    [[nodiscard]] bool isExist() const { return m_isExist; }
    [[nodiscard]] const ShellPath &shellPath() const;

    /// The flags of an item: Linux's immutable attribute is the system-immutable flag; there is
    /// no user-immutable flag here. Nothing when they cannot be read.
    [[nodiscard]] static std::optional<ImmutableFlags> readFlags(const QString &path);
    /// Tests only: replaces readFlags(); an empty function restores it.
    static void setFlagsReaderForTesting(FlagsReader reader);

private:
    QString m_url;
    std::optional<ImmutableFlags> m_resourceValues;
    bool m_isExist = false;
    mutable std::optional<ShellPath> m_shellPath;
};

/// Runs one command line through the Z shell and returns what it printed.
class ShellTerminalManager final
{
public:
    /// "/bin/zsh -c <command>" with standard output and error in one stream, read to its end.
    /// Nothing when the output is not valid UTF-8 (or the shell cannot start). Blocks.
    [[nodiscard]] static std::optional<QString> runCommand(const QString &command);
};

} // namespace purgo
