#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace purgo {

/// printf-style format strings as the text tables use them: %@, %d, %i, %u, %ld, %lu, %lld,
/// %llu, %x, %o, %c, %C, %s, %f, %.1f, %e, %g, %%, with flags, width, precision and positional
/// forms ("%1$@"). Arguments are QVariants, so a mismatch of type never crashes: an argument
/// that is missing gives an empty text.
///
/// A count chooses the form of its words by one rule, the plural group "{one|other}": the first
/// form for 1 (and -1), the second for every other number, "%d {file was|files were} restored".
/// A group chooses by the integer placeholder nearest before it, else by the first one after it,
/// else (a text that shows no number) by the first integer argument. Its forms hold no brace, bar
/// or percent sign; any other brace is left in the text as it stands.
class StringFormat final
{
    struct CompiledData;

public:
    /// What a format asks of its arguments: for each position (0-based) the kind of value.
    enum class Kind { Object, Integer, Float };
    struct Placeholder
    {
        int argument = 0;
        Kind kind = Kind::Object;
        friend bool operator==(const Placeholder &, const Placeholder &) = default;
    };

    /// The placeholders of `format` in order; nothing for %%.
    [[nodiscard]] static QList<Placeholder> placeholders(const QString &format);

    /// True when `translation` asks only for arguments that `english` provides, each of the same
    /// kind (a translation may leave arguments out or reorder them with positions).
    [[nodiscard]] static bool isCompatible(const QString &english, const QString &translation);

    /// The same for a format that will be filled with `arguments`: a translation may also ask,
    /// by position, for a handed argument that the English text leaves out, when the value is of
    /// the kind asked for (a text for an object, an integer or Boolean for an integer, a number
    /// for a floating-point placeholder).
    [[nodiscard]] static bool isCompatible(const QString &english, const QString &translation,
                                           const QVariantList &arguments);

    /// The kind of placeholder a handed value fills: a text an object, an integer or Boolean an
    /// integer, a floating-point number a float; nothing for any other value.
    [[nodiscard]] static std::optional<Kind> kindOf(const QVariant &value);

    /// The formatted text.
    [[nodiscard]] static QString format(const QString &format, const QVariantList &arguments);

    /// `format` with each plural group replaced by the form its count chooses, the placeholders
    /// left as they stand (for a caller that fills them itself).
    [[nodiscard]] static QString choosingPluralForms(const QString &format, const QVariantList &arguments);

    /// A format read once, to be filled many times with `format(compiled, arguments)` (the same
    /// text as `format(text, arguments)`). Cheap to copy; immutable, so threads may share one.
    class Compiled
    {
    public:
        [[nodiscard]] bool isNull() const { return !m_data; }

    private:
        friend class StringFormat;
        std::shared_ptr<const CompiledData> m_data;
    };
    [[nodiscard]] static Compiled compile(const QString &format);
    [[nodiscard]] static QString format(const Compiled &compiled, const QVariantList &arguments);
};

} // namespace purgo
