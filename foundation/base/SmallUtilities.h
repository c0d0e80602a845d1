#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace purgo {

/// A list that several owners share and change; hold it by std::shared_ptr.
template<typename T>
class ArrayRef final
{
public:
    ArrayRef() = default;
    explicit ArrayRef(QList<T> source) : source(std::move(source)) {}

    QList<T> source;
};

/// The element at `index`, or nothing when `index` is negative or not below the count.
template<typename Container>
[[nodiscard]] std::optional<typename Container::value_type> elementAt(const Container &list,
                                                                      qsizetype index)
{
    if (index < 0 || index >= qsizetype(list.size()))
        return std::nullopt;
    return list[index];
}

/// Text with attribute runs, as the user-interface code draws it. A run applies `attributes`
/// to `length` characters starting at `start`.
struct AttributedString
{
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QVariantMap attributes;
        friend bool operator==(const Run &, const Run &) = default;
    };

    QString string;
    QList<Run> runs;

    friend bool operator==(const AttributedString &, const AttributedString &) = default;
};

/// A plain text made safe for insertion into a tagged text: every "&" becomes "&amp;", then every
/// "<" becomes "&lt;" (">" stays), so that an inserted file or application name can neither open
/// nor close a tag. The markup bridges answer their escaping requirement with it.
[[nodiscard]] inline QString prepareString(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return text;
}

/// Something that turns a plain or tagged text into styled text: the text style that labels,
/// button titles and configuration records of windows carry. `prepare` makes a plain text (a file
/// or application name) safe for insertion into a text that is then handed to
/// `attributedString`; a generator without markup returns it unchanged, a markup-based one
/// escapes what its markup gives a meaning to (`prepareString`). Neither fails.
class AttributedStringGenerator
{
public:
    virtual ~AttributedStringGenerator() = default;

    [[nodiscard]] virtual AttributedString attributedString(const QString &text) const = 0;
    [[nodiscard]] virtual QString prepare(const QString &text) const = 0;
};
using AttributedStringGeneratorPtr = std::shared_ptr<AttributedStringGenerator>;

/// Makes attributed strings without any attribute.
class EmptyAttributedStringGenerator final
{
public:
    [[nodiscard]] static AttributedString make(const QString &text) { return {text, {}}; }
};

} // namespace purgo
