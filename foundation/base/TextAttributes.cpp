#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <algorithm>

namespace purgo {

QString truncationName(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::byTruncatingHead:
        return QStringLiteral("head");
    case LineBreakMode::byTruncatingMiddle:
        return QStringLiteral("middle");
    case LineBreakMode::byTruncatingTail:
        return QStringLiteral("tail");
    case LineBreakMode::byWordWrapping:
    case LineBreakMode::byCharWrapping:
    case LineBreakMode::byClipping:
        break;
    }
    return {};
}


QVariantMap attributesAt(const AttributedString &text, qsizetype index)
{
    QVariantMap result;
    if (index < 0 || index >= text.string.size())
        return result;
    for (const AttributedString::Run &run : text.runs) {
        if (index >= run.start && index < run.start + run.length) {
            for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it)
                result.insert(it.key(), it.value());
        }
    }
    return result;
}

QVariant attributeAt(const AttributedString &text, qsizetype index, const QString &name)
{
    QVariant value;
    if (index < 0 || index >= text.string.size())
        return value;
    for (const AttributedString::Run &run : text.runs) {
        if (index >= run.start && index < run.start + run.length) {
            const auto it = run.attributes.constFind(name);
            if (it != run.attributes.cend())
                value = it.value();
        }
    }
    return value;
}

std::optional<ParagraphStyle> paragraphStyleAt(const AttributedString &text, qsizetype index)
{
    const QVariant value = attributeAt(text, index, TextAttribute::paragraphStyle);
    if (value.metaType() != QMetaType::fromType<ParagraphStyle>())
        return std::nullopt;
    return value.value<ParagraphStyle>();
}

void addAttribute(AttributedString &text, const QString &name, const QVariant &value, qsizetype start,
                  qsizetype length)
{
    const qsizetype begin = std::clamp<qsizetype>(start, 0, text.string.size());
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), begin, text.string.size());
    if (end <= begin)
        return;
    text.runs.append({begin, end - begin, QVariantMap{{name, value}}});
}

void addAttribute(AttributedString &text, const QString &name, const QVariant &value)
{
    addAttribute(text, name, value, 0, text.string.size());
}

AttributedString attributedSubstring(const AttributedString &text, qsizetype start, qsizetype length)
{
    const qsizetype begin = std::clamp<qsizetype>(start, 0, text.string.size());
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), begin, text.string.size());
    AttributedString result{text.string.mid(begin, end - begin), {}};
    for (const AttributedString::Run &run : text.runs) {
        const qsizetype runBegin = std::max(run.start, begin);
        const qsizetype runEnd = std::min(run.start + run.length, end);
        if (runEnd > runBegin)
            result.runs.append({runBegin - begin, runEnd - runBegin, run.attributes});
    }
    return result;
}

AttributedString concatenated(const AttributedString &a, const AttributedString &b)
{
    AttributedString result = a;
    result.string += b.string;
    for (const AttributedString::Run &run : b.runs)
        result.runs.append({run.start + a.string.size(), run.length, run.attributes});
    return result;
}

} // namespace purgo
