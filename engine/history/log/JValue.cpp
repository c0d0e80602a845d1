/*
 * Builds a tree of objects, arrays and texts and writes it out as JSON. Objects keep values and
 * sort numbers in two separate small maps, which are joined only when sortedKeys() puts the
 * members in written order. A writer then walks the tree recursively and hands each piece of text
 * to the caller's command, escaping keys and texts on the way. The walk has no guard against
 * cycles, so a container must never be placed inside itself.
 */
#include "engine/history/log/JValue.h"

#include <algorithm>
#include <vector>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// JValue

JArrayPtr JValue::asArray(const JValuePtr &value)
{
    // The static cast relies on the kind tag alone: a class derived from JValue must pass the kind
    // that belongs to it, or these casts give a pointer to the wrong type.
    return value && value->kind() == Kind::Array ? std::static_pointer_cast<JArray>(value) : nullptr;
}

JObjectPtr JValue::asObject(const JValuePtr &value)
{
    return value && value->kind() == Kind::Object ? std::static_pointer_cast<JObject>(value) : nullptr;
}

JTextValuePtr JValue::asTextValue(const JValuePtr &value)
{
    return value && value->kind() == Kind::Text ? std::static_pointer_cast<JTextValue>(value) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// JObject's small maps

template<typename V>
qsizetype JObject::Members<V>::indexOf(const QString &key) const
{
    // The index is either empty or covers every item, so a non-empty one can answer alone,
    // including for a missing key.
    if (!m_index.isEmpty())
        return m_index.value(key, -1);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == key)
            return i;
    }
    return -1;
}

template<typename V>
void JObject::Members<V>::set(const QString &key, V value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        // Replacing keeps the item's place in the list, and with it the order among keys of equal
        // sort numbers.
        m_items[i].second = std::move(value);
        return;
    }
    m_items.append({key, std::move(value)});
    if (!m_index.isEmpty()) {
        m_index.insert(key, m_items.size() - 1);
    } else if (m_items.size() >= IndexFrom) {
        // Reached when the list first holds IndexFrom items: the 12th insertion indexes positions
        // 0 to 11 in one go, and later insertions add just their own.
        m_index.reserve(m_items.size() * 2);
        for (qsizetype k = 0; k < m_items.size(); ++k)
            m_index.insert(m_items.at(k).first, k);
    }
}

template<typename V>
void JObject::Members<V>::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return;
    m_items.removeAt(i);
    if (!m_index.isEmpty()) {
        // Every item behind the removed one has moved down by one, so the old positions are void
        // and the index is rebuilt. Going from 12 items to 11 leaves it empty, and lookups scan
        // the list again.
        m_index.clear();
        if (m_items.size() >= IndexFrom) {
            for (qsizetype k = 0; k < m_items.size(); ++k)
                m_index.insert(m_items.at(k).first, k);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// JObject

void JObject::setValue(const JValuePtr &value, const QString &key)
{
    if (key.isEmpty())
        return;
    if (!value) {
        removeValueForKey(key);
        return;
    }
    m_content.set(key, value);
}

// Only the value goes. The sort number stays, so a key stored again later returns to its numbered
// place.
void JObject::removeValueForKey(const QString &key)
{
    if (key.isEmpty())
        return;
    m_content.remove(key);
}

JValuePtr JObject::valueForKey(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    const JValuePtr *found = m_content.find(key);
    return found ? *found : nullptr;
}

void JObject::setSortOrder(quint64 order, const QString &key)
{
    if (key.isEmpty())
        return;
    m_keysSortOrder.set(key, order);
}

quint64 JObject::sortOrderValueForKey(const QString &key) const
{
    if (key.isEmpty())
        return UnsortedOrder;
    const quint64 *found = m_keysSortOrder.find(key);
    return found ? *found : UnsortedOrder;
}

QStringList JObject::sortedKeys() const
{
    const auto &members = m_content.items();
    std::vector<std::pair<quint64, qsizetype>> order;
    // Pairs each sort number with the member's position. Keys stored as a, b, c with the numbers
    // 2, none and 1 give (2,0), (max,1), (1,2) and come out as c, a, b.
    order.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i)
        order.emplace_back(sortOrderValueForKey(members.at(i).first), i);
    // The comparison looks at the number alone, so the sort must be stable to keep equal numbers
    // in stored order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList keys;
    keys.reserve(members.size());
    for (const auto &entry : order)
        keys.append(members.at(entry.second).first);
    return keys;
}

JValuePtr JObject::customObjectForKey(const QString &key, const std::function<bool(const JValuePtr &)> &validation,
                                      const std::function<JValuePtr()> &creation)
{
    if (key.isEmpty())
        return nullptr;
    JValuePtr member = valueForKey(key);
    // Validation is never called with null, which lets the callers' lambdas use the value
    // unchecked. A refused member is only forgotten here, not removed: it stays stored unless
    // creation delivers a replacement.
    if (member && validation && !validation(member))
        member = nullptr;
    if (!member && creation) {
        member = creation();
        if (member)
            setValue(member, key);
    }
    return member;
}

JObjectPtr JObject::objectForKey(const QString &key, bool *isCreated)
{
    // Cleared first because the creation lambda, which sets it, doesn't run for an existing member
    // or an empty key. In the latter case the result is null.
    if (isCreated)
        *isCreated = false;
    const JValuePtr member = customObjectForKey(
        key, [](const JValuePtr &value) { return value->kind() == Kind::Object; },
        [isCreated]() -> JValuePtr {
            if (isCreated)
                *isCreated = true;
            return std::make_shared<JObject>();
        });
    return asObject(member);
}

JArrayPtr JObject::arrayForKey(const QString &key, bool *isCreated)
{
    if (isCreated)
        *isCreated = false;
    const JValuePtr member = customObjectForKey(
        key, [](const JValuePtr &value) { return value->kind() == Kind::Array; },
        [isCreated]() -> JValuePtr {
            if (isCreated)
                *isCreated = true;
            return std::make_shared<JArray>();
        });
    return asArray(member);
}

// ---------------------------------------------------------------------------------------------
// JArray

void JArray::addValue(const JValuePtr &value)
{
    // Dropping nulls here is what allows writeArray() to dereference each element without a check.
    if (value)
        m_content.append(value);
}

JValuePtr JArray::valueAtIndex(qsizetype index) const
{
    if (index < 0 || index >= m_content.size())
        return nullptr;
    return m_content.at(index);
}

void JArray::removeValueAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_content.size())
        return;
    m_content.removeAt(index);
}

// ---------------------------------------------------------------------------------------------
// Writers

void WriterToJSON::writeValue(const JValuePtr &value, const WriteCommand &write)
{
    // A new worker for each call keeps the command and line prefix out of this object, so writes
    // share nothing but the indentation unit.
    EncapsulatedWriterToJSON worker;
    worker.indentation = indentation;
    worker.writeValue(value, write);
}

void EncapsulatedWriterToJSON::writeValue(const JValuePtr &value, const WriteCommand &write)
{
    // Only the address of the caller's command is kept, hence the reset to null at the end. A null
    // value or an empty command writes nothing at all.
    m_write = &write;
    m_linePrefix.clear();
    if (value && write)
        writeValue(*value);
    m_write = nullptr;
}

void EncapsulatedWriterToJSON::writeValue(const JValue &value)
{
    switch (value.kind()) {
    case JValue::Kind::Object:
        writeObject(static_cast<const JObject &>(value));
        return;
    case JValue::Kind::Array:
        writeArray(static_cast<const JArray &>(value));
        return;
    case JValue::Kind::Text:
        writeTextValue(static_cast<const JTextValue &>(value));
        return;
    }
}

void EncapsulatedWriterToJSON::writeObject(const JObject &object)
{
    const WriteCommand &write = *m_write;
    write(u"{");
    // The prefix is saved and restored rather than shortened, so nested containers can change it
    // freely. It must be restored before the last line break, which puts the closing bracket at
    // the outer indentation.
    const QString outer = m_linePrefix;
    incrementLinePrefix();
    writeNewLine();
    bool wroteMember = false;
    for (const QString &key : object.sortedKeys()) {
        const JValuePtr value = object.valueForKey(key);
        if (!value)
            continue;
        // The comma is written ahead of the second and later members, so none trails the last one.
        // For members a and b at the root the lines are {, then "a": … with a comma, then "b": …,
        // then }.
        if (wroteMember) {
            write(u",");
            writeNewLine();
        }
        writeText(key);
        write(u": ");
        writeValue(*value);
        wroteMember = true;
    }
    m_linePrefix = outer;
    if (wroteMember)
        writeNewLine();
    write(u"}");
}

void EncapsulatedWriterToJSON::writeArray(const JArray &array)
{
    const WriteCommand &write = *m_write;
    write(u"[");
    const QString outer = m_linePrefix;
    incrementLinePrefix();
    writeNewLine();
    bool first = true;
    for (const JValuePtr &element : array.content()) {
        if (!first) {
            write(u",");
            writeNewLine();
        }
        writeValue(*element);
        first = false;
    }
    m_linePrefix = outer;
    // An empty array has already had its line break after the opening bracket, so the closing one
    // follows the inner indentation on that line.
    if (!array.content().isEmpty())
        writeNewLine();
    write(u"]");
}

void EncapsulatedWriterToJSON::writeTextValue(const JTextValue &value)
{
    writeText(value.text().value_or(QString()));
}

void EncapsulatedWriterToJSON::writeText(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 8);
    quoted += u'"';
    JSONEscape::appendEscapedForJSON(quoted, text);
    quoted += u'"';
    (*m_write)(quoted);
}

void EncapsulatedWriterToJSON::writeNewLine()
{
    (*m_write)(u"\n");
    // With an empty prefix, as at the root's closing bracket, the command gets the line break
    // alone and no empty piece.
    if (!m_linePrefix.isEmpty())
        (*m_write)(m_linePrefix);
}

void EncapsulatedWriterToJSON::incrementLinePrefix()
{
    if (!indentation.isEmpty())
        m_linePrefix += indentation;
}

// ---------------------------------------------------------------------------------------------
// Escaping

namespace JSONEscape {

// Copies runs of plain characters in one append and breaks a run only at a character that needs an
// escape. For a/b it flushes "a", appends the escaped solidus, moves plainFrom to 2 and flushes
// "b" after the loop. Surrogate halves lie far above 0x20, so pairs pass through intact.
void appendEscapedForJSON(QString &out, QStringView text)
{
    static constexpr char16_t hex[] = u"0123456789abcdef";
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(text.mid(plainFrom, upTo - plainFrom));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c != u'\\' && c != u'"' && c != u'/')
            continue;
        flushPlain(i);
        // The next run starts behind the escaped character; otherwise it would be written a second
        // time in plain form.
        plainFrom = i + 1;
        switch (c) {
        case u'\\':
            out.append(u"\\\\");
            break;
        case u'"':
            out.append(u"\\\"");
            break;
        case u'/':
            out.append(u"\\/");
            break;
        case u'\n':
            out.append(u"\\n");
            break;
        case u'\b':
            out.append(u"\\b");
            break;
        case u'\f':
            out.append(u"\\f");
            break;
        case u'\r':
            out.append(u"\\r");
            break;
        case u'\t':
            out.append(u"\\t");
            break;
        default: {
            // The other control characters: a standard JSON reader refuses them unescaped.
            const char16_t escaped[] = {u'\\', u'u', u'0', u'0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
            // The length is given explicitly because the array has no terminating null.
            out.append(QStringView(escaped, 6));
            break;
        }
        }
    }
    flushPlain(text.size());
}

QString escapeForJSON(QStringView text)
{
    QString out;
    // Leaves room for one escape in eight characters, 90 for a text of 80; a text with more
    // escapes just makes the string grow.
    out.reserve(text.size() + text.size() / 8);
    appendEscapedForJSON(out, text);
    return out;
}

} // namespace JSONEscape

} // namespace purgo
