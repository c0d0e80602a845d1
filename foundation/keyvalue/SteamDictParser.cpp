#include "foundation/keyvalue/SteamDictParser.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <optional>
#include <vector>

namespace purgo {

namespace {

const SteamDictParser::Object::Dictionary &emptyDictionary()
{
    static const SteamDictParser::Object::Dictionary empty;
    return empty;
}

/// The position after the brace that closes a block whose contents start at `position`, or the
/// end of the text. Quoted texts are passed over whole, as the parser reads them.
qsizetype skipBlock(QStringView text, qsizetype position)
{
    qsizetype depth = 1;
    qsizetype i = position;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return text.size();
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    return text.size();
}

/// A dictionary being read, and the key waiting for its value.
struct OpenDictionary
{
    SteamDictParser::Object::Dictionary entries;
    std::optional<QString> pendingKey;

    void take(SteamDictParser::Object value)
    {
        if (pendingKey) {
            entries.insert(*pendingKey, std::move(value));
            pendingKey.reset();
        }
    }
};

} // namespace

SteamDictParser::Object::Object() = default;

SteamDictParser::Object SteamDictParser::Object::text(QString value)
{
    Object object;
    object.m_kind = Kind::sring;
    object.m_text = std::move(value);
    return object;
}

SteamDictParser::Object SteamDictParser::Object::dictionary(Dictionary entries)
{
    Object object;
    object.m_kind = Kind::dictionary;
    if (!entries.isEmpty())
        object.m_entries = std::make_shared<const Dictionary>(std::move(entries));
    return object;
}

const SteamDictParser::Object::Dictionary &SteamDictParser::Object::entries() const
{
    return m_entries ? *m_entries : emptyDictionary();
}

QVariant SteamDictParser::Object::plainValue() const
{
    return plainValue(1);
}

QVariant SteamDictParser::Object::plainValue(int depth) const
{
    if (m_kind == Kind::sring)
        return m_text;
    QVariantMap map;
    if (depth > MaxDepth)
        return map;
    const Dictionary &all = entries();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        map.insert(it.key(), it.value().plainValue(depth + 1));
    return map;
}

bool operator==(const SteamDictParser::Object &a, const SteamDictParser::Object &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    if (a.m_kind == SteamDictParser::Object::Kind::sring)
        return a.m_text == b.m_text;
    return a.entries() == b.entries();
}

SteamDictParser::Object SteamDictParser::parse(QStringView text)
{
    return Object::dictionary(parseDictionary(text, 0).first);
}

std::pair<SteamDictParser::Object::Dictionary, qsizetype> SteamDictParser::parseDictionary(QStringView text,
                                                                                           qsizetype position)
{
    // The nesting is kept on a stack of its own rather than in calls, so its depth is bounded
    // by `MaxDepth` and not by the thread's stack.
    std::vector<OpenDictionary> open(1);
    qsizetype i = std::max<qsizetype>(position, 0);
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            auto [value, next] = parseQuotedText(text, i + 1);
            OpenDictionary &top = open.back();
            if (top.pendingKey)
                top.take(Object::text(std::move(value)));
            else
                top.pendingKey = std::move(value);
            i = next;
        } else if (c == QLatin1Char('{')) {
            if (open.size() >= size_t(MaxDepth)) {
                // Too deep to keep: the block and its key's value are dropped.
                open.back().pendingKey.reset();
                i = skipBlock(text, i + 1);
            } else {
                open.emplace_back();
                ++i;
            }
        } else if (c == QLatin1Char('}')) {
            OpenDictionary closed = std::move(open.back());
            open.pop_back();
            if (open.empty())
                return {std::move(closed.entries), i + 1};
            open.back().take(Object::dictionary(std::move(closed.entries)));
            ++i;
        } else {
            ++i;
        }
    }
    // The text ended inside open blocks: each keeps what it has read so far.
    while (open.size() > 1) {
        OpenDictionary inner = std::move(open.back());
        open.pop_back();
        open.back().take(Object::dictionary(std::move(inner.entries)));
    }
    return {std::move(open.back().entries), text.size()};
}

std::pair<QString, qsizetype> SteamDictParser::parseQuotedText(QStringView text, qsizetype position)
{
    if (position >= text.size())
        return {QString(), text.size()};
    const qsizetype start = std::max<qsizetype>(position, 0);
    const qsizetype close = text.indexOf(QLatin1Char('"'), start);
    if (close < 0)
        return {text.mid(start).toString(), text.size()};
    return {text.mid(start, close - start).toString(), close + 1};
}

} // namespace purgo
