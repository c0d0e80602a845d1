#pragma once

// Hostile variants of a reader's own valid XML document, for the tests of every XML reader.
//
// The document holds the placeholder @TEXT@ once, in the text of an element that matters to its
// reader (a title, a version, a string value), and optionally @ATTR@ once, inside an attribute
// value that matters (an enclosure's address). Each variant breaks the document at that place in
// one way; a lenient parser would have read on and handed the reader a document it accepts.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>

#include <gtest/gtest.h>

#include <functional>

namespace purgo::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURGO_HOSTILE_XML_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PURGO_HOSTILE_XML_SANITIZED 1
#endif
#endif

/// What a reader may take for a document of about 1 MB with 100,000 attributes on one element,
/// read or refused (a few tens of milliseconds are usual; the old readers took many seconds, a
/// time that grew with the square of the attributes). A sanitizer's build runs about ten times
/// slower, and its bound is ten times longer, still far below the old readers' time.
#ifdef PURGO_HOSTILE_XML_SANITIZED
inline constexpr qint64 ManyAttributesBoundMs = 10000;
#else
inline constexpr qint64 ManyAttributesBoundMs = 1000;
#endif

struct HostileXml
{
    const char *what;
    QByteArray document;
};

/// `valid` with the placeholders replaced: @TEXT@ by `text`, @ATTR@ by `attribute`.
inline QByteArray xmlWith(QByteArray valid, const QByteArray &text, const QByteArray &attribute = "x")
{
    valid.replace("@TEXT@", text);
    valid.replace("@ATTR@", attribute);
    return valid;
}

/// `document` with `doctype` in place of its own DOCTYPE, or placed after its XML declaration
/// (first, without one).
inline QByteArray xmlWithDoctype(QByteArray document, const QByteArray &doctype)
{
    if (const qsizetype own = document.indexOf("<!DOCTYPE"); own >= 0) {
        document.replace(own, document.indexOf('>', own) + 1 - own, doctype);
        return document;
    }
    qsizetype at = 0;
    if (document.startsWith("<?xml"))
        at = document.indexOf("?>") + 2;
    document.insert(at, doctype);
    return document;
}

/// `document` under a DOCTYPE naming an external subset: its own when it has one (a property
/// list's), else one made up for its root.
inline QByteArray xmlUnderExternalDoctype(const QByteArray &document, const QByteArray &root)
{
    if (document.contains("<!DOCTYPE"))
        return document;
    return xmlWithDoctype(document, "<!DOCTYPE " + root + " PUBLIC \"-//Example//DTD Feed 1.0//EN\" \"http://example.com/feed.dtd\">");
}

/// The root element's name: the first element after the prolog.
inline QByteArray xmlRootName(const QByteArray &document)
{
    qsizetype i = 0;
    while ((i = document.indexOf('<', i)) >= 0) {
        const char next = i + 1 < document.size() ? document.at(i + 1) : '\0';
        if (next != '?' && next != '!')
            break;
        ++i;
    }
    qsizetype end = i + 1;
    while (end < document.size() && !QByteArray(" \t\r\n/>").contains(document.at(end)))
        ++end;
    return document.mid(i + 1, end - i - 1);
}

/// Every way the hostile documents break `valid` (see above); each is to be refused whole.
inline QList<HostileXml> hostileXmlVariants(const QByteArray &valid, const QByteArray &filler = "x")
{
    const QByteArray root = xmlRootName(valid);
    QList<HostileXml> variants{
        {"a bare ampersand in text", xmlWith(valid, filler + " & more")},
        {"a mismatched tag", xmlWith(valid, "<b>" + filler + "</i>")},
        {"a second root element", xmlWith(valid, filler) + "\n<" + root + "/>"},
        {"an undefined entity", xmlWith(valid, filler + "&nbsp;")},
        {"an undefined entity under a DOCTYPE naming an external subset",
         xmlUnderExternalDoctype(xmlWith(valid, filler + "&nbsp;"), root)},
        {"a declared SYSTEM entity",
         xmlWithDoctype(xmlWith(valid, filler + "&ext;"), "<!DOCTYPE " + root + " [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>")},
        {"a declared internal entity",
         xmlWithDoctype(xmlWith(valid, "&own;"), "<!DOCTYPE " + root + " [<!ENTITY own \"" + filler + "\">]>")},
    };
    if (valid.contains("@ATTR@")) {
        variants.append(HostileXml{"a bare ampersand in an attribute", xmlWith(valid, filler, filler + "?a=1&b=2")});
        variants.append(HostileXml{"an undefined entity in an attribute under a DOCTYPE naming an external subset",
                         xmlUnderExternalDoctype(xmlWith(valid, filler, filler + "&nbsp;"), root)});
    }
    return variants;
}

/// `valid` (placeholders filled with `filler`) whose root element carries `count` attributes:
/// about 1 MB with the default count.
inline QByteArray xmlWithManyAttributes(const QByteArray &valid, int count = 100000, const QByteArray &filler = "x")
{
    QByteArray document = xmlWith(valid, filler, filler);
    const QByteArray root = xmlRootName(document);
    const qsizetype at = document.indexOf("<" + root) + 1 + root.size();
    QByteArray attributes;
    attributes.reserve(count * 11);
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    document.insert(at, attributes);
    return document;
}

/// One XML reader checked through its own entry point: `reads` answers whether the reader took
/// the document it was given as valid. `valid` (placeholders filled with `filler`) is read, also
/// under a DOCTYPE naming an external subset (as every real property list carries one) unless
/// `readsUnderExternalDoctype` is false; every hostile variant is refused; and one element with
/// 100,000 attributes is read or refused within `ManyAttributesBoundMs`.
inline void expectReadsXmlStrictly(const QByteArray &valid, const std::function<bool(const QByteArray &)> &reads,
                                   const QByteArray &filler = "x", bool readsUnderExternalDoctype = true)
{
    const QByteArray plain = xmlWith(valid, filler, filler);
    EXPECT_TRUE(reads(plain)) << "the valid document itself";
    if (readsUnderExternalDoctype)
        EXPECT_TRUE(reads(xmlUnderExternalDoctype(plain, xmlRootName(plain)))) << "the valid document under an external DOCTYPE";
    for (const HostileXml &c : hostileXmlVariants(valid, filler))
        EXPECT_FALSE(reads(c.document)) << c.what;
    const QByteArray many = xmlWithManyAttributes(valid, 100000, filler);
    QElapsedTimer clock;
    clock.start();
    (void)reads(many);
    EXPECT_LT(clock.elapsed(), ManyAttributesBoundMs) << "one element with 100,000 attributes";
}

} // namespace purgo::test
