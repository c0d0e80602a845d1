#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

/// The value tree of a removal log and its JSON writer.
///
/// A log is assembled as a tree of objects, arrays and texts (no numbers, booleans or nulls):
/// objects keep their members in the order of per-key sort numbers, then a writer turns the tree
/// into text piece by piece through a write command.
///
///     auto root = std::make_shared<JObject>();
///     root->setValue(JTextValue::withText(u"Purgo v8.6"_s), u"application"_s);
///     root->setSortOrder(1, u"application"_s);
///     QString text;
///     WriterToJSON().writeValue(root, [&](QStringView piece) { text += piece; });
///
/// A tree has no lock: it belongs to one log document, which changes and writes it on its own
/// serial queue.
namespace purgo {

class JValue;
class JObject;
class JArray;
class JTextValue;
using JValuePtr = std::shared_ptr<JValue>;
using JObjectPtr = std::shared_ptr<JObject>;
using JArrayPtr = std::shared_ptr<JArray>;
using JTextValuePtr = std::shared_ptr<JTextValue>;

/// A value of the tree: an object, an array or a text.
class JValue
{
public:
    enum class Kind : std::uint8_t { Object, Array, Text };

    virtual ~JValue() = default;
    JValue(const JValue &) = delete;
    JValue &operator=(const JValue &) = delete;

    [[nodiscard]] Kind kind() const { return m_kind; }

    /// The value itself when it is of that kind, else null (also for a null value).
    [[nodiscard]] static JArrayPtr asArray(const JValuePtr &value);
    [[nodiscard]] static JObjectPtr asObject(const JValuePtr &value);
    [[nodiscard]] static JTextValuePtr asTextValue(const JValuePtr &value);

protected:
    explicit JValue(Kind kind) : m_kind(kind) {}

private:
    const Kind m_kind;
};

/// An object: values by key, and a sort number per key that decides the written order.
/// A key may have a sort number without a value and the reverse.
class JObject final : public JValue
{
public:
    /// The sort number of a key that has none: after every numbered key.
    static constexpr quint64 UnsortedOrder = std::numeric_limits<quint64>::max();

    JObject() : JValue(Kind::Object) {}

    /// Stores `value` under `key`, replacing an earlier one; a null value removes the key. An
    /// empty key does nothing. The key's sort number is not touched.
    void setValue(const JValuePtr &value, const QString &key);
    void removeValueForKey(const QString &key);
    [[nodiscard]] JValuePtr valueForKey(const QString &key) const;
    [[nodiscard]] qsizetype count() const { return m_content.size(); }

    /// An empty key does nothing.
    void setSortOrder(quint64 order, const QString &key);
    /// `UnsortedOrder` for a key without a number (and for an empty key).
    [[nodiscard]] quint64 sortOrderValueForKey(const QString &key) const;
    /// The keys with values, by ascending sort number; keys of equal numbers keep the order in
    /// which they were first stored.
    [[nodiscard]] QStringList sortedKeys() const;

    /// The member under `key`: a member that `validation` refuses counts as missing; a missing
    /// member is made by `creation` (when given) and stored, replacing the refused one. Null
    /// when there is neither (and for an empty key).
    [[nodiscard]] JValuePtr customObjectForKey(const QString &key, const std::function<bool(const JValuePtr &)> &validation,
                                               const std::function<JValuePtr()> &creation);
    /// The member as an object, made (empty) when missing or of another kind; `isCreated` tells
    /// whether it was made now.
    [[nodiscard]] JObjectPtr objectForKey(const QString &key, bool *isCreated = nullptr);
    /// The member as an array, made (empty) when missing or of another kind.
    [[nodiscard]] JArrayPtr arrayForKey(const QString &key, bool *isCreated = nullptr);

private:
    /// A small map by key: a list in insertion order, with a hash index once it grows.
    template<typename V>
    class Members
    {
    public:
        [[nodiscard]] qsizetype size() const { return m_items.size(); }
        [[nodiscard]] const QList<std::pair<QString, V>> &items() const { return m_items; }
        [[nodiscard]] const V *find(const QString &key) const
        {
            const qsizetype i = indexOf(key);
            return i < 0 ? nullptr : &m_items.at(i).second;
        }
        void set(const QString &key, V value);
        void remove(const QString &key);

    private:
        [[nodiscard]] qsizetype indexOf(const QString &key) const;
        static constexpr qsizetype IndexFrom = 12;
        QList<std::pair<QString, V>> m_items;
        QHash<QString, qsizetype> m_index; // used once the list holds IndexFrom members
    };

    Members<JValuePtr> m_content;
    Members<quint64> m_keysSortOrder;
};

/// An ordered list of values.
class JArray final : public JValue
{
public:
    JArray() : JValue(Kind::Array) {}

    /// Appends; a null value is ignored.
    void addValue(const JValuePtr &value);
    /// Null for an index outside 0 … count − 1.
    [[nodiscard]] JValuePtr valueAtIndex(qsizetype index) const;
    [[nodiscard]] qsizetype count() const { return m_content.size(); }
    /// An index outside 0 … count − 1 is ignored.
    void removeValueAtIndex(qsizetype index);
    void removeAllValues() { m_content.clear(); }
    [[nodiscard]] const QList<JValuePtr> &content() const { return m_content; }

private:
    QList<JValuePtr> m_content;
};

/// A text, possibly absent (written as the empty text).
class JTextValue final : public JValue
{
public:
    explicit JTextValue(std::optional<QString> text = std::nullopt) : JValue(Kind::Text), m_text(std::move(text)) {}
    [[nodiscard]] static JTextValuePtr withText(std::optional<QString> text)
    {
        return std::make_shared<JTextValue>(std::move(text));
    }
    [[nodiscard]] const std::optional<QString> &text() const { return m_text; }

private:
    std::optional<QString> m_text;
};

/// Receives one piece of text and appends it to the output; lent by a write provider for the
/// length of one write.
using WriteCommand = std::function<void(QStringView)>;

/// Turns a value into text through a write command.
class JWriter
{
public:
    virtual ~JWriter() = default;
    /// Synchronous: every piece has gone to `write` when it returns.
    virtual void writeValue(const JValuePtr &value, const WriteCommand &write) = 0;
};
using JWriterPtr = std::shared_ptr<JWriter>;

/// The JSON writer of the log format: two-space indentation, one member or element per line,
/// "key": value, empty containers as the bracket, a line break, the inner indentation and the
/// closing bracket, no line break after the root.
class WriterToJSON final : public JWriter
{
public:
    /// Each write is done by a fresh `EncapsulatedWriterToJSON` with this unit.
    void writeValue(const JValuePtr &value, const WriteCommand &write) override;

    QString indentation = QStringLiteral("  ");
};

/// The worker of one write: keeps the command and the indentation of the current line.
class EncapsulatedWriterToJSON final : public JWriter
{
public:
    void writeValue(const JValuePtr &value, const WriteCommand &write) override;

    QString indentation = QStringLiteral("  ");

private:
    void writeValue(const JValue &value);
    void writeObject(const JObject &object);
    void writeArray(const JArray &array);
    void writeTextValue(const JTextValue &value);
    void writeText(const QString &text);
    void writeNewLine();
    void incrementLinePrefix();

    const WriteCommand *m_write = nullptr; // lent for the length of one write
    QString m_linePrefix;
};

namespace JSONEscape {

/// The text escaped for a JSON string of the log format: backslash, double quote, solidus, line
/// feed, backspace, form feed, carriage return and tab by their short escapes, every other
/// character below 32 as \u00XX (so every log stays valid JSON); everything else, non-ASCII
/// letters included, as it is.
[[nodiscard]] QString escapeForJSON(QStringView text);
/// The same, appended to `out`.
void appendEscapedForJSON(QString &out, QStringView text);

} // namespace JSONEscape

} // namespace purgo
