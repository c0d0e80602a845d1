#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <memory>
#include <utility>

namespace purgo {

/// Reads the nested key/value text of the game client's library files ("libraryfolders.vdf",
/// "appmanifest_<id>.acf"):
///
///     "AppState" { "appid" "420" "installdir" "Half Life" }
///
/// Only the double quote and the two braces mean anything; everything else between tokens is
/// passed over. A quoted text has no escapes. A quoted text after a key is its value, a block
/// after a key is its nested dictionary; a later value under a key replaces an earlier one; a
/// block without a key is read and dropped; a key without a value is dropped. The parse never
/// fails: whatever the input, it gives a dictionary.
///
/// Input from outside: blocks nest at most `MaxDepth` levels. A deeper block is skipped to its
/// closing brace without being kept, so no input can exhaust the stack. Thread-safe (no state).
///
///     const auto root = SteamDictParser::parse(text).plainValue().toMap();
///     const QVariantMap state = root.value("AppState").toMap();
class SteamDictParser final
{
public:
    static constexpr int MaxDepth = 512;

    /// A parsed value: a text (the case is spelt `sring`) or a dictionary of values.
    class Object
    {
    public:
        enum class Kind { sring, dictionary };
        using Dictionary = QHash<QString, Object>;

        /// An empty dictionary.
        Object();
        [[nodiscard]] static Object text(QString value);
        [[nodiscard]] static Object dictionary(Dictionary entries);

        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] bool isText() const { return m_kind == Kind::sring; }
        [[nodiscard]] bool isDictionary() const { return m_kind == Kind::dictionary; }
        /// The text; empty for a dictionary.
        [[nodiscard]] const QString &string() const { return m_text; }
        /// The entries; empty for a text.
        [[nodiscard]] const Dictionary &entries() const;

        /// The value as plain data: a QString, or a QVariantMap of plain values at every depth.
        /// Dictionaries deeper than `MaxDepth` levels come out empty.
        [[nodiscard]] QVariant plainValue() const;

        friend bool operator==(const Object &a, const Object &b);

    private:
        [[nodiscard]] QVariant plainValue(int depth) const;

        Kind m_kind = Kind::dictionary;
        QString m_text;
        std::shared_ptr<const Dictionary> m_entries; // null: empty
    };

    SteamDictParser() = delete;

    /// The whole text as a dictionary (always the dictionary case).
    [[nodiscard]] static Object parse(QStringView text);
    /// The dictionary whose entries start at `position` (just after its opening brace, or the
    /// start of the text) and the position after its closing brace, or the end of the text.
    [[nodiscard]] static std::pair<Object::Dictionary, qsizetype> parseDictionary(QStringView text, qsizetype position);
    /// The text from `position` (just after an opening quote) to the next quote, and the
    /// position after that quote; without a closing quote, the rest of the text and its end.
    [[nodiscard]] static std::pair<QString, qsizetype> parseQuotedText(QStringView text, qsizetype position);
};

} // namespace purgo
